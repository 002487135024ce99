#pragma once
// The render tool through the built .clap file.
#include <string>
#include <vector>

struct ClapRenderJob {
    int rate = 48000;
    int block = 512;
    std::vector<std::string> settings; // Module.Parameter=value
    std::vector<float> audio;          // interleaved stereo
};

/** Loads the CLAP plug-in file, renders the job's audio through its first plug-in into result (interleaved
    stereo), names the plug-in and gives the latency it reports to the host once active; false (with a line on standard error) when loading, a setting or a block
    fails. */
bool renderThroughClap(const std::string& path, const ClapRenderJob& job, std::vector<float>& result,
                       std::string& pluginName, int& latency);
