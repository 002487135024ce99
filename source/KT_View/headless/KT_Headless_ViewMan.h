#pragma once
// A view manager without a window: the object host its controls broadcast
// through, for tests and tools.

#include "KT_ObjectHost.h"
#include "KT_ViewMan.h"

class KT_Headless_ViewMan : public KT_ViewMan {
public:
    /** Over the view interface (not owned); registers itself with its object host. [main] */
    explicit KT_Headless_ViewMan(KT_View_Interface* viewInterface);
    ~KT_Headless_ViewMan() override;
    KT_ObjectHost* getObjectHost() override { return &mObjectHost; }

private:
    KT_ObjectHost mObjectHost { 64 };
};
