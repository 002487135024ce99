/*
 * Keeps clipboard content as items made of entries, and answers lookups by scanning in insertion
 * order, so the first match wins. Sessions meet at one process-wide instance: a copy session
 * gathers items privately and moves them there when destroyed, while a paste session takes its own
 * copy when constructed. An open paste session therefore does not see copies finished after it.
 */
#include "KT_Clipboard.h"

namespace KT_Clipboard {

void Item::addString(const std::string& text, int type)
{
    Entry entry;
    entry.type = type;
    entry.text = text;
    mEntries.push_back(std::move(entry));
}

void Item::addFile(const std::string& path, int type, bool promised)
{
    Entry entry;
    entry.type = type;
    entry.kind = kFileKind;
    entry.promised = promised;
    // A promised entry keeps an empty path even if the caller passes one, so readers test promised
    // before using path.
    if (!promised)
        entry.path = path;
    mEntries.push_back(std::move(entry));
}

void Item::addPromisedFile(int type, PromiseFunction promise)
{
    addFile(std::string(), type, true);
    // An item has room for one promise: a second call adds another entry but replaces the function
    // that getPromisedFile runs.
    mPromise = std::move(promise);
}

std::optional<std::string> Item::getPromisedFile(const std::string& destinationFolder) const
{
    if (!mPromise)
        return std::nullopt;
    // The promise is the caller's code and may throw; any exception gives the same empty answer as
    // having no promise.
    try {
        return mPromise(destinationFolder);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> Item::getString(int type) const
{
    for (const Entry& entry : mEntries)
        if (entry.kind == kStringKind && entry.type == type)
            return entry.text;
    return std::nullopt;
}

const Item::Entry* Item::firstFileEntry() const
{
    // The result points into mEntries, so adding an entry to the item can leave it dangling.
    for (const Entry& entry : mEntries)
        if (entry.kind == kFileKind && !entry.promised)
            return &entry;
    return nullptr;
}

Item& Clipboard::addItem(const Item& item)
{
    mItems.push_back(item);
    ++mChangeCount;
    // The reference points into mItems and can be invalidated by the next addItem or clear.
    return mItems.back();
}

std::string Clipboard::getString(int type) const
{
    // A matching entry with empty text still ends the search, so an empty answer does not prove
    // that no such entry exists.
    for (const Item& item : mItems)
        if (std::optional<std::string> text = item.getString(type))
            return *text;
    return {};
}

bool Clipboard::hasFileEntry(int type) const
{
    for (const Item& item : mItems)
        for (const Item::Entry& entry : item.getEntries())
            if (entry.kind == kFileKind && entry.type == type)
                return true;
    return false;
}

std::vector<std::string> Clipboard::getPaths(int type) const
{
    std::vector<std::string> paths;
    for (const Item& item : mItems)
        for (const Item::Entry& entry : item.getEntries())
            if (entry.kind == kFileKind && entry.type == type && !entry.promised) {
                paths.push_back(entry.path);
                // Leaves the entry loop only: an item with two matching files gives its first
                // path, then the next item is searched.
                break;
            }
    return paths;
}

void Clipboard::clear()
{
    mItems.clear();
    mInitiator = nullptr;
    mOperations = kOperationsNone;
    // The count rises instead of restarting, so a clear is visible to whoever compares counts.
    ++mChangeCount;
}

Clipboard& processClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

} // namespace KT_Clipboard

KT::Copy::Session::~Session()
{
    // A session that collected nothing leaves the shared content as it was.
    if (mClipboard.getItems().empty())
        return;
    KT_Clipboard::Clipboard& shared = KT_Clipboard::processClipboard();
    // Clearing first makes this a replacement instead of an append; committing three items raises
    // the shared change count by four.
    shared.clear();
    for (const KT_Clipboard::Item& item : mClipboard.getItems())
        shared.addItem(item);
}

KT::Paste::Session::Session()
    : mClipboard(KT_Clipboard::processClipboard())
{
}
