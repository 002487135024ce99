/*
 * Drives a CLAP plug-in from both sides: FakeHost answers and records the calls the plug-in makes,
 * while Instance makes the host's calls, moving to the audio thread where CLAP asks for it. The
 * expected order is init, activate, any number of blocks, deactivate, destroy. The C records
 * passed to the plug-in carry a pointer back to their C++ object, so those objects must stay at
 * one address while the plug-in can reach them. Event lists, streams and audio blocks supply the
 * data for a call and keep what comes back. FakeIndexer and FakeReceiver do the same for preset
 * discovery, without an Instance.
 */
#pragma once
// A fake CLAP host: the host record with the extensions real hosts offer
// (thread check, log, thread pool, timer support, descriptor watches,
// latency, params, state, voice info, gui), a main thread (the test's) with a
// main loop that calls the plug-in's timers and watched descriptors, an audio
// thread of its own, and a record of every call the plug-in makes. A host call the plug-in makes on
// the wrong thread is recorded in wrongThreadCalls (tests expect it empty);
// the plug-in's own reports arrive through the log extension.
//
// Used by the in-process tests of the CLAP wrapper and by the host that loads
// the built .clap file.

#include "ClapExtensions.h"
#include "ClapFactories.h"
#include "../support/WorkerThread.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clap_test {

/** A thread that runs one task at a time for the host: its audio thread. */
using Worker = kt_test::WorkerThread;

// The thread that constructs the object counts as the main thread from then on, so it must be
// built on the thread that later makes the main-thread calls. The mutex guards the log and the
// wrong-thread list; the atomic counters can be raised from any thread without it.
class FakeHost {
public:
    explicit FakeHost(const char* name = "KT Fake Host", clap_version_t version = CLAP_VERSION_INIT)
        : mName(name)
        , mMainThread(std::this_thread::get_id())
    {
        std::memset(&mHost, 0, sizeof mHost);
        mHost.clap_version = version;
        // The callbacks find their FakeHost again through this pointer, which is why the object
        // must not move after construction.
        mHost.host_data = this;
        // Points into mName rather than at the constructor's argument, so the name stays valid as
        // long as the host does.
        mHost.name = mName.c_str();
        mHost.vendor = "y-zo tests";
        mHost.url = "";
        mHost.version = "0.1.0";
        mHost.get_extension = getExtension;
        // CLAP lets a plug-in make these three requests from any thread, so they count atomically
        // and check no thread. A restart or process request is just counted; a callback request is
        // answered later by Instance::runMainLoop.
        mHost.request_restart = [](const clap_host_t* h) { self(h)->restartRequests++; };
        mHost.request_process = [](const clap_host_t* h) { self(h)->processRequests++; };
        mHost.request_callback = [](const clap_host_t* h) { self(h)->callbackRequests++; };
    }

    const clap_host_t* clapHost() const { return &mHost; }

    // Which extensions the host offers (change before the plug-in's init).
    bool offerThreadCheck = true;
    bool offerLog = true;
    bool offerThreadPool = true;
    bool offerTimerSupport = true;
    bool offerLatency = true;
    bool offerParams = true;
    bool offerState = true;
    bool offerVoiceInfo = true;
    bool offerPosixFd = true;
    bool offerGui = true;

    // What the plug-in asked of the host.
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> processRequests { 0 };
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> latencyChanges { 0 };
    std::atomic<int> dirtyMarks { 0 };
    std::atomic<int> voiceInfoChanges { 0 };
    std::atomic<int> poolRequests { 0 };
    // Unlike the counters above, this list and the maps below have no lock. They rely on the
    // plug-in calling from the main thread, which the callbacks check and report but do not
    // enforce.
    std::vector<uint32_t> paramRescans;
    std::map<clap_id, uint32_t> timers; // id → period
    // Ids count upwards and are not reused after a timer is removed: the first timer gets 7, the
    // next 8, even if 7 is gone by then.
    clap_id nextTimerId = 7;
    std::map<int, clap_posix_fd_flags> fds; // watched descriptor → flags
    std::atomic<int> flushRequests { 0 };
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    // The answer given to resize requests; a refused request is still recorded in resizeRequests.
    bool acceptResize = true;

    /** Runs task on the host's audio thread and waits for it. */
    void onAudioThread(const std::function<void()>& task) { mAudio.run(task); }
    /** Runs task on the host's audio thread while this (main) thread keeps calling meanwhile until the task
        is done (at least once), as a host's main loop goes on beside its audio thread. */
    void onAudioThreadWhile(const std::function<void()>& task, const std::function<void()>& meanwhile)
    {
        // Starting without waiting is what lets both threads run at once. The loop tests for
        // completion after calling meanwhile, so even a task that ends immediately overlaps or
        // precedes one call.
        mAudio.start(task);
        do
            meanwhile();
        while (!mAudio.done());
        // Waiting before the return keeps anything the task captured by reference alive until it
        // has ended.
        mAudio.wait();
    }

    /** Lines the plug-in sent to the log extension. */
    std::vector<std::pair<int, std::string>> logLines() const
    {
        // Returns a copy made under the lock, so the caller can walk the lines while another
        // thread goes on logging.
        std::lock_guard<std::mutex> lock(mMutex);
        return mLog;
    }
    /** Whether a logged line contains text. */
    bool logged(const std::string& text) const
    {
        for (const auto& line : logLines())
            if (line.second.find(text) != std::string::npos)
                return true;
        return false;
    }
    /** Host operations the plug-in called on a thread the interface forbids for them. */
    std::vector<std::string> wrongThreadCalls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWrongThread;
    }

private:
    std::string mName;
    clap_host_t mHost;
    std::thread::id mMainThread;
    Worker mAudio;
    mutable std::mutex mMutex;
    std::vector<std::pair<int, std::string>> mLog;
    std::vector<std::string> mWrongThread;

    static FakeHost* self(const clap_host_t* h) { return static_cast<FakeHost*>(h->host_data); }

    // Threads are told apart by id alone. A third thread is neither main nor audio, so both checks
    // answer false for it.
    bool isMain() const { return std::this_thread::get_id() == mMainThread; }
    bool isAudio() const { return std::this_thread::get_id() == mAudio.id(); }
    // Records the offence and returns, so the host operation still takes effect. A test sees the
    // wrong call in the list rather than as a failure inside the plug-in.
    void requireMain(const char* call)
    {
        if (!isMain()) {
            std::lock_guard<std::mutex> lock(mMutex);
            mWrongThread.push_back(call);
        }
    }
    void requireAudio(const char* call)
    {
        if (!isAudio()) {
            std::lock_guard<std::mutex> lock(mMutex);
            mWrongThread.push_back(call);
        }
    }

    static const void* getExtension(const clap_host_t* h, const char* id)
    {
        FakeHost* host = self(h);
        // Compares the text, not the pointer, because the plug-in may carry its own copy of the
        // identifier string.
        const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };
        // A switched-off extension falls through to the null at the end, so the plug-in cannot
        // tell it from one the host has never heard of.
        if (is(CLAP_EXT_THREAD_CHECK) && host->offerThreadCheck)
            return &kThreadCheck;
        if (is(CLAP_EXT_LOG) && host->offerLog)
            return &kLog;
        if (is(CLAP_EXT_THREAD_POOL) && host->offerThreadPool)
            return &kThreadPool;
        if (is(CLAP_EXT_TIMER_SUPPORT) && host->offerTimerSupport)
            return &kTimerSupport;
        if (is(CLAP_EXT_LATENCY) && host->offerLatency)
            return &kLatency;
        if (is(CLAP_EXT_PARAMS) && host->offerParams)
            return &kParams;
        if (is(CLAP_EXT_STATE) && host->offerState)
            return &kState;
        if (is(CLAP_EXT_VOICE_INFO) && host->offerVoiceInfo)
            return &kVoiceInfo;
        if (is(CLAP_EXT_POSIX_FD_SUPPORT) && host->offerPosixFd)
            return &kPosixFd;
        if (is(CLAP_EXT_GUI) && host->offerGui)
            return &kGui;
        return nullptr;
    }

    // The extension tables are defined after the class, where the lambdas in them may use it whole.
    static const clap_host_thread_check_t kThreadCheck;
    static const clap_host_log_t kLog;
    static const clap_host_thread_pool_t kThreadPool;
    static const clap_host_timer_support_t kTimerSupport;
    static const clap_host_latency_t kLatency;
    static const clap_host_params_t kParams;
    static const clap_host_posix_fd_support_t kPosixFd;
    static const clap_host_gui_t kGui;
    static const clap_host_state_t kState;
    static const clap_host_voice_info_t kVoiceInfo;
};

// The slots are in CLAP's order, main thread first and audio thread second; swapping them would
// compile and invert the answers.
inline const clap_host_thread_check_t FakeHost::kThreadCheck = {
    [](const clap_host_t* h) { return self(h)->isMain(); },
    [](const clap_host_t* h) { return self(h)->isAudio(); },
};

inline const clap_host_log_t FakeHost::kLog = {
    [](const clap_host_t* h, clap_log_severity severity, const char* message) {
        // Logging is allowed from any thread, so the line is added under the mutex and no thread
        // is checked. A null message is kept as an empty line, since a std::string cannot be built
        // from null.
        std::lock_guard<std::mutex> lock(self(h)->mMutex);
        self(h)->mLog.emplace_back(severity, message ? message : "");
    },
};

inline const clap_host_thread_pool_t FakeHost::kThreadPool = {
    [](const clap_host_t* h, uint32_t) {
        // The request is checked and counted but always declined. In CLAP a false answer means
        // none of the tasks were run, so the plug-in has to do the work itself within the same
        // block.
        self(h)->requireAudio("thread_pool.request_exec");
        self(h)->poolRequests++;
        return false;
    },
};

inline const clap_host_timer_support_t FakeHost::kTimerSupport = {
    [](const clap_host_t* h, uint32_t period, clap_id* id) {
        FakeHost* host = self(h);
        host->requireMain("timer_support.register_timer");
        *id = host->nextTimerId++;
        // Registering just stores the period. Nothing fires until Instance::runMainLoop first sees
        // the timer and works out when it is due.
        host->timers[*id] = period;
        return true;
    },
    [](const clap_host_t* h, clap_id id) {
        FakeHost* host = self(h);
        host->requireMain("timer_support.unregister_timer");
        // Erasing by key returns how many entries went, so an unknown or already removed id gives
        // false.
        return host->timers.erase(id) == 1;
    },
};

inline const clap_host_latency_t FakeHost::kLatency = {
    [](const clap_host_t* h) {
        // The change is counted even on the wrong thread; a test that cares about the thread must
        // also look at wrongThreadCalls.
        self(h)->requireMain("latency.changed");
        self(h)->latencyChanges++;
    },
};

inline const clap_host_params_t FakeHost::kParams = {
    [](const clap_host_t* h, clap_param_rescan_flags flags) {
        self(h)->requireMain("params.rescan");
        self(h)->paramRescans.push_back(flags);
    },
    [](const clap_host_t* h, clap_id, clap_param_clear_flags) { self(h)->requireMain("params.clear"); },
    [](const clap_host_t* h) {
        // CLAP allows this request from any thread except the audio thread. The audio thread is
        // never the main one, so requireMain records the call there, while a call from any other
        // thread passes unrecorded.
        if (self(h)->isAudio())
            self(h)->requireMain("params.request_flush");
        self(h)->flushRequests++;
    },
};

inline const clap_host_posix_fd_support_t FakeHost::kPosixFd = {
    [](const clap_host_t* h, int fd, clap_posix_fd_flags flags) {
        self(h)->requireMain("posix_fd_support.register_fd");
        // The second member is false when the descriptor is already watched; its earlier flags are
        // then kept, and changing them takes modify_fd.
        return self(h)->fds.emplace(fd, flags).second;
    },
    [](const clap_host_t* h, int fd, clap_posix_fd_flags flags) {
        self(h)->requireMain("posix_fd_support.modify_fd");
        const auto it = self(h)->fds.find(fd);
        // Modifying a descriptor that was not registered fails instead of adding it.
        if (it == self(h)->fds.end())
            return false;
        it->second = flags;
        return true;
    },
    [](const clap_host_t* h, int fd) {
        self(h)->requireMain("posix_fd_support.unregister_fd");
        return self(h)->fds.erase(fd) == 1;
    },
};

inline const clap_host_gui_t FakeHost::kGui = {
    [](const clap_host_t*) {},
    [](const clap_host_t* h, uint32_t width, uint32_t height) {
        // The size is recorded before the answer is given, so a test can see what was asked for
        // even when acceptResize is false. Show and hide requests below are refused without a
        // record.
        self(h)->resizeRequests.emplace_back(width, height);
        return self(h)->acceptResize;
    },
    [](const clap_host_t*) { return false; },
    [](const clap_host_t*) { return false; },
    [](const clap_host_t*, bool) {},
};

inline const clap_host_state_t FakeHost::kState = {
    [](const clap_host_t* h) {
        self(h)->requireMain("state.mark_dirty");
        self(h)->dirtyMarks++;
    },
};

inline const clap_host_voice_info_t FakeHost::kVoiceInfo = {
    [](const clap_host_t* h) {
        self(h)->requireMain("voice_info.changed");
        self(h)->voiceInfoChanges++;
    },
};

/** An input event list over copies of events (kept in time order by the caller). */
class InputEvents {
public:
    // The list's callbacks reach the events through ctx, so the object must not be copied or moved
    // once its list is in use: a copy's list would still read from the original.
    InputEvents()
    {
        mList.ctx = this;
        mList.size = [](const clap_input_events_t* list) { return uint32_t(self(list)->mEvents.size()); };
        mList.get = [](const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
            auto* events = self(list);
            // An index past the end gives null. The returned pointer refers to the event's own
            // byte vector, which keeps its storage when the outer vector grows, so it stays valid
            // until clear or destruction.
            return index < events->mEvents.size()
                ? reinterpret_cast<const clap_event_header_t*>(events->mEvents[index].data())
                : nullptr;
        };
    }
    template <class Event>
    void add(const Event& event)
    {
        // Events differ in size, so each is kept as raw bytes of its full length. The type must be
        // trivially copyable and begin with the CLAP header, because get hands the bytes out as a
        // header.
        std::vector<unsigned char> bytes(sizeof event);
        std::memcpy(bytes.data(), &event, sizeof event);
        mEvents.push_back(std::move(bytes));
    }
    void clear() { mEvents.clear(); }
    const clap_input_events_t* list() const { return &mList; }

private:
    static InputEvents* self(const clap_input_events_t* list) { return static_cast<InputEvents*>(list->ctx); }
    clap_input_events_t mList;
    std::vector<std::vector<unsigned char>> mEvents;
};

/** An output event list keeping copies of what the plug-in pushes. */
class OutputEvents {
public:
    OutputEvents()
    {
        mList.ctx = this;
        mList.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
            auto* self = static_cast<OutputEvents*>(list->ctx);
            // Refuses a null event and one whose declared size cannot even hold a header, since
            // the later reads through header would run past the copied bytes.
            if (!event || event->size < sizeof(clap_event_header_t))
                return false;
            // Copies as many bytes as the event declares, not just the header, so the fields of
            // its specific type survive after the plug-in's own event is gone.
            std::vector<unsigned char> bytes(event->size);
            std::memcpy(bytes.data(), event, event->size);
            self->events.push_back(std::move(bytes));
            return true;
        };
    }
    const clap_output_events_t* list() const { return &mList; }
    const clap_event_header_t& header(size_t i) const
    {
        return *reinterpret_cast<const clap_event_header_t*>(events[i].data());
    }
    // The cast checks nothing, so the caller must know that event i exists and has this type, for
    // instance by taking i from ofType.
    template <class Event>
    const Event& as(size_t i) const
    {
        return *reinterpret_cast<const Event*>(events[i].data());
    }
    /** Indices of the events of a type. */
    std::vector<size_t> ofType(uint16_t type) const
    {
        // Indices come back in the order the events were pushed, and the list is empty when none
        // match.
        std::vector<size_t> found;
        for (size_t i = 0; i < events.size(); ++i)
            if (header(i).type == type)
                found.push_back(i);
        return found;
    }
    std::vector<std::vector<unsigned char>> events;

private:
    clap_output_events_t mList;
};

/** A state stream over memory that moves at most chunk bytes per call, as validators do. */
class MemoryOStream {
public:
    explicit MemoryOStream(uint64_t chunk = 7)
        : mChunk(chunk)
    {
        mStream.ctx = this;
        mStream.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
            auto* self = static_cast<MemoryOStream*>(s->ctx);
            // With the default chunk of 7, a 20-byte write is taken as 7, 7 and 6 bytes. A plug-in
            // that ignores the returned count and writes once would lose the last 13.
            const uint64_t n = std::min(size, self->mChunk);
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            self->bytes.insert(self->bytes.end(), bytes, bytes + n);
            return int64_t(n);
        };
    }
    const clap_ostream_t* stream() const { return &mStream; }
    std::vector<unsigned char> bytes;

private:
    uint64_t mChunk;
    clap_ostream_t mStream;
};

// The reading counterpart of MemoryOStream. It owns its bytes and advances position with each
// read, so loading the same data again needs a new stream or position set back to 0.
class MemoryIStream {
public:
    explicit MemoryIStream(std::vector<unsigned char> data, uint64_t chunk = 7)
        : bytes(std::move(data))
        , mChunk(chunk)
    {
        mStream.ctx = this;
        mStream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
            auto* self = static_cast<MemoryIStream*>(s->ctx);
            // The test looks at the position before the read, so the failure comes at the next
            // call and not in the middle of a chunk. With failAt 10, chunk 7 and enough data,
            // reads starting at 0 and 7 succeed and the one at 14 fails. A negative value turns
            // this off.
            if (self->failAt >= 0 && self->position >= uint64_t(self->failAt))
                return -1;
            // The smallest of the request, the chunk and what is left. At the end of the data that
            // is 0, which CLAP reads as end of file, as distinct from -1 for an error.
            const uint64_t n = std::min({ size, self->mChunk, uint64_t(self->bytes.size()) - self->position });
            // Skips the copy at the end of the data, where an empty vector may have a null data
            // pointer.
            if (n > 0)
                std::memcpy(buffer, self->bytes.data() + self->position, n);
            self->position += n;
            return int64_t(n);
        };
    }
    const clap_istream_t* stream() const { return &mStream; }
    std::vector<unsigned char> bytes;
    uint64_t position = 0;
    int64_t failAt = -1; // read error once this many bytes went out

private:
    uint64_t mChunk;
    clap_istream_t mStream;
};

/** Stereo audio buffers for one block: in place (outputs are the inputs) or apart. */
class AudioBlock {
public:
    // Samples start at zero. Both sets of channels are allocated in either mode, though in place
    // the second goes unused. The pointer tables refer to storage inside the object, so a copied
    // block would still point into the original.
    AudioBlock(uint32_t frames, uint32_t channels, bool inPlace)
        : mIn(channels, std::vector<float>(frames))
        , mOut(channels, std::vector<float>(frames))
    {
        for (uint32_t c = 0; c < channels; ++c) {
            mInPointers.push_back(mIn[c].data());
            // In place, both tables hold the same channel pointer, so what the plug-in writes
            // replaces the input, and a test must keep its own copy if it wants to compare the
            // two.
            mOutPointers.push_back(inPlace ? mIn[c].data() : mOut[c].data());
        }
        // The null is the 64-bit sample table, so just 32-bit samples are offered. The closing
        // zeros are the port latency and the constant mask, which marks no channel as constant.
        mInput = { mInPointers.data(), nullptr, channels, 0, 0 };
        mOutput = { mOutPointers.data(), nullptr, channels, 0, 0 };
    }
    std::vector<float>& input(uint32_t channel) { return mIn[channel]; }
    // Reads through the pointer table, so it finds the result whether the block is in place or
    // apart.
    const float* output(uint32_t channel) const { return mOutPointers[channel]; }
    clap_audio_buffer_t* inputBuffer() { return &mInput; }
    clap_audio_buffer_t* outputBuffer() { return &mOutput; }
    /** Whether every output sample is finite and not subnormal. */
    bool outputIsClean(uint32_t frames) const
    {
        // The caller must pass no more frames than the block was built with, as nothing here
        // limits the loop. Zero passes the check; subnormal values fail it although they are
        // finite.
        for (const float* channel : mOutPointers)
            for (uint32_t i = 0; i < frames; ++i)
                if (!std::isfinite(channel[i]) || std::fpclassify(channel[i]) == FP_SUBNORMAL)
                    return false;
        return true;
    }

private:
    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInPointers, mOutPointers;
    clap_audio_buffer_t mInput, mOutput;
};

/** Events built the way hosts fill them. */
inline clap_event_note_t noteEvent(uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel = 0)
{
    clap_event_note_t e {};
    e.header = { sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, type, CLAP_EVENT_IS_LIVE };
    // In CLAP, -1 means the host gives no note id, so the plug-in has to match notes by port,
    // channel and key.
    e.note_id = -1;
    e.port_index = 0;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    return e;
}

/** Parameter value and modulation events share one layout; only the name of their number differs. */
template <class Event>
Event paramEvent(uint16_t type, uint32_t time, clap_id id, void* cookie, int16_t channel, int16_t key)
{
    // Value-initialising clears the fields not set below, including the value or amount, which the
    // two callers fill in because its name depends on the event type.
    Event e {};
    e.header = { sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    e.param_id = id;
    e.cookie = cookie;
    // A -1 in note, port, channel or key is a wildcard. Note and port are always wildcards here,
    // so channel and key alone decide which voices the event addresses.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = channel;
    e.key = key;
    return e;
}

inline clap_event_param_value_t paramValueEvent(uint32_t time, clap_id id, double value, void* cookie = nullptr)
{
    // Channel and key are both -1, so the value applies to the whole plug-in and not to single
    // voices. With the default null cookie the plug-in has to find the parameter by its id.
    auto e = paramEvent<clap_event_param_value_t>(CLAP_EVENT_PARAM_VALUE, time, id, cookie, -1, -1);
    e.value = value;
    return e;
}

inline clap_event_param_mod_t paramModEvent(uint32_t time, clap_id id, double amount, int16_t channel = -1,
                                            int16_t key = -1)
{
    // With the default arguments the modulation is global; giving a key, say 60 on channel 0, aims
    // it at the voices playing that note.
    auto e = paramEvent<clap_event_param_mod_t>(CLAP_EVENT_PARAM_MOD, time, id, nullptr, channel, key);
    e.amount = amount;
    return e;
}

inline clap_event_midi_t midiEvent(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap_event_midi_t e {};
    e.header = { sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.port_index = 0;
    // The bytes go in unchecked and unchanged: a note-on for middle C on the first channel is
    // 0x90, 60 and a velocity.
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    return e;
}

inline clap_event_transport_t transportEvent(double tempo, uint16_t num, uint16_t denom, bool playing,
                                             double beats = 0.0)
{
    clap_event_transport_t e {};
    e.header = { sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    // The flags tell the plug-in which fields to read. The seconds timeline is not flagged, and
    // the loop and bar fields stay zero.
    e.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
        | (playing ? CLAP_TRANSPORT_IS_PLAYING : 0);
    // Song positions are fixed-point beats with a factor of 2^31, so 1.5 beats becomes 3221225472.
    // That already exceeds 32 bits, hence the 64-bit conversion.
    e.song_pos_beats = int64_t(std::llround(beats * double(CLAP_BEATTIME_FACTOR)));
    e.tempo = tempo;
    e.tsig_num = num;
    e.tsig_denom = denom;
    return e;
}

/** A plug-in instance as a host drives it, each call on the thread the interface names. */
class Instance {
public:
    // Takes over the plug-in, which is destroyed with this object, but just refers to the host,
    // which must outlive it. It does not call init; the test does that first.
    Instance(FakeHost& host, const clap_plugin_t* plugin)
        : host(host)
        , plugin(plugin)
    {
    }
    // Destroys on the current thread, which should be the main one, and does not deactivate. CLAP
    // wants an active plug-in deactivated first, so a test that called activate must call
    // deactivate before this runs.
    ~Instance()
    {
        if (plugin)
            destroy();
    }
    // Two copies would each destroy the same plug-in.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    template <class T>
    const T* extension(const char* id) const
    {
        // Null when the plug-in does not offer the extension. The type is taken on trust, so T
        // must be the structure that belongs to the id.
        return static_cast<const T*>(plugin->get_extension(plugin, id));
    }
    bool init() { return plugin->init(plugin); }
    bool activate(double rate, uint32_t maxFrames)
    {
        // Activation belongs to the main thread and starting to the audio thread, and the second
        // is tried just when the first succeeds. The smallest block is given as 1 frame. If
        // starting fails, the result is false but the plug-in remains activated.
        const bool ok = plugin->activate(plugin, rate, 1, maxFrames);
        bool started = false;
        if (ok)
            host.onAudioThread([&] { started = plugin->start_processing(plugin); });
        return ok && started;
    }
    void deactivate()
    {
        // The reverse of activate: processing stops on the audio thread, and because that call
        // waits, the plug-in is idle before it is deactivated here.
        host.onAudioThread([&] { plugin->stop_processing(plugin); });
        plugin->deactivate(plugin);
    }
    void reset()
    {
        // CLAP places reset on the audio thread. The running sample time is left alone, so the
        // next block carries on from where the last one ended.
        host.onAudioThread([&] { plugin->reset(plugin); });
    }
    clap_process_status process(AudioBlock& audio, uint32_t frames, const InputEvents& in, OutputEvents& out,
                                const clap_event_transport_t* transport = nullptr)
    {
        return process(audio, frames, in, out, transport, nullptr);
    }
    /** One block on the audio thread while the main thread keeps calling meanwhile (its timers, say). */
    clap_process_status processWhile(AudioBlock& audio, uint32_t frames, const InputEvents& in, OutputEvents& out,
                                     const std::function<void()>& meanwhile)
    {
        return process(audio, frames, in, out, nullptr, &meanwhile);
    }
    void destroy()
    {
        plugin->destroy(plugin);
        // Clearing the pointer keeps the destructor from destroying the plug-in again after an
        // explicit call. Nothing else may be called on the instance after this.
        plugin = nullptr;
    }
    /** One block on the calling thread, which must be the host's audio thread already (a task handed to it
        that processes many blocks in a row). */
    clap_process_status processHere(AudioBlock& audio, uint32_t frames, const InputEvents& in, OutputEvents& out,
                                     const clap_event_transport_t* transport = nullptr)
    {
        clap_process_t p {};
        // The sample time at the start of the block. Two blocks of 512 frames are given 0 and 512,
        // and it advances whatever status the plug-in returns.
        p.steady_time = mSteadyTime;
        p.frames_count = frames;
        p.transport = transport;
        p.audio_inputs = audio.inputBuffer();
        p.audio_outputs = audio.outputBuffer();
        // One input and one output port are offered, each with the channel count of the
        // AudioBlock.
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = in.list();
        p.out_events = out.list();
        const clap_process_status status = plugin->process(plugin, &p);
        mSteadyTime += frames;
        return status;
    }

    /** The host's main loop on this thread for the time given: due timers and readable watched descriptors
        reach the plug-in, as a host's loop calls them. */
    void runMainLoop(double seconds)
    {
        using Clock = std::chrono::steady_clock;
        // Either may be null; the loop then still polls and keeps time but makes no calls through
        // it.
        const auto* timerSupport = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        const auto* fdSupport = extension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        // The end is tested after the pass, so even a time of 0 seconds gives one full round.
        do {
            std::vector<pollfd> watched;
            // A descriptor watched for something other than reading is polled with no requested
            // events, so it does not lead to an on_fd call.
            for (const auto& [fd, flags] : std::map<int, clap_posix_fd_flags>(host.fds))
                watched.push_back({ fd, short((flags & CLAP_POSIX_FD_READ) ? POLLIN : 0), 0 });
            // Waits at most 2 ms, which keeps the loop from spinning and limits how late a timer
            // fires. With nothing to watch it acts as a short sleep.
            poll(watched.data(), nfds_t(watched.size()), 2);
            // The plug-in asked to be called on the main thread.
            if (host.callbackRequests.exchange(0) > 0)
                plugin->on_main_thread(plugin);
            // The list was built before the callbacks ran, so the current map is asked again:
            // on_main_thread or an earlier on_fd may have unregistered this descriptor.
            for (const pollfd& w : watched)
                if ((w.revents & POLLIN) && fdSupport && host.fds.count(w.fd))
                    fdSupport->on_fd(plugin, w.fd, CLAP_POSIX_FD_READ);
            const auto now = Clock::now();
            // Loops over a copy because on_timer may register or unregister timers, which could
            // invalidate an iterator into the host's map. The count test below skips a timer
            // removed earlier in the same pass.
            for (const auto& [id, period] : std::map<clap_id, uint32_t>(host.timers)) {
                // emplace leaves an existing due time alone, so added is true just on first sight,
                // when the timer is scheduled but not fired. A 30 ms timer first seen at 0 is due
                // at 30.
                auto [due, added] = mTimerDue.emplace(id, now + std::chrono::milliseconds(period));
                if (!added && now >= due->second && host.timers.count(id) && timerSupport) {
                    // The next due time counts from this pass, not from the missed one: if that
                    // timer fires at 32, it is next due at 62. A long delay therefore leads to one
                    // call and not a burst.
                    due->second = now + std::chrono::milliseconds(period);
                    timerSupport->on_timer(plugin, id);
                }
            }
        } while (Clock::now() < end);
    }

    FakeHost& host;
    const clap_plugin_t* plugin;

private:
    clap_process_status process(AudioBlock& audio, uint32_t frames, const InputEvents& in, OutputEvents& out,
                                const clap_event_transport_t* transport, const std::function<void()>* meanwhile)
    {
        // Holds the error status until the block overwrites it on the audio thread. Both branches
        // return after the task has finished, so reading it here is ordered after that write.
        clap_process_status status = CLAP_PROCESS_ERROR;
        const auto block = [&] { status = processHere(audio, frames, in, out, transport); };
        if (meanwhile)
            host.onAudioThreadWhile(block, *meanwhile);
        else
            host.onAudioThread(block);
        return status;
    }

    // Advanced by processHere on the audio thread and not reset by activate or reset, so time runs
    // on for the life of the instance.
    int64_t mSteadyTime = 0;
    // Kept between runs of the main loop, so a timer that became overdue between two runs fires
    // once in the first pass of the next. Entries of removed timers stay behind, but their ids do
    // not come back.
    std::map<clap_id, std::chrono::steady_clock::time_point> mTimerDue;
};

/** The instance's state as the host saves it (the program line first). */
inline std::string savedState(const Instance& instance)
{
    const auto* state = instance.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    // A chunk of 1 MiB takes an ordinary state in one write; the short writes are left to tests
    // that use the stream with its default chunk.
    MemoryOStream out(1u << 20);
    // A missing extension or a failed save is reported as a test failure but does not stop here,
    // so the caller gets whatever was written, possibly nothing.
    EXPECT_TRUE(state && state->save(instance.plugin, out.stream()));
    return std::string(out.bytes.begin(), out.bytes.end());
}

/** Whether the instance takes the state as the host hands it back, in pieces. */
inline bool loadState(const Instance& instance, const std::string& text)
{
    const auto* state = instance.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    // The text is copied into the stream. A state of 10000 bytes arrives as 4096, 4096 and 1808,
    // so the plug-in has to keep reading until it gets 0.
    MemoryIStream in(std::vector<unsigned char>(text.begin(), text.end()), 4096);
    // False both when the plug-in has no state extension and when it rejects the text.
    return state && state->load(instance.plugin, in.stream());
}

/** A preset indexer that keeps what providers declare. */
class FakeIndexer {
public:
    FakeIndexer()
    {
        std::memset(&mIndexer, 0, sizeof mIndexer);
        mIndexer.clap_version = CLAP_VERSION_INIT;
        mIndexer.name = "KT Fake Indexer";
        mIndexer.vendor = "y-zo tests";
        mIndexer.url = "";
        mIndexer.version = "0.1.0";
        // The callbacks find this object through the pointer, so it must stay in place while a
        // provider holds the indexer.
        mIndexer.indexer_data = this;
        mIndexer.declare_filetype = [](const clap_preset_discovery_indexer_t* i,
                                       const clap_preset_discovery_filetype_t* f) {
            // Strings are copied because the provider's record need not outlive the call. Null
            // becomes an empty string, so a test cannot tell the two apart afterwards.
            self(i)->filetypes.push_back({ f->name ? f->name : "", f->description ? f->description : "",
                                           f->file_extension ? f->file_extension : "" });
            return true;
        };
        mIndexer.declare_location = [](const clap_preset_discovery_indexer_t* i,
                                       const clap_preset_discovery_location_t* l) {
            self(i)->locations.push_back({ l->flags, l->name ? l->name : "", l->kind, l->location ? l->location : "" });
            return true;
        };
        // Soundpacks are accepted without being kept, so a provider that declares one carries on
        // as usual.
        mIndexer.declare_soundpack = [](const clap_preset_discovery_indexer_t*,
                                        const clap_preset_discovery_soundpack_t*) { return true; };
        mIndexer.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void* {
            return nullptr;
        };
    }
    const clap_preset_discovery_indexer_t* indexer() const { return &mIndexer; }

    struct Filetype {
        std::string name, description, extension;
    };
    struct Location {
        uint32_t flags;
        std::string name;
        uint32_t kind;
        std::string location;
    };
    std::vector<Filetype> filetypes;
    std::vector<Location> locations;

private:
    static FakeIndexer* self(const clap_preset_discovery_indexer_t* i) { return static_cast<FakeIndexer*>(i->indexer_data); }
    clap_preset_discovery_indexer_t mIndexer;
};

/** A metadata receiver that keeps what a provider reports for its presets. */
class FakeReceiver {
public:
    FakeReceiver()
    {
        std::memset(&mReceiver, 0, sizeof mReceiver);
        // Every callback slot below is filled, some with empty functions, because a provider may
        // call them without testing for null.
        mReceiver.receiver_data = this;
        mReceiver.on_error = [](const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* m) {
            self(r)->errors.push_back(m ? m : "");
        };
        mReceiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name,
                                    const char*) {
            // One entry is added per preset begun, so the size of names is the number of presets
            // reported. Answering true asks the provider to go on to the next; the load key is not
            // kept.
            self(r)->names.push_back(name ? name : "");
            return true;
        };
        mReceiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                                     const clap_universal_plugin_id_t* id) {
            // The ABI and the id are joined with a colon, so a CLAP plug-in is kept as "clap:"
            // followed by its id. Neither string may be null here.
            self(r)->pluginIds.push_back(std::string(id->abi) + ":" + id->id);
        };
        mReceiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        mReceiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t*, uint32_t) {};
        mReceiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t* r, const char* c) {
            self(r)->creators.push_back(c);
        };
        mReceiver.set_description = [](const clap_preset_discovery_metadata_receiver_t* r, const char* d) {
            // Holds just the latest description, while the lists gather entries from all presets
            // without saying which preset each came from.
            self(r)->description = d;
        };
        mReceiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, uint64_t, uint64_t) {};
        mReceiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t* r, const char* f) {
            self(r)->features.push_back(f);
        };
        mReceiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};
    }
    const clap_preset_discovery_metadata_receiver_t* receiver() const { return &mReceiver; }
    bool touched() const
    {
        // Errors are left out on purpose of the check: a provider that reports an error and no
        // metadata leaves this false, so a test can confirm that a rejected file produced no
        // preset.
        return !names.empty() || !pluginIds.empty() || !creators.empty() || !features.empty() || !description.empty();
    }

    std::vector<std::string> errors, names, pluginIds, creators, features;
    std::string description;

private:
    static FakeReceiver* self(const clap_preset_discovery_metadata_receiver_t* r)
    {
        return static_cast<FakeReceiver*>(r->receiver_data);
    }
    clap_preset_discovery_metadata_receiver_t mReceiver;
};

} // namespace clap_test
