/*
 * Connects the C function table that a CLAP host calls to a C++ plug-in object derived from or
 * built on PluginFrame. A call enters through a static function of PluginFrameDispatch, which
 * finds the instance through plugin_data, checks thread, order and arguments as far as the
 * checking level asks, and then calls the matching method on the frame. Exceptions stop at this
 * border and become a report and a fallback answer, since C callers cannot receive them. The flags
 * for initialised, active, processing and editor state live in the frame and decide which calls
 * are let through: init, activate, start_processing, process, and the same steps backwards on the
 * way out.
 */
#include "ClapPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace clap::helpers {

namespace {

// Folds the text into 64 bits, one byte at a time, so that a report can be remembered without
// storing its string. The cast to unsigned char keeps bytes above 127 from being sign-extended
// into the upper bits. The text must not be null; reportMisuse() tests that before it gets here.
uint64_t textHash(const char* text) noexcept
{
    uint64_t hash = 1469598103934665603ull;
    for (const char* c = text; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    // A text that happened to hash to 0 would look like an unused slot in mReported, so it is
    // stored as 1 instead.
    return hash ? hash : 1; // 0 marks a free slot
}

// Compares contents rather than addresses, because the host's identifier string may lie elsewhere
// than ours. A null on either side gives false, even when both are null.
bool sameText(const char* a, const char* b) noexcept { return a && b && std::strcmp(a, b) == 0; }

} // namespace

// The record is cleared first and filled afterwards, so a table entry that fillPluginRecord() does
// not set would be null rather than random. The descriptor is kept as a pointer, so it must
// outlive the instance.
PluginFrame::PluginFrame(const clap_plugin_descriptor_t* desc, const clap_host_t* host, MisbehaviourHandler handler,
                         CheckingLevel level) noexcept
    : mHost(host, level, this)
    , mHandler(handler)
    , mLevel(level)
{
    std::memset(&mPlugin, 0, sizeof mPlugin);
    mPlugin.desc = desc;
    // This pointer is the only way back from the C record to the object. It is stored as a
    // PluginFrame pointer and from() casts it back to exactly that type; storing the address of a
    // derived object here would break that cast when the two addresses differ.
    mPlugin.plugin_data = this;
    fillPluginRecord();
}

PluginFrame::~PluginFrame() = default;

//---------------------------------------------------------------------- reports

bool PluginFrame::firstReportOf(const char* message) noexcept
{
    // Answers true the first time a text is seen. Only the hash is kept, in a fixed set of atomic
    // slots, so the search takes no lock and allocates no memory and can run on the audio thread
    // as well as on the main thread.
    const uint64_t hash = textHash(message);
    for (auto& slot : mReported) {
        uint64_t seen = slot.load(std::memory_order_acquire);
        if (seen == hash)
            return false;
        // Slots fill from the front and nothing here empties one again, so the first free slot
        // ends the search: the hash cannot be stored further back.
        if (seen == 0) {
            // Two threads may find the same slot free, and the exchange lets one of them have it.
            // The loser gets the winner's hash in seen: if it is the same message, the other
            // thread reports it and this one stays quiet; if it is a different message, the loop
            // goes on to the next slot.
            if (slot.compare_exchange_strong(seen, hash, std::memory_order_acq_rel))
                return true;
            if (seen == hash)
                return false;
        }
    }
    return true; // every slot taken: report rather than stay silent
}

// Sends a message to the host's log and to the onLogMessage() hook, once for each different text.
// Text with a varying part, such as a parameter id, therefore counts as a new message for each
// value.
void PluginFrame::reportMisuse(clap_log_severity severity, const char* message) noexcept
{
    // The null test has to come first, as textHash() reads the text at once.
    if (!message || !firstReportOf(message))
        return;
    mHost.log(severity, message);
    onLogMessage(severity, message);
    // Ending the process comes last so that the message has already been handed to the log and the
    // hook. A repeated message returned above and does not get this far.
    if (mHandler == MisbehaviourHandler::Terminate)
        std::abort();
}

// Turns an exception caught at the C border into one line that names the host call. The handlers
// for unknown exception types pass null for what, which prints as "unknown". snprintf cuts a long
// text to fit the buffer and still terminates it.
void PluginFrame::reportException(const char* call, const char* what) noexcept
{
    char line[512];
    std::snprintf(line, sizeof line, "%s: exception caught: %s", call, what ? what : "unknown");
    pluginMisbehaving(line);
}

// Used for editor calls that come in the wrong order. The level only decides whether they are
// reported; the callers refuse or carry out the call in the same way at every level.
void PluginFrame::reportOrder(const char* message) noexcept
{
    if (mLevel >= CheckingLevel::Minimal)
        hostMisbehaving(message);
}

// Gate for the editor calls that need an existing editor. It answers from mGuiCreated at every
// checking level, so with checking turned off the call is still refused, just without a report.
// The call's name goes into the text, which keeps reports for different calls distinct.
bool PluginFrame::guiIsCreated(const char* call) noexcept
{
    if (mGuiCreated)
        return true;
    char line[256];
    std::snprintf(line, sizeof line, "%s() was called without a prior call to clap_plugin_gui.create()", call);
    reportOrder(line);
    return false;
}

// Also true when the level is below Maximal, so true means "no complaint" rather than "this is the
// main thread". The dispatch functions ignore the result: a call on the wrong thread is reported
// and then carried out.
bool PluginFrame::checkMainThread(const char* call) noexcept
{
    if (mLevel < CheckingLevel::Maximal || mHost.isMainThread())
        return true;
    char line[256];
    std::snprintf(line, sizeof line, "Host called %s outside the main thread", call);
    hostMisbehaving(line);
    return false;
}

// Counterpart of checkMainThread() for calls that belong to the audio thread, with the same
// meaning of the result.
bool PluginFrame::checkAudioThread(const char* call) noexcept
{
    if (mLevel < CheckingLevel::Maximal || mHost.isAudioThread())
        return true;
    char line[256];
    std::snprintf(line, sizeof line, "Host called %s outside the audio thread", call);
    hostMisbehaving(line);
    return false;
}

// Asks the host directly and does not depend on the checking level. Without a usable thread check
// from the host the answer is false, so false can also mean that the thread is unknown.
bool PluginFrame::isMainThreadForFlush() const noexcept
{
    return mHost.canUseThreadCheck() && mHost.hostThreadCheck()->is_main_thread(mHost.clapHost());
}

// Examines a block's events before the plug-in sees them, and only reports: the list is passed on
// as it is. It runs at the Maximal level alone, since each parameter event can cost a walk through
// the whole parameter list.
void PluginFrame::checkInputEvents(const clap_input_events_t* events, const char* call) noexcept
{
    if (mLevel < CheckingLevel::Maximal || !events || !events->size || !events->get)
        return;
    const uint32_t count = events->size(events);
    uint32_t lastTime = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = events->get(events, i);
        // A missing event is skipped and leaves lastTime alone, so the next one is compared with
        // the last event that was there.
        if (!header)
            continue;
        // Equal times are in order; only a step backwards counts. With times 0, 64, 32, 40 the
        // event at 32 is reported, and 40 is not, because lastTime follows every event and has
        // become 32.
        if (header->time < lastTime) {
            char line[256];
            std::snprintf(line, sizeof line, "Host sent %s events out of time order", call);
            hostMisbehaving(line);
        }
        lastTime = header->time;
        // Type numbers have their meaning only within their event space, so an event from another
        // space must not be read as a parameter event. Its time has already been checked, as the
        // ordering covers all spaces.
        if (header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        if (header->type == CLAP_EVENT_PARAM_VALUE || header->type == CLAP_EVENT_PARAM_MOD) {
            // The size is tested before the cast, since reading param_id from a shorter record
            // would go beyond the event's memory.
            if (header->size < sizeof(clap_event_param_value_t)) {
                hostMisbehaving("Host sent a parameter event shorter than its record");
                continue;
            }
            // Modulation events are read through the value record too; both CLAP records keep
            // param_id in the same place, and that is the only field used here.
            const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
            // Starts as true so that an exception during the lookup is not charged to the host as
            // an unknown id.
            bool known = true;
            try {
                known = isValidParamId(event->param_id);
            } catch (...) {
            }
            if (!known) {
                char line[256];
                std::snprintf(line, sizeof line, "Host sent an event for the unknown parameter id %u to %s",
                              event->param_id, call);
                hostMisbehaving(line);
            }
        }
    }
}

// Looks at what the plug-in has written about one parameter, so complaints go to
// pluginMisbehaving() and not to the host. Nothing is corrected, and the host receives the record
// unchanged.
void PluginFrame::checkParamInfo(const clap_param_info_t& info) noexcept
{
    if (mLevel < CheckingLevel::Maximal)
        return;
    char line[512];
    // The finite tests are needed beside the comparisons, because every ordered comparison with
    // NaN is false and a NaN would pass them. A range of 0 to 1 with default 1.5 is reported,
    // while a range where minimum, maximum and default are all 0 is accepted.
    if (!std::isfinite(info.min_value) || !std::isfinite(info.max_value) || !std::isfinite(info.default_value)
        || info.min_value > info.max_value || info.default_value < info.min_value
        || info.default_value > info.max_value) {
        // The precision in %.64s limits how much of the name is read, which matters because a
        // missing terminator is only looked for further down.
        std::snprintf(line, sizeof line,
                      "Parameter %u (%.64s) has an implausible range: min %g, max %g, default %g", info.id,
                      info.name, info.min_value, info.max_value, info.default_value);
        pluginMisbehaving(line);
    }
    // memchr stays within the fixed arrays, where strlen would run on past an array that has no
    // terminator.
    if (std::memchr(info.name, 0, sizeof info.name) == nullptr
        || std::memchr(info.module, 0, sizeof info.module) == nullptr) {
        std::snprintf(line, sizeof line, "Parameter %u has an unterminated name or module", info.id);
        pluginMisbehaving(line);
    }
}

//---------------------------------------------------------------------- parameter lookups

bool PluginFrame::isValidParamId(clap_id paramId) const { return getParamIndexForParamId(paramId) >= 0; }

// Finds the index by asking for each parameter's record in turn, so the cost grows with the number
// of parameters. If an id occurs twice, the lower index wins. An exception from the plug-in gives
// -1, the same answer as for an id that does not exist.
int32_t PluginFrame::getParamIndexForParamId(clap_id paramId) const
{
    try {
        const uint32_t count = paramsCount();
        clap_param_info_t info;
        for (uint32_t i = 0; i < count; ++i) {
            // Clearing the record for each round keeps fields that paramsInfo() leaves unset from
            // carrying over from the previous parameter.
            std::memset(&info, 0, sizeof info);
            if (paramsInfo(i, &info) && info.id == paramId)
                return static_cast<int32_t>(i);
        }
    } catch (...) {
    }
    return -1;
}

// Looks up the index first and then fetches the record again into the caller's memory. For an
// unknown id the caller's record is left untouched; once the id is found it is cleared, so after a
// failure in the second fetch its former contents are gone.
bool PluginFrame::getParamInfoForParamId(clap_id paramId, clap_param_info_t* info) const
{
    if (!info)
        return false;
    const int32_t index = getParamIndexForParamId(paramId);
    if (index < 0)
        return false;
    try {
        std::memset(info, 0, sizeof *info);
        return paramsInfo(static_cast<uint32_t>(index), info);
    } catch (...) {
        return false;
    }
}

//---------------------------------------------------------------------- the C tables

PluginFrame* PluginFrame::from(const clap_plugin_t* plugin, const char* call) noexcept
{
    // Without an instance there is no host log to write to, so the message goes to stderr. The
    // KT_CLAP_FORWARD functions then return their fallback and destroy() does nothing.
    if (!plugin || !plugin->plugin_data) {
        std::fprintf(stderr, "%s called without a plug-in\n", call);
        return nullptr;
    }
    return static_cast<PluginFrame*>(plugin->plugin_data);
}

// Calls body() for the instance behind plugin; an exception becomes a report and the fallback answer.
#define KT_CLAP_FORWARD(call, fallback, ...)                                                                  \
    PluginFrame* self = PluginFrame::from(plugin, call);                                                       \
    if (!self)                                                                                                 \
        return fallback;                                                                                       \
    try {                                                                                                      \
        __VA_ARGS__                                                                                            \
    } catch (const std::exception& e) {                                                                        \
        self->reportException(call, e.what());                                                                 \
    } catch (...) {                                                                                            \
        self->reportException(call, nullptr);                                                                  \
    }                                                                                                          \
    return fallback;

// Holds the functions the host calls. They are static because the C tables take plain function
// pointers, so the instance arrives as the first argument. That parameter must be named plugin,
// and the bodies use the variable self, as KT_CLAP_FORWARD relies on the one and declares the
// other. A return inside a body leaves the function directly; a body that runs to its end, or
// throws, arrives at the fallback.
struct PluginFrameDispatch {
    //------------------------------------------------------------------ clap_plugin

    static bool init(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.init", false, {
            if (self->mInitialized) {
                // A second init is answered with true without running the plug-in's init() again,
                // which would otherwise set up a working instance twice. After a failed init the
                // flag is still false, so a new attempt does run.
                if (self->mLevel >= CheckingLevel::Minimal)
                    self->hostMisbehaving("Host called clap_plugin.init twice");
                return true;
            }
            self->mHost.init();
            self->checkMainThread("clap_plugin.init");
            self->mInitialized = self->init();
            return self->mInitialized;
        })
    }

    // Written out rather than forwarded, because the macro's handlers report through self, and
    // self no longer exists once the delete has begun. The record that the constructor filled is a
    // member of the frame, so it disappears along with it.
    static void destroy(const clap_plugin_t* plugin) noexcept
    {
        PluginFrame* self = PluginFrame::from(plugin, "clap_plugin.destroy");
        if (!self)
            return;
        self->checkMainThread("clap_plugin.destroy");
        try {
            // Brings a running plug-in down in the order the hooks expect, processing first and
            // then activation. An instance that was active but not processing only gets
            // deactivate().
            if (self->mActive) {
                if (self->mLevel >= CheckingLevel::Minimal)
                    self->hostMisbehaving("Host destroyed the plug-in while it was active");
                if (self->mProcessing) {
                    // Each flag is cleared before its hook is called, so an exception from the
                    // hook does not leave the frame claiming a state it has been told to leave.
                    self->mProcessing = false;
                    self->stopProcessing();
                }
                self->mActive = false;
                self->deactivate();
            }
        } catch (const std::exception& e) {
            self->reportException("clap_plugin.destroy", e.what());
        } catch (...) {
            self->reportException("clap_plugin.destroy", nullptr);
        }
        // The delete has its own try block so that it runs whatever happened above; an exception
        // from stopProcessing() or deactivate() is reported and the memory is still released.
        try {
            delete self;
        } catch (...) {
            // The object is already partly taken apart here, so the message goes to stderr and not
            // through its reporting methods.
            std::fprintf(stderr, "clap_plugin.destroy: exception caught while deleting the plug-in\n");
        }
    }

    // Lets the plug-in activate only when it is initialised, not yet active and given a usable
    // sample rate; these three refusals hold at every checking level. mActive is set after the
    // hook has succeeded, so a false answer or an exception leaves the plug-in inactive.
    // mSampleRate is also written after the hook, so during activate() it still holds its former
    // value and the argument is the one to use.
    static bool activate(const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames,
                         uint32_t maxFrames) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.activate", false, {
            self->checkMainThread("clap_plugin.activate");
            const bool report = self->mLevel >= CheckingLevel::Minimal;
            if (!self->mInitialized) {
                if (report)
                    self->hostMisbehaving("Host called clap_plugin.activate before clap_plugin.init");
                return false;
            }
            if (self->mActive) {
                if (report)
                    self->hostMisbehaving("Host called clap_plugin.activate while the plug-in was active");
                return false;
            }
            if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) {
                // NaN fails the test for greater than zero and infinity fails the finite test, so
                // both end up here together with zero and negative rates.
                if (report)
                    self->hostMisbehaving("Host called clap_plugin.activate with an invalid sample rate");
                // The frame counts tested next are treated more mildly: a minimum of 64 with a
                // maximum of 32 is reported, but the values still go to activate(), which has to
                // cope with them.
                return false;
            }
            if (report && (minFrames < 1 || minFrames > maxFrames || maxFrames > INT32_MAX))
                self->hostMisbehaving("Host called clap_plugin.activate with invalid frame counts");
            if (!self->activate(sampleRate, minFrames, maxFrames))
                return false;
            self->mActive = true;
            self->mSampleRate = sampleRate;
            return true;
        })
    }

    // Leaves the active state. The fallback argument of the macro is empty here, which turns its
    // last line into a plain return for functions without a result.
    static void deactivate(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.deactivate", , {
            self->checkMainThread("clap_plugin.deactivate");
            if (!self->mActive) {
                if (self->mLevel >= CheckingLevel::Minimal)
                    self->hostMisbehaving("Host called clap_plugin.deactivate while the plug-in was not active");
                return;
            }
            if (self->mProcessing) {
                // A host that skipped stop_processing gets a report, and the plug-in still sees
                // stopProcessing() before deactivate(), so its hooks meet the same order as with a
                // correct host.
                if (self->mLevel >= CheckingLevel::Minimal)
                    self->hostMisbehaving("Host called clap_plugin.deactivate while processing");
                self->mProcessing = false;
                self->stopProcessing();
            }
            self->mActive = false;
            self->deactivate();
            return;
        })
    }

    // Needs an active plug-in. The hook's own answer becomes mProcessing, so a plug-in that
    // declines to start also has its process() calls refused.
    static bool startProcessing(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.start_processing", false, {
            self->checkAudioThread("clap_plugin.start_processing");
            const bool report = self->mLevel >= CheckingLevel::Minimal;
            if (!self->mActive) {
                if (report)
                    self->hostMisbehaving("Host called clap_plugin.start_processing while the plug-in was not active");
                return false;
            }
            if (self->mProcessing) {
                if (report)
                    self->hostMisbehaving("Host called clap_plugin.start_processing while already processing");
                // The wanted state is already reached, so the host gets true and the plug-in is
                // not started a second time.
                return true;
            }
            self->mProcessing = self->startProcessing();
            return self->mProcessing;
        })
    }

    // Does nothing but report unless the plug-in is both active and processing, so the hook is not
    // called without a matching startProcessing().
    static void stopProcessing(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.stop_processing", , {
            self->checkAudioThread("clap_plugin.stop_processing");
            if (!self->mActive || !self->mProcessing) {
                if (self->mLevel >= CheckingLevel::Minimal)
                    self->hostMisbehaving("Host called clap_plugin.stop_processing while not processing");
                return;
            }
            self->mProcessing = false;
            self->stopProcessing();
            return;
        })
    }

    // Requires activation but not processing, so the host can reset between activate and
    // start_processing.
    static void reset(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.reset", , {
            self->checkAudioThread("clap_plugin.reset");
            if (!self->mActive) {
                if (self->mLevel >= CheckingLevel::Minimal)
                    self->hostMisbehaving("Host called clap_plugin.reset while the plug-in was not active");
                return;
            }
            self->reset();
            return;
        })
    }

    // Runs one block. Events are checked before the hook, and its status is handed back unchanged;
    // an exception gives CLAP_PROCESS_ERROR. mInProcess goes up before the hook and down after it
    // returns, and paramsFlush() reads it to notice overlapping calls. Relaxed ordering is enough
    // for that, as the flag only feeds a report and no other data is published through it.
    static clap_process_status process(const clap_plugin_t* plugin, const clap_process_t* process) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.process", CLAP_PROCESS_ERROR, {
            self->checkAudioThread("clap_plugin.process");
            const bool report = self->mLevel >= CheckingLevel::Minimal;
            if (!self->mActive || !self->mProcessing) {
                // The two cases share one refusal but differ in the text: an active plug-in got
                // here without start_processing, an inactive one without activate.
                if (report)
                    self->hostMisbehaving(self->mActive ? "Host called clap_plugin.process before start_processing"
                                                        : "Host called clap_plugin.process while the plug-in was not active");
                return CLAP_PROCESS_ERROR;
            }
            if (!process) {
                if (report)
                    self->hostMisbehaving("Host called clap_plugin.process without a process record");
                return CLAP_PROCESS_ERROR;
            }
            self->checkInputEvents(process->in_events, "clap_plugin.process");
            self->mInProcess.store(true, std::memory_order_relaxed);
            const clap_process_status status = self->process(process);
            self->mInProcess.store(false, std::memory_order_relaxed);
            return status;
        })
    }

    static const void* getExtension(const clap_plugin_t* plugin, const char* id) noexcept;

    static void onMainThread(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin.on_main_thread", , {
            self->checkMainThread("clap_plugin.on_main_thread");
            self->onMainThread();
            return;
        })
    }

    //------------------------------------------------------------------ extensions

    static uint32_t latencyGet(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_latency.get", 0u, {
            self->checkMainThread("clap_plugin_latency.get");
            return self->latencyGet();
        })
    }

    static bool renderHasHardRealtimeRequirement(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_render.has_hard_realtime_requirement", false, {
            self->checkMainThread("clap_plugin_render.has_hard_realtime_requirement");
            return self->renderHasHardRealtimeRequirement();
        })
    }

    // The mode is passed on unchecked, so renderSetMode() has to refuse values it does not know.
    static bool renderSet(const clap_plugin_t* plugin, clap_plugin_render_mode mode) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_render.set", false, {
            self->checkMainThread("clap_plugin_render.set");
            return self->renderSetMode(mode);
        })
    }

    // There is no thread check here because the host's pool workers make this call, several of
    // them possibly at the same time with different task indices. threadPoolExec() must therefore
    // tolerate running in parallel with itself.
    static void threadPoolExec(const clap_plugin_t* plugin, uint32_t taskIndex) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_thread_pool.exec", , {
            self->threadPoolExec(taskIndex);
            return;
        })
    }

    static bool stateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_state.save", false, {
            self->checkMainThread("clap_plugin_state.save");
            if (!stream || !stream->write) {
                // This report does not depend on mLevel at this point, unlike the order reports
                // above. The call is refused because the hook could do nothing without the write
                // function.
                self->hostMisbehaving("Host called clap_plugin_state.save without a usable stream");
                return false;
            }
            return self->stateSave(stream);
        })
    }

    static bool stateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_state.load", false, {
            self->checkMainThread("clap_plugin_state.load");
            if (!stream || !stream->read) {
                // Same rule as for saving: without a read function the hook is not called, so the
                // plug-in's current state stays as it was.
                self->hostMisbehaving("Host called clap_plugin_state.load without a usable stream");
                return false;
            }
            return self->stateLoad(stream);
        })
    }

    // Only a file location needs a path. For other kinds a null location is passed on, as presets
    // inside the plug-in have none, and loadKey is not checked for any kind; the hook must be
    // ready for null in both.
    static bool presetLoadFromLocation(const clap_plugin_t* plugin, uint32_t kind, const char* location,
                                       const char* loadKey) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_preset_load.from_location", false, {
            self->checkMainThread("clap_plugin_preset_load.from_location");
            if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && !location) {
                self->hostMisbehaving("Host called clap_plugin_preset_load.from_location without a file path");
                return false;
            }
            return self->presetLoadFromLocation(kind, location, loadKey);
        })
    }

    static uint32_t audioPortsCount(const clap_plugin_t* plugin, bool isInput) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports.count", 0u, {
            self->checkMainThread("clap_plugin_audio_ports.count");
            return self->audioPortsCount(isInput);
        })
    }

    static bool audioPortsGet(const clap_plugin_t* plugin, uint32_t index, bool isInput,
                              clap_audio_port_info_t* info) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports.get", false, {
            self->checkMainThread("clap_plugin_audio_ports.get");
            if (!info)
                return false;
            return self->audioPortsInfo(index, isInput, info);
        })
    }

    static bool audioPortsActivationCanActivateWhileProcessing(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports_activation.can_activate_while_processing", false, {
            self->checkMainThread("clap_plugin_audio_ports_activation.can_activate_while_processing");
            return self->audioPortsActivationCanActivateWhileProcessing();
        })
    }

    // The right thread depends on the state: an active plug-in is switched from the audio thread,
    // an inactive one from the main thread. An implementation has to be prepared for both.
    static bool audioPortsActivationSetActive(const clap_plugin_t* plugin, bool isInput, uint32_t portIndex,
                                              bool isActive, uint32_t sampleSize) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports_activation.set_active", false, {
            if (self->mActive)
                self->checkAudioThread("clap_plugin_audio_ports_activation.set_active");
            else
                self->checkMainThread("clap_plugin_audio_ports_activation.set_active");
            return self->audioPortsActivationSetActive(isInput, portIndex, isActive, sampleSize);
        })
    }

    static uint32_t audioPortsConfigCount(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports_config.count", 0u, {
            self->checkMainThread("clap_plugin_audio_ports_config.count");
            return self->audioPortsConfigCount();
        })
    }

    static bool audioPortsConfigGet(const clap_plugin_t* plugin, uint32_t index,
                                    clap_audio_ports_config_t* config) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports_config.get", false, {
            self->checkMainThread("clap_plugin_audio_ports_config.get");
            if (!config)
                return false;
            return self->audioPortsGetConfig(index, config);
        })
    }

    static bool audioPortsConfigSelect(const clap_plugin_t* plugin, clap_id configId) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_audio_ports_config.select", false, {
            self->checkMainThread("clap_plugin_audio_ports_config.select");
            // Reported, yet carried out: the plug-in reads its port set afresh every block.
            if (self->mActive && self->mLevel >= CheckingLevel::Minimal)
                self->hostMisbehaving("Host called clap_plugin_audio_ports_config.select while the plug-in was active");
            return self->audioPortsSetConfig(configId);
        })
    }

    // A null list is acceptable only together with a count of 0, so the hook may read requests
    // whenever count is above 0.
    static bool configurableCanApply(const clap_plugin_t* plugin,
                                     const clap_audio_port_configuration_request_t* requests,
                                     uint32_t count) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_configurable_audio_ports.can_apply_configuration", false, {
            self->checkMainThread("clap_plugin_configurable_audio_ports.can_apply_configuration");
            if (!requests && count > 0)
                return false;
            return self->configurableAudioPortsCanApplyConfiguration(requests, count);
        })
    }

    // Calling this on an active plug-in is reported but goes ahead, in the same way as
    // audioPortsConfigSelect(). The null list is refused after that report, so one bad call can
    // cause a report and a refusal together.
    static bool configurableApply(const clap_plugin_t* plugin, const clap_audio_port_configuration_request_t* requests,
                                  uint32_t count) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_configurable_audio_ports.apply_configuration", false, {
            self->checkMainThread("clap_plugin_configurable_audio_ports.apply_configuration");
            if (self->mActive && self->mLevel >= CheckingLevel::Minimal)
                self->hostMisbehaving(
                    "Host called clap_plugin_configurable_audio_ports.apply_configuration while the plug-in was active");
            if (!requests && count > 0)
                return false;
            return self->configurableAudioPortsApplyConfiguration(requests, count);
        })
    }

    static uint32_t paramsCount(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_params.count", 0u, {
            self->checkMainThread("clap_plugin_params.count");
            return self->paramsCount();
        })
    }

    // Fetches the record and then has checkParamInfo() look at it. The check does not change the
    // answer: a record with an odd range is reported and still delivered with true.
    static bool paramsGetInfo(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_params.get_info", false, {
            self->checkMainThread("clap_plugin_params.get_info");
            if (!info)
                return false;
            if (!self->paramsInfo(index, info))
                return false;
            self->checkParamInfo(*info);
            return true;
        })
    }

    static bool paramsGetValue(const clap_plugin_t* plugin, clap_id paramId, double* value) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_params.get_value", false, {
            self->checkMainThread("clap_plugin_params.get_value");
            if (!value)
                return false;
            return self->paramsValue(paramId, value);
        })
    }

    // Refusing a size of 0 means that the hook has room for at least the terminator and can
    // compute size - 1 without wrapping round.
    static bool paramsValueToText(const clap_plugin_t* plugin, clap_id paramId, double value, char* display,
                                  uint32_t size) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_params.value_to_text", false, {
            self->checkMainThread("clap_plugin_params.value_to_text");
            if (!display || size == 0)
                return false;
            return self->paramsValueToText(paramId, value, display, size);
        })
    }

    // Both pointers are tested here, so the hook can read the text and write the value without
    // testing them itself.
    static bool paramsTextToValue(const clap_plugin_t* plugin, clap_id paramId, const char* display,
                                  double* value) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_params.text_to_value", false, {
            self->checkMainThread("clap_plugin_params.text_to_value");
            if (!display || !value)
                return false;
            return self->paramsTextToValue(paramId, display, value);
        })
    }

    // Carries parameter changes while no block is running, on the audio thread when active and on
    // the main thread otherwise. A flush that overlaps process() is reported but still carried
    // out. Neither event list is refused when null, so paramsFlush() receives them just as the
    // host gave them.
    static void paramsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                            const clap_output_events_t* out) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_params.flush", , {
            if (self->mActive)
                self->checkAudioThread("clap_plugin_params.flush");
            else
                self->checkMainThread("clap_plugin_params.flush");
            if (self->mInProcess.load(std::memory_order_relaxed) && self->mLevel >= CheckingLevel::Minimal)
                self->hostMisbehaving("Host called clap_plugin_params.flush during clap_plugin.process");
            self->checkInputEvents(in, "clap_plugin_params.flush");
            self->paramsFlush(in, out);
            return;
        })
    }

    static uint32_t remoteControlsCount(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_remote_controls.count", 0u, {
            self->checkMainThread("clap_plugin_remote_controls.count");
            return self->remoteControlsCount();
        })
    }

    static bool remoteControlsGet(const clap_plugin_t* plugin, uint32_t index,
                                  clap_remote_controls_page_t* page) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_remote_controls.get", false, {
            self->checkMainThread("clap_plugin_remote_controls.get");
            if (!page)
                return false;
            return self->remoteControlsGet(index, page);
        })
    }

    static uint32_t notePortsCount(const clap_plugin_t* plugin, bool isInput) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_note_ports.count", 0u, {
            self->checkMainThread("clap_plugin_note_ports.count");
            return self->notePortsCount(isInput);
        })
    }

    static bool notePortsGet(const clap_plugin_t* plugin, uint32_t index, bool isInput,
                             clap_note_port_info_t* info) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_note_ports.get", false, {
            self->checkMainThread("clap_plugin_note_ports.get");
            if (!info)
                return false;
            return self->notePortsInfo(index, isInput, info);
        })
    }

    static void onTimer(const clap_plugin_t* plugin, clap_id timerId) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_timer_support.on_timer", , {
            self->checkMainThread("clap_plugin_timer_support.on_timer");
            self->onTimer(timerId);
            return;
        })
    }

    // The descriptor and its flags come straight from the host; matching fd to something the
    // plug-in registered is up to onPosixFd().
    static void onFd(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags flags) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_posix_fd_support.on_fd", , {
            self->checkMainThread("clap_plugin_posix_fd_support.on_fd");
            self->onPosixFd(fd, flags);
            return;
        })
    }

    static bool voiceInfoGet(const clap_plugin_t* plugin, clap_voice_info_t* info) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_voice_info.get", false, {
            self->checkMainThread("clap_plugin_voice_info.get");
            if (!info)
                return false;
            return self->voiceInfoGet(info);
        })
    }

    // The editor table: all main thread, null pointers refused before the plug-in sees them. The frame keeps
    // the editor's place in its life cycle (created, floating, parent set) and refuses calls out of order.
    static bool guiIsApiSupported(const clap_plugin_t* plugin, const char* api, bool isFloating) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.is_api_supported", false, {
            self->checkMainThread("clap_plugin_gui.is_api_supported");
            return api && self->guiIsApiSupported(api, isFloating);
        })
    }
    static bool guiGetPreferredApi(const clap_plugin_t* plugin, const char** api, bool* isFloating) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.get_preferred_api", false, {
            self->checkMainThread("clap_plugin_gui.get_preferred_api");
            return api && isFloating && self->guiGetPreferredApi(api, isFloating);
        })
    }
    // Creates one editor at a time; a second create is refused until guiDestroy() has run. The
    // flags are set only after the hook has succeeded, so a failed create leaves no editor behind
    // in the frame's view. isFloating is remembered because it later decides between set_parent on
    // one side and set_transient and suggest_title on the other.
    static bool guiCreate(const clap_plugin_t* plugin, const char* api, bool isFloating) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.create", false, {
            self->checkMainThread("clap_plugin_gui.create");
            if (self->mGuiCreated) {
                self->reportOrder("clap_plugin_gui.create() was called while the plugin gui was already created, "
                                  "please call destroy() first");
                return false;
            }
            if (!api || !self->guiCreate(api, isFloating))
                return false;
            self->mGuiCreated = true;
            self->mGuiFloating = isFloating;
            self->mGuiParentSet = false;
            return true;
        })
    }
    // The flags are cleared after the hook, which can therefore still rely on them while it takes
    // the editor down. Clearing them allows a new create, with a different floating choice if the
    // host wants one.
    static void guiDestroy(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.destroy", , {
            self->checkMainThread("clap_plugin_gui.destroy");
            if (!self->guiIsCreated("clap_plugin_gui.destroy"))
                return;
            self->guiDestroy();
            self->mGuiCreated = false;
            self->mGuiFloating = false;
            self->mGuiParentSet = false;
        })
    }
    // NaN, infinity, zero and negative scales are turned down with false and no report, so the
    // hook can divide by the scale.
    static bool guiSetScale(const clap_plugin_t* plugin, double scale) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.set_scale", false, {
            self->checkMainThread("clap_plugin_gui.set_scale");
            if (!self->guiIsCreated("clap_plugin_gui.set_scale"))
                return false;
            return std::isfinite(scale) && scale > 0.0 && self->guiSetScale(scale);
        })
    }
    static bool guiGetSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.get_size", false, {
            self->checkMainThread("clap_plugin_gui.get_size");
            if (!self->guiIsCreated("clap_plugin_gui.get_size"))
                return false;
            return width && height && self->guiGetSize(width, height);
        })
    }
    static bool guiCanResize(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.can_resize", false, {
            self->checkMainThread("clap_plugin_gui.can_resize");
            if (!self->guiIsCreated("clap_plugin_gui.can_resize"))
                return false;
            return self->guiCanResize();
        })
    }
    static bool guiGetResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.get_resize_hints", false, {
            self->checkMainThread("clap_plugin_gui.get_resize_hints");
            if (!self->guiIsCreated("clap_plugin_gui.get_resize_hints"))
                return false;
            return hints && self->guiGetResizeHints(hints);
        })
    }
    static bool guiAdjustSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.adjust_size", false, {
            self->checkMainThread("clap_plugin_gui.adjust_size");
            if (!self->guiIsCreated("clap_plugin_gui.adjust_size"))
                return false;
            return width && height && self->guiAdjustSize(width, height);
        })
    }
    // Accepts only a size that the plug-in would leave as it is. If guiAdjustSize() turns 805 by
    // 600 into 800 by 600, the request for 805 is reported and refused, while one for 800 by 600
    // goes through. If guiAdjustSize() answers false there is nothing to compare, and the size
    // goes directly to guiSetSize().
    static bool guiSetSize(const clap_plugin_t* plugin, uint32_t width, uint32_t height) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.set_size", false, {
            self->checkMainThread("clap_plugin_gui.set_size");
            if (!self->guiIsCreated("clap_plugin_gui.set_size"))
                return false;
            if (!self->guiCanResize()) {
                self->reportOrder("clap_plugin_gui.set_size() was called but the gui is not resizable");
                return false;
            }
            uint32_t adjustedWidth = width;
            uint32_t adjustedHeight = height;
            if (self->guiAdjustSize(&adjustedWidth, &adjustedHeight)
                && (adjustedWidth != width || adjustedHeight != height)) {
                self->reportOrder("clap_plugin_gui.set_size() was called with a size which was not adjusted by "
                                  "clap_plugin_gui.adjust_size()");
                return false;
            }
            return self->guiSetSize(width, height);
        })
    }
    // Only for an embedded editor; a floating one is refused. A second parent is reported but
    // still handed on, so guiSetParent() must be able to replace the first. The flag is set only
    // once the hook has accepted a window.
    static bool guiSetParent(const clap_plugin_t* plugin, const clap_window_t* window) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.set_parent", false, {
            self->checkMainThread("clap_plugin_gui.set_parent");
            if (!self->guiIsCreated("clap_plugin_gui.set_parent"))
                return false;
            if (self->mGuiFloating) {
                self->reportOrder("clap_plugin_gui.set_parent() was called while the gui is floating");
                return false;
            }
            if (self->mGuiParentSet)
                self->reportOrder("clap_plugin_gui.set_parent() was called twice");
            if (!window || !self->guiSetParent(window))
                return false;
            self->mGuiParentSet = true;
            return true;
        })
    }
    // The reverse of guiSetParent(): only a floating editor can be kept above another window, so
    // an embedded one is refused.
    static bool guiSetTransient(const clap_plugin_t* plugin, const clap_window_t* window) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.set_transient", false, {
            self->checkMainThread("clap_plugin_gui.set_transient");
            if (!self->guiIsCreated("clap_plugin_gui.set_transient"))
                return false;
            if (!self->mGuiFloating) {
                self->reportOrder("clap_plugin_gui.set_transient() was called while the gui is not floating");
                return false;
            }
            return window && self->guiSetTransient(window);
        })
    }
    // Titles apply to floating editors only, as an embedded one has no window frame of its own. A
    // null title is dropped without a report.
    static void guiSuggestTitle(const clap_plugin_t* plugin, const char* title) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.suggest_title", , {
            self->checkMainThread("clap_plugin_gui.suggest_title");
            if (!self->guiIsCreated("clap_plugin_gui.suggest_title"))
                return;
            if (!self->mGuiFloating) {
                self->reportOrder("clap_plugin_gui.suggest_title() was called while the gui is not floating");
                return;
            }
            if (title)
                self->guiSuggestTitle(title);
        })
    }
    // Showing does not change any of the frame's flags, so the plug-in keeps track of visibility
    // itself, and the host may show an editor that is already visible.
    static bool guiShow(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.show", false, {
            self->checkMainThread("clap_plugin_gui.show");
            if (!self->guiIsCreated("clap_plugin_gui.show"))
                return false;
            return self->guiShow();
        })
    }
    static bool guiHide(const clap_plugin_t* plugin) noexcept
    {
        KT_CLAP_FORWARD("clap_plugin_gui.hide", false, {
            self->checkMainThread("clap_plugin_gui.hide");
            if (!self->guiIsCreated("clap_plugin_gui.hide"))
                return false;
            return self->guiHide();
        })
    }

    // These tables are filled by position, so the order must follow the CLAP structs. They are
    // constants shared by all instances, and their addresses stay valid for as long as the
    // plug-in's binary is loaded, which lets getExtension() hand them out without any ownership.
    static constexpr clap_plugin_latency_t kLatency = { latencyGet };
    static constexpr clap_plugin_render_t kRender = { renderHasHardRealtimeRequirement, renderSet };
    static constexpr clap_plugin_thread_pool_t kThreadPool = { threadPoolExec };
    static constexpr clap_plugin_state_t kState = { stateSave, stateLoad };
    static constexpr clap_plugin_preset_load_t kPresetLoad = { presetLoadFromLocation };
    static constexpr clap_plugin_audio_ports_t kAudioPorts = { audioPortsCount, audioPortsGet };
    // The first entry answers whether switching ports is possible while processing, the second
    // does the switching. Both are offered under the current and the compatibility identifier.
    static constexpr clap_plugin_audio_ports_activation_t kAudioPortsActivation
        = { audioPortsActivationCanActivateWhileProcessing, audioPortsActivationSetActive };
    static constexpr clap_plugin_audio_ports_config_t kAudioPortsConfig
        = { audioPortsConfigCount, audioPortsConfigGet, audioPortsConfigSelect };
    static constexpr clap_plugin_configurable_audio_ports_t kConfigurableAudioPorts
        = { configurableCanApply, configurableApply };
    // Every slot is filled, so a plug-in that offers parameters is expected to have a working
    // method behind each of the six entries.
    static constexpr clap_plugin_params_t kParams
        = { paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText, paramsTextToValue, paramsFlush };
    static constexpr clap_plugin_remote_controls_t kRemoteControls = { remoteControlsCount, remoteControlsGet };
    static constexpr clap_plugin_note_ports_t kNotePorts = { notePortsCount, notePortsGet };
    static constexpr clap_plugin_timer_support_t kTimerSupport = { onTimer };
    static constexpr clap_plugin_posix_fd_support_t kPosixFdSupport = { onFd };
    static constexpr clap_plugin_voice_info_t kVoiceInfo = { voiceInfoGet };
    // Take care when editing this list: several entries have the same signature, such as guiShow
    // and guiHide or guiGetSize and guiAdjustSize, and swapping them would compile without a
    // complaint.
    static constexpr clap_plugin_gui_t kGui = { guiIsApiSupported, guiGetPreferredApi, guiCreate, guiDestroy,
                                                guiSetScale, guiGetSize, guiCanResize, guiGetResizeHints,
                                                guiAdjustSize, guiSetSize, guiSetParent, guiSetTransient,
                                                guiSuggestTitle, guiShow, guiHide };
};

// Finds the table for an identifier. The plug-in's own extension() is asked first, so it can add
// extensions or replace one of the tables here. After that a table is given out only if the
// matching implements method agrees; audio port activation has none of its own and follows
// implementsAudioPorts(). Compatibility identifiers lead to the same table as the current ones. A
// call before init is reported but still answered, and an unknown identifier quietly gives null.
const void* PluginFrameDispatch::getExtension(const clap_plugin_t* plugin, const char* id) noexcept
{
    KT_CLAP_FORWARD("clap_plugin.get_extension", nullptr, {
        if (!id)
            return nullptr;
        if (!self->mInitialized && self->mLevel >= CheckingLevel::Minimal)
            self->hostMisbehaving("Host called clap_plugin.get_extension before clap_plugin.init");
        if (const void* own = self->extension(id))
            return own;
        if (sameText(id, CLAP_EXT_LATENCY) && self->implementsLatency())
            return &kLatency;
        if (sameText(id, CLAP_EXT_RENDER) && self->implementsRender())
            return &kRender;
        if (sameText(id, CLAP_EXT_THREAD_POOL) && self->implementsThreadPool())
            return &kThreadPool;
        if (sameText(id, CLAP_EXT_STATE) && self->implementsState())
            return &kState;
        if ((sameText(id, CLAP_EXT_PRESET_LOAD) || sameText(id, CLAP_EXT_PRESET_LOAD_COMPAT))
            && self->implementsPresetLoad())
            return &kPresetLoad;
        if (sameText(id, CLAP_EXT_AUDIO_PORTS) && self->implementsAudioPorts())
            return &kAudioPorts;
        if ((sameText(id, CLAP_EXT_AUDIO_PORTS_ACTIVATION) || sameText(id, CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT))
            && self->implementsAudioPorts())
            return &kAudioPortsActivation;
        if (sameText(id, CLAP_EXT_AUDIO_PORTS_CONFIG) && self->implementsAudioPortsConfig())
            return &kAudioPortsConfig;
        if ((sameText(id, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS) || sameText(id, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT))
            && self->implementsConfigurableAudioPorts())
            return &kConfigurableAudioPorts;
        if (sameText(id, CLAP_EXT_PARAMS) && self->implementsParams())
            return &kParams;
        if ((sameText(id, CLAP_EXT_REMOTE_CONTROLS) || sameText(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT))
            && self->implementsRemoteControls())
            return &kRemoteControls;
        if (sameText(id, CLAP_EXT_NOTE_PORTS) && self->implementsNotePorts())
            return &kNotePorts;
        if (sameText(id, CLAP_EXT_TIMER_SUPPORT) && self->implementsTimerSupport())
            return &kTimerSupport;
        if (sameText(id, CLAP_EXT_POSIX_FD_SUPPORT) && self->implementsPosixFdSupport())
            return &kPosixFdSupport;
        if (sameText(id, CLAP_EXT_VOICE_INFO) && self->implementsVoiceInfo())
            return &kVoiceInfo;
        if (sameText(id, CLAP_EXT_GUI) && self->implementsGui())
            return &kGui;
        return nullptr;
    })
}

#undef KT_CLAP_FORWARD

// Called by the constructor once the record has been cleared. It is defined down here because it
// names members of PluginFrameDispatch, which must be complete by then. A function added to the
// dispatch struct for the main record reaches the host only if it is also entered here.
void PluginFrame::fillPluginRecord() noexcept
{
    mPlugin.init = PluginFrameDispatch::init;
    mPlugin.destroy = PluginFrameDispatch::destroy;
    mPlugin.activate = PluginFrameDispatch::activate;
    mPlugin.deactivate = PluginFrameDispatch::deactivate;
    mPlugin.start_processing = PluginFrameDispatch::startProcessing;
    mPlugin.stop_processing = PluginFrameDispatch::stopProcessing;
    mPlugin.reset = PluginFrameDispatch::reset;
    mPlugin.process = PluginFrameDispatch::process;
    // The extension tables are not part of this record; the host gets at them only by asking
    // through this entry.
    mPlugin.get_extension = PluginFrameDispatch::getExtension;
    mPlugin.on_main_thread = PluginFrameDispatch::onMainThread;
}

} // namespace clap::helpers
