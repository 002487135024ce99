// MIDI programs of the product: a program change gives every value the program's file gives when it is
// loaded, those of the modules its sound uses and those of modules the sound before left idle alike.
#include "EngagedEngine.h"

#include "KT_DataFolders.h"
#include "KT_ParaMan.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kNotInPrograms = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu
    | KT_parameter::kKeptByPresets;

std::unique_ptr<Brindlesky_AudioMan> engaged() { return engagedEngine(); }

std::string stateOf(Brindlesky_AudioMan& engine) { return stateText(engine, false, nullptr); }

void set(Brindlesky_AudioMan& engine, const char* module, const char* name, float value)
{
    const int index = engine.getParameterID(module, name);
    ASSERT_GE(index, 0) << module << " " << name;
    engine.setParameterValue(index, false, value);
}

// The values a program stands for: every value a preset carries.
std::vector<float> valuesOf(Brindlesky_AudioMan& engine)
{
    KT_ParaMan* core = engine.getParaMan();
    std::vector<float> values;
    for (int i = 0; i < core->getParameterCount(); ++i) {
        const KT_parameter& p = *core->getParamInfo(i);
        const int kind = p.kind();
        const bool value = kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindContinuous
            || kind == KT_parameter::kKindContinuous2;
        values.push_back(value && !(p.flags & kNotInPrograms) ? engine.getParameterValue(i, false) : 0.0f);
    }
    return values;
}

TEST(ProductMidiPrograms, AProgramChangeGivesTheValuesALoadOfItsFileGives)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    auto engine = engaged();
    const auto folder = SFindProductDirectory(24, 1, engine->getPluginConfig(), kFolderCreate);
    ASSERT_TRUE(folder);

    // "A Still" leaves the LFO unheard, as the default sound does; "B Moving" moves the repeats with the LFO
    // and sets its own values. The LFO is idle in the circuit either way: the delay hears its rows directly.
    const std::string still = stateOf(*engine);
    set(*engine, "Delay", "LFODpt", 40.0f);
    set(*engine, "LFO", "Rate", 70.0f);
    set(*engine, "LFO", "Stereo", 126.0f);
    set(*engine, "LFO", "FMod", 40.0f);
    const std::string moving = stateOf(*engine);
    const fs::path programs(folder->string());
    std::ofstream(programs / "A Still.z2i", std::ios::binary) << still;
    std::ofstream(programs / "B Moving.z2i", std::ios::binary) << moving;

    // What a load of each file gives.
    std::vector<std::vector<float>> loaded;
    for (const char* file : { "A Still.z2i", "B Moving.z2i" }) {
        auto reference = engaged();
        ASSERT_TRUE(reference->loadPreset((programs / file).string()));
        loaded.push_back(valuesOf(*reference));
        reference->disengage();
    }
    ASSERT_NE(loaded[0], loaded[1]);

    // The list is built while the engine holds the still sound; each change goes from the other program.
    ASSERT_TRUE(engine->loadPreset((programs / "A Still.z2i").string()));
    engine->createMidiPrograms();
    KT_ParaMan* core = engine->getParaMan();
    for (int program : { 1, 0, 1 }) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(engine->setMidiProgram(program));
        const std::vector<float> now = valuesOf(*engine);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_FLOAT_EQ(now[i], loaded[size_t(program)][i])
                << engine->getModule(core->getParamInfo(int(i))->moduleIndex)->getName() << " "
                << core->getParamInfo(int(i))->longName;
    }
    engine->disengage();
}

} // namespace
