#pragma once
// Stand-in for NSCursor: the system cursors by kind (an X cursor-theme name
// under each) and custom cursors made from an image with a hotspot (an ARGB
// cursor on X11). set() makes a cursor the process's current one; every open
// host view shows it while the pointer is over it.
//
//   auto hand = platform::Cursor::system(platform::SystemCursor::PointingHand);
//   hand->set();                                    // every host view shows "hand2"
//   auto own = platform::Cursor::createWithImage(image, { 3, 4 }); // hotspot from the top left

#include "PlatformImage.h"

#include <memory>
#include <string>

namespace platform {

/** The system cursors the editor uses. */
enum class SystemCursor {
    Arrow,
    DragCopy,
    DragLink,
    OperationNotAllowed,
    ResizeLeftRight,
    ResizeUpDown,
    PointingHand,
    Crosshair,
    ContextualMenu,
    ClosedHand,
    OpenHand,
};

class Cursor {
public:
    /** The shared cursor of a kind (arrowCursor, dragCopyCursor ...). [main] */
    static std::shared_ptr<const Cursor> system(SystemCursor kind);
    /** initWithImage:hotSpot: a custom cursor showing the image at its size in points, hotspot in points
        from its top left; null for a null image or one without pixels. [main] */
    static std::shared_ptr<const Cursor> createWithImage(const Image& image, cg::Point hotSpot);

    /** The cursor that set() made current last (null: none yet, the default arrow shows). [main] */
    static const Cursor* current();
    /** Makes this the current cursor unless it already is; every open host view shows it. The cursor must
        stay alive while current (the caller holds it). [main] */
    void set() const;
    /** Makes this the current cursor and remembers the one it replaced (NSCursor push). [main] */
    void push() const;
    /** Goes back to the cursor the last push replaced; nothing when none was pushed. [main] */
    static void pop();

    bool isSystem() const { return mTheme.size() != 0; }
    /** The X cursor-theme name of a system cursor ("left_ptr" ...); empty for a custom one. */
    const std::string& themeName() const { return mTheme; }
    /** The image of a custom cursor; null for a system cursor (the theme's images are not read). */
    const cg::ImageRef& image() const { return mImage; }
    /** Size in points (a custom cursor's image size; 0 for a system cursor). */
    double width() const { return mWidth; }
    double height() const { return mHeight; }
    cg::Point hotSpot() const { return mHotSpot; }

    ~Cursor();

private:
    Cursor() = default;
    std::string mTheme;
    cg::ImageRef mImage;
    double mWidth = 0;
    double mHeight = 0;
    cg::Point mHotSpot;
};

/** The X cursor-theme name of a system cursor. [any] */
const char* themeNameOf(SystemCursor kind);

} // namespace platform
