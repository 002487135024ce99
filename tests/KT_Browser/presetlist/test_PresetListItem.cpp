/*
 * Checks a list row built from a record, from a file path or from separate parts: the name it
 * shows, the path it joins, and who owns the record afterwards. fromRecords moves records out of
 * the caller's vector into rows, in the given order or sorted by a comparison.
 */
#include "KT_PresetQueries.h"
#include "PresetListItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using KT_Presets::PresetRecord;

std::unique_ptr<PresetRecord> record(int64_t id, std::string name, std::string extension = ".z2i")
{
    return std::make_unique<PresetRecord>(PresetRecord { id, std::move(name), std::move(extension), "/P", "/Local", -1 });
}

} // namespace

TEST(PresetListItem, DisplayNameFollowsTheFormatExactly)
{
    struct Case {
        const char* extension;
        const char* shown;
    };
    // Extensions are matched by exact case: ".z2i" is hidden, but ".Z2I" counts as unknown and is
    // appended to the name like ".xyz". An empty extension adds nothing.
    const Case cases[] = {
        { ".z2i", "Pad" },          { ".tun", "Pad" },          { ".aupreset", "Pad (AU)" }, { ".vstpreset", "Pad (VST3)" },
        { ".fxp", "Pad (VST)" },    { ".nksf", "Pad (NKS)" },   { ".nksfx", "Pad (NKSFX)" }, { ".tfx", "Pad (TFX)" },
        { ".Z2I", "Pad.Z2I" },      { ".xyz", "Pad.xyz" },      { "", "Pad" },
    };
    for (const Case& c : cases) {
        PresetListItem row(record(1, "Pad", c.extension), nullptr);
        EXPECT_EQ(row.getDisplayName(), c.shown) << c.extension;
        EXPECT_EQ(row.getName(), "Pad");
    }
}

TEST(PresetListItem, AFilePathGivesNameExtensionAndFolder)
{
    // The split is at the last dot, so "Deep.One.fxp" gives "Deep.One" and ".fxp". A row without a
    // favourite mark reports -1.
    const PresetListItem row(3, "/Presets/Bass/Deep.One.fxp", "/Local/Bass", nullptr);
    EXPECT_EQ(row.getName(), "Deep.One");
    EXPECT_EQ(row.getExtension(), ".fxp");
    EXPECT_EQ(row.getFSPath(), "/Presets/Bass");
    EXPECT_EQ(row.getDBPath(), "/Local/Bass");
    EXPECT_EQ(row.getDisplayName(), "Deep.One (VST)");
    EXPECT_EQ(row.getFavouriteMark(), -1);
    EXPECT_EQ(row.getPresetID(), 3);
    EXPECT_EQ(row.getPath(), "/Presets/Bass/Deep.One.fxp");
}

TEST(PresetListItem, PathJoinsWithOneSeparator)
{
    // A trailing slash on the directory must not lead to a doubled one in the joined path.
    for (const char* directory : { "/Presets/Bass", "/Presets/Bass/" }) {
        const PresetListItem row(1, "Deep", ".z2i", directory, "/Local/Bass");
        EXPECT_EQ(row.getPath(), "/Presets/Bass/Deep.z2i") << directory;
    }
}

TEST(PresetListItem, FromRecordsMovesTheRecordsInOrderOrSorted)
{
    std::vector<std::unique_ptr<PresetRecord>> none;
    EXPECT_TRUE(PresetListItem::fromRecords(none, nullptr).empty());

    std::vector<std::unique_ptr<PresetRecord>> records;
    records.push_back(record(1, "Zeta"));
    records.push_back(record(2, "alpha", ".fxp"));
    records.push_back(record(3, "Beta"));
    auto rows = PresetListItem::fromRecords(records, nullptr);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].getName(), "Zeta");
    EXPECT_EQ(rows[1].getDisplayName(), "alpha (VST)") << "each row gets its display name";
    EXPECT_EQ(rows[2].getName(), "Beta");
    for (const auto& r : records)
        EXPECT_EQ(r, nullptr) << "the rows own the records now";

    // The vector is not cleared between the calls, so whatever the first one left in it must not
    // produce rows ahead of these three.
    records.push_back(record(1, "b"));
    records.push_back(record(2, "c"));
    records.push_back(record(3, "a"));
    rows = PresetListItem::fromRecords(records, nullptr, [](const PresetListItem& x, const PresetListItem& y) {
        return x.getName() < y.getName();
    });
    EXPECT_EQ(rows[0].getName() + rows[1].getName() + rows[2].getName(), "abc");
}

TEST(PresetListItem, MovingLeavesAnEmptySourceAndMarksStick)
{
    PresetListItem row(1, "Pad", ".aupreset", "/P", "/Local");
    // Zero is a real mark, distinct from the -1 of an unmarked row, and it has to survive the
    // move.
    row.setFavouriteMark(0);
    EXPECT_EQ(row.getFavouriteMark(), 0);
    PresetListItem moved(std::move(row));
    EXPECT_EQ(moved.getFavouriteMark(), 0);
    EXPECT_EQ(moved.getDisplayName(), "Pad (AU)");
    EXPECT_EQ(row.getFolder(), nullptr);
}
