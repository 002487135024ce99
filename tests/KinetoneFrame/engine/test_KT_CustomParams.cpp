#include "KT_CustomParams.h"
#include "KT_ProcessDescription.h"
#include "LogCapture.h"

#include "../../support/FakeParameterProvider.h"
#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using kt_test::TestHome;

namespace {

// Module "Delay" (index 0) with P0..P5, all published in that order, and "Off", which is not automatable; the
// global indices start at 10 so they cannot be mistaken for positions.
class PublishedParameters : public testing::Test {
protected:
    PublishedParameters()
    {
        std::snprintf(mDescription.main, sizeof mDescription.main, "Brindlesky");
        std::snprintf(mDescription.sub, sizeof mDescription.sub, "Brindlesky");
        mProvider.addModule("Delay", 5, "Delay", false);
        for (int i = 0; i < 10; ++i)
            mProvider.addParameter("pad", 3, "pad", 0); // never published
        for (int i = 0; i < kCount; ++i) {
            const std::string shortName = "P" + std::to_string(i);
            KT_parameter& p = mProvider.addParameter(shortName.c_str(), shortName.size(), ("Long " + shortName).c_str(), 0);
            p.flags |= KT_parameter::kAutomatable;
            p.publishedIndex = i;
        }
        mProvider.addParameter("Off", 3, "Not automatable", 0);
    }

    /** Builds the table from the file text (none: no file); returns the log. */
    std::string build(const char* text)
    {
        if (text)
            TestHome::writeFile(mHome.localData / "y-zo/com.y-zo.Brindlesky.publicparams.txt", text);
        LogCapture log;
        mTable.init(&mProvider);
        mTable.createCrossReference(&mProvider, &mDescription);
        return log.take();
    }
    /** The parameters (as Pn positions) at published indices 0.., and check that each appears once. */
    std::vector<int> order()
    {
        std::vector<int> out;
        std::vector<int> seen(kCount, 0);
        for (int i = 0; i < kCount; ++i) {
            const int position = mTable.getInternalIDFromPublished(i) - 10;
            out.push_back(position);
            if (position >= 0 && position < kCount)
                ++seen[size_t(position)];
        }
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(seen[size_t(i)], 1) << "P" << i << " is not published exactly once";
        return out;
    }

    static constexpr int kCount = 6;
    TestHome mHome;
    KT_ProcessDescription mDescription;
    kt_test::FakeParameterProvider mProvider;
    CustomParamTable mTable;
};

bool contains(const std::string& log, const std::string& text)
{
    return log.find(text) != std::string::npos;
}

} // namespace

TEST_F(PublishedParameters, WithoutAFileEveryIndexKeepsItsParameterAndName)
{
    std::string log = build(nullptr);
    EXPECT_EQ(order(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_TRUE(contains(log, "CustomParamTable::createCrossReference sorted 0 automatable parameters")) << log;
    EXPECT_STREQ(mTable.getNameFromPublished(2), "Long P2");
    EXPECT_STREQ(mTable.getItem(2)->key, "Delay:P2");

    // The maker folder exists but holds no file: the path is logged, the order stays.
    std::filesystem::create_directories(mHome.localData / "y-zo");
    log = build(nullptr);
    EXPECT_TRUE(contains(log, "publicparams path: " + (mHome.localData / "y-zo").string()
                                  + " file: com.y-zo.Brindlesky.publicparams.txt"))
        << log;
    EXPECT_EQ(order(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F(PublishedParameters, OneAssignmentMovesTheRestUpInTheirOrder)
{
    const std::string log = build("0:Delay:P4 \"Fifth first\"\n");
    EXPECT_TRUE(contains(log, "LOADING CUSTOM PARAMS"));
    EXPECT_EQ(order(), (std::vector<int> { 4, 0, 1, 2, 3, 5 }));
    EXPECT_STREQ(mTable.getNameFromPublished(0), "Fifth first");
    EXPECT_STREQ(mTable.getNameFromPublished(1), "Long P0");
    EXPECT_EQ(mTable.getItem(4)->publishedIndex, 0);
    EXPECT_EQ(mTable.getItem(4)->paramID, 14);
    EXPECT_STREQ(mTable.getItem(4)->key, "Delay:P4");
    EXPECT_TRUE(contains(log, "sorted 5 automatable parameters")) << log;
}

TEST_F(PublishedParameters, FileLinesAndWhatTheyLog)
{
    struct Case {
        const char* text;
        std::vector<int> order;
        const char* logged; // expected in the log, or null
        const char* name0;  // name at published index 0
    };
    const Case cases[] = {
        // A gap is filled from the remaining parameters, after one out-of-order warning.
        { "0:Delay:P5 \"a\"\n1:Delay:P4 \"b\"\n3:Delay:P3 \"d\"\n", { 5, 4, 0, 3, 1, 2 },
          "WARNING(CustomParamTable::createCrossReference): Out Of order: Param 3 after 1", "a" },
        // The second line for an index changes nothing.
        { "0:Delay:P2 \"x\"\n0:Delay:P3 \"y\"\n", { 2, 0, 1, 3, 4, 5 },
          "WARNING(CustomParamTable::createCrossReference): double assignemnt to Param 0 - ignored", "x" },
        // A parameter no host sees cannot take a slot.
        { "0:Delay:Off \"z\"\n", { 0, 1, 2, 3, 4, 5 },
          "WARNING(CustomParamTable::createCrossReference): non-automatable parameter Delay Off can not be assigned "
          "automation slot",
          "Long P0" },
        // One parameter under two indices keeps the first; no other parameter loses its slot.
        { "0:Delay:P3 \"p\"\n1:Delay:P3 \"q\"\n", { 3, 0, 1, 2, 4, 5 }, "Delay P3 already has Param 0 - Param 1 ignored",
          "p" },
        // Indices outside the table, unknown names, a module name over seven characters, missing quotes.
        { "6:Delay:P1 \"n\"\n-1:Delay:P1 \"n\"\n0:Nothing:P1 \"n\"\n0:Delay:Q \"n\"\n0:DelayLine:P1 \"n\"\n0:Delay:P1\n",
          { 0, 1, 2, 3, 4, 5 }, nullptr, "Long P0" },
        // Indices at the ends of the int range, one after the other: only logged as out of order.
        { "2147483647:Delay:P1 \"n\"\n2147483647:Delay:P2 \"n\"\n-2147483648:Delay:P3 \"n\"\n", { 0, 1, 2, 3, 4, 5 },
          "Out Of order: Param 2147483647 after 2147483647", "Long P0" },
        // A blank-free long short name ends at its blank before the quote; a line over 63 characters is cut.
        { "1:Delay:P1 \"A published name that the line reader cuts off before its end\"\n", { 0, 1, 2, 3, 4, 5 },
          nullptr, "Long P0" },
    };
    for (const Case& c : cases) {
        const std::string log = build(c.text);
        EXPECT_EQ(order(), c.order) << c.text;
        if (c.logged) {
            EXPECT_TRUE(contains(log, c.logged)) << c.text << log;
        }
        EXPECT_STREQ(mTable.getNameFromPublished(0), c.name0) << c.text;
    }
    EXPECT_STREQ(mTable.getNameFromPublished(1), "A published name that t"); // 23 characters
}

TEST_F(PublishedParameters, OutOfBoundsLookupsAreLogged)
{
    build(nullptr);
    for (int index : { -1, kCount }) {
        LogCapture log;
        EXPECT_EQ(mTable.getInternalIDFromPublished(index), 0);
        EXPECT_EQ(mTable.getNameFromPublished(index), nullptr);
        const std::string text = log.take();
        EXPECT_TRUE(contains(text, "CustomParamTable::getInternalIDFromPublished out of bounds!")) << index;
    }
}
