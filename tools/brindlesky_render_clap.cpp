// The render tool's second road: the built Brindlesky.clap loaded as a CLAP
// host loads it (dlopen, clap_entry, the plug-in factory), activated and fed
// block by block on this one thread.
#include "brindlesky_render_clap.h"
#include "brindlesky_render_engine.h"

#include "ClapExtensions.h"
#include "ClapFactories.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whatever extension the plug-in asks for, the answer is null, so it has to render without any
// host extension.
const void* noExtension(const clap_host_t*, const char*) { return nullptr; }
// Restart, process and main-thread callback requests all land here and are dropped: the render
// keeps to its fixed sequence whatever the plug-in asks for.
void noRequest(const clap_host_t*) {}

// The list's ctx points back at this object, so it must stay at one address once wired up. The get
// callback hands out pointers into the vector, so the events must not change while the plug-in is
// reading them.
struct InputList {
    std::vector<clap_event_param_value_t> events;
    clap_input_events_t list {};
};

// Module.Parameter as the plug-in describes it: the module field (or none) and the parameter's name.
bool findParameter(const clap_plugin_t* plugin, const clap_plugin_params_t* params, const std::string& module,
                   const std::string& name, clap_param_info_t& found)
{
    const uint32_t count = params->count(plugin);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info;
        if (!params->get_info(plugin, i, &info))
            continue;
        std::string full = info.name;
        // Only the part after the last slash is compared, so a parameter named "Delay/Mix" answers
        // to "Mix". An empty module matches any module field, so ".Mix=1" takes the first "Mix" in
        // the plug-in's own order.
        const size_t slash = full.rfind('/');
        const std::string bare = slash == std::string::npos ? full : full.substr(slash + 1);
        if (bare == name && (module.empty() || module == info.module)) {
            found = info;
            return true;
        }
    }
    return false;
}

} // namespace

bool renderThroughClap(const std::string& path, const ClapRenderJob& job, std::vector<float>& result,
                       std::string& pluginName, int& latency)
{
    // RTLD_NOW resolves every symbol here, so an unresolved one fails with a dlerror message
    // instead of in the middle of a render. RTLD_LOCAL keeps the plug-in's symbols from serving
    // libraries loaded later.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(module, "clap_entry"));
    // The tests run left to right: init is called only on an entry with major version 1 or higher.
    // When it was not called or returned false there is nothing to undo, so this path returns
    // without deinit, unlike the next one.
    if (!entry || entry->clap_version.major < 1 || !entry->init(path.c_str())) {
        std::fprintf(stderr, "%s has no usable clap_entry\n", path.c_str());
        return false;
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_descriptor_t* descriptor
        = factory && factory->get_plugin_count(factory) > 0 ? factory->get_plugin_descriptor(factory, 0) : nullptr;
    if (!descriptor) {
        std::fprintf(stderr, "%s offers no plug-in\n", path.c_str());
        entry->deinit();
        return false;
    }
    // The plug-in keeps a pointer to this structure, so it has to live until destroy has been
    // called further down.
    clap_host_t host {};
    host.clap_version = CLAP_VERSION_INIT;
    host.name = "brindlesky_render";
    host.vendor = "y-zo";
    host.url = "";
    host.version = "1.0";
    host.get_extension = noExtension;
    host.request_restart = host.request_process = host.request_callback = noRequest;
    const clap_plugin_t* plugin = factory->create_plugin(factory, &host, descriptor->id);
    bool ok = plugin && plugin->init(plugin);
    // Copied into the caller's string now, because the descriptor belongs to the plug-in's module
    // and should not be read after deinit.
    pluginName = descriptor->name;

    InputList in;
    const auto* params
        = ok ? static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS)) : nullptr;
    for (const std::string& setting : job.settings) {
        // "Delay.Mix=0.5" has its first dot at 5 and its equals sign at 9, giving module "Delay",
        // name "Mix" and value 0.5. Since the first dot must come before the equals sign,
        // "Mix=0.5" is rejected even though it contains a dot.
        const size_t dot = setting.find('.');
        const size_t equals = setting.find('=');
        clap_param_info_t info;
        if (!params || dot == std::string::npos || equals == std::string::npos || equals < dot
            || !findParameter(plugin, params, setting.substr(0, dot), setting.substr(dot + 1, equals - dot - 1), info)) {
            std::fprintf(stderr, "no parameter for %s in %s\n", setting.c_str(), path.c_str());
            ok = false;
            break;
        }
        clap_event_param_value_t event {};
        event.header = { sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = info.id;
        event.note_id = -1;
        // In CLAP, -1 is the wildcard for note, port, channel and key, so the event sets the
        // parameter as a whole and not for a single voice.
        event.port_index = event.channel = event.key = -1;
        event.value = std::strtod(setting.c_str() + equals + 1, nullptr);
        in.events.push_back(event);
    }
    in.list.ctx = &in;
    in.list.size = [](const clap_input_events_t* list) {
        return uint32_t(static_cast<InputList*>(list->ctx)->events.size());
    };
    in.list.get = [](const clap_input_events_t* list, uint32_t i) -> const clap_event_header_t* {
        return &static_cast<InputList*>(list->ctx)->events[i].header;
    };
    clap_output_events_t out {};
    // Returning true tells the plug-in that its event was taken; the event itself is discarded.
    out.try_push = [](const clap_output_events_t*, const clap_event_header_t*) { return true; };

    // The settings are flushed before activation, whose reset starts every module from them: in force from the
    // first sample, as the engine road applies them, rather than gliding there during the first block.
    if (ok && !in.events.empty())
        params->flush(plugin, &in.list, &out);
    // The same list goes into every process call below. Emptied, it reports size 0, so the
    // settings are not sent again with each block.
    in.events.clear();

    // A host's transport: the engine road's tempo and bar, stopped.
    clap_event_transport_t transport {};
    transport.header = { sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport.tempo = kRenderTempo;
    transport.tsig_num = uint16_t(kRenderBeatsPerBar);
    transport.tsig_denom = 4;

    // The minimum block is 1 because the last block may be short: 1000 frames at a block of 512
    // run as 512 and then 488.
    ok = ok && plugin->activate(plugin, double(job.rate), 1, uint32_t(job.block)) && plugin->start_processing(plugin);
    const auto* reports
        = ok ? static_cast<const clap_plugin_latency_t*>(plugin->get_extension(plugin, CLAP_EXT_LATENCY)) : nullptr;
    // A plug-in without the latency extension counts as 0. The figure is only passed on: the
    // result is not shifted by it, so it has the input's length and still contains the delay.
    latency = reports ? int(reports->get(plugin)) : 0;
    const size_t frames = job.audio.size() / 2;
    // Filled with zeros first, so whatever is not rendered after a failure stays silent.
    result.assign(job.audio.size(), 0.0f);
    std::vector<float> inL(size_t(job.block)), inR(size_t(job.block)), outL(size_t(job.block)), outR(size_t(job.block));
    float* inputs[2] = { inL.data(), inR.data() };
    float* outputs[2] = { outL.data(), outR.data() };
    // CLAP wants one array per channel, hence the separate left and right buffers. The null is the
    // 64-bit data pointer: only 32-bit samples are offered.
    clap_audio_buffer_t input { inputs, nullptr, 2, 0, 0 };
    clap_audio_buffer_t output { outputs, nullptr, 2, 0, 0 };
    // The block size must be above zero, as it is also the step of this loop. Frame 515, for
    // example, is index 3 of the second 512-frame block and is read from samples 1030 and 1031.
    for (size_t start = 0; ok && start < frames; start += size_t(job.block)) {
        const size_t n = std::min(frames - start, size_t(job.block));
        for (size_t i = 0; i < n; ++i) {
            inL[i] = job.audio[2 * (start + i)];
            inR[i] = job.audio[2 * (start + i) + 1];
        }
        clap_process_t process {};
        process.steady_time = int64_t(start);
        process.frames_count = uint32_t(n);
        process.audio_inputs = &input;
        process.audio_outputs = &output;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.transport = &transport;
        process.in_events = &in.list;
        process.out_events = &out;
        // Only an error ends the render. Other statuses, a wish to sleep among them, are ignored
        // so that all of the input is fed through.
        if (plugin->process(plugin, &process) == CLAP_PROCESS_ERROR) {
            std::fprintf(stderr, "%s refused a block\n", path.c_str());
            ok = false;
        }
        for (size_t i = 0; i < n; ++i) {
            result[2 * (start + i)] = outL[i];
            result[2 * (start + i) + 1] = outR[i];
        }
    }
    if (plugin) {
        if (ok) {
            plugin->stop_processing(plugin);
            plugin->deactivate(plugin);
        }
        plugin->destroy(plugin);
    }
    entry->deinit();
    // The module stays loaded until the process ends, as hosts keep it.
    return ok;
}
