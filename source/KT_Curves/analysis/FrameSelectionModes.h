#pragma once
// The four ways of choosing frames that differ from one another. Each sees one
// spectra matrix (one column per candidate frame) and answers column numbers.

#include <Eigen/Core>

#include <cstdint>
#include <functional>
#include <vector>

/** Chosen frames: a score and a frame index per entry, in the order the mode produced them. */
struct FrameSelection {
    std::vector<double> scores;
    std::vector<uint64_t> indices;
};

/** A selection mode: (spectra, bin weights, count) → at most count columns of the spectra. */
using FrameSelector = std::function<FrameSelection(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count)>;

/** Splits the columns into count consecutive groups and picks in each the frame most unlike the rest of
    its group. [any] Throws std::invalid_argument "The Signal is too short for this mode" when there are
    fewer columns than count; count 0 picks nothing. */
FrameSelection selectPerGroup(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count);

/** The same groups; after the first pick, each group's frame most unlike the previous pick. [any] Throws
    as selectPerGroup. */
FrameSelection selectChained(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count);

/** The most unlike frame of the whole range, then of the ranges left and right of it, breadth first; may
    answer fewer than count frames. [any] Never throws but for lack of memory. */
FrameSelection selectBySubdivision(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count);

/** First and last frame, then the interior frame most unlike both enclosing picks, breadth first; may
    answer fewer than count frames. [any] Never throws but for lack of memory. */
FrameSelection selectBetweenEnds(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count);

/** Positions 0 … n−1 ordered by ascending value; equal values keep their order (NaN sorts last). [any] */
std::vector<uint64_t> argsortStable(const std::vector<double>& values);
std::vector<uint64_t> argsortStable(const std::vector<uint64_t>& values);

/** Keeps the count picks with the largest neighbour scores (later positions win ties), in ascending frame
    order, scored by their neighbour scores. [any] Needs more picks than count and count ≥ 1. */
FrameSelection trimSelection(std::vector<uint64_t> picks, uint64_t count, const Eigen::MatrixXd& spectra,
    const std::vector<double>& weights);
