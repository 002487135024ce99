// The NKS metadata record: the check before encoding and the encoded bytes,
// read back field by field.
#include "NKSMetadata.h"

#include <gtest/gtest.h>

using namespace nks::metadata;
using namespace nks::metadata::v1;
namespace pdi = nks::metadata::v1::parameter_descriptive_info;

namespace {

// Every refusal case below spoils one field of this record, so it has to stay valid as it stands.
// The second and third numbers of an entry are its style and value count, and a list of texts must
// match the count: 2 for "Off" and "On", 3 for the waves.
Metadata sample()
{
    Metadata m;
    m.parameterDescriptiveInfo[0] = {pdi::kContinuous, 1, 0, {}};
    m.parameterDescriptiveInfo[3] = {pdi::kToggle, 3, 2, {"Off", "On"}};
    m.parameterDescriptiveInfo[7] = {pdi::kDiscrete, 6, 3, {"sine", "square", "noise"}};
    // A count of 4 with no texts at all is accepted; a partial list is not.
    m.parameterDescriptiveInfo[9] = {pdi::kDiscrete, 2, 4, {}}; // values could not be named
    // The -1 reference is the lowest id that passes; -2 is refused below.
    m.parameterNavigation.performanceMode = {
        {"Delay", {{0, "Time"}, {3, "Sync"}, {-1, "space"}}},
        {"Mod", {{7, "Wave"}}},
    };
    m.parameterNavigation.groups = {{"Main", {{"Delay", {{0, "Time"}}}}}};
    return m;
}

} // namespace

TEST(NKSMetadata, EncodedRecordReadsBackUnchanged)
{
    const Metadata m = sample();
    std::vector<std::uint8_t> bytes;
    const Result result = serialize(m, bytes);
    ASSERT_EQ(result.id, Result::Id::Ok) << result.message;
    ASSERT_FALSE(bytes.empty());
    // The high bits 0x80 mark a short map and the low four bits count its entries: 0x80 | 3.
    EXPECT_EQ(bytes[0], 0x83); // a MessagePack map of three entries
    Metadata back;
    ASSERT_TRUE(deserialize(bytes, back));
    EXPECT_EQ(back, m);

    std::vector<std::uint8_t> empty;
    ASSERT_EQ(serialize(Metadata{}, empty).id, Result::Id::Ok);
    // back still holds the sample here, so the comparison also shows that decoding replaces old
    // content and does not merge into it.
    ASSERT_TRUE(deserialize(empty, back));
    EXPECT_EQ(back, Metadata{});
}

TEST(NKSMetadata, FaultyRecordsAreRefusedWithNoBytes)
{
    struct Case {
        const char* what;
        void (*spoil)(Metadata&);
        Result::Id id;
    };
    const Case cases[] = {
        {"type above the bipolar discrete kind", [](Metadata& m) { m.parameterDescriptiveInfo[0].type = 5; },
            Result::Id::InvalidType},
        {"style above 7", [](Metadata& m) { m.parameterDescriptiveInfo[3].style = 8; }, Result::Id::InvalidStyle},
        {"fewer texts than values", [](Metadata& m) { m.parameterDescriptiveInfo[7].displayValues.pop_back(); },
            Result::Id::InvalidValueCount},
        {"negative value count", [](Metadata& m) { m.parameterDescriptiveInfo[9].valueCount = -1; },
            Result::Id::InvalidValueCount},
        {"slot id below -1",
            [](Metadata& m) { m.parameterNavigation.groups[0].sections[0].parameters[0].id = -2; },
            Result::Id::InvalidParameterRef},
    };
    for (const Case& c : cases) {
        // A fresh record each round keeps one case's fault out of the next.
        Metadata m = sample();
        c.spoil(m);
        // The vector starts filled, so finding it empty proves that a refusal clears it.
        std::vector<std::uint8_t> bytes = {1, 2, 3};
        const Result result = serialize(m, bytes);
        EXPECT_EQ(result.id, c.id) << c.what;
        EXPECT_FALSE(result.message.empty()) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

TEST(NKSMetadata, ForeignBytesAreNotDecoded)
{
    Metadata m = sample();
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(serialize(m, bytes).id, Result::Id::Ok);
    Metadata untouched = sample();
    // In order: no input, a byte MessagePack never uses, an array where the record's map belongs,
    // and a good record short of its last three bytes.
    for (const std::vector<std::uint8_t>& bad : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0xC1},
             std::vector<std::uint8_t>{0x92, 0x01, 0x02}, std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3)}) {
        // The target starts filled to show that a failed decode leaves it alone, even when most of
        // the input was readable.
        Metadata out = untouched;
        EXPECT_FALSE(deserialize(bad, out));
        EXPECT_EQ(out, untouched);
    }
}
