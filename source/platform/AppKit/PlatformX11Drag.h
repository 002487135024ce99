#pragma once
// Drops from other X clients (XDND, version 5) onto a window of ours: the
// window gets XdndAware and an XdndProxy pointing to a hidden window of the
// bridge's own connection, so the drag messages reach the bridge. The dragged
// "text/uri-list" becomes file-URL items of a drag from another program,
// which moves over and drops onto the destination as an in-process drag does.
// Events arrive through a run-loop source of the creating thread's loop.
// Main thread only.

#include "PlatformDragging.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/** The file paths of a "text/uri-list" (comments and other URLs skipped, escapes removed). [any] */
std::vector<std::string> pathsFromUriList(const std::string& text);
/** One pasteboard item with a file URL per file of a "text/uri-list", in list order. [any] */
std::vector<std::shared_ptr<PasteboardItem>> fileItemsFromUriList(const std::string& text);

class X11DragBridge {
public:
    /** Makes the window (an XID of the display) a drop target for the destination. [main] Null without a
        display. */
    static std::unique_ptr<X11DragBridge> create(uint64_t window, DraggingDestination& destination, const char* display = nullptr);
    virtual ~X11DragBridge() = default;
    /** The bridge's proxy window, which receives the drag messages. */
    virtual uint64_t proxyWindow() const = 0;
};

} // namespace platform
