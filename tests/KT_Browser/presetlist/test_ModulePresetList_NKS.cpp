/*
 * Saves a preset through the list in the NKS format and checks the extension chosen, the instance
 * flag during the save and the state written. A headless bridge sits between list and engine,
 * records what passes through it and hands each call on to the real one. The test then reads the
 * file back and compares its plug-in state with the engine's own.
 */
#include "Brindlesky_AudioMan.h"
#include "KT_FourCC.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "NKS_Chunks.h"
#include "NKS_File.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The headless bridge that records the engine's instance flag and may call the plug-in an instrument.
class Bridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Keeps only values sent to the instance flag's own parameter, looked up on each call; every
    // set still goes on to the base class.
    void view_setParameter(int id, const void* value) override
    {
        const KT_parameter* flag = findParameter("PCore", "0Instnc");
        if (flag && id == flag->ParamID)
            flagParameterSets.push_back(*static_cast<const float*>(value));
        KT_Headless_View_Interface::view_setParameter(id, value);
    }
    void setInstanceFlag(bool on) override
    {
        // The order of entries matters: a complete save leaves 1 then 0.
        instanceFlags.push_back(on ? 1.0f : 0.0f);
        KT_Headless_View_Interface::setInstanceFlag(on);
    }
    void getProcessDescription(KT_ProcessDescription& out) override
    {
        KT_Headless_View_Interface::getProcessDescription(out);
        // Set after the base class has filled the description, or the base could overwrite it.
        if (instrument)
            out.isSynth = true;
    }
    std::vector<float> instanceFlags;
    std::vector<float> flagParameterSets;
    bool instrument = false;
};

class PresetListNKS : public testing::Test {
protected:
    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<Bridge> view;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;

    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        view = std::make_unique<Bridge>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(view.get());
    }
    void TearDown() override
    {
        // Users go before what they point to: the view manager holds the bridge, and the bridge
        // holds the engine.
        viewMan.reset();
        view.reset();
        engine->disengage();
    }
};

TEST_F(PresetListNKS, TheSaveHoldsTheInstanceFlagAndWritesTheKindsExtension)
{
    ModulePresetList list(viewMan.get(), "Presets", "main", 0);
    EXPECT_EQ(list.getSaveExtension(3), ".nksfx");
    EXPECT_EQ(list.getSaveExtension(45), ".repatch");
    EXPECT_EQ(list.getSaveExtension(1), ".z2i");
    view->instrument = true;
    // The list already exists when the bridge turns into an instrument, so kind 3 must follow the
    // current description: .nksfx before, .nksf now.
    const std::string extension = list.getSaveExtension(3);
    EXPECT_EQ(extension, ".nksf");

    const fs::path target = fs::path(home.path()) / ("Keys" + extension);
    ASSERT_TRUE(list.saveNKSPreset("Keys", target.string()));
    EXPECT_EQ(view->instanceFlags, (std::vector<float> { 1.0f, 0.0f }));
    NKS_Data data;
    const NKS_RiffFile riff = NKS_File::openRiff(target.string());
    NKS_File(riff.get(), &data).read();
    const std::string state(reinterpret_cast<const char*>(data.pluginState.get()), size_t(data.pluginStateLength));
    EXPECT_EQ(state.rfind("#pgm=Keys\n", 0), 0u);
    // The state leaves out the instance's parameters (the product's "LMem" and "Sticker" modules among them);
    // the engine's own state afterwards keeps them, and the flag was no parameter change.
    int length = 0;
    const std::string after = engine->getStateInfo(length, false, nullptr);
    // Each line is looked for in both texts, so its absence from the file cannot come from an
    // engine that never writes it.
    for (const char* line : { "\nPagesOn=", "\nUI_op=", "\nCtrlA=", "\n#cm=LMem\n", "\n#cm=Sticker\n" }) {
        EXPECT_EQ(state.find(line), std::string::npos) << line;
        EXPECT_NE(after.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(view->flagParameterSets.empty());

    // A refused save still clears the flag.
    view->instanceFlags.clear();
    // A directory under the target's name makes the write fail.
    fs::create_directories(fs::path(home.path()) / "taken.nksf");
    LogCapture log;
    EXPECT_FALSE(list.saveNKSPreset("Taken", (fs::path(home.path()) / "taken.nksf").string()));
    EXPECT_EQ(view->instanceFlags, (std::vector<float> { 1.0f, 0.0f }));
}

} // namespace
