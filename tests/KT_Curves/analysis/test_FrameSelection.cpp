/*
 * Checks how frames are picked from an analysed recording and cut out for use. selectFrames scores
 * the frames, runs one of the modes and returns frame indices with their scores; extractFrames and
 * framePositions then turn the indices into normalised waveforms and relative positions. Scores
 * are kept in the analysis record and reused, so selection changes the record it is given. Most
 * tests therefore work on their own copy of one shared analysis, and a few use small hand-made
 * records.
 */
#include "FrameSelection.h"

#include "AnalysisRecord.h"
#include "LogCapture.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace TestSignals;

namespace {

// A recording of three stitched waveforms: a saw, a sine an octave and a bit
// higher, a noisy stretch without pitch, and the saw again.
std::vector<double> stitchedRecording()
{
    return joined({ saw(6000, 150.0), sine(5000, 70.3, 0.7), noise(4000, 3, 0.8), saw(4000, 150.0) });
}

class FrameSelectionTest : public testing::Test {
protected:
    // The analysis is made once for the whole suite. Its second argument, 32, is the maxFrames
    // limit that the count test runs into, and 1024 is the bin count most tests ask for again.
    static void SetUpTestSuite() { sAnalysis = new WaveAnalysis(stitchedRecording(), 32, 44100, 1024, 0.04); }
    static void TearDownTestSuite()
    {
        delete sAnalysis;
        sAnalysis = nullptr;
    }
    // A fresh copy per test: selection writes the record.
    WaveAnalysis analysis() const { return *sAnalysis; }

    static WaveAnalysis* sAnalysis;
};

WaveAnalysis* FrameSelectionTest::sAnalysis = nullptr;

void expectFramesOf(const FrameSelection& s, const WaveAnalysis& a)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(s.scores.size(), s.indices.size());
    for (uint64_t i : s.indices)
        EXPECT_LT(i, a.frames.size());
}

} // namespace

TEST_F(FrameSelectionTest, TheRecordingHasPitchedAndUnpitchedFrames)
{
    // The other tests rely on this mix: without unpitched frames, the pitched setting and the
    // all-frames setting could not be told apart.
    const WaveAnalysis a = analysis();
    const auto pitched = std::count(a.pitchFound.begin(), a.pitchFound.end(), true);
    EXPECT_GT(pitched, 50);
    EXPECT_LT(static_cast<std::size_t>(pitched), a.frames.size());
}

TEST_F(FrameSelectionTest, MostTypicalModeReturnsUpToTheCountFromLeastToMostTypical)
{
    WaveAnalysis a = analysis();
    // The arguments after the record are the count, the bin count, the frame setting (1 lets all
    // frames compete, 0 only the pitch-found ones) and the mode.
    const FrameSelection s = selectFrames(a, 8, 1024, 1, 0);
    expectFramesOf(s, a);
    ASSERT_EQ(s.indices.size(), 8u);
    EXPECT_TRUE(std::is_sorted(s.scores.begin(), s.scores.end()));
    // They are the eight largest values of the vector.
    std::vector<double> v = a.totalDissAll;
    std::sort(v.begin(), v.end());
    // Ascending order puts the eight largest at the end of the sorted copy, in the same order as
    // the returned scores.
    EXPECT_EQ(s.scores, std::vector<double>(v.end() - 8, v.end()));
    for (std::size_t i = 0; i < s.indices.size(); ++i)
        EXPECT_EQ(s.scores[i], a.totalDissAll[s.indices[i]]);
}

TEST_F(FrameSelectionTest, CountIsBoundByFramesAndMaxFrames)
{
    WaveAnalysis a = analysis();
    EXPECT_EQ(selectFrames(a, 1000, 1024, 1, 0).indices.size(), 32u); // maxFrames
    // Raising the limit leaves the number of frames as the only bound.
    a.maxFrames = 100000;
    const FrameSelection all = selectFrames(a, 100000, 1024, 1, 0);
    EXPECT_EQ(all.indices.size(), a.frames.size());
    EXPECT_TRUE(std::is_sorted(all.scores.begin(), all.scores.end()));
}

TEST_F(FrameSelectionTest, PitchedSettingReturnsPitchFoundFrameIndices)
{
    WaveAnalysis a = analysis();
    a.maxFrames = 100000;
    const auto pitched = static_cast<std::size_t>(std::count(a.pitchFound.begin(), a.pitchFound.end(), true));
    for (int mode : { 0, 1, 2, 3, 4 }) {
        SCOPED_TRACE(mode);
        const FrameSelection s = selectFrames(a, mode == 0 ? 100000 : 6, 1024, 0, mode);
        expectFramesOf(s, a);
        // Mode 0 cuts an oversized count down to the pitch-found frames. The other modes get 6,
        // well below the number available, and must return exactly that many.
        EXPECT_EQ(s.indices.size(), mode == 0 ? pitched : 6u);
        for (uint64_t i : s.indices)
            EXPECT_TRUE(a.pitchFound[i]) << i;
    }
    // More than the pitch-found frames but fewer than all: the group modes refuse.
    EXPECT_THROW(selectFrames(a, pitched + 1, 1024, 0, 1), std::invalid_argument);
}

TEST_F(FrameSelectionTest, ScoresAreComputedOncePerBinCountAndSpectraFollowTheBinCount)
{
    WaveAnalysis a = analysis();
    selectFrames(a, 4, 1024, 1, 0);
    EXPECT_EQ(a.scoredBinCount, 1024u);
    // Marked vectors survive a second call with the same bin count ...
    a.totalDissAll.assign(a.frames.size(), 0.0);
    // The planted value makes frame 7 the most typical by far. Had the second call computed the
    // scores again, it would be overwritten and another frame could win.
    a.totalDissAll[7] = 1e9;
    const FrameSelection again = selectFrames(a, 1, 1024, 1, 0);
    EXPECT_EQ(again.indices, std::vector<uint64_t> { 7 });
    // ... and another bin count rebuilds the spectra and the vectors.
    selectFrames(a, 1, 512, 1, 0);
    EXPECT_EQ(a.spectra.rows(), 512);
    EXPECT_EQ(a.scoredBinCount, 512u);
    EXPECT_NE(a.totalDissAll[7], 1e9);
}

TEST_F(FrameSelectionTest, ModeFiveAndAboveActAsModeFour)
{
    // All calls share one record and one bin count, so they select from the same stored scores and
    // the results can be compared exactly.
    WaveAnalysis a = analysis();
    const FrameSelection four = selectFrames(a, 5, 1024, 1, 4);
    for (int mode : { 5, 99 }) {
        const FrameSelection s = selectFrames(a, 5, 1024, 1, mode);
        EXPECT_EQ(s.indices, four.indices);
        EXPECT_EQ(s.scores, four.scores);
    }
}

TEST_F(FrameSelectionTest, GroupModesOverAllFramesAreBoundByTheFrameCount)
{
    // With every frame competing the count never exceeds the frames, so the
    // group modes answer one entry per frame instead of refusing.
    WaveAnalysis a = analysis();
    a.maxFrames = 100000;
    for (int mode : { 1, 2 }) {
        // The count is ten times too large and is cut to the number of frames. The last entry must
        // then be the last frame.
        const FrameSelection s = selectFrames(a, 10 * a.frames.size(), 1024, 1, mode);
        ASSERT_EQ(s.indices.size(), a.frames.size());
        EXPECT_EQ(s.indices.back(), a.frames.size() - 1);
    }
}

TEST_F(FrameSelectionTest, ExtractedFramesHaveMeanZeroAndPeakOne)
{
    WaveAnalysis a = analysis();
    const FrameSelection s = selectFrames(a, 6, 1024, 1, 3);
    // Length 0 keeps the frame's own number of samples, while 256 resamples it.
    for (std::size_t length : { 0u, 256u }) {
        SCOPED_TRACE(length);
        const auto frames = extractFrames(a, s.indices, length);
        ASSERT_EQ(frames.size(), s.indices.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const auto& [start, end] = a.frames[s.indices[k]];
            EXPECT_EQ(frames[k].size(), length ? length : end - start);
            const double mean = std::accumulate(frames[k].begin(), frames[k].end(), 0.0) / frames[k].size();
            double peak = 0.0;
            for (double v : frames[k])
                peak = std::max(peak, std::fabs(v));
            // Both conditions hold together only when the mean is removed before scaling; taken
            // out afterwards, it would shift the peak away from 1.
            EXPECT_NEAR(mean, 0.0, 1e-12);
            EXPECT_DOUBLE_EQ(peak, 1.0);
        }
    }
}

TEST(ExtractFrames, ConstantFrameStaysZeroAndBadIndexThrows)
{
    WaveAnalysis a(std::vector<double>(40, 0.5), 32, 44100, 16, 0.0);
    ASSERT_FALSE(a.frames.empty());
    const auto frames = extractFrames(a, { 0 }, 0);
    ASSERT_EQ(frames.size(), 1u);
    // Removing the mean leaves silence with a peak of 0. Dividing by that peak would give NaN,
    // which never equals 0.0, so the scaling has to be skipped.
    for (double v : frames[0])
        EXPECT_EQ(v, 0.0);
    // The number of frames is the first index past the end.
    EXPECT_THROW(extractFrames(a, { a.frames.size() }, 0), std::out_of_range);
    EXPECT_THROW(framePositions(a, { a.frames.size() }), std::out_of_range);
}

TEST_F(FrameSelectionTest, FramePositionsAreStartsOverTheSignalLength)
{
    const WaveAnalysis a = analysis();
    const std::vector<uint64_t> indices { 0, 5, a.frames.size() - 1 };
    const std::vector<float> positions = framePositions(a, indices);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0], 0.0f);
    // Both numbers are turned into floats before the division, as exact equality needs the same
    // rounding on both sides.
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(positions[i],
            static_cast<float>(a.frames[indices[i]].first) / static_cast<float>(a.signal.size()));
    // A frame starts before the signal ends, so even the last position stays below 1.
    EXPECT_LT(positions[2], 1.0f);
}

TEST_F(FrameSelectionTest, WholeImportRoadInEveryMode)
{
    for (int mode : { 0, 1, 2, 3, 4 })
        for (int allFrames : { 0, 1 }) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " all " << allFrames);
            // The copy is made inside the loops, so no combination sees scores left by another.
            // Asking for 512 bins where the analysis was built with 1024 also takes each one
            // through the rebuilding of the spectra.
            WaveAnalysis a = analysis();
            const FrameSelection s = selectFrames(a, 8, 512, allFrames, mode);
            expectFramesOf(s, a);
            EXPECT_FALSE(s.indices.empty());
            // Modes may return fewer frames than asked for, so this is an upper bound.
            EXPECT_LE(s.indices.size(), 8u);
            const auto frames = extractFrames(a, s.indices, 0);
            const auto positions = framePositions(a, s.indices);
            EXPECT_EQ(frames.size(), s.indices.size());
            EXPECT_EQ(positions.size(), s.indices.size());
            for (float p : positions) {
                EXPECT_GE(p, 0.0f);
                EXPECT_LT(p, 1.0f);
            }
        }
}

TEST(TotalDissVector, KindsAndTheMissingCase)
{
    TempHome home;
    WaveAnalysis a = analysisWith(columns({ { 1, 1 }, { 0.5, 1 }, { 1, 1 } }), { true, false, true });
    // Kind 1 is the vector over all three frames and kind 0 the one over the two pitch-found
    // frames. The first request computes the scores, as the bin count of 2 shows.
    EXPECT_EQ(get_TotalDissVector(a, 1).size(), 3u);
    EXPECT_EQ(a.scoredBinCount, 2u);
    EXPECT_EQ(get_TotalDissVector(a, 0).size(), 2u);
    LogCapture log;
    // Another kind is no error for the caller: the result is empty and a line goes to the log.
    EXPECT_TRUE(get_TotalDissVector(a, 2).empty());
    EXPECT_NE(log.take().find("get_TotalDissVector: missing case!"), std::string::npos);
}

TEST(RunSelectionMode, PitchedSubsetIsMappedBackToFrameIndices)
{
    // Frames 1 and 3 are unpitched outliers; among the pitched 0, 2, 4 the
    // odd one is frame 4.
    WaveAnalysis a
        = analysisWith(columns({ { 1 }, { 20 }, { 1 }, { 9 }, { 3 } }), { true, false, true, false, true });
    // The mode sees only the values 1, 1 and 3 and picks position 2 among them, which has to come
    // back as frame 4.
    const FrameSelection s = runSelectionMode(a, selectPerGroup, 1, 0);
    EXPECT_EQ(s.indices, std::vector<uint64_t> { 4 });
    // With all frames competing the value 20 stands out most, and position and frame index are the
    // same.
    const FrameSelection all = runSelectionMode(a, selectPerGroup, 1, 1);
    EXPECT_EQ(all.indices, std::vector<uint64_t> { 1 });
}
