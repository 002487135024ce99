// Preset files and MIDI programs of an engaged small product: every preset kind loaded (and refused), the
// program list built from the "MIDI Programs" folder and its banks, program changes, the bank list file and
// the user's "default.z2i" at engage.
#include "../../support/WorkerThread.h"
#include "EngagedSmallProduct.h"

#include "KT_DataFolders.h"
#include "KT_InstanceRecs.h"
#include "KT_ParaMan.h"
#include "KT_ProcessInfo.h"

#include "LogCapture.h"
#include "PresetFileBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using namespace kt_test::preset_bytes;

std::string nksFile(const std::string& state, bool withPluginChunk = true)
{
    return nks(state, withPluginChunk);
}

class Presets : public EngagedSmallProduct {
protected:
    void SetUp() override
    {
        EngagedSmallProduct::SetUp();
        const auto folder = SFindProductDirectory(24, 1, engine->getPluginConfig(), kFolderCreate);
        ASSERT_TRUE(folder);
        programs = folder->string();
        scratch = fs::path(home.path()) / "scratch";
        fs::create_directories(scratch);
    }
    /** The state text of the engine with Level at the value; the engine's own value is put back. */
    std::string stateWith(float value)
    {
        const float before = engine->getParameterValue(level, false);
        engine->setParameterValue(level, false, value);
        const std::string text = state();
        engine->setParameterValue(level, false, before);
        return text;
    }
    std::vector<std::string> programNames()
    {
        std::vector<std::string> names;
        if (auto* list = engine->getInstanceRecord()->midiPrograms.load())
            for (const KT_MidiProgram& p : *list)
                names.push_back(p.name);
        return names;
    }

    fs::path programs;
    fs::path scratch;
};

TEST_F(Presets, EveryKindOfPresetFileLoadsItsState)
{
    struct Case {
        const char* file;
        std::string bytes;
        float level;
    };
    const Case cases[] = {
        { "a.z2i", stateWith(0.25f), 0.25f },
        { "b.fxp", std::string(60, 'h') + stateWith(0.5f), 0.5f },
        { "c.nksf", nksFile(stateWith(0.75f)), 0.75f },
        { "d.nksfx", nksFile(stateWith(1.25f) + "x"), 1.25f }, // odd length: padded chunk
        { "e.aupreset", auPreset("KT_STATE", stateWith(1.5f)), 1.5f },
    };
    for (const Case& c : cases) {
        engine->setParameterValue(level, false, 0.0f);
        writeFile(scratch / c.file, c.bytes);
        EXPECT_TRUE(engine->loadPreset((scratch / c.file).string())) << c.file;
        EXPECT_FLOAT_EQ(levelNow(), c.level) << c.file;
        EXPECT_EQ(engine->getPresetFadeStage(), 1) << c.file;
    }
}

TEST_F(Presets, FilesThatCannotBeLoadedAreRefusedAndChangeNothing)
{
    struct Case {
        const char* file;
        std::string bytes;
        const char* log;
    };
    const std::string state = stateWith(0.25f);
    const Case cases[] = {
        { "a.fxb", state, "unsupported file type" },
        { "a.vstpreset", state, "unsupported file type" },
        { "a.txt", state, "unsupported file type" },
        { "noext", state, "unsupported file type" },
        { "short.fxp", std::string(59, 'h'), "too short" },
        { "header.fxp", std::string(60, 'h'), "too short" },
        { "empty.z2i", "", "empty or unreadable" },
        { "riff.nksf", "RIFF" + le32(4) + "WAVE", "Not a NKS file" },
        { "nochunk.nksf", nksFile(state, false), "Broken NKS file (missing PCHK chunk)" },
        { "cut.nksf", nksFile(state).substr(0, 40) + std::string(8, '\x7f'), "Broken NKS file" },
        { "binary.aupreset", "bplist00" + state, "binary property list" }, // damaged: the reader says why
        { "nokey.aupreset", auPreset("OTHER", state), "no KT_STATE" },
        { "broken.aupreset", "<plist><dict><key>KT_STATE</key>", "ERROR: Could not load preset" },
        { "stray.aupreset", "<plist version=\"1.0\"><array></array><key/></plist>", "key outside a dictionary" },
    };
    engine->setParameterValue(level, false, 1.75f);
    for (const Case& c : cases) {
        writeFile(scratch / c.file, c.bytes);
        LogCapture log;
        EXPECT_FALSE(engine->loadPreset((scratch / c.file).string())) << c.file;
        EXPECT_NE(log.take().find(c.log), std::string::npos) << c.file;
        EXPECT_FLOAT_EQ(levelNow(), 1.75f) << c.file;
    }
    EXPECT_FALSE(engine->loadPreset((scratch / "missing.z2i").string()));
    fs::create_directories(scratch / "folder.z2i");
    EXPECT_FALSE(engine->loadPreset((scratch / "folder.z2i").string()));
    EXPECT_FLOAT_EQ(levelNow(), 1.75f);
}

TEST_F(Presets, ProgramsOfBankZeroAreTheFolder_sPresetsInOrder)
{
    writeFile(programs / "A.z2i", stateWith(0.25f));
    writeFile(programs / "B.fxp", std::string(60, 'h') + stateWith(0.5f));
    writeFile(programs / "C.fxb", stateWith(0.75f));
    writeFile(programs / "D.aupreset", auPreset("KT_STATE", stateWith(0.75f)));
    engine->setParameterValue(level, false, 1.5f);
    engine->createMidiPrograms();
    EXPECT_EQ(programNames(), (std::vector<std::string> { "0:0 A", "0:1 B" }));
    EXPECT_FLOAT_EQ(levelNow(), 1.5f); // building the list put the engine's own state back

    char name[64] = "x";
    EXPECT_TRUE(engine->setMidiProgram(1, name));
    EXPECT_STREQ(name, "0:1 B");
    EXPECT_FLOAT_EQ(levelNow(), 0.5f);
    EXPECT_EQ(engine->getPresetFadeStage(), 1);
    EXPECT_TRUE(engine->setMidiProgram(0));
    EXPECT_FLOAT_EQ(levelNow(), 0.25f);
    EXPECT_FALSE(engine->setMidiProgram(2, name));
    EXPECT_STREQ(name, "0:1 B");
    EXPECT_FLOAT_EQ(levelNow(), 0.25f);
}

TEST_F(Presets, ASinglePresetFileMakesNoPrograms)
{
    writeFile(programs / "Only.z2i", stateWith(0.25f));
    engine->createMidiPrograms();
    EXPECT_TRUE(programNames().empty());
    EXPECT_FALSE(engine->setMidiProgram(0));
}

TEST_F(Presets, AFileThatFailsKeepsItsNumberButStoresNothing)
{
    writeFile(programs / "A.z2i", stateWith(0.25f));
    writeFile(programs / "B.fxp", "short");
    writeFile(programs / "C.z2i", stateWith(0.75f));
    engine->createMidiPrograms();
    EXPECT_EQ(programNames(), (std::vector<std::string> { "0:0 A", "0:2 C" }));
    EXPECT_FALSE(engine->setMidiProgram(1));
    EXPECT_TRUE(engine->setMidiProgram(2));
    EXPECT_FLOAT_EQ(levelNow(), 0.75f);
}

TEST_F(Presets, SubFoldersAreTheFurtherBanksAndTheBankListNumbersThemFromZero)
{
    writeFile(programs / "X.z2i", stateWith(0.25f));
    writeFile(programs / "Strings" / "Y.z2i", stateWith(0.5f));
    writeFile(programs / "Strings" / "Z.fxp", std::string(60, 'h') + stateWith(0.75f));
    writeFile(programs / "Strings" / ".hidden", "x");
    engine->createMidiPrograms();
    EXPECT_EQ(programNames(), (std::vector<std::string> { "0:0 X", "1:0 Y", "1:1 Z" }));

    engine->saveMidiSettings();
    EXPECT_EQ(readFile(programs / "Midi.Bank.Cache.txt"),
              "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\nBank 0: Strings (2)\n");
    // The assignments went to the maker's folder too.
    EXPECT_TRUE(fs::exists(engine->getMidiAssignPath()));
}

// An ordinary account seldom may write the machine-wide preset folders. There the "MIDI Programs" folder follows
// the presets: the user's own is made, with a log line, and the bank list and the programs live there.
TEST_F(Presets, WhereTheMachineWideFolderCannotBeMadeTheUsersFolderIsMadeAndUsed)
{
    // A machine-wide data folder below a plain file: not even root can make anything there.
    writeFile(fs::path(home.path()) / "blocked", "a file where the machine's data folder should be");
    setenv("XDG_DATA_DIRS", (home.path() + "/blocked/share").c_str(), 1);
    const KT_ProcessDescription& product = *engine->getPluginConfig();
    const fs::path user = KT_DataFolders::midiProgramsDirectory(0, KT_DataFolders::nameCell(product.manufacturer),
        KT_DataFolders::nameCell(product.main), KT_DataFolders::nameCell(product.sub), kFolderComposeOnly)->string();
    ASSERT_FALSE(fs::exists(user));

    // Reading makes nothing.
    engine->createMidiPrograms();
    EXPECT_TRUE(programNames().empty());
    EXPECT_FALSE(fs::exists(user));

    LogCapture log;
    engine->saveMidiSettings();
    const std::string said = log.take();
    EXPECT_NE(said.find("there is no machine-wide MIDI Programs folder: MIDI programs are kept in the user's folder '"
                        + user.string() + "'"), std::string::npos) << said;
    EXPECT_EQ(readFile(user / "Midi.Bank.Cache.txt"),
              "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n");

    writeFile(user / "A.z2i", stateWith(0.25f));
    writeFile(user / "B.z2i", stateWith(0.5f));
    engine->createMidiPrograms();
    EXPECT_EQ(programNames(), (std::vector<std::string> { "0:0 A", "0:1 B" }));
    LogCapture again; // the folder is there now: used without a word
    engine->saveMidiSettings();
    EXPECT_EQ(again.take().find("user's folder"), std::string::npos);
}

TEST_F(Presets, ARebuiltListIsFreedOnlyAfterRunningProgramChanges)
{
    writeFile(programs / "A.z2i", stateWith(0.25f));
    writeFile(programs / "B.z2i", stateWith(0.5f));
    engine->createMidiPrograms();
    std::atomic<bool> stop { false };
    // Another instance's audio thread asking for programs of a bank the list does not hold: it reads the
    // list without applying anything.
    std::thread changes([&] {
        while (!stop.load())
            engine->setMidiProgram(7);
    });
    for (int i = 0; i < 5; ++i)
        engine->createMidiPrograms();
    stop.store(true);
    changes.join();
    EXPECT_EQ(programNames(), (std::vector<std::string> { "0:0 A", "0:1 B" }));
}

// A MIDI program change a save holds back stays owed for the next block, which applies it; whatever the user or
// the host does before that block is later and must stand. The change is made owed for certain: the save's view
// is spoiled until it holds new blocks back, and in that read the audio thread's program change comes.
TEST_F(Presets, AProgramChangeASaveHeldBackNeverUndoesALaterAction)
{
    writeFile(programs / "A.z2i", stateWith(0.25f));
    writeFile(programs / "B.z2i", stateWith(0.5f));
    engine->createMidiPrograms();
    ASSERT_EQ(programNames(), (std::vector<std::string> { "0:0 A", "0:1 B" }));
    engine->setPresetName("Mine");
    const std::string mine = stateWith(0.75f);
    writeFile(scratch / "Mine.z2i", mine);

    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    KT_ProcessInfo* info = engine->getProcessInfo();
    info->inputs[0] = info->outputs[0] = left.data();
    info->inputs[1] = info->outputs[1] = right.data();
    info->numSamples = int(left.size());
    kt_test::WorkerThread audio;
    const auto render = [&] { engine->render(); };
    // The save's first tries are spoiled by a block of its own thread; once the save holds blocks back its own
    // block is refused too, and then the audio thread's program change comes, and is owed.
    const auto oweProgram = [&](int program) {
        const std::thread::id saver = std::this_thread::get_id();
        bool asked = false;
        engine->gain->onActiveAsked = [&] {
            if (std::this_thread::get_id() != saver || asked || engine->getParaMan()->tryParameterChunk(nullptr))
                return;
            asked = true;
            audio.run([&] { EXPECT_TRUE(engine->setMidiProgram(program)); });
        };
        state();
        engine->gain->onActiveAsked = nullptr;
        ASSERT_TRUE(asked);
        ASSERT_TRUE(engine->programOwed());
    };

    struct Case {
        const char* what;
        std::function<void()> act;
        float level;
        const char* name;
    };
    const Case cases[] = {
        { "nothing: the next block applies it", [] {}, 0.25f, "0:0 A" },
        { "a second program change, also held back", [&] { oweProgram(1); }, 0.5f, "0:1 B" },
        { "a preset load", [&] { ASSERT_TRUE(engine->loadPreset((scratch / "Mine.z2i").string())); }, 0.75f,
          "Mine" },
        { "a state restore", [&] { engine->setStateInfo(mine.data(), int(mine.size()), false); }, 0.75f, "Mine" },
        { "a host's whole state", [&] { engine->restoreHostState(mine.data(), int(mine.size()), false); }, 0.75f,
          "Mine" },
        // Processing paused and started again (CLAP's stop and start, VST 3's setProcessing): its first block
        // runs on a new thread, which the engine does not count as its audio thread until the block has begun.
        { "a program change in the first block after a pause, on a new thread",
          [&] {
              engine->processingPaused();
              engine->processingStarted();
              std::thread([&] {
                  engine->setMidiProgram(1);
                  engine->render();
              }).join();
          },
          0.5f, "0:1 B" },
        // A VST 2 host may deliver its events on another thread of its pool than its last block's.
        { "a program change on another thread of the host's pool",
          [&] { std::thread([&] { engine->setMidiProgram(1); }).join(); }, 0.5f, "0:1 B" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->setPresetName("Before");
        engine->setParameterValue(level, false, 1.0f);
        engine->processingStarted();
        audio.run(render); // names the audio thread
        oweProgram(0);
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_FLOAT_EQ(levelNow(), 1.0f) << "held back";

        c.act();
        audio.run(render);
        audio.run(render);
        char name[64] = {};
        engine->getPresetName(name, int(sizeof name));
        EXPECT_FLOAT_EQ(levelNow(), c.level);
        EXPECT_STREQ(name, c.name);
        EXPECT_FALSE(engine->programOwed());
        engine->processingStopped();
    }
}

TEST(PresetsAtEngage, TheUsersDefaultPresetIsLoaded)
{
    TempHome home;
    defineSmallProduct();
    std::string state;
    {
        SmallProduct first;
        first.engage();
        first.setParameterValue(first.param("Gain", "Level"), false, 0.3f);
        int length = 0;
        const char* text = first.getStateInfo(length, false, nullptr);
        state.assign(text, size_t(length));
        const auto folder = SFindProductDirectory(1, 1, first.getPluginConfig(), kFolderCreate);
        ASSERT_TRUE(folder);
        writeFile(fs::path(folder->string()) / "default.z2i", state);
        first.disengage();
    }
    SmallProduct engine;
    engine.engage();
    EXPECT_FLOAT_EQ(engine.getParameterValue(engine.param("Gain", "Level"), false), 0.3f);
    EXPECT_FALSE(engine.getParaMan()->getOptionLinesEnabled());
    engine.disengage();
}

} // namespace
