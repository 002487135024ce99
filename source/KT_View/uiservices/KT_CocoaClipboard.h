#pragma once
// The clipboard's items as pasteboard items and back: file entries as file
// URLs, promised files as promised file URLs kept by a data provider, texts
// as plain text, and the editor's own types ("com.y-zo.preset",
// "com.y-zo.qzm", "com.y-zo.short-module-name"). Main thread only.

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

/** Turns file paths into clipboard items (the view manager's addFilesToClipboard). */
using AddFiles = std::function<void(const std::vector<std::string>& paths, KT_Clipboard::Clipboard& clipboard)>;

/** Reads the pasteboard's items into the clipboard: file URLs (through addFiles, which types them; unset,
    each becomes a plain file entry from outside), texts and the own types, in item order. [main] */
void addItemsFromPasteboard(KT_Clipboard::Clipboard& clipboard, platform::Pasteboard& pasteboard, const AddFiles& addFiles);

/** One pasteboard item per clipboard item that yields one (an item without a file, a promise or a text
    yields none): files as file URLs and own types at once, promised files and texts promised through the
    provider (without one, texts are set at once and promised files left out). [main] */
std::vector<platform::DraggingItem> createDraggingItems(
    const KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider);

/** The text of the clipboard item the pasteboard item stands for, for that pasteboard type; none when the
    item or the text is missing. [main] */
std::optional<std::string> stringForPasteboardItem(
    const KT_Clipboard::Clipboard& clipboard, platform::PasteboardItem& item, const std::string& type);

/** Writes the clipboard into the general pasteboard (cleared first): the same items as a drag. [main] */
void writeToSystemClipboard(const KT_Clipboard::Clipboard& clipboard,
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
    PasteSession(KT_Clipboard::Clipboard* clipboard, std::shared_ptr<long> pasteboardChangeCount,
        Clipboard::AddFiles addFiles = nullptr);

protected:
    void readFromSystemClipboard() override;

private:
    std::shared_ptr<long> mPasteboardChangeCount;
    Clipboard::AddFiles mAddFiles;
};

} // namespace KT_Cocoa
