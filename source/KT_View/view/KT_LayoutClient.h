#pragma once
// An object that lays out before each repaint of the editor; the view manager
// never owns it. Main thread only.

class KT_LayoutClient {
public:
    virtual void layout() = 0;

protected:
    ~KT_LayoutClient() = default;
};
