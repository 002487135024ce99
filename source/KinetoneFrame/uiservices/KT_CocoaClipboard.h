#pragma once
// The clipboard's items as pasteboard items and back: file entries as file
// URLs, promised entries kept by a data provider, texts and data under the
// identifiers of KT_PasteboardTypes.h. Main thread only.

#include "KT_Clipboard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Pasteboard;
class PasteboardItem;
class PasteboardItemDataProvider;
struct DraggingItem;
} // namespace platform

namespace KT_Cocoa {

/** The editor's own pasteboard types. */
inline constexpr const char* kPasteboardTypePreset = "com.y-zo.preset";
inline constexpr const char* kPasteboardTypeQZM = "com.y-zo.qzm";
inline constexpr const char* kPasteboardTypeShortModuleName = "com.y-zo.short-module-name";
/** Private: the index of the clipboard item a pasteboard item stands for. */
inline constexpr const char* kPasteboardTypeItemIndex = "com.y-zo.item-index";

/** The file-system path of a file URL (escapes removed); empty for anything else. [any] */
std::string urlToPath(const std::string& url);

namespace Clipboard {

/** The user-data key under which an item keeps the pasteboard item made for it (a plain pointer: the
    pasteboard owns the item). */
inline const std::string kUD_NSPasteboardItem = "kUD_NSPasteboardItem";

/** The pasteboard item of a clipboard item: texts and data under their identifiers, plain files as file
    URLs, promised entries declared for the provider (a promised file as a promised file URL with its content
    type); an entry whose text, data or path cannot be had is logged and left out. The item keeps the result
    under kUD_NSPasteboardItem. [main] */
std::shared_ptr<platform::PasteboardItem> createPasteboardItem(
    KT_Clipboard::Item& item, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider);
/** One pasteboard item per clipboard item, in order. [main] */
std::vector<std::shared_ptr<platform::PasteboardItem>> createPasteboardItems(
    KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider);

/** Appends one clipboard item per pasteboard item that yields an entry: each identifier with a reader
    becomes an entry; a file manager's text copy of a file's path is dropped; a database folder dragged
    from another instance becomes a promised folder; a plain file's type is refined from its name (files
    from another instance) or its content. [main] */
void addItemsFromPasteboard(KT_Clipboard::Clipboard& clipboard, platform::Pasteboard& pasteboard);

/** The dragging items of the clipboard: one per item, made with createPasteboardItem. [main] */
std::vector<platform::DraggingItem> createDraggingItems(
    KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider);

/** The first item whose pasteboard item is the given one; null when none is. [main] */
const KT_Clipboard::Item* findItem(const std::vector<KT_Clipboard::Item>& items, const platform::PasteboardItem& pbItem);

/** The text, for that identifier, of the clipboard item the pasteboard item was made for (an identifier of no
    clipboard type asks for the item's first entry type); none when the item or the text is missing. [main] */
std::optional<std::string> stringForPasteboardItem(
    const KT_Clipboard::Clipboard& clipboard, platform::PasteboardItem& item, const std::string& type);

/** Writes the clipboard into the general pasteboard (cleared first). [main] */
void writeToSystemClipboard(KT_Clipboard::Clipboard& clipboard,
    const std::shared_ptr<platform::PasteboardItemDataProvider>& provider);

/** The general pasteboard's change count. [main] */
long getChangeCount();

} // namespace Clipboard

/** A copy session that also publishes its commit on the general pasteboard (cleared first) and remembers the
    pasteboard's change count afterwards, so that the next paste does not read back what was just written.
    [main] */
class CopySession : public KT::Copy::Session {
public:
    CopySession(KT_Clipboard::Clipboard* target, std::shared_ptr<long> pasteboardChangeCount,
        std::shared_ptr<platform::PasteboardItemDataProvider> provider = nullptr);
    ~CopySession() override;

protected:
    void writeToSystemClipboard() override;

private:
    std::shared_ptr<long> mPasteboardChangeCount;
    std::shared_ptr<platform::PasteboardItemDataProvider> mProvider;
};

/** A paste session that, when made, replaces the clipboard's content with the general pasteboard's when
    another program changed the pasteboard since the count last stored. [main] */
class PasteSession : public KT::Paste::Session {
public:
    PasteSession(KT_Clipboard::Clipboard* clipboard, std::shared_ptr<long> pasteboardChangeCount);

protected:
    void readFromSystemClipboard() override;

private:
    std::shared_ptr<long> mPasteboardChangeCount;
};

} // namespace KT_Cocoa
