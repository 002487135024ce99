#pragma once
// The render tool's road through the product engine: set up an engaged engine
// for a render the way a host does before it plays, and report the latency the
// host is told.
#include <string>
#include <vector>

class Brindlesky_AudioMan;

/** The transport both roads render at: 120 beats per minute in 4/4, stopped. The CLAP road's host sends it with
    every block, so tempo-synchronised delay times come out the same as the engine road's. */
constexpr double kRenderTempo = 120.0;
constexpr int kRenderBeatsPerBar = 4;

/** Gives the engaged engine the sample rate and the render transport, applies every Module.Parameter=value setting at once (no glide, as a
    host's state load does), then resets the engine so every module starts from those values, and lets it report
    its latency. False (with a line on standard error) for a malformed setting or an unknown parameter. */
bool prepareRenderEngine(Brindlesky_AudioMan& engine, int rate, const std::vector<std::string>& settings);

/** The latency the engine reports to the plug-in wrappers, which they tell the host (the delay's own latency plus
    the 16-sample block buffer while it is on). */
int hostLatency(Brindlesky_AudioMan& engine);
