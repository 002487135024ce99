// The parameter extension: descriptions in host order, names with and
// without module prefix, flags, values, value texts and remote-control pages.
#include "ClapFixture.h"

#include "KT_ControllerLayoutPage.h"
#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

#include <cstring>
#include <set>
#include <string>

using namespace clap_test;

namespace {

// Compares the parameter and remote-control tables that a host reads with what the engine reports
// for the same parameters. A test makes an instance through the fixture, fetches an extension
// table and walks it by host index next to the engine's published list, so the expected names,
// flags and pages come from the engine and not from constants. None of the tests activates its
// instance: descriptions, values and texts have to work before that. Preferences set through one
// engine reach instances made later, which the module-name test relies on.
class ClapParams : public ClapFixture {
protected:
    const clap_plugin_params_t* params(Instance& instance)
    {
        return instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    }
};

TEST_F(ClapParams, DescribesEveryPublishedParameterInHostOrder)
{
    Instance& instance = make();
    RecordingEngine& engine = engineOf(instance);
    const auto* p = params(instance);
    const uint32_t count = p->count(instance.plugin);
    // The argument true selects the published list here and in getParamInfo below. One number is
    // then host index, parameter id and engine index at once; a count taken from the other list
    // would shift the comparisons.
    ASSERT_EQ(count, uint32_t(engine.getNumParameters(true)));
    ASSERT_GT(count, 0u);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info;
        ASSERT_TRUE(p->get_info(instance.plugin, i, &info));
        const KT_parameter* engineParameter = engine.getParamInfo(int(i), true);
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(info.cookie, nullptr);
        // strnlen stops after 60 characters, so a name that fills its field without a terminator
        // is still read within bounds, and a longer one is compared by its first 60 characters.
        EXPECT_STREQ(info.name, std::string(engineParameter->longName, strnlen(engineParameter->longName, 60)).c_str());
        EXPECT_LE(info.min_value, info.default_value);
        EXPECT_LE(info.default_value, info.max_value);
        const int kind = engineParameter->kind();
        // Comparing two booleans tests both directions: kinds 0 and 5 must carry the flag and any
        // other kind must not.
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, kind == 0 || kind == 5) << info.name;
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, (engineParameter->flags & KT_parameter::kAutomatable) != 0);
        // Modulation is ruled out where automation is missing; an automatable parameter may have
        // it or not.
        if (!(info.flags & CLAP_PARAM_IS_AUTOMATABLE)) {
            EXPECT_EQ(info.flags & CLAP_PARAM_IS_MODULATABLE, 0u);
        }
        EXPECT_EQ(info.flags & (CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_PERIODIC | CLAP_PARAM_IS_ENUM), 0u);
        double value = -1.0;
        ASSERT_TRUE(p->get_value(instance.plugin, info.id, &value));
        EXPECT_GE(value, info.min_value);
        EXPECT_LE(value, info.max_value);
    }
    clap_param_info_t info;
    // Ids equal indices, so count is the first invalid value for both calls: with 10 parameters, 0
    // to 9 are valid and 10 must fail.
    EXPECT_FALSE(p->get_info(instance.plugin, count, &info));
    double value;
    EXPECT_FALSE(p->get_value(instance.plugin, count, &value));
}

TEST_F(ClapParams, ModuleNamesPrefixWhenThePreferencesAskForIt)
{
    Instance& instance = make();
    RecordingEngine& engine = engineOf(instance);
    clap_param_info_t plain;
    ASSERT_TRUE(params(instance)->get_info(instance.plugin, 0, &plain));
    const KT_ModuleInfo* module = engine.getModuleInfo(engine.getParamInfo(0, true)->moduleIndex);
    ASSERT_NE(module, nullptr);
    // The name fields are bounded by their array size, because a name that fills the array has no
    // terminator.
    const std::string full(module->displayName, strnlen(module->displayName, sizeof module->displayName));
    const std::string shortName(module->shortNames, strnlen(module->shortNames, sizeof module->shortNames));
    EXPECT_EQ(plain.module, full);

    engine.setPreference("PrefixParamNamesWithModule", "YES");
    engine.setPreference("ShortModuleName", "YES");
    // Preferences are read at start-up, so only instances made afterwards name parameters this way.
    Instance& prefixed = make();
    clap_param_info_t info;
    ASSERT_TRUE(params(prefixed)->get_info(prefixed.plugin, 0, &info));
    // Index 0 is the same parameter in both instances, so a short name "Osc" and a plain name
    // "Tune" would have to give "Osc/Tune".
    EXPECT_EQ(std::string(info.name), shortName + "/" + plain.name);
    EXPECT_EQ(info.module, shortName);
}

TEST_F(ClapParams, ValuesAreKeptInRangeAndTextsFitTheBuffer)
{
    Instance& instance = make();
    RecordingEngine& engine = engineOf(instance);
    const auto* p = params(instance);
    clap_param_info_t info;
    // UINT32_MAX means none found yet: it ends the search at the first hit and trips the assertion
    // when there is none.
    uint32_t continuous = UINT32_MAX;
    for (uint32_t i = 0; i < p->count(instance.plugin) && continuous == UINT32_MAX; ++i)
        if (p->get_info(instance.plugin, i, &info) && !(info.flags & CLAP_PARAM_IS_STEPPED))
            continuous = i;
    ASSERT_NE(continuous, UINT32_MAX);
    ASSERT_TRUE(p->get_info(instance.plugin, continuous, &info));

    char text[256];
    ASSERT_TRUE(p->value_to_text(instance.plugin, info.id, info.max_value, text, sizeof text));
    EXPECT_GT(std::strlen(text), 0u);
    const std::string whole = text;
    // The x filling makes a missing terminator show. Four bytes hold three characters and the
    // terminator, so a text "100.0" must arrive as "100".
    char small[4] = { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE(p->value_to_text(instance.plugin, info.id, info.max_value, small, sizeof small));
    EXPECT_EQ(std::string(small), whole.substr(0, 3));
    // A buffer of size 0 has no room even for the terminator, so the call must fail instead of
    // writing.
    EXPECT_FALSE(p->value_to_text(instance.plugin, info.id, 0.0, text, 0));
    EXPECT_FALSE(p->value_to_text(instance.plugin, 999999, 0.0, text, sizeof text));

    double back = 0.0;
    char number[32];
    std::snprintf(number, sizeof number, "%g", info.min_value);
    EXPECT_TRUE(p->text_to_value(instance.plugin, info.id, number, &back));
    // %g writes six significant digits, so the value may come back slightly off. The tolerance
    // follows the range, about 0.1 for 0 to 100, and the added 1e-6 keeps it above zero.
    EXPECT_NEAR(back, info.min_value, 1e-3 * (info.max_value - info.min_value) + 1e-6);
    EXPECT_FALSE(p->text_to_value(instance.plugin, info.id, "not a number", &back));
    EXPECT_FALSE(p->text_to_value(instance.plugin, 999999, "1", &back));
    (void)engine;
}

TEST_F(ClapParams, RemoteControlPagesFollowTheNonEmptyControllerSections)
{
    Instance& instance = make();
    RecordingEngine& engine = engineOf(instance);
    const auto* remote = instance.extension<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(remote, nullptr);
    std::vector<KT_ControllerLayoutPage> layout;
    engine.createControllerLayout(0xBABE, 8, layout);
    // These pointers lead into layout, which therefore must stay alive and unchanged until the
    // last comparison.
    std::vector<const KT_ControllerLayoutPageSection*> sections;
    for (const auto& page : layout)
        for (const auto& section : page.getSections())
            if (!section.getParameters().empty())
                sections.push_back(&section);
    // Empty sections take no page number: with sections A, an empty one and C, page 0 is A and
    // page 1 is C.
    ASSERT_EQ(remote->count(instance.plugin), uint32_t(sections.size()));
    ASSERT_FALSE(sections.empty());
    std::set<clap_id> pageIds;
    for (uint32_t s = 0; s < sections.size(); ++s) {
        clap_remote_controls_page_t page;
        ASSERT_TRUE(remote->get(instance.plugin, s, &page));
        EXPECT_TRUE(pageIds.insert(page.page_id).second) << "page ids must tell the pages apart: " << page.page_id;
        EXPECT_EQ(std::string(page.page_name), sections[s]->getName());
        EXPECT_FALSE(page.is_for_preset);
        const auto& controls = sections[s]->getParameters();
        // All eight slots are checked, the unused ones too: a section of five controls must have
        // CLAP_INVALID_ID in slots 5 to 7, as must a control without a parameter.
        for (size_t k = 0; k < 8; ++k) {
            const KT_parameter* p = k < controls.size() ? controls[k].getParamInfo() : nullptr;
            EXPECT_EQ(page.param_ids[k], p ? clap_id(p->publishedIndex) : CLAP_INVALID_ID) << s << " " << k;
        }
    }
    clap_remote_controls_page_t page;
    EXPECT_FALSE(remote->get(instance.plugin, uint32_t(sections.size()), &page));
}

} // namespace
