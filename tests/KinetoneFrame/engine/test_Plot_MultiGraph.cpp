#include "Plot_MultiGraph.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <class T>
T at(const void* block, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(block) + offset, sizeof v);
    return v;
}

} // namespace

// The view reads the blocks at fixed offsets, so the layout is part of the interface.
TEST(Plot_MultiGraph, SetAndGraphSitWhereTheViewReadsThem)
{
    Plot::StaticMultiGraph<1, 512> set(1234);
    static_assert(sizeof(set) == 4208);
    static_assert(sizeof(Plot::StaticGraph<512>) == 4136);
    set.hasRange = 1;
    set.hasVersion = 1;
    set.graphs[0].shown = 1;
    set.graphs[0].colour = 7;
    set.graphs[0].kind = Plot::kFilledArea;
    set.graphs[0].points[3] = { 0.25f, 0.75f };
    EXPECT_EQ(at<uint32_t>(&set, 8), 1u);       // number of graphs
    EXPECT_EQ(at<int64_t>(&set, 16), 72);       // first graph
    EXPECT_EQ(at<int64_t>(&set, 24), 4136);     // graph distance
    EXPECT_EQ(at<uint8_t>(&set, 56), 1);        // embedded axes valid
    EXPECT_EQ(at<uint8_t>(&set, 60), 1);        // carries a version
    EXPECT_EQ(at<int32_t>(&set, 64), 1234);     // identifier
    const char* graph = reinterpret_cast<const char*>(&set) + 72;
    EXPECT_EQ(at<int64_t>(graph, 8), 36);       // point array
    EXPECT_EQ(at<int32_t>(graph, 16), 512);     // capacity
    EXPECT_EQ(at<uint32_t>(graph, 20), 512u);   // point count
    EXPECT_EQ(at<uint8_t>(graph, 24), 1);       // shown
    EXPECT_EQ(at<uint32_t>(graph, 28), 7u);     // colour number
    EXPECT_EQ(at<uint32_t>(graph, 32), 2u);     // drawing kind
    EXPECT_EQ(at<float>(graph, 36 + 3 * 8), 0.25f);
    EXPECT_EQ(at<float>(graph, 36 + 3 * 8 + 4), 0.75f);
}

TEST(Plot_MultiGraph, NewSetIsHiddenWithZeroPoints)
{
    Plot::StaticMultiGraph<2, 16> set;
    EXPECT_EQ(set.graphCount, 2);
    EXPECT_EQ(set.graphStride, static_cast<int64_t>(sizeof(Plot::StaticGraph<16>)));
    EXPECT_EQ(reinterpret_cast<const char*>(&set.graphs[1]) - reinterpret_cast<const char*>(&set),
              set.firstGraphOffset + set.graphStride);
    for (const auto& g : set.graphs) {
        EXPECT_EQ(g.shown, 0);
        EXPECT_EQ(g.kind, 0);
        EXPECT_EQ(g.count, 16);
        for (const Plot::Point& p : g.points)
            EXPECT_TRUE(p.x == 0.0f && p.y == 0.0f);
    }
    EXPECT_EQ(set.hasRange, 0);
    EXPECT_EQ(set.hasVersion, 0);
}

TEST(Plot_MultiGraph, AxisRecordOrder)
{
    const Plot::AxisConfig c { -1.0f, 2.0f, 10.0f, 20000.0f, 1, 0 };
    EXPECT_EQ(at<float>(&c, 0), -1.0f);  // y minimum
    EXPECT_EQ(at<float>(&c, 4), 2.0f);   // y maximum
    EXPECT_EQ(at<float>(&c, 8), 10.0f);  // x minimum
    EXPECT_EQ(at<float>(&c, 12), 20000.0f);
    EXPECT_EQ(at<int32_t>(&c, 16), 1);   // logarithmic x
    EXPECT_EQ(at<int32_t>(&c, 20), 0);   // logarithmic y
}
