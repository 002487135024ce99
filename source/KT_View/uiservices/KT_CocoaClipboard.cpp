/*
 * Carries clipboard items out to the general pasteboard or a drag, and reads pasteboard items back
 * in. On the way out each pasteboard item is tagged with the index of its clipboard item; text
 * that was only promised is fetched later through that index, so the clipboard must keep its items
 * and their order until then. Copy and paste sessions can share a stored change count, which lets
 * a paste tell the editor's own last write from a newer change.
 */
#include "KT_CocoaClipboard.h"

#include "PlatformDragging.h"
#include "PlatformPasteboard.h"
#include "PlatformURL.h"

#include <cstdlib>

namespace KT_Cocoa {

namespace {

// Clipboard entry types that travel as the editor's own pasteboard types.
constexpr KT_Clipboard::Type kTypePreset = KT_Clipboard::kPreset;
constexpr KT_Clipboard::Type kTypeQZM = KT_Clipboard::kQZM_Script;
constexpr KT_Clipboard::Type kTypeShortModuleName = KT_Clipboard::kShortModuleName;

// Answers null for a type that is not the editor's own; createDraggingItems uses that null to fall
// through to plain text, while the loops over the three own types never meet it.
const char* ownTypeFor(int type)
{
    switch (type) {
    case kTypePreset:
        return kPasteboardTypePreset;
    case kTypeQZM:
        return kPasteboardTypeQZM;
    case kTypeShortModuleName:
        return kPasteboardTypeShortModuleName;
    default:
        return nullptr;
    }
}

std::optional<size_t> itemIndex(platform::PasteboardItem& item)
{
    const std::optional<std::string> text = item.stringForType(kPasteboardTypeItemIndex);
    // Empty text has to be refused here: strtoull would read it as 0 with nothing left over, and
    // it would pass for the first item.
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text->c_str(), &end, 10);
    // Anything left after the digits voids the index: "12" gives 12, "12x" gives nothing. A value
    // too large for the type comes back as the maximum and is left to the caller's range check.
    if (*end != 0)
        return std::nullopt;
    return static_cast<size_t>(value);
}

} // namespace

std::string urlToPath(const std::string& url)
{
    // A URL without a path becomes an empty string, which addItemsFromPasteboard takes as a reason
    // to skip the item.
    return platform::URL(url).path().value_or(std::string());
}

namespace Clipboard {

void addItemsFromPasteboard(KT_Clipboard::Clipboard& clipboard, platform::Pasteboard& pasteboard, const AddFiles& addFiles)
{
    for (const std::shared_ptr<platform::PasteboardItem>& pbItem : pasteboard.pasteboardItems()) {
        // A file URL takes precedence: once an item has one, its texts and own types are not read,
        // even if the path turns out empty.
        if (pbItem->hasType(platform::kPasteboardTypeFileURL)) {
            const std::string path = urlToPath(pbItem->stringForType(platform::kPasteboardTypeFileURL).value_or(""));
            if (path.empty())
                continue;
            // With addFiles set, the callback alone decides what enters the clipboard for this
            // path, including the drop source mark that the plain branch sets itself.
            if (addFiles) {
                addFiles({ path }, clipboard);
            } else {
                KT_Clipboard::Item item;
                item.addFile(path, KT_Clipboard::kFile);
                item.setUserData(KT_Clipboard::kUD_DropSource, KT_Clipboard::kExternal);
                clipboard.addItem(item);
            }
            continue;
        }
        KT_Clipboard::Item item;
        // One pasteboard item can offer several of these types at once; they all become entries of
        // the same clipboard item, own types ahead of plain text.
        for (KT_Clipboard::Type type : { kTypePreset, kTypeQZM, kTypeShortModuleName })
            if (std::optional<std::string> text = pbItem->stringForType(ownTypeFor(type)))
                item.addString(*text, type);
        if (std::optional<std::string> text = pbItem->stringForType(platform::kPasteboardTypeString))
            item.addString(*text, KT_Clipboard::kText);
        // An item with none of the known types is dropped here, so no empty item reaches the
        // clipboard.
        if (item.getEntries().empty())
            continue;
        item.setUserData(KT_Clipboard::kUD_DropSource, KT_Clipboard::kExternal);
        clipboard.addItem(item);
    }
}

std::vector<platform::DraggingItem> createDraggingItems(
    const KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider)
{
    std::vector<platform::DraggingItem> out;
    const std::vector<KT_Clipboard::Item>& items = clipboard.getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        auto pbItem = std::make_shared<platform::PasteboardItem>();
        std::vector<std::string> promised;
        for (const KT_Clipboard::Item::Entry& entry : items[i].getEntries()) {
            if (entry.kind == KT_Clipboard::kFileKind) {
                // A promised file is only listed by type. Of the plain files the first one sets
                // the URL, and the hasType test keeps later ones in the same item from overwriting
                // it.
                if (entry.promised)
                    promised.push_back(platform::kPasteboardTypePromisedFileURL);
                else if (!pbItem->hasType(platform::kPasteboardTypeFileURL))
                    pbItem->setString(platform::kPasteboardTypeFileURL,
                        platform::URL::fileURLWithPath(boost::get<KT_Clipboard::Path>(entry.value).string()).absoluteString());
                continue;
            }
            // Own types are written at once even when there is a provider. Plain text is only
            // promised if a provider can deliver it later; otherwise the first text is written
            // now. Entries of other types are left out.
            if (const char* own = ownTypeFor(entry.type))
                pbItem->setString(own, items[i].getString(entry.type, true).value_or(std::string()));
            else if (entry.type == KT_Clipboard::kText && provider)
                promised.push_back(platform::kPasteboardTypeString);
            else if (entry.type == KT_Clipboard::kText && !pbItem->hasType(platform::kPasteboardTypeString))
                pbItem->setString(platform::kPasteboardTypeString, items[i].getString(entry.type, true).value_or(std::string()));
        }
        if (provider)
            pbItem->setDataProvider(provider, promised);
        // Must come before the index is set, because the index is itself a type and would make an
        // item with no content look filled.
        if (pbItem->types().empty())
            continue;
        // The index counts clipboard items, not results: if the second of three items yields
        // nothing, the two results carry "0" and "2", and the lookup still finds the right
        // sources.
        pbItem->setString(kPasteboardTypeItemIndex, std::to_string(i));
        out.push_back(platform::DraggingItem { pbItem, {} });
    }
    return out;
}

std::optional<std::string> stringForPasteboardItem(
    const KT_Clipboard::Clipboard& clipboard, platform::PasteboardItem& item, const std::string& type)
{
    const std::optional<size_t> index = itemIndex(item);
    // The index is text read from the pasteboard item, so it is checked against the present item
    // count before use.
    if (!index || *index >= clipboard.getItems().size())
        return std::nullopt;
    const KT_Clipboard::Item& source = clipboard.getItems()[*index];
    if (type == platform::kPasteboardTypeString)
        return source.getString(KT_Clipboard::kText);
    // Only types that createDraggingItems can write are answered; any other type name gives
    // nothing.
    for (KT_Clipboard::Type own : { kTypePreset, kTypeQZM, kTypeShortModuleName })
        if (type == ownTypeFor(own))
            return source.getString(own);
    return std::nullopt;
}

void writeToSystemClipboard(
    const KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider)
{
    platform::Pasteboard& board = platform::Pasteboard::general();
    // Cleared even when no item follows, so writing a clipboard that yields nothing leaves no
    // earlier content behind.
    board.clearContents();
    std::vector<std::shared_ptr<platform::PasteboardItem>> items;
    for (const platform::DraggingItem& item : createDraggingItems(clipboard, provider))
        items.push_back(item.item);
    board.writeObjects(items);
}

long getChangeCount()
{
    return platform::Pasteboard::general().changeCount();
}

} // namespace Clipboard

CopySession::CopySession(KT_Clipboard::Clipboard* target, std::shared_ptr<long> pasteboardChangeCount,
    std::shared_ptr<platform::PasteboardItemDataProvider> provider)
    : KT::Copy::Session(target)
    , mPasteboardChangeCount(std::move(pasteboardChangeCount))
    , mProvider(std::move(provider))
{
}

CopySession::~CopySession()
{
    // Committed here, while this class's pasteboard write is still the one called.
    commit();
}

void CopySession::writeToSystemClipboard()
{
    // The target clipboard is published if the session has one, otherwise the session's own.
    Clipboard::writeToSystemClipboard(target() ? *target() : getClipboard(), mProvider);
    // Read after the write, so that the stored count includes it. Taken earlier, the count would
    // differ at the next paste, and PasteSession would read back the editor's own items.
    if (mPasteboardChangeCount)
        *mPasteboardChangeCount = Clipboard::getChangeCount();
}

PasteSession::PasteSession(KT_Clipboard::Clipboard* clipboard, std::shared_ptr<long> pasteboardChangeCount, Clipboard::AddFiles addFiles)
    : KT::Paste::Session(clipboard)
    , mPasteboardChangeCount(std::move(pasteboardChangeCount))
    , mAddFiles(std::move(addFiles))
{
    // Without a stored count there is nothing to compare, and the pasteboard is not read. With 7
    // stored, a present count of 7 keeps the clipboard, while 8 reloads it.
    if (!mPasteboardChangeCount || *mPasteboardChangeCount == Clipboard::getChangeCount())
        return;
    // Needed because addItemsFromPasteboard only appends; the old items would otherwise stay in
    // front of the new ones and win lookups.
    if (KT_Clipboard::Clipboard* board = this->clipboard())
        board->clear();
    // Called during construction, so this class's version runs even if a derived class overrides
    // it.
    readFromSystemClipboard();
    *mPasteboardChangeCount = Clipboard::getChangeCount();
}

void PasteSession::readFromSystemClipboard()
{
    if (KT_Clipboard::Clipboard* board = clipboard())
        Clipboard::addItemsFromPasteboard(*board, platform::Pasteboard::general(), mAddFiles);
}

} // namespace KT_Cocoa
