#include "FrameSelectionModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using Indices = std::vector<uint64_t>;
using Scores = std::vector<double>;

// One bin of weight 1: the distance of two frames is the ratio of the larger
// to the smaller value, so equal frames are 1 apart.
Eigen::MatrixXd oneBin(std::initializer_list<double> values)
{
    Eigen::MatrixXd m(1, static_cast<Eigen::Index>(values.size()));
    Eigen::Index j = 0;
    for (double v : values)
        m(0, j++) = v;
    return m;
}

const std::vector<double> kWeight { 1.0 };

std::string thrownBy(const FrameSelector& mode, const Eigen::MatrixXd& spectra, uint64_t count)
{
    try {
        mode(spectra, kWeight, count);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "nothing thrown";
}

void expectSelection(const FrameSelection& s, const Indices& indices, const Scores& scores)
{
    EXPECT_EQ(s.indices, indices);
    ASSERT_EQ(s.scores.size(), scores.size());
    for (std::size_t i = 0; i < scores.size(); ++i)
        EXPECT_DOUBLE_EQ(s.scores[i], scores[i]) << i;
}

// Ten frames with outliers 3, 4 and 7: one in each of the groups 0–3, 4–6, 7–9.
const Eigen::MatrixXd kTenFrames = oneBin({ 1, 1, 1, 2, 2, 1, 1, 2, 1, 1 });

} // namespace

TEST(SelectionModes, PerGroupPicksEachGroupsOddFrame)
{
    // Group 0: frame 3 is 2 from each of three (6); the others 1 + 1 + 2.
    // Groups of 4, 3, 3: with the long group last, group 0 would pick frame 0.
    expectSelection(selectPerGroup(kTenFrames, kWeight, 3), { 3, 4, 7 }, { 6, 4, 4 });
}

TEST(SelectionModes, ChainedPicksTheFrameMostUnlikeThePreviousPick)
{
    // Frame 4 equals pick 3, so group 1 takes 5 (first of the equal 5 and 6);
    // group 2 measures from 5 and takes 7.
    expectSelection(selectChained(kTenFrames, kWeight, 3), { 3, 5, 7 }, { 6, 2, 2 });
}

TEST(SelectionModes, GroupModesWithAsManyFramesAsWantedOrTooFew)
{
    const Eigen::MatrixXd four = oneBin({ 1, 2, 4, 8 });
    expectSelection(selectPerGroup(four, kWeight, 4), { 0, 1, 2, 3 }, { 0, 0, 0, 0 });
    expectSelection(selectChained(four, kWeight, 4), { 0, 1, 2, 3 }, { 0, 2, 2, 2 });
    for (const FrameSelector& mode : { FrameSelector(selectPerGroup), FrameSelector(selectChained) }) {
        EXPECT_EQ(thrownBy(mode, four, 5), "The Signal is too short for this mode");
        EXPECT_EQ(thrownBy(mode, Eigen::MatrixXd(1, 0), 1), "The Signal is too short for this mode");
    }
}

TEST(SelectionModes, CountZeroPicksNothingInEveryMode)
{
    for (const FrameSelector& mode : { FrameSelector(selectPerGroup), FrameSelector(selectChained),
             FrameSelector(selectBySubdivision), FrameSelector(selectBetweenEnds) }) {
        const FrameSelection s = mode(kTenFrames, kWeight, 0);
        EXPECT_TRUE(s.indices.empty());
        EXPECT_TRUE(s.scores.empty());
    }
}

TEST(SelectionModes, SubdivisionNeverQueuesSingleFrames)
{
    // Frame 2 splits [0, 4]; [0, 1] and [3, 4] give one pick each, and the
    // single frames left are never queued: three of five.
    expectSelection(selectBySubdivision(oneBin({ 1, 1, 2, 1, 1 }), kWeight, 5), { 0, 2, 3 }, { 6, 8, 6 });
}

TEST(SelectionModes, SubdivisionTrimsQueuedPicksToTheCount)
{
    const Eigen::MatrixXd spectra = oneBin({ 1, 3, 1, 1, 2, 1, 1, 5, 1, 1, 1 });
    const FrameSelection s = selectBySubdivision(spectra, kWeight, 2);
    ASSERT_EQ(s.indices.size(), 2u);
    EXPECT_LT(s.indices[0], s.indices[1]);
    // The scores are neighbour distances: whole sums over ranges of 11 frames
    // would be far larger than twice the largest ratio here (5).
    for (double score : s.scores)
        EXPECT_LE(score, 10.0);
}

TEST(SelectionModes, BetweenEndsStartsWithBothEnds)
{
    expectSelection(selectBetweenEnds(oneBin({ 1, 1, 3, 1, 1 }), kWeight, 3), { 0, 2, 4 }, { 0, 6, 0 });
    // Two frames: both ends, unscored; with count 1 the trim's tie goes to
    // the later position.
    expectSelection(selectBetweenEnds(oneBin({ 1, 2 }), kWeight, 2), { 0, 1 }, { 0, 0 });
    expectSelection(selectBetweenEnds(oneBin({ 1, 2 }), kWeight, 1), { 1 }, { 4 });
    // The trim may drop an end: all three neighbour scores are 6.
    expectSelection(selectBetweenEnds(oneBin({ 1, 1, 3, 1, 1 }), kWeight, 2), { 2, 4 }, { 6, 6 });
}

TEST(SelectionModes, NoFramesOrOneFrame)
{
    const Eigen::MatrixXd none(1, 0);
    EXPECT_TRUE(selectBySubdivision(none, kWeight, 3).indices.empty());
    EXPECT_TRUE(selectBetweenEnds(none, kWeight, 3).indices.empty());
    expectSelection(selectBetweenEnds(oneBin({ 0.5 }), kWeight, 3), { 0 }, { 0 });
    expectSelection(selectBySubdivision(oneBin({ 0.5 }), kWeight, 3), { 0 }, { 0 });
}

TEST(TrimSelection, KeepsTheLargestNeighbourScoresInFrameOrder)
{
    // Picks 0, 2, 3 of 1 2 4 8: gaps 4 and 2, neighbour scores 8, 6, 4.
    expectSelection(trimSelection({ 3, 0, 2 }, 2, oneBin({ 1, 2, 4, 8 }), kWeight), { 0, 2 }, { 8, 6 });
    // A tie on the cut goes to the later position.
    expectSelection(trimSelection({ 0, 1, 2 }, 1, oneBin({ 1, 2, 4 }), kWeight), { 2 }, { 4 });
}

TEST(ArgsortStable, AscendingWithEqualValuesInPositionOrder)
{
    EXPECT_EQ(argsortStable(std::vector<double> { 3, 1, 2, 1, NAN, 0 }), (Indices { 5, 1, 3, 2, 0, 4 }));
    EXPECT_EQ(argsortStable(std::vector<uint64_t> { 5, 2, 5, 1 }), (Indices { 3, 1, 0, 2 }));
    EXPECT_TRUE(argsortStable(std::vector<double> {}).empty());
}
