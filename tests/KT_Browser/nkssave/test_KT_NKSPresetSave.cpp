/*
 * Saves presets from a headless engine through KT_NKSPresetSave::saveNKSPreset, then checks the
 * written file by parsing it back with NKS_File or loading it into the engine again. The fixture
 * stacks engine, bridge and view manager, each holding a raw pointer to the one before, and gives
 * the folder parameters known values. Tests change what a save sees through the bridge's fields or
 * the engine's parameters, so those changes must come before the save call. The last test covers
 * failing saves, which must report the failure and leave the folder parameters as they were.
 */
#include "Brindlesky_AudioMan.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_FourCC.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_NKSPresetSave.h"
#include "KT_ProcessDescription.h"
#include "KT_Tags.h"
#include "KT_parameter.h"
#include "NKS_File.h"
#include "NKS_Mapping.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// The headless bridge with a description the test may change (kind and product name).
class Bridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    void getProcessDescription(KT_ProcessDescription& out) override
    {
        // The base fills the whole description first; the test's changes come after it, or they
        // would be overwritten.
        KT_Headless_View_Interface::getProcessDescription(out);
        if (instrument)
            out.isSynth = true;
        // An empty subName keeps the name the base supplied, and snprintf cuts a longer one to the
        // size of the field.
        if (!subName.empty())
            std::snprintf(out.sub, sizeof out.sub, "%s", subName.c_str());
    }
    // Can only force the synth flag on; false leaves whatever the base reported.
    bool instrument = false;
    std::string subName;
};

class NKSSave : public testing::Test {
protected:
    // Must stay declared before folder, whose initializer calls home.path(); members are
    // initialized in declaration order.
    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<Bridge> view;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
    std::filesystem::path folder = std::filesystem::path(home.path()) / "NKS";

    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        // The same code is expected back as the VST magic in the plug-in info chunk.
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        view = std::make_unique<Bridge>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(view.get());
        std::filesystem::create_directories(folder);
        // Recognisable values, so a test can search the saved state for them and tell whether the
        // parameters were restored.
        view->setStringParameterByName("PCore", "PFold", "Presets/Mine");
        view->setStringParameterByName("PCore", "DFold", "Data/Mine");
    }
    void TearDown() override
    {
        // Taken down in reverse order of creation, because the view manager points to the bridge
        // and the bridge to the engine.
        viewMan.reset();
        view.reset();
        engine->disengage();
    }
    std::string text(const char* name)
    {
        const KT_parameter* p = view->findParameter("PCore", name);
        const auto* block = p ? static_cast<const char*>(view->getParameterValue(p->ParamID)) : nullptr;
        // A missing parameter or null block gives "(none)", so a failed lookup cannot pass for an
        // expected folder.
        return block ? std::string(block) : "(none)";
    }
    NKS_Data read(const std::filesystem::path& path)
    {
        NKS_Data data;
        // Kept in a local so that the file object outlives the reader, which gets only a raw
        // pointer.
        const NKS_RiffFile riff = NKS_File::openRiff(path.string());
        NKS_File(riff.get(), &data).read();
        return data;
    }
    // The first published continuous parameter.
    int someParameter()
    {
        for (int i = 0; i < engine->getNumParameters(true); ++i) {
            const KT_parameter* p = engine->getParamInfo(i, true);
            // A range with max above min is required, since the round trip needs two distinct
            // values inside it.
            if (p && p->kind() == KT_parameter::kKindContinuous && p->max > p->min)
                return i;
        }
        return -1;
    }
};

std::string soundInfoText(const NKS_Data& data, const MsgPackKeyValuePairDefinition& key)
{
    const MsgPackChunk::Value* value = data.soundInfo.findValue(&key);
    return value ? value->stringValue : "(unset)";
}

} // namespace

TEST_F(NKSSave, AnEffectWritesTheFourChunksWithTheStateBehindItsProgramLine)
{
    EXPECT_STREQ(KT_NKSPresetSave::extensionFor(false), ".nksfx");
    EXPECT_STREQ(KT_NKSPresetSave::extensionFor(true), ".nksf");
    const std::filesystem::path target = folder / (std::string("Lead") + KT_NKSPresetSave::extensionFor(false));
    LogCapture log;
    ASSERT_TRUE(KT_NKSPresetSave::saveNKSPreset(*view, "Presets", "Lead", target.string(), nullptr));
    const std::string logged = log.take();
    EXPECT_NE(logged.find("saving nks preset " + target.string()), std::string::npos);

    const NKS_Data data = read(target);
    EXPECT_EQ(soundInfoText(data, SoundInfoChunkProperty::kName), "Lead");
    EXPECT_EQ(soundInfoText(data, SoundInfoChunkProperty::kVendor), "y-zo");
    EXPECT_EQ(soundInfoText(data, SoundInfoChunkProperty::kDeviceType), "FX");
    EXPECT_EQ(data.soundInfo.bankChain, std::vector<std::string> { "Brindlesky" });
    EXPECT_EQ(data.pluginInfo.findValue(&PluginInfoChunkProperty::kVSTMagic)->intValue, fourCC("yVrn"));
    std::vector<KT_ControllerLayoutPage> pages;
    engine->createControllerLayout(5, 8, pages);
    EXPECT_EQ(data.controllerAssignments.pages.size(), pages.size());
    // Without this, two empty layouts would also satisfy the size comparison.
    EXPECT_FALSE(data.controllerAssignments.pages.empty());

    // Built with the explicit length, so zero bytes inside the state do not cut the text short.
    const std::string state(reinterpret_cast<const char*>(data.pluginState.get()), size_t(data.pluginStateLength));
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(state.rfind("#pgm=Lead\n", 0), 0u);
    EXPECT_EQ(state.find("Presets/Mine"), std::string::npos) << "the folders are hidden in the state";
    EXPECT_EQ(state.find("Data/Mine"), std::string::npos);
    // The live parameters must still hold the folders, although the written state omits them.
    EXPECT_EQ(text("PFold"), "Presets/Mine");
    EXPECT_EQ(text("DFold"), "Data/Mine");
}

TEST_F(NKSSave, AnInstrumentWritesINST)
{
    view->instrument = true;
    const std::filesystem::path target = folder / "Keys.nksf";
    LogCapture log;
    ASSERT_TRUE(KT_NKSPresetSave::saveNKSPreset(*view, "Presets", "Keys", target.string(), nullptr));
    EXPECT_EQ(soundInfoText(read(target), SoundInfoChunkProperty::kDeviceType), "INST");
}

TEST_F(NKSSave, TheEngineLoadsTheWrittenFileBack)
{
    const int index = someParameter();
    ASSERT_GE(index, 0);
    const KT_parameter* p = engine->getParamInfo(index, true);
    const float saved = p->min + (p->max - p->min) * 0.25f;
    engine->setParameterValue(index, true, saved);
    const std::filesystem::path target = folder / "Back.nksfx";
    LogCapture log;
    ASSERT_TRUE(KT_NKSPresetSave::saveNKSPreset(*view, "Presets", "Back", target.string(), nullptr));
    // Moves the value away from the saved one, so that only a working load can bring it back. With
    // a range of 0 to 1, 0.25 is saved, 0.75 is set, and the load must return 0.25 within 0.0001.
    engine->setParameterValue(index, true, p->min + (p->max - p->min) * 0.75f);
    ASSERT_TRUE(engine->loadPreset(target.string()));
    engine->timerTick();
    EXPECT_NEAR(engine->getParameterValue(index, true), saved, 1e-4f * (p->max - p->min));
}

TEST_F(NKSSave, TagsGiveTypesAndModesThroughTheirMapping)
{
    KT_Tags::Description tags;
    tags.nksKind = 1;
    tags.nksVersion = 0;
    auto delay = std::make_unique<KT_Tags::TagGroup>();
    delay->name = "Delay";
    delay->tags.push_back({ 1, "Tape", {} });
    tags.groups.push_back(std::move(delay));
    auto mapping = std::make_unique<NKS_DefaultMapping>();
    // The group and its tag are already in tags here, because addType receives the description as
    // an argument; the mapping is moved into it only afterwards.
    mapping->addType(0, "Delay", "Tape", "Delay", "Tape", tags);
    tags.nksMapping = std::move(mapping);
    view->setStringParameterByName("PCore", "MetaCat", "Delay:Tape");
    const std::filesystem::path target = folder / "Tagged.nksfx";
    LogCapture log;
    ASSERT_TRUE(KT_NKSPresetSave::saveNKSPreset(*view, "Presets", "Tagged", target.string(), &tags));
    const NKS_Data data = read(target);
    // One type with two levels is expected: the preset's "Delay:Tape" becomes the path Delay,
    // Tape.
    EXPECT_EQ(data.soundInfo.types, (std::vector<std::vector<std::string>> { { "Delay", "Tape" } }));
}

TEST_F(NKSSave, FailuresRestoreTheFoldersAndReportTheSave)
{
    struct Case {
        const char* what;
        std::string target;
        std::string subName;
    };
    // A directory occupying the target path keeps a file from being written there.
    std::filesystem::create_directories(folder / "taken.nksfx");
    const Case cases[] = {
        { "target is a folder", (folder / "taken.nksfx").string(), "" },
        { "no definition record", (folder / "ok.nksfx").string(), "NoSuchProduct" },
    };
    for (const Case& c : cases) {
        // Assigned in every round, so the first case runs with the base's product name and only
        // the second with the unknown one.
        view->subName = c.subName;
        LogCapture log;
        EXPECT_FALSE(KT_NKSPresetSave::saveNKSPreset(*view, "Presets", "X", c.target, nullptr)) << c.what;
        EXPECT_NE(log.take().find("Saving preset failed!"), std::string::npos) << c.what;
        EXPECT_EQ(text("PFold"), "Presets/Mine") << c.what;
        EXPECT_EQ(text("DFold"), "Data/Mine") << c.what;
    }
    // The target of the second case was free, so a file here would mean that a failed save left
    // output behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "ok.nksfx"));
}
