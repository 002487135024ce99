#pragma once
// The general pasteboard on the desktop's CLIPBOARD selection: while the
// pasteboard holds what the editor copied, the bridge owns CLIPBOARD and
// answers other X clients with UTF8_STRING (the plain text), text/uri-list
// (the copied files) and a private type carrying every item and type (another
// editor process reads it back whole); when another client owns CLIPBOARD,
// importSelection (and the pasteboard's synchronize) reads our private type,
// its files or its text into the pasteboard. Events arrive through a run-loop
// source of the creating thread's loop. Main thread only.

#include "PlatformPasteboard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/** The private selection target. */
inline constexpr const char* kX11PasteboardTarget = "application/x-y-zo-pasteboard";

/** The pasteboard's items as the private type's bytes: a header, then per item its types with their values
    (promised values are supplied now; promised file URLs are left out, they would write files). [main] */
std::vector<uint8_t> encodePasteboardItems(Pasteboard& pasteboard);
/** The items of those bytes; none when the bytes are damaged (wrong header, counts or lengths beyond the end,
    trailing bytes). [any] */
std::optional<std::vector<std::shared_ptr<PasteboardItem>>> decodePasteboardItems(const std::vector<uint8_t>& bytes);

class X11ClipboardBridge {
public:
    /** Connects to the display (null: $DISPLAY) and follows the pasteboard's changes (it takes the
        pasteboard's onChange). [main] Null without a display. */
    static std::unique_ptr<X11ClipboardBridge> create(Pasteboard& pasteboard, const char* display = nullptr);
    /** The general pasteboard's bridge, shared by every editor of the process while one holds it. [main] Null
        without a display. */
    static std::shared_ptr<X11ClipboardBridge> general(const char* display = nullptr);
    virtual ~X11ClipboardBridge() = default;
    /** Whether this process owns CLIPBOARD. */
    virtual bool ownsSelection() const = 0;
    /** Reads another owner's CLIPBOARD into the pasteboard (our private type when offered, else its files, one
        item each, else its text), waiting up to the timeout; false when nobody else owns it, it gives nothing
        readable, or it still holds what the last import read. [main] */
    virtual bool importSelection(double timeoutSeconds) = 0;
    /** How long the pasteboard's synchronize waits for another owner (1 second at first). */
    virtual void setSynchronizeTimeout(double seconds) = 0;
};

} // namespace platform
