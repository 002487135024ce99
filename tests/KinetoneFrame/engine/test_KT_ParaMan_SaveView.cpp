// A preset text is made from one view of the engine: whatever changes while it is being written (the instance
// flag landing, a value whose text grows, a module switched active) reaches the next text and never breaks this
// one. The change comes from a module asked whether it is active, which the writer does as it goes.
#include "CoreTestEngine.h"
#include "KT_BinaryChunk.h"
#include "KT_ParaMan.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A module that runs a change of the engine the first time the writer asks whether it is active.
class ChangingModule : public CoreTestModule {
public:
    using CoreTestModule::CoreTestModule;
    bool isActiveInCircuit(int index) override
    {
        if (change) {
            const std::function<void()> now = std::move(change);
            change = nullptr;
            now();
            ++changes;
        }
        return CoreTestModule::isActiveInCircuit(index);
    }
    std::function<void()> change;
    int changes = 0;
};

// The core module, "Delay" with four floats, an instance parameter and two data blocks, "Env2" with one float,
// and the changing module last, so it is asked after the others' lines are written.
struct Engine {
    Engine()
    {
        CoreTestModule& d = engine.addModule("Delay: Delay");
        for (int k = 0; k < 4; ++k) {
            const std::string name = "F" + std::to_string(k);
            floats[k] = d.add(makeParam(name.c_str(), name.c_str(), 1, 0, 100000, 0));
        }
        instance = d.add(makeParam("Inst", "Instance", 0, 0, 9, 0, KT_parameter::kKeptByPresets));
        blob = d.add(makeParam("Blob", "Blob", 0x104, 0, 6, 0));
        name = d.add(makeParam("Name", "Name", 0x604, 0, 32, 0));
        engine.addModule("Env2: Env2").add(makeParam("Amt", "Amount", 1, 0, 1, 0.5f));
        auto* last = new ChangingModule(&engine, "Last: Last");
        last->add(makeParam("Pos", "Position", 1, 0, 1, 0.25f));
        last->calls = &engine.calls;
        engine.modules.push_back(last);
        engine.create();
        engine.engage();
        core = engine.core.get();
        delay = engine.modules[0];
        env = engine.modules[1];
        changing = last;
    }
    int g(int i) const { return engine.globalIndex(1, i); }
    void set(int global, float v) { core->setParam(global, true, v, 48000); }
    /** The state text with every byte its length counts. */
    std::string save()
    {
        int length = 0;
        const char* text = core->getSetting(&length, true, nullptr);
        return std::string(text, size_t(length));
    }

    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    CoreTestModule* delay = nullptr;
    CoreTestModule* env = nullptr;
    ChangingModule* changing = nullptr;
    int floats[4] {};
    int instance = 0, blob = 0, name = 0;
};

// The sound every case starts from: the floats at 9.99, the instance parameter at 3, both data blocks filled.
void prepare(Engine& e)
{
    for (int f : e.floats)
        e.set(e.g(f), 9.99f);
    e.set(e.g(e.instance), 3);
    const uint8_t blob[6] = { 1, 2, 3, 4, 5, 6 };
    ASSERT_EQ(e.core->setParameterValueComplex(e.g(e.blob), blob, 6), 1);
    ASSERT_EQ(e.core->setParameterValueComplex(e.g(e.name), "Tape", 5), 1);
}

// The lines a writer writes: empty, a header or lock line, the meta block's marks, or name=value with a value of
// a parameter kind (two decimals, an integer, a list text, a reference).
bool wholeLine(const std::string& line)
{
    static const std::regex form(R"(|#[A-Za-z]+=[^=]*|[A-Za-z0-9_]+=(-?[0-9]+\.[0-9]{2}|-?[0-9]+|'[^']*'|[A-Za-z0-9_]+:[A-Za-z0-9_]+))");
    return std::regex_match(line, form);
}

struct Case {
    const char* what;
    std::function<void(Engine&)> before;  // the engine as the save begins
    std::function<void(Engine&)> change;  // what changes while the text is written
};

} // namespace

TEST(PresetTextView, AChangeWhileTheTextIsWrittenLeavesItWholeAndAsTheEngineStoodAtItsStart)
{
    TempHome home;
    const Case cases[] = {
        { "the instance flag landing mid-save", [](Engine&) {},
          [](Engine& e) { e.set(e.engine.coreIndex(KT_CoreParams::Instnc0), 1); } },
        { "values whose text grows (9.99 -> 10.00)", [](Engine&) {},
          [](Engine& e) {
              for (int f : e.floats)
                  e.set(e.g(f), 10.0f);
          } },
        { "a module switched active", [](Engine& e) {
              e.set(e.engine.coreIndex(KT_CoreParams::PComp), 1);
              e.env->inUse = false;
          },
          [](Engine& e) { e.env->inUse = true; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        prepare(e);
        c.before(e);
        const std::string quiet = e.save(); // the engine as it stands, nothing changing
        Engine* engine = &e;
        e.changing->change = [engine, &c] { c.change(*engine); };
        const std::string saved = e.save();
        ASSERT_EQ(e.changing->changes, 1) << "the change came while the text was written";

        // No zero byte before the terminator and the one further zero the length counts.
        EXPECT_EQ(saved.find('\0'), saved.size() - 2) << saved;
        // Every line whole, up to the binary section; the section readable with the records the lines number.
        const size_t section = saved.find("\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$");
        ASSERT_NE(section, std::string::npos) << saved;
        std::istringstream lines(saved.substr(0, section));
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(wholeLine(line)) << "cut line: \"" << line << "\"";
        const size_t marker = saved.find("$$$$", section);
        const int bytes = std::stoi(saved.substr(marker + 4));
        ASSERT_GT(bytes, 0);
        std::vector<uint8_t> records(static_cast<size_t>(bytes));
        ASSERT_TRUE(decodeBinaryChunk(records.data(), saved.c_str() + marker, bytes));
        const auto chunk = [&](const char* line) {
            const size_t at = saved.find(line);
            int size = 0;
            const uint8_t* data = at < section ? KT_ParaMan::findBinaryChunk(records.data(), records.size(),
                                                     std::stoi(saved.substr(at + std::strlen(line))), &size, false)
                                               : nullptr;
            return data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
        };
        EXPECT_EQ(chunk("\nBlob="), std::string("\1\2\3\4\5\6", 6));
        EXPECT_EQ(chunk("\nName="), std::string("Tape") + std::string(28, '\0'));

        // What the writer wrote is the engine as it stood when the save began, to the byte.
        EXPECT_EQ(saved, quiet);
        EXPECT_NE(saved.find("\nInst=3\n"), std::string::npos) << "the flag landed after the save began";

        // Loaded into a fresh engine, it gives every value back: that engine writes the same text. (A preset load
        // keeps the instance's own parameters: the fresh one has its instance value already.)
        Engine fresh;
        c.before(fresh);
        fresh.set(fresh.g(fresh.instance), 3);
        fresh.core->readSetting(saved.data(), int(saved.size()), 0);
        EXPECT_EQ(fresh.save(), quiet);
        EXPECT_EQ(fresh.core->getParameterValue(fresh.g(fresh.floats[0]), false), 9.99f);
        EXPECT_EQ(std::string(fresh.delay->data[fresh.name].data()), "Tape");

        // The change reaches the next text.
        const std::string next = e.save();
        EXPECT_NE(next, quiet);
        EXPECT_EQ(next.find('\0'), next.size() - 2);
    }
}

// The same with the writer's own report procedure: createSetting's pieces come from one view too.
TEST(PresetTextView, CreateSettingsPiecesComeFromTheViewTakenAsItBegins)
{
    TempHome home;
    Engine e;
    prepare(e);
    Engine* engine = &e;
    e.changing->change = [engine] {
        for (int f : engine->floats)
            engine->set(engine->g(f), 10.0f);
    };
    std::string text;
    e.core->createSetting(
        [](KT_ParaMan*, const char* piece, void* user) {
            static_cast<std::string*>(user)->append(piece);
            return 0;
        },
        &text);
    EXPECT_EQ(e.changing->changes, 1);
    EXPECT_NE(text.find("\nF0=9.99\nF1=9.99\nF2=9.99\nF3=9.99\n"), std::string::npos) << text;
}
