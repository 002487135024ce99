/*
 * Checks how the mapping translates a preset's category, features and character into NKS types and
 * modes, using a vocabulary built in memory. Rows and queries may both use alternative names; each
 * side is resolved through the description to the tag's own name, and that is where they meet. The
 * description passed to a query must therefore know the same groups and tags as the one used when
 * the rows were added. Predefined types and modes bypass this and come back as they were added.
 */
#include "KT_Tags.h"
#include "NKS_Mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Types = std::vector<NKS_Type>;
using Modes = std::vector<std::string>;

// A vocabulary built in memory: groups with alternative names, tags with theirs.
class MappingVocabulary : public testing::Test {
protected:
    KT_Tags::Description description;
    NKS_DefaultMapping mapping;

    // The group is owned through a unique_ptr, so the returned reference stays valid when further
    // groups make the vector grow.
    KT_Tags::TagGroup& group(const std::string& name, std::vector<std::string> alt = {})
    {
        auto made = std::make_unique<KT_Tags::TagGroup>();
        made->name = name;
        made->altNames = std::move(alt);
        description.groups.push_back(std::move(made));
        return *description.groups.back();
    }
    static void tag(KT_Tags::TagGroup& g, const std::string& name, std::vector<std::string> alt = {})
    {
        KT_Tags::Tag t;
        t.name = name;
        t.altNames = std::move(alt);
        g.tags.push_back(std::move(t));
    }

    // "Deep" is on purpose both a tag of its own and an alternative name of "Sub". "bass" is
    // listed as an alternative name because lookups respect letter case.
    MappingVocabulary()
    {
        KT_Tags::TagGroup& bass = group("Bass", { "Basses", "bass" });
        tag(bass, "Synth Bass", { "SB" });
        tag(bass, "Sub", { "Deep" });
        tag(bass, "Deep");
        KT_Tags::TagGroup& features = group("Features");
        tag(features, "Monophonic", { "Mono" });
        tag(features, "Arp");
        KT_Tags::TagGroup& character = group("Character");
        tag(character, "Warm", { "Hot" });
    }
    const KT_Tags::TagGroup* features() const { return description.findGroupByName("Features", std::strcmp); }
};

} // namespace

TEST_F(MappingVocabulary, RowsAndQueriesMeetUnderCanonicalNames)
{
    mapping.addType(0, "Basses", "SB", "Bass", "Synth", description);
    mapping.addType(0, "Bass", "Synth Bass", "Bass", "Synth", description); // a duplicate is kept
    // The three "Lost" rows must not show up in any result: one names an unknown tag, one an
    // unknown group, and one has 3 as its first argument.
    mapping.addType(0, "Bass", "Nowhere", "Bass", "Lost", description);
    mapping.addType(0, "Drums", "Synth Bass", "Bass", "Lost", description);
    mapping.addType(3, "Bass", "Synth Bass", "Bass", "Lost", description);
    mapping.addCategoryMode("bass", "Synth Bass", "Deep", description);
    mapping.addFeatureMode("Arp", "Arpeggiated", features());
    // Without a group the name cannot be resolved and the row is dropped, so the feature query
    // below finds "Arpeggiated" once and not twice.
    mapping.addFeatureMode("Arp", "Arpeggiated", nullptr);
    mapping.addCharacterMode("Hot", "Analog", description.findGroupByName("Character", std::strcmp));

    const Types twice { { "Bass", "Synth" }, { "Bass", "Synth" } };
    EXPECT_EQ(mapping.getTypes({ "Bass", "Synth Bass" }, {}, {}, description), twice);
    // "Basses" and "SB" resolve to "Bass" and "Synth Bass", so this query finds the same two rows,
    // whichever names they were added with.
    EXPECT_EQ(mapping.getTypes({ "Basses", "SB" }, {}, {}, description), twice);
    EXPECT_TRUE(mapping.getTypes({ "BASS", "SB" }, {}, {}, description).empty()) << "case-sensitive";
    EXPECT_TRUE(mapping.getTypes({ "Bass", "Nowhere" }, {}, {}, description).empty());
    EXPECT_EQ(mapping.getCategoryModes({ "Bass", "SB" }, {}, {}, description), Modes { "Deep" });
    EXPECT_EQ(mapping.getFeatureModes("Arp", {}, {}, description), Modes { "Arpeggiated" });
    EXPECT_EQ(mapping.getCharacterModes("Warm", {}, {}, description), Modes { "Analog" });
    EXPECT_TRUE(mapping.getCharacterModes("Cold", {}, {}, description).empty());

    // A tag's own name wins over another tag that lists it as an alternative name.
    mapping.addCategoryMode("Bass", "Deep", "Own", description);
    EXPECT_EQ(mapping.getCategoryModes({ "Bass", "Deep" }, {}, {}, description), Modes { "Own" });
    // The new row belongs to the tag "Deep" alone. Had the alternative name been tried first,
    // "Own" would turn up here under "Sub".
    EXPECT_TRUE(mapping.getCategoryModes({ "Bass", "Sub" }, {}, {}, description).empty());
}

TEST_F(MappingVocabulary, MonoCategoryRowsFollowWhenThePresetHasTheMonoFeature)
{
    // The rows are added in reverse to show that the result does not follow that order: the row
    // with 0 comes first, then the one with 1 if the preset has the mono feature, or else the one
    // with 2.
    mapping.addType(2, "Bass", "Sub", "Bass", "Poly", description);
    mapping.addType(1, "Bass", "Sub", "Bass", "Mono", description);
    mapping.addType(0, "Bass", "Sub", "Bass", "Sub", description);
    const Types mono { { "Bass", "Sub" }, { "Bass", "Mono" } };
    const Types poly { { "Bass", "Sub" }, { "Bass", "Poly" } };
    // "Mono" is an alternative name here: only the tag's own name in the features counts.
    EXPECT_EQ(mapping.getTypes({ "Bass", "Sub" }, { "Arp", "Monophonic" }, {}, description), mono);
    EXPECT_EQ(mapping.getTypes({ "Bass", "Sub" }, { "Mono" }, {}, description), poly);
    EXPECT_EQ(mapping.getTypes({ "Bass", "Sub" }, {}, {}, description), poly);

    // Without a "Features" group no feature can be recognised as mono, so the row with 2 is chosen
    // although the preset lists both names.
    KT_Tags::Description noFeatures;
    auto bass = std::make_unique<KT_Tags::TagGroup>();
    bass->name = "Bass";
    bass->tags.push_back({ 1, "Sub", {} });
    noFeatures.groups.push_back(std::move(bass));
    NKS_DefaultMapping other;
    other.addType(1, "Bass", "Sub", "Bass", "Mono", noFeatures);
    other.addType(2, "Bass", "Sub", "Bass", "Poly", noFeatures);
    EXPECT_EQ(other.getTypes({ "Bass", "Sub" }, { "Monophonic", "Mono" }, {}, noFeatures), (Types { { "Bass", "Poly" } }));
}

TEST_F(MappingVocabulary, PredefinedRowsStayAsLoaded)
{
    // These names are not looked up in the vocabulary: an unknown one is accepted, a repeated one
    // is kept twice, and an empty second part stays empty.
    mapping.addPreDefinedType("Not a tag", "");
    mapping.addPreDefinedType("Not a tag", "");
    mapping.addPreDefinedMode("Huge");
    EXPECT_EQ(mapping.getPreDefinedTypes(), (Types { { "Not a tag", "" }, { "Not a tag", "" } }));
    EXPECT_EQ(mapping.getPreDefinedModes(), Modes { "Huge" });
}
