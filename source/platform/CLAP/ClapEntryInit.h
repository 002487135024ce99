#pragma once
// Counting of clap_entry init/deinit pairs. Hosts (and several hosts' scanners
// in one process) may call init again while the library is initialised; only
// the first init of a nesting does the real work and only the matching last
// deinit undoes it.

#include <mutex>

namespace clap::helpers {

class EntryInitCounter {
public:
    using InitFunction = bool (*)(const char* pluginPath);
    using DeinitFunction = void (*)();

    /** Runs firstInit on the first call of a nesting and counts the call when it succeeds; later calls only
        count. [any, never concurrent with other library calls; a mutex guards the count anyway] Returns
        false (nothing counted) when firstInit fails. */
    bool init(const char* pluginPath, InitFunction firstInit) noexcept;
    /** Uncounts one init; the last one runs lastDeinit. A deinit without init is ignored. [same as init] */
    void deinit(DeinitFunction lastDeinit) noexcept;
    /** Inits still counted. [any] */
    int count() const noexcept;

private:
    mutable std::mutex mMutex;
    int mCount = 0;
};

} // namespace clap::helpers
