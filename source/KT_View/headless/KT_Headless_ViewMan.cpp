#include "KT_Headless_ViewMan.h"

#include "KT_ViewControl.h"

KT_Headless_ViewMan::KT_Headless_ViewMan(KT_View_Interface* viewInterface)
    : KT_ViewMan(viewInterface)
{
    setHost(&mObjectHost);
}

KT_Headless_ViewMan::~KT_Headless_ViewMan()
{
    // The controls leave before the object host they are registered with goes.
    mBeingDeleted = true;
    flushUndo();
    delete mRoot;
    mRoot = nullptr;
    setHost(nullptr);
}
