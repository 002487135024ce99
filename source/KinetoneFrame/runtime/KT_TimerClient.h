#pragma once
// An object ticked by an editor's timer on the main thread.

class KT_TimerClient {
public:
    virtual ~KT_TimerClient() = default;
    /** One tick. [main] Returning false removes the client from the timer. */
    virtual bool tick() = 0;
};
