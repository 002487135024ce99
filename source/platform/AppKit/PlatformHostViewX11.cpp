// The X11 host view (not yet built): no view, no reported rate.
#include "PlatformHostViewInternal.h"

namespace platform {

std::unique_ptr<HostView> createX11HostView(double, double)
{
    return nullptr;
}

double x11RandRRefreshRate()
{
    return 0;
}

} // namespace platform
