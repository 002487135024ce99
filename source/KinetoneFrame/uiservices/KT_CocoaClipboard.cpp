/*
 * Carries items between the clipboard model and the desktop's pasteboard, in both directions.
 * Going out, each item becomes a pasteboard item whose plain values are written at once and whose
 * promised ones are left to a provider; the item notes which pasteboard item stands for it, so
 * that a later request finds its way back. Coming in, identifiers are mapped to types, a table
 * picks the reader for each, and generic files are then given a closer type. The copy and paste
 * sessions wrap the two directions and compare pasteboard change counts, so that a paste reads the
 * desktop's content only when it has changed.
 */
#include "KT_CocoaClipboard.h"

#include "KT_FileTypes.h"
#include "KT_Log.h"
#include "KT_PasteboardTypes.h"
#include "PlatformDragging.h"
#include "PlatformPasteboard.h"
#include "PlatformURL.h"

#include <boost/filesystem/operations.hpp>

namespace KT_Cocoa {

std::string urlToPath(const std::string& url)
{
    return platform::URL(url).path().value_or(std::string());
}

namespace Clipboard {

namespace {

using Reader = void (*)(platform::PasteboardItem& pbItem, const std::string& identifier, KT_Clipboard::Item& item,
    KT_Clipboard::Type type);

void readString(platform::PasteboardItem& pbItem, const std::string& identifier, KT_Clipboard::Item& item,
    KT_Clipboard::Type type)
{
    if (std::optional<std::string> text = pbItem.stringForType(identifier))
        item.addString(std::move(*text), type);
}

void readData(platform::PasteboardItem& pbItem, const std::string& identifier, KT_Clipboard::Item& item,
    KT_Clipboard::Type type)
{
    if (std::optional<std::vector<uint8_t>> data = pbItem.dataForType(identifier))
        item.addData(KT_Clipboard::Bytes(data->begin(), data->end()), type);
}

void readFileURL(platform::PasteboardItem& pbItem, const std::string& identifier, KT_Clipboard::Item& item,
    KT_Clipboard::Type)
{
    // Only local file URLs with sound escapes name a file; anything else from another program is passed over.
    const std::string path = urlToPath(pbItem.stringForType(identifier).value_or(std::string()));
    if (path.empty() || path.find('\0') != std::string::npos)
        return;
    // The error-code form does not throw: a path that cannot be examined counts as no folder and
    // is added as kFile.
    boost::system::error_code error;
    const bool folder = boost::filesystem::is_directory(path, error);
    item.addFile(path, folder ? KT_Clipboard::kFolder : KT_Clipboard::kFile);
}

struct ReaderRow {
    KT_Clipboard::Type type;
    Reader reader;
};

// Types without a row are passed over when reading. A folder has no row of its own: it arrives as
// a file URL through the kFile row, and readFileURL tells the two apart.
constexpr ReaderRow kReaders[] = {
    { KT_Clipboard::kFile, readFileURL },
    { KT_Clipboard::kFavourites, readString },
    { KT_Clipboard::kQZM_Script, readString },
    { KT_Clipboard::kSVG_Image, readData },
    { KT_Clipboard::kWav_Audio, readData },
    { KT_Clipboard::kText, readString },
    { KT_Clipboard::kXML, readString },
    { KT_Clipboard::kJSON, readString },
    { KT_Clipboard::kProduct, readString },
    { KT_Clipboard::kSubProduct, readString },
    { KT_Clipboard::kShortModuleType, readString },
    { KT_Clipboard::kFolderDBPath, readString },
    { KT_Clipboard::kShortModuleName, readString },
};

Reader readerFor(KT_Clipboard::Type type)
{
    for (const ReaderRow& row : kReaders)
        if (row.type == type)
            return row.reader;
    return nullptr;
}

bool hasEntry(const KT_Clipboard::Item& item, KT_Clipboard::Type type)
{
    // Kind and promised are left open, so a promised entry of the type counts as well as a plain
    // one.
    return item.findEntry({ std::nullopt, { type }, std::nullopt }) != nullptr;
}

// A plain file's type: from its name when another instance sent it with its descriptors, else from its content.
void refineFile(KT_Clipboard::Item& item)
{
    // The item must have at least one entry; the caller checks this. Only the first entry is
    // looked at, as it is the one refineFileType changes.
    const KT_Clipboard::Item::Entry& first = item.getEntries().front();
    // A promised entry holds a promiser or a producer instead of a path, and boost::get would
    // throw on it.
    if (first.kind != KT_Clipboard::kFileKind || first.promised)
        return;
    const std::string path = boost::get<KT_Clipboard::Path>(first.value).string();
    // With both descriptors present the name decides alone: when it gives no type, the file stays
    // kFile and its content is not scanned.
    if (hasEntry(item, KT_Clipboard::kShortModuleType) && hasEntry(item, KT_Clipboard::kSubProduct)) {
        std::optional<KT_Clipboard::Type> type = KT_Clipboard::typeForPath(path);
        if (!type)
            return;
        // The name cannot tell these two types apart, the module can: a file named as a
        // kModulePreset whose descriptor says "main" becomes kZ2IPreset.
        if (*type == KT_Clipboard::kModulePreset && item.getString(KT_Clipboard::kShortModuleType) == "main")
            type = KT_Clipboard::kZ2IPreset;
        item.refineFileType(*type);
        return;
    }
    const KT_Parser::TypeScanResult scan = KT_Parser::determinteTypeFromFile(path);
    if (scan.type == KT_Clipboard::kNone)
        return;
    // The scan's findings are added as the same two descriptor entries another instance would have
    // sent, so later checks need not know where the file came from. They go behind the file, which
    // stays the first entry.
    item.refineFileType(scan.type);
    if (!scan.module.empty())
        item.addString(scan.module, KT_Clipboard::kShortModuleType);
    if (!scan.product.empty())
        item.addString(scan.product, KT_Clipboard::kSubProduct);
}

} // namespace

std::shared_ptr<platform::PasteboardItem> createPasteboardItem(
    KT_Clipboard::Item& item, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider)
{
    auto pbItem = std::make_shared<platform::PasteboardItem>();
    for (const KT_Clipboard::Item::Entry& entry : item.getEntries()) {
        const std::string identifier(pasteboardTypeFor(entry.type));
        switch (entry.kind) {
        case KT_Clipboard::kStringKind:
            // Only the identifier is registered here; the promise is not asked until somebody
            // wants the value.
            if (entry.promised) {
                pbItem->setDataProvider(provider, { identifier });
            } else if (std::optional<std::string> text = item.getString(entry.type, true)) {
                pbItem->setString(identifier, *text);
            } else {
                debugPrint(KT_LogLevel::error, "ERROR[createPasteboardItem]: Could not get string for type %d.", static_cast<int>(entry.type));
            }
            break;
        case KT_Clipboard::kDataKind:
            if (entry.promised) {
                pbItem->setDataProvider(provider, { identifier });
            } else if (std::optional<KT_Clipboard::Bytes> data = item.getData(entry.type, true)) {
                pbItem->setData(identifier, std::vector<uint8_t>(data->begin(), data->end()));
            } else {
                debugPrint(KT_LogLevel::error, "ERROR[createPasteboardItem]: Could not get data for type <%d>.", static_cast<int>(entry.type));
            }
            break;
        case KT_Clipboard::kFileKind:
            if (entry.promised) {
                // A promised file takes two entries: the URL, which the provider supplies on
                // request, and the content type, which is written now so that a receiver can judge
                // the file before it exists.
                pbItem->setDataProvider(provider, { platform::kPasteboardTypePromisedFileURL });
                pbItem->setString(platform::kPasteboardTypePromisedFileContentType, identifier);
            } else if (std::optional<KT_Clipboard::Path> path = item.getPath(entry.type)) {
                // The entry's own type is not written, only the general file URL type. A preset
                // file therefore comes back as kFile, and refineFile has to work out its type
                // again from the descriptors or the content.
                pbItem->setString(platform::kPasteboardTypeFileURL,
                    platform::URL::fileURLWithPath(path->string()).absoluteString());
            } else {
                debugPrint(KT_LogLevel::error, "ERROR[createPasteboardItem]: Could not get path for type <%d>.", static_cast<int>(entry.type));
            }
            break;
        }
    }
    // The address serves as a mark for findItem to compare and does not keep the pasteboard item
    // alive. It is stored as a pointer to const, the same type findItem asks for.
    item.setUserData(kUD_NSPasteboardItem, static_cast<const platform::PasteboardItem*>(pbItem.get()));
    return pbItem;
}

std::vector<std::shared_ptr<platform::PasteboardItem>> createPasteboardItems(
    KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider)
{
    std::vector<std::shared_ptr<platform::PasteboardItem>> out;
    // The items only note which pasteboard item stands for them; their entries stay as they are.
    for (const KT_Clipboard::Item& item : clipboard.getItems())
        out.push_back(createPasteboardItem(const_cast<KT_Clipboard::Item&>(item), provider));
    return out;
}

void addItemsFromPasteboard(KT_Clipboard::Clipboard& clipboard, platform::Pasteboard& pasteboard)
{
    // A copy: reading a promised value may let its provider change the pasteboard.
    const std::vector<std::shared_ptr<platform::PasteboardItem>> pbItems = pasteboard.pasteboardItems();
    for (const std::shared_ptr<platform::PasteboardItem>& pbItem : pbItems) {
        KT_Clipboard::Item item;
        bool hasPromise = false;
        for (const std::string& identifier : pbItem->types()) {
            if (identifier == platform::kPasteboardTypePromisedFileURL) {
                // Only noted, never read here: asking for the value would make the provider
                // produce the file during a mere look at the pasteboard.
                hasPromise = true;
                continue;
            }
            const std::optional<KT_Clipboard::Type> type = typeForPasteboardType(identifier);
            if (!type)
                continue;
            // Readers append in the order the pasteboard lists its types, and the test on the
            // first two entries below relies on that order.
            if (const Reader reader = readerFor(*type))
                reader(*pbItem, identifier, item, *type);
        }
        const std::vector<KT_Clipboard::Item::Entry>& entries = item.getEntries();
        // File managers add the path as text beside the file's URL.
        if (entries.size() > 1 && (entries[0].type == KT_Clipboard::kFile || entries[0].type == KT_Clipboard::kFolder)
            && entries[1].type == KT_Clipboard::kText)
            item.removeEntry(1);
        // The producer gives nothing on purpose. The entry is there so that queries for a kFolder
        // file match the item, while the path itself is taken from the kFolderDBPath text.
        if (hasPromise && hasEntry(item, KT_Clipboard::kFolderDBPath)) {
            // A database folder of another instance: the receiving list uses the database path instead.
            item.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::optional<KT_Clipboard::Path>(); },
                KT_Clipboard::kFolder);
        } else if (!item.getEntries().empty() && item.getEntries().front().type == KT_Clipboard::kFile) {
            refineFile(item);
        }
        // An item of which no type could be read is dropped, so the clipboard gains no empty items
        // and its change count does not move for them.
        if (!item.getEntries().empty())
            clipboard.addItem(std::move(item));
    }
}

std::vector<platform::DraggingItem> createDraggingItems(
    KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider)
{
    std::vector<platform::DraggingItem> out;
    // A drag uses the same pasteboard items as a copy, so the items carry the same marks and
    // promised values are found in the same way.
    for (const std::shared_ptr<platform::PasteboardItem>& pbItem : createPasteboardItems(clipboard, provider))
        out.push_back(platform::DraggingItem { pbItem, {} });
    return out;
}

const KT_Clipboard::Item* findItem(const std::vector<KT_Clipboard::Item>& items, const platform::PasteboardItem& pbItem)
{
    // Compares addresses, not content, so two items offering the same file or text are still told
    // apart. The key is checked first because items that never went to a pasteboard lack it.
    for (const KT_Clipboard::Item& item : items)
        if (item.hasUserData(kUD_NSPasteboardItem)
            && item.getUserData<const platform::PasteboardItem*>(kUD_NSPasteboardItem) == &pbItem)
            return &item;
    return nullptr;
}

std::optional<std::string> stringForPasteboardItem(
    const KT_Clipboard::Clipboard& clipboard, platform::PasteboardItem& item, const std::string& type)
{
    const KT_Clipboard::Item* source = findItem(clipboard.getItems(), item);
    if (source == nullptr)
        return std::nullopt;
    // A promise is asked at this point, on each request. An identifier that maps to no type gives
    // an empty optional, for which getString takes the type of the item's first entry.
    return source->getString(typeForPasteboardType(type), true);
}

void writeToSystemClipboard(
    KT_Clipboard::Clipboard& clipboard, const std::shared_ptr<platform::PasteboardItemDataProvider>& provider)
{
    platform::Pasteboard& board = platform::Pasteboard::general();
    board.clearContents();
    board.writeObjects(createPasteboardItems(clipboard, provider));
}

long getChangeCount()
{
    // Another program's copy counts as a change once the desktop's clipboard has been read.
    platform::Pasteboard& board = platform::Pasteboard::general();
    board.synchronize();
    return board.changeCount();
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
    // The target's items are preferred because the marks set while writing must sit on items that
    // are still there when a promised value is requested; the session's own clipboard ends with
    // the session.
    Clipboard::writeToSystemClipboard(target() ? *target() : getClipboard(), mProvider);
    // Taken after the write, so that our own copy does not look like a foreign one. If the write
    // moves the count from 7 to 8, 8 is stored, and a paste that finds 8 keeps the model's items,
    // promises included, instead of reading them back.
    if (mPasteboardChangeCount)
        *mPasteboardChangeCount = Clipboard::getChangeCount();
}

PasteSession::PasteSession(KT_Clipboard::Clipboard* clipboard, std::shared_ptr<long> pasteboardChangeCount)
    : KT::Paste::Session(clipboard)
    , mPasteboardChangeCount(std::move(pasteboardChangeCount))
{
    // Without a shared count nothing is ever read from the desktop, and the session just shows the
    // clipboard as it stands.
    if (!mPasteboardChangeCount || *mPasteboardChangeCount == Clipboard::getChangeCount())
        return;
    // The desktop's content replaces the old items instead of joining them; clear() also drops the
    // initiator and operations, which belonged to the earlier copy.
    if (KT_Clipboard::Clipboard* board = this->clipboard())
        board->clear();
    // The count is fetched anew after reading, since supplying a promised value may itself change
    // the pasteboard; storing the number from before would cause a needless second read at the
    // next paste. Called from a constructor, this runs this class's version even if a subclass
    // overrides it.
    readFromSystemClipboard();
    *mPasteboardChangeCount = Clipboard::getChangeCount();
}

void PasteSession::readFromSystemClipboard()
{
    if (KT_Clipboard::Clipboard* board = clipboard())
        Clipboard::addItemsFromPasteboard(*board, platform::Pasteboard::general());
}

} // namespace KT_Cocoa
