#pragma once
// Between the host-view files: the live-view list, the X11 form's factory and
// its display query. Not for users of the port.
#include "PlatformHostView.h"

#include <memory>
#include <vector>

namespace platform {

/** Every host view alive (in the order made). [main] */
std::vector<HostView*>& liveHostViews();
/** The X11 view; null without a display. [main] */
std::unique_ptr<HostView> createX11HostView(double width, double height);
/** The refresh rate RandR reports for the display's first active CRTC; 0 without one. [main] */
double x11RandRRefreshRate();
bool isMouseDown(EventType type);

} // namespace platform
