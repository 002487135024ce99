#pragma once
// Which pasteboard type identifier stands for which clipboard type, both ways,
// and how a dragged item is labelled and framed. Constant tables, read from any
// thread.

#include "KT_ClipboardTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace KT_Clipboard {
class Item;
}

namespace KT_Cocoa::Clipboard {

// The editor's own identifiers, read back by other instances: they never change.
inline constexpr const char* kTypeFavourites = "com.y-zo.favourites";
inline constexpr const char* kTypeSoundset = "com.y-zo.soundset";
inline constexpr const char* kTypeScript = "com.y-zo.qzm";
inline constexpr const char* kTypeProduct = "com.y-zo.product";
inline constexpr const char* kTypeSubProduct = "com.y-zo.sub-product";
inline constexpr const char* kTypeShortModuleType = "com.y-zo.short-module-type";
inline constexpr const char* kTypeFolderDBPath = "com.y-zo.folder-db-path";
inline constexpr const char* kTypeShortModuleName = "com.y-zo.short-module-name";
inline constexpr const char* kTypeXML = "application/xml";
inline constexpr const char* kTypeJSON = "application/json";

/** The identifier a clipboard type is written as; empty for types without one (files travel as file URLs).
    A packed folder is written as a zip archive. [any] */
std::string_view pasteboardTypeFor(KT_Clipboard::Type type);
/** The clipboard type an identifier is read back as (a zip archive as kZIPArchive, a file URL as kFile); none
    for identifiers of no clipboard type. [any] */
std::optional<KT_Clipboard::Type> typeForPasteboardType(std::string_view identifier);

/** The label shown beside a dragged item: the style's own when not empty; else for a file entry first, the
    item's drop name when promised, else the file's name; else none, or "Item" when there is no image either.
    [main] */
std::optional<std::string> dragLabelFor(const KT_Clipboard::Item& item, const std::string& styleLabel, bool hasImage);

struct DragFrame {
    float x = 0, y = 0, width = 0, height = 0;
};
/** The frame of a dragged item's image and label at (x, y): the image, then the label with 2 points of room on
    each side; a label height that is not a number gives the image's height. [any] */
DragFrame draggingFrame(float x, float y, float imageWidth, float imageHeight, bool hasLabel, float labelWidth,
    float labelHeight);

} // namespace KT_Cocoa::Clipboard
