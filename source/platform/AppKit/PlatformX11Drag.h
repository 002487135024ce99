#pragma once
// Drag and drop with other X clients (XDND, version 5). As target
// (X11DragBridge): a window of ours gets XdndAware and an XdndProxy pointing
// to a hidden window of the bridge's own connection, so the drag messages
// reach the bridge; the dragged "text/uri-list" becomes file-URL items of a
// drag from another program, which moves over and drops onto the destination
// as an in-process drag does. As source (X11DragSource): a drag of ours that
// leaves for another program's window offers the dragging pasteboard's items
// through the XdndSelection. Events arrive through run-loop sources of the
// creating thread's loop. Main thread only.

#include "PlatformDragging.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/** The file paths of a "text/uri-list" (comments and other URLs skipped, escapes removed). [any] */
std::vector<std::string> pathsFromUriList(const std::string& text);
/** One pasteboard item with a file URL per file of a "text/uri-list", in list order. [any] */
std::vector<std::shared_ptr<PasteboardItem>> fileItemsFromUriList(const std::string& text);
/** The file URLs of the pasteboard's items as a "text/uri-list": one a line, each ending in CR LF; empty
    without one. [main] */
std::string uriListOf(Pasteboard& pasteboard);

class X11DragBridge {
public:
    /** Makes the window (an XID of the display) a drop target for the destination. [main] Null without a
        display. */
    static std::unique_ptr<X11DragBridge> create(uint64_t window, DraggingDestination& destination, const char* display = nullptr);
    virtual ~X11DragBridge() = default;
    /** The bridge's proxy window, which receives the drag messages. */
    virtual uint64_t proxyWindow() const = 0;
};

/** The selection targets a drag of ours offers for the dragging pasteboard's items, in order: "text/uri-list"
    when an item has a file URL; "UTF8_STRING", "text/plain;charset=utf-8" and "text/plain" when one has plain
    text; the private pasteboard type (every item and type); then each further type an item holds, by its own
    name (promised files and the paste location are left out: they stay in the process). [main] */
std::vector<std::string> offeredDragTargets(Pasteboard& pasteboard);

/** The value of one offered target for the pasteboard's items (file URLs one per line ending in CR LF, plain
    texts joined by line breaks); none for a target that is not offered. [main] */
std::optional<std::vector<uint8_t>> dragTargetValue(Pasteboard& pasteboard, const std::string& target);

/** The selection target and window property of the direct-save protocol (XDS), through which a file manager
    names where a drag's promised files go. */
inline constexpr const char* kXdndDirectSave = "XdndDirectSave0";

/** The folder a direct-save drop names: the existing folder holding the file of a "file://" URL whose host is
    empty, "localhost" or this machine's name (escapes removed); none for any other URL, a relative or NUL-holding
    path, or a folder that does not exist. [any] */
std::optional<std::string> directSaveFolder(const std::string& url);

/** The file name a drag of promised files suggests to a file manager: the first item's plain text made a
    single file name (no separators or control characters), else "Untitled". [main] */
std::string suggestedSaveName(Pasteboard& pasteboard);

/** Writes the pasteboard's promised files into the folder: the folder goes to the items as the paste location,
    then each promised item is asked for its file. True when at least one item answered with a file. [main] */
bool writePromisedFiles(Pasteboard& pasteboard, const std::string& folder);

/** A drag of ours on the desktop. The pointer's moves go to moveTo: the XdndAware window under the pointer
    (through its XdndProxy) hears XdndEnter with the offered targets, XdndPosition, and XdndLeave once the
    pointer leaves it; a window with a drag bridge of this process is one of ours, driven in process instead
    (its destination hears the session as an in-process drag). drop sends XdndDrop to a window that accepted
    the drag and ends the session with the operation XdndFinished reports (None after a timeout, or at once
    when nothing accepted); the source owns XdndSelection and answers its requests from the dragging
    pasteboard until then. Promised files are offered through the direct-save protocol: the source window
    carries a suggested name, and a file manager that writes a file URL there and asks for the
    "XdndDirectSave0" target gets the files written into that URL's folder ("S", or "E" when nothing could be
    written there). */
class X11DragSource {
public:
    /** Seconds a drop waits for XdndFinished. */
    static constexpr double kFinishTimeout = 5;

    /** A source for the running session, on its own connection (null: $DISPLAY). [main] Null without a
        display. */
    static std::unique_ptr<X11DragSource> create(DraggingSession& session, const char* display = nullptr);
    virtual ~X11DragSource() = default;
    /** The pointer at a screen point (origin bottom left) with the modifier flags held (Shift asks for a move
        where it is allowed). [main] */
    virtual void moveTo(cg::Point screenPoint, uint32_t modifierFlags) = 0;
    /** The button went up at the last point: the drop (see the class). [main] */
    virtual void drop() = 0;
    /** Ends the drag without a drop (Escape): the window under the pointer hears XdndLeave. [main] */
    virtual void cancel() = 0;
    /** The window the drag is over now: the XdndAware window (0: none). [main] */
    virtual uint64_t currentTarget() const = 0;
    /** Whether the window the drag is over accepts it (its last XdndStatus, or our own destination's
        answer). [main] */
    virtual bool isAccepted() const = 0;
    /** The window that owns XdndSelection while the drag runs. [main] */
    virtual uint64_t sourceWindow() const = 0;
};

} // namespace platform
