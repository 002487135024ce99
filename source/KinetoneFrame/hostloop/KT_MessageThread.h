#pragma once
// The module's private message thread: it drives the main run loop for VST 2
// and VST 3 instances whose host lends no loop, so engine timers, restart
// flags, latency reports, MIDI-settings saves and file-system events run
// there. Started by the first instance that needs it, stopped and joined when
// the last one goes, so no thread is left inside the module when the host
// unloads it. While it runs it keeps the module mapped, so an unload with an
// instance still open leaves both in place; a process that exits with one
// open stops it before the objects it uses are destroyed (all of them when
// the exiting thread has held the module lock; else those made before the
// first instance): a thread that waits for the module lock is left at once
// and runs nothing more, a pass in flight is waited for (a bound only against
// one that never returns).

class KT_MessageThread {
public:
    /** The thread's name (at most 15 characters, the kernel's limit). */
    static constexpr const char* kName = "KT_MessageLoop";

    /** One more instance needs the thread; the first starts it. [any but the audio thread] */
    static void retain();
    /** One instance less; the last stops and joins the thread, at once or, when the calling thread holds the
        module lock, as soon as it lets go of it (the thread's pass needs that lock). Called on the thread
        itself, the stop cannot join: the thread is told to end and left to finish on its own (logged).
        [any but the audio thread] */
    static void release();
    /** Whether the thread runs. [any] */
    static bool isRunning();
    /** Whether the calling thread is the message thread. [any] */
    static bool isMessageThread();
    /** Instances that need the thread. [any] */
    static int users();
    /** While paused the thread gives up driving the main loop, so a host's loop may take it over, and drives
        it again when resumed. [any] */
    static void setPaused(bool paused);
    /** Pauses the thread as setPaused does, until the deadline on the run loop's clock (0 or a past time: no
        timed pause). A host whose editor calls stop coming gets the thread back once the deadline passes.
        [any] */
    static void pauseUntil(double deadline);

    /** Carries out a stop that waited for the module lock; called by KT_ModuleLock. [any] */
    static void finishPendingStop();
    /** While the thread runs, registers its stop with exit once more, after every exit handler so far: called by
        KT_ModuleLock as exit begins on a thread that has held the lock (and as such a thread ends). [any] */
    static void registerStopAtExit();

private:
    static void stopFromItself();
};
