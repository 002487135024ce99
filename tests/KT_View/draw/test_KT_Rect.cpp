/*
 * Checks the rectangle arithmetic of KT_Rect, stored as a corner plus a size, and the builders
 * that append rectangle outlines to a point list.
 */
#include "KT_Rect.h"
#include "KT_RectPath.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KT_Rect, SpanSnapUniteAndInclude)
{
    KT_Rect a, b;
    a.setFromPoints({ 10, 2 }, { 4, 8 });
    b.setFromPoints({ 4, 8 }, { 10, 2 });
    EXPECT_EQ(a, (KT_Rect { 4, 2, 6, 6 }));
    EXPECT_EQ(a, b);

    // The right edge 0.5 + 1 = 1.5 rounds up to 2 while the origin rounds down to 0, so the size
    // becomes 2.
    EXPECT_EQ(KT_Rect::snapOutward({ 0.5f, 0.5f, 1, 1 }), (KT_Rect { 0, 0, 2, 2 }));
    EXPECT_EQ(KT_Rect::snapOutward({ 3, 4, 5, 6 }), (KT_Rect { 3, 4, 5, 6 }));
    EXPECT_EQ(KT_Rect::toCorners({ 1, 2, 3, 4 }), (KT_Rect { 1, 2, 4, 6 }));
    EXPECT_EQ(KT_Rect::fromCorners({ 1, 2, 4, 6 }), (KT_Rect { 1, 2, 3, 4 }));

    KT_Rect u { 10, 10, 5, 5 };
    // A zero-sized rectangle is not skipped: its corner (0, 0) pulls the union out to 15 x 15.
    u.unite({ 0, 0, 0, 0 });
    EXPECT_EQ(u, (KT_Rect { 0, 0, 15, 15 }));
    KT_Rect i { 10, 10, 5, 5 };
    i.include({ 20, 5 });
    EXPECT_EQ(i, (KT_Rect { 10, 5, 10, 10 }));
}

TEST(KT_Rect, AlignCodes)
{
    const KT_Rect reference { 100, 200, 50, 40 };
    struct Case {
        int code;
        KT_Rect expected;
    };
    // The expected values fit a code read as 6 * horizontal + vertical, with 1 before the
    // reference, 2 at its start, 3 centred, 4 at its end, 5 behind it and 0 unchanged. So 33 = 6 *
    // 5 + 3 puts x at 100 + 50 = 150 and y at 200 + (40 - 20) / 2 = 210. In 40 the horizontal part
    // is 6 and x stays.
    for (const Case& c : {
             Case { 0, { 1, 2, 10, 20 } },
             Case { -7, { 1, 2, 10, 20 } },
             Case { 21, { 120, 210, 10, 20 } },
             Case { 33, { 150, 210, 10, 20 } },
             Case { 14, { 100, 200, 10, 20 } },
             Case { 30, { 150, 2, 10, 20 } },
             Case { 7, { 90, 180, 10, 20 } },
             Case { 28, { 140, 220, 10, 20 } },
             Case { 40, { 1, 220, 10, 20 } },
         }) {
        KT_Rect r { 1, 2, 10, 20 };
        r.align(reference, c.code);
        EXPECT_EQ(r, c.expected) << c.code;
    }
}

TEST(KT_RectPath, OutlinesKeepEarlierPointsAndCountTheirCorners)
{
    std::vector<vec2> points { { -1, -1 } };
    makeRectPath(points, { 1, 2, 3, 4 });
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], (vec2 { -1, -1 }));
    // The outline starts at the bottom left, y = 2 + 4, and ends at the top left without repeating
    // its first point.
    EXPECT_EQ(points[1], (vec2 { 1, 6 }));
    EXPECT_EQ(points[4], (vec2 { 1, 2 }));

    // A bevel of 0 appends nothing and returns 0.
    EXPECT_EQ(makeHexaRectPath(points, { 0, 0, 102, 12 }, 0), 0);
    EXPECT_EQ(points.size(), 5u);

    std::vector<vec2> wide;
    EXPECT_EQ(makeHexaRectPath(wide, { 0, 0, 102, 12 }, 10), 6);
    ASSERT_EQ(wide.size(), 6u);
    // A, tip, A' ... : the bevel starts 10 units in from the inner left edge, on the inner top.
    EXPECT_FLOAT_EQ(wide[0].x, 11);
    EXPECT_FLOAT_EQ(wide[0].y, 1);
    EXPECT_NEAR(wide[1].y, 6, 1e-4);
    // The tip sits at half the inner height of 10, and 0.57735 is tan 30°, so it lies 5 * 0.57735
    // = 2.89 left of the bevel's start.
    EXPECT_NEAR(wide[1].x, 11 - 5 * 0.57735f, 1e-3);
    EXPECT_NEAR(wide[4].x, 1 + 101 - wide[1].x, 1e-4);

    std::vector<vec2> tall;
    EXPECT_EQ(makeHexaRectPath(tall, { 0, 0, 22, 102 }, 10), 8);
    ASSERT_EQ(tall.size(), 8u);
    // The cuts end on the sides: L1 and L2 lie on the inner left edge, R1 and R2 on the right.
    EXPECT_NEAR(tall[0].x, 1, 1e-4);
    EXPECT_NEAR(tall[1].x, 1, 1e-4);
    EXPECT_NEAR(tall[4].x, 21, 1e-4);
    EXPECT_NEAR(tall[5].x, 21, 1e-4);
    EXPECT_NEAR(tall[0].y, 1 + 2 * 1.7320508f, 1e-3);
}
