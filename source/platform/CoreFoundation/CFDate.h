#pragma once
// The absolute clock: seconds since 2001-01-01 00:00:00 UTC. Tests replace the
// clock to place calls at chosen moments.

using CFAbsoluteTime = double;
using CFTimeInterval = double;

/** Seconds from 1970-01-01 to 2001-01-01. */
inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

/** The current absolute time (from the installed clock, else the system's real-time clock). [any] */
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

namespace platform {

using AbsoluteClock = CFAbsoluteTime (*)();

/** Installs the clock CFAbsoluteTimeGetCurrent reads; null restores the system clock. [main] */
void setAbsoluteClock(AbsoluteClock clock);

} // namespace platform
