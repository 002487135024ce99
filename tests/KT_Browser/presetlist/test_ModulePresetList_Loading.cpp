// Loading preset files of every format through the view interface, the binary
// state file's header checks, the outdated-preset message and writing a state
// file, over the product's engine with a bridge that records what reaches it.
#include "Brindlesky_AudioMan.h"
#include "KT_Dialog.h"
#include "KT_Exec.h"
#include "KT_FourCC.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"

#include "LogCapture.h"
#include "PresetFileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace kt_test::preset_bytes;

// Records each state handed over (and forwards none, so the engine keeps its values), and the tune table.
class Bridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Copies size bytes by explicit length, so a state containing zero bytes is recorded whole.
    // Both vectors grow by one entry per call and stay index-aligned until a test clears one of
    // them. Returning true reports the hand-over as a success to the caller.
    bool setStateInfo(const void* data, int size, const char* moduleName) override
    {
        states.emplace_back(static_cast<const char*>(data), size_t(size));
        modules.emplace_back(moduleName);
        return true;
    }
    void view_setParameter(int id, const void* value) override
    {
        if (id == kTuneID) {
            // The value is read as 128 consecutive floats and copied into the recorder's own
            // vector, so tests can look at it after the caller's table is gone. The early return
            // keeps this id away from the base class.
            const auto* pitches = static_cast<const float*>(value);
            tune.assign(pitches, pitches + 128);
            return;
        }
        KT_Headless_View_Interface::view_setParameter(id, value);
    }
    // The engine sets "outDtd" while it reads a preset; here the test says what it reads.
    const void* getParameterValue(int id) override
    {
        // The id is looked up by name on each call. If the parameter is not found, p is null and
        // the request falls through to the base class. Otherwise the caller gets the address of a
        // member, so a change to that member shows on the next read.
        const KT_parameter* p = findParameter("PCore", "outDtd");
        if (p && id == p->ParamID)
            return &outdated;
        return KT_Headless_View_Interface::getParameterValue(id);
    }
    using KT_Headless_View_Interface::getParameterValue;
    // Stands for the tune parameter in these tests. It has to match the id passed to
    // bindTuneParameter, or the table would go to the base class instead of the recorder.
    static constexpr int kTuneID = 424242;
    // Zero lets a preset load silently. The tests use 0.5 for a preset that should bring up the
    // version message.
    float outdated = 0;
    std::vector<std::string> states;
    std::vector<std::string> modules;
    std::vector<float> tune;
};

class PresetLoading : public testing::Test {
protected:
    // Member order matters here: dir is initialised from home, so home must be declared before it.
    // Members are destroyed in reverse, so the engine is gone before home is.
    TempHome home;
    fs::path dir = fs::path(home.path()) / "files";
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<Bridge> view;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
    std::unique_ptr<ModulePresetList> list;

    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        // Built from the bottom up, because each following object takes a raw pointer to the one
        // made before it: the view gets the engine, the view manager gets the view, and the list
        // gets the view manager.
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        view = std::make_unique<Bridge>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(view.get());
        list = std::make_unique<ModulePresetList>(viewMan.get(), "Presets", "main", 0);
        // An output stream does not create missing folders, and put() does not check whether its
        // write worked, so the folder has to exist before the first file is written.
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The answerer is set through the class rather than on a fixture object, and one test
        // installs a lambda that refers to its own local variables. Clearing it here keeps that
        // lambda from outliving the test.
        KT_Dialog::setAnswerer(nullptr);
        // Reverse of the order in SetUp, so no object is left holding a pointer to one already
        // destroyed. The engine is disengaged only after its view is gone, and is freed later with
        // the fixture.
        list.reset();
        viewMan.reset();
        view.reset();
        engine->disengage();
    }
    std::string put(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are on disk before the path is returned. Opening it also truncates, so a name
        // can be reused for new content.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Reads a text parameter through the bridge as a zero-terminated string. An unknown parameter
    // and a null value both give "(none)", so comparisons before and after a load work even when
    // nothing is set.
    std::string engineText(const char* name)
    {
        const KT_parameter* p = view->findParameter("PCore", name);
        const auto* block = p ? static_cast<const char*>(view->getParameterValue(p->ParamID)) : nullptr;
        return block ? std::string(block) : "(none)";
    }
};

TEST_F(PresetLoading, EachFormatHandsItsStateBytesToTheEngine)
{
    struct Case {
        const char* file;
        std::string bytes;
        std::string state;
    };
    // Each state is what remains once the container is stripped. In the two .vstpreset rows that
    // differs: a component starting with "VstW" loses 4 + 172 = 176 bytes before "VST2-STATE",
    // while a plain one loses only the four bytes "abcd" before "VST3-STATE".
    const Case cases[] = {
        { "Whole.z2i", "Z2I-STATE\n", "Z2I-STATE\n" },
        { "Program.fxp", fxp("FXP-STATE"), "FXP-STATE" },
        { "Wrapped.vstpreset", vstPreset({ { "Comp", "VstW" + std::string(172, 'w') + "VST2-STATE" } }), "VST2-STATE" },
        { "Plain.vstpreset", vstPreset({ { "Cont", "CTRL" }, { "Comp", "abcdVST3-STATE" } }), "VST3-STATE" },
        { "Kit.nksf", nks("NKS-STATE"), "NKS-STATE" },
        { "Fx.nksfx", nks("NKSFX-STATE"), "NKSFX-STATE" },
        { "Unit.aupreset", auPreset("KT_STATE", "AU-STATE"), "AU-STATE" },
        { "Session.tfx", stateFile("TFX-STATE"), "TFX-STATE" },
    };
    for (const Case& c : cases) {
        view->states.clear();
        const std::string path = put(c.file, c.bytes);
        EXPECT_TRUE(list->loadPath(path)) << c.file;
        EXPECT_EQ(view->states, std::vector<std::string> { c.state }) << c.file;
        // The module names are not cleared between cases, so the expected vector is built to the
        // current length. An empty vector would pass too, but the check on the states above
        // already demands one hand-over.
        EXPECT_EQ(view->modules, std::vector<std::string>(view->modules.size(), "Presets")) << c.file;
        // The loaded preset names itself to the engine with its extension.
        EXPECT_EQ(engineText("PFile"), c.file);
    }
}

TEST_F(PresetLoading, RefusedFilesChangeNothingInTheEngine)
{
    struct Case {
        const char* file;
        std::string bytes;
        std::string logged; // empty: nothing asked of the log
    };
    // The first two rows are refused by file name alone: the content would load as .z2i, and the
    // match is case-sensitive. For Long.tfx, "STATE" adds 5 bytes to a 56-byte header, giving 61,
    // while sizeDelta makes the header claim 62. Short.tfx stops at 20 bytes, inside that header.
    const Case cases[] = {
        { "Capitals.Z2I", "Z2I-STATE", "" },
        { "Unknown.txt", "Z2I-STATE", "" },
        { "Empty.z2i", "", "no state to load" },
        { "Short.fxp", fxp("").substr(0, 59), "too short for a program file" },
        { "Controller.vstpreset", vstPreset({ { "Cont", "CTRL" } }), "no component state" },
        { "Unlisted.vstpreset", "VST3" + std::string(60, '\0'), "loading failed obviously." },
        { "ShortWrapper.vstpreset", vstPreset({ { "Comp", "VstW" + std::string(20, 'w') } }),
          "shorter than its header" },
        { "NoState.aupreset", auPreset("OTHER", "AU-STATE"), "ERROR: could not extract state data from AU preset." },
        { "Broken.aupreset", "<plist><dict><key>KT_STATE</key>", "ERROR: decoding AU preset failed" },
        { "NoPlugin.nksf", nks("NKS-STATE", false),
          "exception while trying to load nksf: Broken NKS file (missing PCHK chunk)" },
        { "Riff.nksf", "RIFF\x04\0\0\0WAVE", "exception while trying to load nksf:" },
        { "Short.tfx", stateFile("").substr(0, 20), "file shorter than its header" },
        { "Long.tfx", stateFile("STATE", { .sizeDelta = 1 }),
          "Long.tfx: filesize mismatch. file: 61 header: 62." },
        { "Version.tfx", stateFile("STATE", { .version = 2 }), "version mismatch. expected: 1 header: 2." },
        { "Maker.tfx", stateFile("STATE", { .manufacturer = code("ZZZZ") }),
          "manufacturer mismatch. expected: " + std::to_string(code("ZEvA")) },
        { "Sibling.tfx", stateFile("STATE", { .product = code("yOth") }),
          "product mismatch. expected: " + std::to_string(code("yVrn")) + " header: " + std::to_string(code("yOth")) },
        { "Plugin.tfx", stateFile("STATE", { .plugin = code("yOth") }), "pluginID mismatch." },
        { "Chunk.tfx", stateFile("STATE", { .chunk = code("x-zo") }), "chunk ID mismatch." },
    };
    // With this set, a load that got through would queue the version message, so the empty job
    // queue checked below really tells something about refused files.
    view->outdated = 0.5f;
    for (const Case& c : cases) {
        view->states.clear();
        const std::string path = put(c.file, c.bytes);
        const std::string before = engineText("PFile");
        LogCapture log;
        EXPECT_FALSE(list->loadPath(path)) << c.file;
        const std::string text = log.take();
        EXPECT_TRUE(view->states.empty()) << c.file;
        // A failed load neither names itself to the engine nor asks about the version.
        EXPECT_EQ(engineText("PFile"), before) << c.file;
        EXPECT_EQ(viewMan->getJobs().size(), 0u) << c.file;
        if (!c.logged.empty()) {
            EXPECT_NE(text.find(c.logged), std::string::npos) << c.file << ": " << text;
        }
    }
}

TEST_F(PresetLoading, AMissingFileAsksForAFolderRebuildUnlessItIsADanglingLink)
{
    EXPECT_FALSE(list->loadPath((dir / "Gone.fxp").string()));
    EXPECT_TRUE(list->isFolderRebuildNeeded());

    // A second list is needed because the first one's rebuild flag is already set by the missing
    // file.
    ModulePresetList other(viewMan.get(), "Presets", "main", 0);
    // The link's target is never created. The folder entry exists, yet a check that follows links
    // finds nothing, so the list has to tell this case apart from a file that is gone.
    fs::create_symlink(dir / "nowhere.z2i", dir / "Link.z2i");
    EXPECT_FALSE(other.loadPath((dir / "Link.z2i").string()));
    EXPECT_FALSE(other.isFolderRebuildNeeded());
    EXPECT_TRUE(view->states.empty());
}

// Every prefix of each valid file and files with bytes changed at random: none crashes, and whatever loads is
// part of the file.
TEST_F(PresetLoading, DamagedFilesAreRefusedOrLoadPartOfThemselves)
{
    const std::pair<const char*, std::string> files[] = {
        { "d.fxp", fxp("FXP-STATE") },
        { "d.vstpreset", vstPreset({ { "Cont", "CTRL" }, { "Comp", "abcdVST3-STATE" } }) },
        { "d.nksf", nks("NKS-STATE") },
        { "d.aupreset", auPreset("KT_STATE", "AU-STATE") },
        { "d.tfx", stateFile("TFX-STATE") },
    };
    // The seed is fixed and the generator's sequence is set by the standard, so a failing file can
    // be reproduced by running the test again.
    std::mt19937 random(7);
    LogCapture log;
    for (const auto& [name, bytes] : files) {
        std::vector<std::string> damaged;
        // Cuts at lengths 0, 3, 6 and so on, always below the full size. A 10-byte file would give
        // prefixes of 0, 3, 6 and 9 bytes, so the empty file is covered and the intact one is not.
        for (size_t n = 0; n < bytes.size(); n += 3)
            damaged.push_back(bytes.substr(0, n));
        // Each copy has one byte overwritten. The new value may equal the old one or land inside
        // the state itself, so some of these files can load, and the loop below accepts either
        // outcome.
        for (int i = 0; i < 60; ++i) {
            std::string d = bytes;
            d[random() % d.size()] = char(random() % 256);
            damaged.push_back(d);
        }
        for (const std::string& d : damaged) {
            view->states.clear();
            const std::string path = put(name, d);
            if (list->loadPath(path)) {
                // A fatal check, because the search below reads the first recorded state and must
                // not run on an empty vector.
                ASSERT_EQ(view->states.size(), 1u) << name;
                // The property list's state is decoded, the others are bytes of the file.
                if (fs::path(name).extension() != ".aupreset") {
                    EXPECT_NE(d.find(view->states[0]), std::string::npos) << name;
                }
            } else {
                EXPECT_TRUE(view->states.empty()) << name;
            }
        }
    }
}

TEST_F(PresetLoading, OnlyAPresetOfANewerVersionQueuesOneMessage)
{
    std::vector<std::pair<std::string, int>> shown;
    // Runs in place of a real dialog, recording title and text joined by "|" together with the
    // button count, which it also returns as the answer.
    KT_Dialog::setAnswerer([&](const std::string& title, const std::string& text, int buttons, int) {
        shown.emplace_back(title + "|" + text, buttons);
        return buttons;
    });
    const std::string path = put("New.z2i", "STATE");
    view->outdated = 0;
    ASSERT_TRUE(list->loadPath(path));
    EXPECT_EQ(viewMan->getJobs().size(), 0u);

    view->outdated = 0.5f;
    // Loading twice before any job runs shows that a second outdated preset does not add another
    // message while one is waiting.
    ASSERT_TRUE(list->loadPath(path));
    ASSERT_TRUE(list->loadPath(path));
    // The dialog is reached only when the queued jobs run, not during loadPath, so the recorded
    // messages are checked after this call.
    viewMan->getJobs().runAll(viewMan.get());
    using Shown = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(shown, (Shown { { "Plug-In too old for Preset!|This preset was created with a much newer software "
                                "version. It may not sound as intended.\n\nPlease download the latest updates from "
                                "https://y-zo.example/brindlesky!",
                                1 } }));
    EXPECT_EQ(viewMan->getJobs().size(), 0u);
}

TEST_F(PresetLoading, ModulePresetsAndTunings)
{
    // The name handed over with a state is the constructor's second argument: "Core" here, and
    // "Presets" rather than "main" for the fixture's list.
    ModulePresetList module(viewMan.get(), "Core", "Core", 2);
    ASSERT_TRUE(module.loadPath(put("Patch.z2i", "MODULE-STATE")));
    EXPECT_EQ(view->states, std::vector<std::string> { "MODULE-STATE" });
    EXPECT_EQ(view->modules, std::vector<std::string> { "Core" });

    // Without its parameter a tuning list refuses even a missing file, and asks for no rebuild.
    ModulePresetList tunings(viewMan.get(), "Tuning", "Tuning", 4);
    LogCapture log;
    EXPECT_FALSE(tunings.loadPath((dir / "gone.tun").string()));
    EXPECT_NE(log.take().find("Error can't load tuning: Tune Parameter ID not set."), std::string::npos);
    EXPECT_FALSE(tunings.isFolderRebuildNeeded());

    tunings.bindTuneParameter(Bridge::kTuneID);
    // The file has a section header and no entries, so the table keeps its defaults. Entry n holds
    // n, as checked at 0 and 69: the values count in note numbers, not in hertz.
    ASSERT_TRUE(tunings.loadPath(put("Equal.tun", "[Tuning]\n")));
    ASSERT_EQ(view->tune.size(), 128u);
    EXPECT_FLOAT_EQ(view->tune[0], 0.0f);
    EXPECT_FLOAT_EQ(view->tune[69], 69.0f);
}

TEST_F(PresetLoading, WritingAStateFileReplacesTheOldFileWhole)
{
    // Reads the whole file without newline translation. A file that cannot be opened gives an
    // empty string, which would fail the comparisons with "NEW".
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The old content is longer than the new on purpose. Three bytes written over it without
    // truncation would read back as "NEWUCH LONGER OLD STATE" rather than "NEW".
    const std::string path = put("Saved.z2i", "A MUCH LONGER OLD STATE");
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    ASSERT_TRUE(list->writeStateInfoFile(path, bytes("NEW")));
    EXPECT_EQ(read(path), "NEW");

    {
        LogCapture log;
        // An empty state is refused before the existing file is touched, so the last good save
        // survives.
        EXPECT_FALSE(list->writeStateInfoFile(path, {}));
        EXPECT_NE(log.take().find("ERROR: state of plugin empty on saving '" + path + "'."), std::string::npos);
        EXPECT_EQ(read(path), "NEW");
    }
    {
        // A folder that cannot take the file: nothing is written and the log says why.
        LogCapture log;
        EXPECT_FALSE(list->writeStateInfoFile((dir / "missing/Saved.z2i").string(), bytes("NEW")));
        EXPECT_NE(log.take().find("ERROR: could not open state info file"), std::string::npos);
    }
    {
        // A directory in the way stays as it was.
        fs::create_directories(dir / "Busy.z2i/inside");
        LogCapture log;
        // The target is a directory that is not empty, so a file cannot be renamed over it. The
        // subfolder checked below shows that it was not cleared out to make room either.
        EXPECT_FALSE(list->writeStateInfoFile((dir / "Busy.z2i").string(), bytes("NEW")));
        EXPECT_NE(log.take().find("ERROR: saving state info"), std::string::npos);
        EXPECT_TRUE(fs::is_directory(dir / "Busy.z2i/inside"));
    }
    // Nothing but the file is left in the folder: no temporary files.
    std::vector<std::string> names;
    // The iterator lists only the top level and in no defined order, hence the sort before
    // comparing. The expected names also show that the failed save above did not create its
    // "missing" folder.
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Busy.z2i", "Saved.z2i" }));
}

} // namespace
