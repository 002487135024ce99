#pragma once
// Naming the calling thread for debuggers and crash reports.

namespace KT_STD {

/** Names the calling thread; names over 15 bytes (the system's limit) are cut. [any]
    Returns the system's result: 0 on success, an error number otherwise (a null name gives EINVAL). */
int setThreadName(const char* name);

} // namespace KT_STD
