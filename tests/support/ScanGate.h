#pragma once
// Holds a preset scan at one of its stages (the database's stage hook) while a test runs a browser action.

#include "KT_PresetDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kt_test {

// Holds a scan at a stage until the test lets it go. Only the scan's threads stop: the thread that made the gate
// (the main thread, whose folder walks and waits report stages too) passes.
struct Gate {
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    KT_Presets::ScanStage stopAt = KT_Presets::ScanStage::walked;
    bool reached = false;
    bool released = false;
    std::function<void()> atStage;

    static void hook(KT_Presets::ScanStage stage, void* context)
    {
        auto* gate = static_cast<Gate*>(context);
        if (stage != gate->stopAt || std::this_thread::get_id() == gate->mainThread)
            return;
        std::unique_lock<std::mutex> lock(gate->mutex);
        if (gate->reached)
            return;
        gate->reached = true;
        if (gate->atStage)
            gate->atStage();
        gate->changed.notify_all();
        gate->changed.wait_for(lock, std::chrono::seconds(60), [gate] { return gate->released; });
    }
    void waitReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [this] { return reached; }));
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

} // namespace kt_test
