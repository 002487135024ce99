#pragma once
// What one thread allocates while it is watched: a host's audio thread, say, through a plug-in's block. Under
// AddressSanitizer (the test build) every allocation of the process's code passes the sanitizer's hook, those of
// a module opened with dlopen among them; without the sanitizer nothing is counted and available() says so. The
// loader allocates on its own heap, unseen by the hook, when a thread first uses a thread-local variable of a
// module opened with dlopen: moduleThreadLocalsMade tells whether that happened on the calling thread.
#include "LiveHeap.h"

#include <link.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#ifdef KT_LIVE_HEAP_FROM_SANITIZER
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace kt_test {

class ThreadAllocations {
public:
    ThreadAllocations()
    {
#ifdef KT_LIVE_HEAP_FROM_SANITIZER
        static const bool installed = [] {
            // Both hooks or none: the runtime refuses a pair with one missing.
            __sanitizer_install_malloc_and_free_hooks(onMalloc, [](const volatile void*) {});
            return true;
        }();
        (void)installed;
#endif
    }
    ~ThreadAllocations() { stop(); }
    ThreadAllocations(const ThreadAllocations&) = delete;
    ThreadAllocations& operator=(const ThreadAllocations&) = delete;

    static bool available()
    {
#ifdef KT_LIVE_HEAP_FROM_SANITIZER
        return true;
#else
        return false;
#endif
    }
    /** Counts the calling thread's allocations from now on (from zero). */
    void watchThisThread()
    {
        count().store(0);
        thread().store(pthread_self());
        watching().store(true);
    }
    void stop() { watching().store(false); }
    int counted() const { return count().load(); }

private:
    static std::atomic<bool>& watching()
    {
        static std::atomic<bool> on { false };
        return on;
    }
    static std::atomic<pthread_t>& thread()
    {
        static std::atomic<pthread_t> id {};
        return id;
    }
    static std::atomic<int>& count()
    {
        static std::atomic<int> n { 0 };
        return n;
    }
    static void onMalloc(const volatile void*, size_t)
    {
        if (watching().load(std::memory_order_relaxed) && pthread_equal(pthread_self(), thread().load()))
            count().fetch_add(1);
    }
};

/** Whether the calling thread has its block of the thread-local variables of the loaded module at path (the
    loader makes it on the thread's first use of one of them); empty when no loaded module of that file has
    thread-local variables, or when its block is made with every thread (it then costs no allocation). */
inline std::optional<bool> moduleThreadLocalsMade(const std::string& path)
{
    struct Search {
        std::string name;
        bool found = false;
        const void* block = nullptr;
    } search { std::filesystem::path(path).filename().string() };
    const auto visit = [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (!info->dlpi_name || std::filesystem::path(info->dlpi_name).filename() != s->name || info->dlpi_tls_modid == 0)
            return 0;
        s->found = true;
        s->block = info->dlpi_tls_data;
        return 1;
    };
    dl_iterate_phdr(visit, &search);
    if (!search.found)
        return std::nullopt;
    // A thread that never ran the module's code tells whether the block comes lazily at all.
    Search fresh { search.name };
    std::thread([&] { dl_iterate_phdr(visit, &fresh); }).join();
    if (fresh.block)
        return std::nullopt;
    return search.block != nullptr;
}

} // namespace kt_test
