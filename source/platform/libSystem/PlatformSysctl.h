#pragma once
// Stand-in for sysctlbyname: the few named system values the framework reads,
// answered from /proc, /sys, sysconf and uname.
#include <cstdint>
#include <string>

namespace platform {

/** Reads a numeric system value ("hw.memsize", "hw.logicalcpu", "machdep.cpu.feature_bits", ...). [any] False when the value is unknown here or cannot be read. */
bool sysctlByName(const char* name, int64_t& value);

/** Reads a text system value ("machdep.cpu.vendor", "machdep.cpu.brand_string", "hw.machine", "hw.model"). [any] False when unknown or unreadable. */
bool sysctlByName(const char* name, std::string& value);

} // namespace platform
