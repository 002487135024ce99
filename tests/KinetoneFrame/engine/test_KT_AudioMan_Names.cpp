// Short controller names of an engaged small product: the module labels per display name, the modules'
// short parameter names, and the 8-character names getParamStr8 gives.
#include "SmallProduct.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

/** "Tape: Echo": parameters with long names of 8 characters or more and short names of its own for two. */
class NamedModule : public KT_AudioObject {
public:
    NamedModule(KT_AudioMan* owner, const char* name, std::string label)
        : KT_AudioObject(owner, name)
        , mLabel(std::move(label))
    {
        constexpr uint32_t kPublic = KT_parameter::kAutomatable | KT_parameter::kMidiLearnable;
        const char* const names[][2] = { { "Fb", "Feedback" },      // 8 characters: its own name
                                         { "Tm", "Delay Time" },    // too long, no short name
                                         { "Mx", "Mix Balance" },   // too long, but the module names it
                                         { "Sp", "\xC3\x9C" "berlauf" }, // 8 characters in 9 bytes
                                         { "Ov", "U\xCC\x88" "berlauf" }, // 8 characters in 9 code points
                                         { "Wd", "Width" } };       // the module's name wins over the long
        for (auto& n : names) {
            mParams.emplace_back(n[0], n[1], KT_parameter::kKindContinuous, 0, 0.0f, 1.0f, 0.5f);
            mParams.back().flags = kPublic;
        }
        configure(0, int(mParams.size()), 2, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 32; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        return paramValues && i >= 0 && i < int(mParams.size()) ? paramValues + 4 * i : nullptr;
    }
    std::string getModuleLabel() override { return mLabel; }
    std::map<std::string, std::string> getShortParameterNames() override
    {
        return { { "Mx", "Mix" }, { "Wd", "Stereo" } };
    }

private:
    std::string mLabel;
    std::vector<KT_parameter> mParams;
};

class NamedProduct : public SmallProduct {
public:
    void createModules() override
    {
        addModule(new NamedModule(this, "Tape: Echo", "first"));
        SmallProduct::createModules();
        // A second module with the same display name: the first one's label stands.
        addModule(new NamedModule(this, "Tap2: Echo", "second"));
    }
};

class Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineSmallProduct();
        engine = std::make_unique<NamedProduct>();
        engine->engage();
        ASSERT_NE(engine->getProcessInfo(), nullptr);
    }
    void TearDown() override { engine->disengage(); }
    TempHome home;
    std::unique_ptr<NamedProduct> engine;
};

} // namespace

TEST_F(Names, EngineOwnMapAndListAreEmptyAndATableComesBackWhole)
{
    EXPECT_TRUE(engine->getNameMap().empty());
    EXPECT_TRUE(engine->getNameList().empty());
    KT_NameTable table { { "Delay Time", "Time" }, { "Feedback", "Fb" } };
    const KT_NameTable copy = table;
    EXPECT_EQ(engine->takeNameTable(std::move(table)), copy);
}

TEST_F(Names, ModuleLabelsAreListedOncePerDisplayName)
{
    const KT_ModuleNameLists lists = engine->getModuleNameLists();
    // Every module of the tree, the engine's own included, under its display name.
    for (const char* display : { "Main Output", "Core", "Gain", "ADSR1", "Aliased" }) {
        ASSERT_EQ(lists.count(display), 1u) << display;
        EXPECT_EQ(lists.at(display), "") << display;
    }
    ASSERT_EQ(lists.count("Echo"), 1u);
    EXPECT_EQ(lists.at("Echo"), "first");
    EXPECT_EQ(lists.count("Tape"), 0u);
}

TEST_F(Names, ModuleNameMapsAreKeyedByDisplayNameAndParameterName)
{
    const KT_ModuleNameMaps maps = engine->getModuleNameMaps();
    const KT_ModuleNameMaps expected { { { "Echo", "Mx" }, "Mix" }, { { "Echo", "Wd" }, "Stereo" } };
    EXPECT_EQ(maps, expected);
}

TEST_F(Names, ParamStr8GivesTheModulesNameOrAShortLongNameOrTheGivenName)
{
    struct Case {
        const char* module;
        const char* parameter;
        const char* expected;
        const char* logged; // a part of the log line, or null for none
    } const cases[] = {
        { "Echo", "Fb", "Feedback", nullptr },
        { "Tape: Echo", "Fb", "Feedback", nullptr },
        { "Tape", "Fb", "Feedback", nullptr },
        { "Echo", "Sp", "\xC3\x9C" "berlauf", nullptr },
        { "Echo", "Ov", "U\xCC\x88" "berlauf", nullptr },
        { "Echo", "Mx", "Mix", nullptr },
        { "Echo", "Wd", "Stereo", nullptr },
        { "Echo", "Tm", "Tm", "WARNING: KT_AudioMan::getParamStr8 -> orig param name too long Delay Time" },
        { "Gain", "Level", "Level", nullptr },
        { "Echo", "Nope", "Nope", "can't find" },
        { "Reverb", "Fb", "Fb", "ERROR: KT_AudioMan::getParamStr8 -> module not found for long name Reverb" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(engine->getParamStr8(c.module, c.parameter), c.expected) << c.module << ":" << c.parameter;
        const std::string text = log.take();
        if (c.logged)
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("getParamStr8"), std::string::npos) << text;
    }
}

TEST_F(Names, ParamStr8WithoutNamesGivesAnEmptyName)
{
    LogCapture log;
    EXPECT_EQ(engine->getParamStr8(nullptr, "Fb"), "Fb");
    EXPECT_EQ(engine->getParamStr8("Echo", nullptr), "");
    EXPECT_NE(log.take().find("module not found"), std::string::npos);
}
