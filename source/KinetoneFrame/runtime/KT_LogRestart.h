#pragma once
// Starting the log afresh inside a process, for test programs: they run many
// tests one after another in one process, where the log's message cap and its
// once-per-process opening would otherwise carry over from test to test.

namespace KT_STD {

/** Starts counting messages again, as a new process would, leaving the log open. [any] */
void resetLogCount() noexcept;

/** Closes the log (it opens again on the next message) and starts counting again. [main] No other thread
    may log meanwhile. */
void restartLog() noexcept;

} // namespace KT_STD
