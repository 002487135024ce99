/*
 * Brings an already engaged engine into the state a render starts from and reads back the latency
 * meant for the host. The order matters: the sample rate and transport go into the engine's
 * process info first, because each setting is then applied with the rate found there, and the
 * reset comes last so that it picks up the new values. The first setting that fails ends the
 * preparation before that reset.
 */
#include "brindlesky_render_engine.h"

#include "Brindlesky_AudioMan.h"
#include "KT_ParaMan.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool applySetting(Brindlesky_AudioMan& engine, const std::string& setting)
{
    const size_t dot = setting.find('.');
    const size_t equals = setting.find('=');
    // Only the first dot counts, so the value may have a decimal point of its own, as in
    // "Reverb.Size=0.25".
    if (dot == std::string::npos || equals == std::string::npos || equals < dot) {
        std::fprintf(stderr, "--set wants Module.Parameter=value, got %s\n", setting.c_str());
        return false;
    }
    const std::string module = setting.substr(0, dot);
    const std::string parameter = setting.substr(dot + 1, equals - dot - 1);
    const int id = engine.getParameterID(module.c_str(), parameter.c_str());
    KT_ParaMan* parameters = engine.getParaMan();
    if (id < 0 || !parameters) {
        std::fprintf(stderr, "no parameter %s.%s\n", module.c_str(), parameter.c_str());
        return false;
    }
    // Immediate: the value array and the module's record take the value now, with no smoothing ramp.
    const KT_ProcessInfo* info = engine.getProcessInfo();
    parameters->setParameterValue(id, true, std::strtof(setting.c_str() + equals + 1, nullptr),
                                  info ? info->sampleRate : 0.0f);
    return true;
}

} // namespace

bool prepareRenderEngine(Brindlesky_AudioMan& engine, int rate, const std::vector<std::string>& settings)
{
    KT_ProcessInfo* info = engine.getProcessInfo();
    if (!info) {
        std::fprintf(stderr, "the engine did not engage\n");
        return false;
    }
    // The rate is held in several forms that have to agree, including its reciprocal: at 48000 the
    // sample time is about 0.0000208 seconds. The rate must not be zero.
    info->sampleRate = float(rate);
    info->sampleRateDouble = rate;
    info->sampleRateInt = rate;
    info->sampleTime = 1.0f / float(rate);
    info->sampleTimeDouble = 1.0 / rate;
    info->tempo = kRenderTempo;
    info->QuartersPerBar = float(kRenderBeatsPerBar);
    for (const std::string& setting : settings) {
        if (!applySetting(engine, setting))
            return false;
    }
    // The reset initialises every module from its record, so smoothed values start where they were set.
    engine.reset();
    engine.handleIdleTime(0.0f);
    return true;
}

int hostLatency(Brindlesky_AudioMan& engine)
{
    return int(engine.getPluginConfig()->latencySamples);
}
