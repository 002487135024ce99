#pragma once
// A small CLAP host for the helper-layer tests: a host record whose log, thread
// check, params, latency, state and thread-pool extensions record what the
// plug-in does; the test says which thread the host believes it is on.

#include "ClapExtensions.h"

#include <string>
#include <utility>
#include <vector>

struct FakeClapHost {
    struct LogLine {
        clap_log_severity severity;
        std::string text;
    };

    clap_host_t host {};
    bool offerLog = true;
    bool offerThreadCheck = true;
    bool onMainThread = true;
    bool onAudioThread = false;
    std::vector<LogLine> logLines;
    std::vector<std::string> asked; // extension ids asked for, in order
    std::vector<std::string> calls; // host operations the plug-in called
    clap_host_log_t logExt { &FakeClapHost::logFn };
    clap_host_thread_check_t threadCheckExt { &FakeClapHost::isMainFn, &FakeClapHost::isAudioFn };
    clap_host_latency_t latencyExt { &FakeClapHost::latencyChangedFn };
    clap_host_thread_pool_t threadPoolExt { &FakeClapHost::requestExecFn };
    clap_host_preset_load_t presetLoadExt { nullptr, nullptr };
    const void* presetLoadCompat = nullptr; // answered for the compatibility id only

    FakeClapHost()
    {
        host.clap_version = CLAP_VERSION_INIT;
        host.host_data = this;
        host.name = "Fake Host";
        host.version = "1.0";
        host.get_extension = &FakeClapHost::getExtensionFn;
        host.request_restart = [](const clap_host_t* h) { self(h)->calls.push_back("request_restart"); };
        host.request_process = [](const clap_host_t* h) { self(h)->calls.push_back("request_process"); };
        host.request_callback = [](const clap_host_t* h) { self(h)->calls.push_back("request_callback"); };
    }
    FakeClapHost(const FakeClapHost&) = delete;
    FakeClapHost& operator=(const FakeClapHost&) = delete;

    static FakeClapHost* self(const clap_host_t* h) { return static_cast<FakeClapHost*>(h->host_data); }

    static const void* getExtensionFn(const clap_host_t* h, const char* id)
    {
        FakeClapHost* me = self(h);
        const std::string name = id;
        me->asked.push_back(name);
        if (name == CLAP_EXT_LOG && me->offerLog)
            return &me->logExt;
        if (name == CLAP_EXT_THREAD_CHECK && me->offerThreadCheck)
            return &me->threadCheckExt;
        if (name == CLAP_EXT_LATENCY)
            return &me->latencyExt;
        if (name == CLAP_EXT_THREAD_POOL)
            return &me->threadPoolExt;
        if (name == CLAP_EXT_PRESET_LOAD_COMPAT)
            return me->presetLoadCompat;
        return nullptr;
    }
    static void logFn(const clap_host_t* h, clap_log_severity severity, const char* msg)
    {
        self(h)->logLines.push_back({ severity, msg });
    }
    static bool isMainFn(const clap_host_t* h) { return self(h)->onMainThread; }
    static bool isAudioFn(const clap_host_t* h) { return self(h)->onAudioThread; }
    static void latencyChangedFn(const clap_host_t* h) { self(h)->calls.push_back("latency.changed"); }
    static bool requestExecFn(const clap_host_t* h, uint32_t tasks)
    {
        self(h)->calls.push_back("thread_pool.request_exec " + std::to_string(tasks));
        return true;
    }

    void audioThread() { onMainThread = false, onAudioThread = true; }
    void mainThread() { onMainThread = true, onAudioThread = false; }

    /** The number of log lines whose text contains part. */
    int linesWith(const std::string& part) const
    {
        int n = 0;
        for (const auto& l : logLines)
            n += l.text.find(part) != std::string::npos;
        return n;
    }
};

/** A list of input events over copies of event records, as a host passes them to process or flush. */
struct FakeInputEvents {
    std::vector<std::vector<unsigned char>> events;
    clap_input_events_t list { this, &FakeInputEvents::sizeFn, &FakeInputEvents::getFn };

    template <class Event>
    void add(const Event& e)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&e);
        events.emplace_back(p, p + sizeof e);
    }
    static uint32_t sizeFn(const clap_input_events_t* l)
    {
        return static_cast<uint32_t>(static_cast<FakeInputEvents*>(l->ctx)->events.size());
    }
    static const clap_event_header_t* getFn(const clap_input_events_t* l, uint32_t i)
    {
        auto& ev = static_cast<FakeInputEvents*>(l->ctx)->events;
        return i < ev.size() ? reinterpret_cast<const clap_event_header_t*>(ev[i].data()) : nullptr;
    }
};
