#pragma once
// Who runs an instance's timer work (its engine timer and whatever else lives
// on the main run loop): the host's own loop when the host lends one, else
// the module's private message thread. An instance holds one KT_TimerWork and
// may move the work between the two (an open editor takes it into the host's
// editor loop and gives it back at close).

namespace platform {
class RunLoop;
}

/** A host's loop as the timer work needs it; the format wrapper implements it over the host's interface. */
class KT_HostLoop {
public:
    virtual ~KT_HostLoop() = default;
    /** Asks the host to call KT_TimerWork::runPass every interval and whenever fd is readable. [main]
        False when the host refuses (nothing stays registered then). */
    virtual bool attach(int fd, double intervalSeconds) = 0;
    /** Undoes attach; the host calls nothing more once this returns. [main] */
    virtual void detach() = 0;
};

class KT_TimerWork {
public:
    enum class Owner { None, HostLoop, PrivateThread };

    KT_TimerWork() = default;
    /** stop(). */
    ~KT_TimerWork();
    KT_TimerWork(const KT_TimerWork&) = delete;
    KT_TimerWork& operator=(const KT_TimerWork&) = delete;

    /** The loop the VST formats' engines put their timers on, whichever thread engages them. [any] */
    static platform::RunLoop& loop();
    /** Interval at which a host loop is asked to run passes (the engine timer's). */
    static constexpr double kHostLoopInterval = 0.05;

    /** Moves the work into the host's loop (kept, not owned: it must stay alive until stop or another
        owner); when the host refuses, the private thread keeps or takes it. [main] The owner afterwards. */
    Owner useHostLoop(KT_HostLoop* hostLoop);
    /** Moves the work to the module's private thread (detaching a host loop). [main] */
    void usePrivateThread();
    /** Ends this instance's part: an editor's loop is left, the host loop is detached, the private thread
        released (its join waits until no module lock is held on this thread). [main] */
    void stop();

    /** An editor opened: its host loop (kept, not owned) runs the work at the interval and on the main loop's
        descriptor, the previous host loop is detached and the private thread pauses while any editor of the
        module is open (instances that still use it then run in the editor's loop, the same main loop). [main]
        False, nothing changed, when the host refuses. */
    bool useEditorLoop(KT_HostLoop* editorLoop, double intervalSeconds);
    /** An editor opened whose host drives it by periodic idle calls (editorIdle) rather than a loop: the
        private thread pauses while the calls keep coming (a second at most between them) and takes the
        main loop back when they stop. [main] */
    void useEditorIdle();
    /** One idle call of such an editor: the pause is renewed and one pass runs. [main] */
    static void editorIdle();
    /** The longest time between idle calls before the private thread takes the main loop back. */
    static constexpr double kIdleLapse = 1.0;
    /** The editor closed: its loop is detached and the work goes back where it ran before. [main] */
    void leaveEditorLoop();
    /** Whether an editor's loop runs the work. [main] */
    bool inEditorLoop() const { return mEditorLoop != nullptr || mEditorIdle; }
    /** Editors of the module whose loop runs the work. [any] */
    static int openEditors();
    /** [any] */
    Owner owner() const { return mOwner; }

    /** One pass of the timer work, for a host loop's timer and descriptor callbacks: the module lock, then
        the main loop's due timers and ready sources (nothing when another thread drives the loop). [main]
        Whatever the work throws is logged and ends the pass there; the next pass goes on. */
    static void runPass() noexcept;

    /** Tests that drive the main loop themselves turn the private thread off: instances that would use it
        then leave their work to whoever pumps the main loop. [main] */
    static void setPrivateThreadEnabled(bool enabled);

private:
    void leaveCurrentOwner();
    Owner mOwner = Owner::None;
    KT_HostLoop* mHostLoop = nullptr;
    KT_HostLoop* mEditorLoop = nullptr;
    bool mEditorIdle = false;
    bool mRetained = false;
};
