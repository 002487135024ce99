#pragma once
// Objects that the editor's tick serves besides its controls: timer clients
// are ticked once per GUI tick (false asks to be removed), layout clients lay
// out before each repaint. The view manager never owns them. Main thread only.

class KT_TimerClient {
public:
    /** One tick; false removes the client after the pass. [main] */
    virtual bool tick() = 0;

protected:
    ~KT_TimerClient() = default;
};

class KT_LayoutClient {
public:
    virtual void layout() = 0;

protected:
    ~KT_LayoutClient() = default;
};
