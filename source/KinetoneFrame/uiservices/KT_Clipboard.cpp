/*
 * Holds typed clipboard items and moves them between copy sessions, the shared process clipboard
 * and the system clipboard. An Item is an ordered list of entries, each a string, bytes or a file,
 * stored directly or promised through a producer or Promiser that is asked on reading. Readers
 * pick by type and take the first suitable entry, so the order of adding sets the preference.
 * Clipboard counts its changes, and a copy session compares that count with the last committed one
 * to decide whether there is anything to publish.
 */
#include "KT_Clipboard.h"

#include "KT_FileMessages.h"
#include "KT_FileView.h"
#include "KT_ModuleHeader.h"
#include "KT_ProcessDescription.h"

#include <algorithm>
#include <cstring>

namespace KT_Clipboard {

namespace {

// Compared with e.value.which(), which numbers the variant's alternatives from 0, so the order
// here must follow the order of the types in the entry's variant.
enum Alternative : int { kPath = 0, kBytes, kText_, kPromiser, kFileProducer, kStringProducer, kDataProducer };

Bytes readWholeFile(const Path& path)
{
    // The bytes are copied into the result before map is destroyed, so the caller does not depend
    // on the mapping.
    KT_FileView::FileMap map(path);
    return Bytes(map.data(), map.data() + map.size());
}

// The description's names are fixed-size fields: never read past them.
std::string nameField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

bool isTextType(Type type)
{
    // The table is asked first, so a type it does not list counts as not text and isKindOf is not
    // called for it.
    return typeTable().count(type) != 0 && isKindOf(type, kText);
}

} // namespace

bool Query::matches(const ItemEntry& entry) const
{
    // A condition left empty accepts everything, so a default Query matches whatever entry it is
    // given; those that are set must all hold.
    if (kind && *kind != entry.kind)
        return false;
    if (!types.empty() && std::find(types.begin(), types.end(), entry.type) == types.end())
        return false;
    return !promised || *promised == entry.promised;
}

// Item ---------------------------------------------------------------------------------------------------------

Item& Item::addFile(Path path, Type type)
{
    mEntries.push_back({ kFileKind, type, false, std::move(path) });
    return *this;
}

Item& Item::addData(Bytes data, Type type)
{
    mEntries.push_back({ kDataKind, type, false, std::move(data) });
    return *this;
}

Item& Item::addString(std::string text, Type type)
{
    mEntries.push_back({ kStringKind, type, false, std::move(text) });
    return *this;
}

Item& Item::addPromise(Promiser* promiser, Kind kind, Type type)
{
    // Stores the bare pointer, which copies of the item share. The promiser has to stay alive as
    // long as one of them may be read.
    mEntries.push_back({ kind, type, true, promiser });
    return *this;
}

Item& Item::addPromisedFile(FileProducer producer, Type type)
{
    mEntries.push_back({ kFileKind, type, true, std::move(producer) });
    return *this;
}

Item& Item::addModuleInfo(const PresetListInfo& list)
{
    const auto& table = typeTable();
    const auto row = table.find(static_cast<Type>(list.getClipboardType()));
    // Product names are added just for types marked as product specific. Without a process
    // description they are added as empty strings, so the entries exist either way.
    if (row != table.end() && row->second.productSpecific == 1) {
        const KT_ProcessDescription* description = list.getProcessDescription();
        addString(description ? nameField(description->main, sizeof(description->main)) : std::string(), kProduct);
        addString(description ? nameField(description->sub, sizeof(description->sub)) : std::string(), kSubProduct);
    }
    return addString(list.getShortName(), kShortModuleType);
}

int Item::checkCompatibility(const PresetListInfo& list) const
{
    const std::optional<std::string> moduleType = getString(kShortModuleType, true);
    // An item without a module type cannot be judged and counts as incompatible. A missing
    // sub-product is milder: it is compared as an empty text. Callers in this namespace take a
    // result of 0 as compatible.
    if (!moduleType)
        return kIncompatibleFile;
    const std::string itemSub = getString(kSubProduct, true).value_or(std::string());
    const KT_ProcessDescription* description = list.getProcessDescription();
    const std::string runningSub = description ? nameField(description->sub, sizeof(description->sub)) : std::string();
    return KT_Parser::checkModuleCompatibility(runningSub, itemSub, list.getShortName(), *moduleType);
}

std::optional<Type> Item::resolve(std::optional<Type> type) const
{
    if (mEntries.empty())
        return std::nullopt;
    // A requested type is passed on without checking that the item has it; the search that follows
    // then finds nothing. With no request, the first entry decides the type.
    return type ? *type : mEntries.front().type;
}

std::optional<std::string> Item::getString(std::optional<Type> requested, bool readFiles) const
{
    const std::optional<Type> type = resolve(requested);
    if (!type)
        return std::nullopt;
    const Type t = *type;
    // Producers take the item itself; reading never changes it through them here.
    Item& self = const_cast<Item&>(*this);
    // The first string or data entry of the type settles the answer, even if its promise gives
    // nothing. Entry kind, promised flag and stored alternative must fit together, because
    // boost::get on a reference throws when the variant holds something else.
    for (const Entry& e : mEntries) {
        if (e.type != t || e.kind == kFileKind)
            continue;
        if (e.kind == kStringKind) {
            if (!e.promised)
                return boost::get<std::string>(e.value);
            if (e.value.which() == kStringProducer)
                return boost::get<StringProducer>(e.value)(self);
            return boost::get<Promiser*>(e.value)->promiseString(*this, t);
        }
        if (e.kind == kDataKind) {
            // Bytes become text just for text types; for others the search ends here, without
            // trying a later entry or a file.
            if (!isTextType(t))
                return std::nullopt;
            if (!e.promised) {
                const Bytes& bytes = boost::get<Bytes>(e.value);
                return std::string(bytes.begin(), bytes.end());
            }
            if (e.value.which() == kDataProducer) {
                std::optional<Bytes> bytes = boost::get<DataProducer>(e.value)(self);
                if (!bytes)
                    return std::nullopt;
                return std::string(bytes->begin(), bytes->end());
            }
            return boost::get<Promiser*>(e.value)->promiseString(*this, t);
        }
    }
    if (!readFiles)
        return std::nullopt;
    // Files come in a second pass, so text already in memory wins over reading the disk even if
    // the file was added earlier. Promised files are skipped, as there is no folder to make them
    // in.
    for (const Entry& e : mEntries) {
        if (e.type != t || e.kind != kFileKind || e.promised)
            continue;
        if (!isTextType(t))
            return std::nullopt;
        const Bytes bytes = readWholeFile(boost::get<Path>(e.value));
        return std::string(bytes.begin(), bytes.end());
    }
    return std::nullopt;
}

std::optional<Bytes> Item::getData(std::optional<Type> requested, bool readFiles) const
{
    const std::optional<Type> type = resolve(requested);
    if (!type)
        return std::nullopt;
    const Type t = *type;
    Item& self = const_cast<Item&>(*this);
    for (const Entry& e : mEntries) {
        if (e.type != t || e.kind == kFileKind)
            continue;
        if (e.kind == kStringKind) {
            std::optional<std::string> text;
            if (!e.promised)
                text = boost::get<std::string>(e.value);
            else if (e.value.which() == kStringProducer)
                text = boost::get<StringProducer>(e.value)(self);
            else
                text = boost::get<Promiser*>(e.value)->promiseString(*this, t);
            if (text)
                return Bytes(text->begin(), text->end());
            continue; // a promised text that answers nothing lets a later entry answer
        }
        if (e.kind == kDataKind) {
            if (!e.promised)
                return boost::get<Bytes>(e.value);
            // Unlike a promised text, a data promise that yields nothing ends the search.
            if (e.value.which() == kDataProducer)
                return boost::get<DataProducer>(e.value)(self);
            return boost::get<Promiser*>(e.value)->promiseData(*this, t);
        }
    }
    if (!readFiles)
        return std::nullopt;
    // Any type may be read as raw bytes, so the text check made in getString has no counterpart
    // here.
    for (const Entry& e : mEntries)
        if (e.type == t && e.kind == kFileKind && !e.promised)
            return readWholeFile(boost::get<Path>(e.value));
    return std::nullopt;
}

std::optional<Path> Item::getPath(std::optional<Type> requested) const
{
    const std::optional<Type> type = resolve(requested);
    if (!type)
        return std::nullopt;
    for (const Entry& e : mEntries)
        if (e.type == *type && e.kind == kFileKind && !e.promised)
            return boost::get<Path>(e.value);
    return std::nullopt;
}

std::optional<Path> Item::getPromisedFile(const Path& folder, std::optional<Type> requested) const
{
    const std::optional<Type> type = resolve(requested);
    if (!type)
        return std::nullopt;
    for (const Entry& e : mEntries) {
        if (e.type != *type || e.kind != kFileKind || !e.promised)
            continue;
        // Covers both kinds of promise, so an exception derived from std::exception leaves the
        // caller with an empty result. The first matching promise decides; later ones are not
        // tried after a failure.
        try {
            if (e.value.which() == kFileProducer)
                return boost::get<FileProducer>(e.value)(const_cast<Item&>(*this), folder);
            return boost::get<Promiser*>(e.value)->promiseFile(*this, *type, folder);
        } catch (const std::exception& error) {
            // Making a file can fail on the disk; the promise then gives nothing.
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: a promised file could not be made in '{}': {}", folder.string(), error.what());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

const Item::Entry* Item::findEntry(const Query& query) const
{
    // The returned pointer leads into the item's own list, so it must not be kept across a change
    // to that list or beyond the item's life.
    for (const Entry& e : mEntries)
        if (query.matches(e))
            return &e;
    return nullptr;
}

std::unordered_set<Type> Item::getTypes() const
{
    std::unordered_set<Type> types;
    for (const Entry& e : mEntries)
        types.insert(e.type);
    return types;
}

void Item::refineFileType(Type type)
{
    // Changes the first entry alone, and just while it still has the general type kFile, so a type
    // that was already refined stays. This entry also sets the default type used by resolve.
    if (!mEntries.empty() && mEntries.front().type == kFile)
        mEntries.front().type = type;
}

void Item::removeEntry(size_t index)
{
    // An index past the end is ignored. Removing entry 0 can change the item's default type.
    if (index < mEntries.size())
        mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(index));
}

// Clipboard ----------------------------------------------------------------------------------------------------

Item& Clipboard::addItem(Item item)
{
    mItems.push_back(std::move(item));
    // commit looks at this count and not at the items. Changes made through the returned reference
    // do not raise it, so an item should be complete before the next commit.
    ++mChangeCount;
    return mItems.back();
}

void Clipboard::clear()
{
    while (!mItems.empty())
        mItems.pop_back();
    mInitiator = nullptr;
    mOperations = kOperationNone;
    // Rises even if the clipboard was empty, so a session that does nothing but clear still
    // publishes an empty clipboard.
    ++mChangeCount;
}

void Clipboard::replaceWith(const Clipboard& other)
{
    if (&other != this)
        mItems = other.mItems;
    // Takes over the other clipboard's count instead of raising its own, so both report the same
    // number afterwards.
    mChangeCount = other.mChangeCount;
    mInitiator = other.mInitiator;
    mOperations = other.mOperations;
}

const Item* Clipboard::findItem(const Query& query) const
{
    for (const Item& item : mItems)
        if (item.findEntry(query))
            return &item;
    return nullptr;
}

std::vector<const Item*> Clipboard::findItems(const Query& query) const
{
    std::vector<const Item*> found;
    for (const Item& item : mItems)
        if (item.findEntry(query))
            found.push_back(&item);
    return found;
}

size_t Clipboard::countItems(const Query& query) const
{
    return findItems(query).size();
}

std::vector<std::pair<const Item*, const Item::Entry*>> Clipboard::findEntries(const Query& query) const
{
    std::vector<std::pair<const Item*, const Item::Entry*>> found;
    // Gives at most one pair per item, with the first entry that matches, so an item with two
    // fitting entries appears once.
    for (const Item& item : mItems)
        if (const Item::Entry* entry = item.findEntry(query))
            found.emplace_back(&item, entry);
    return found;
}

std::unordered_set<Type> Clipboard::getTypes() const
{
    std::unordered_set<Type> types;
    for (const Item& item : mItems)
        for (const Item::Entry& e : item.getEntries())
            types.insert(e.type);
    return types;
}

std::optional<std::string> Clipboard::getString(Type type) const
{
    // An item with a real string of this type is preferred over an earlier one with data or a
    // file; the second search accepts any kind.
    const Item* item = findItem({ kStringKind, { type }, std::nullopt });
    if (!item)
        item = findItem({ std::nullopt, { type }, std::nullopt });
    if (!item)
        return std::nullopt;
    return item->getString(type, true);
}

std::optional<Path> Clipboard::getPath(Type type) const
{
    const Item* item = findItem({ kFileKind, { type }, std::nullopt });
    if (!item)
        return std::nullopt;
    return item->getPath(type);
}

std::vector<Path> Clipboard::getPaths(const Query& query, const PresetListInfo* list) const
{
    std::vector<Path> paths;
    for (const Item& item : mItems) {
        const Item::Entry* entry = item.findEntry(query);
        if (!entry)
            continue;
        // Without a list, no compatibility check is made. An item whose first match is a string,
        // data or a promise adds no path.
        if (list && item.checkCompatibility(*list) != 0)
            continue;
        if (entry->kind == kFileKind && !entry->promised)
            paths.push_back(boost::get<Path>(entry->value));
    }
    return paths;
}

std::vector<Path> Clipboard::getPresetPaths(const PresetListInfo& list, std::optional<std::vector<Type>> types) const
{
    std::vector<Type> wanted;
    if (types) {
        // A given but empty vector means no types and yields no paths; leaving it out means the
        // types the list accepts.
        wanted = std::move(*types);
    } else {
        for (int t : list.getAcceptedClipboardTypes())
            wanted.push_back(static_cast<Type>(t));
    }
    std::vector<Path> paths;
    for (const Item& item : mItems) {
        // The order of wanted is the order of preference. With wanted {A, B}, an item holding
        // files of both gives the path for A alone.
        for (Type t : wanted) {
            const Item::Entry* entry = item.findEntry({ kFileKind, { t }, false });
            if (!entry)
                continue;
            if (item.checkCompatibility(list) == 0)
                paths.push_back(boost::get<Path>(entry->value));
            // Leaves the loop even when the item is incompatible, because compatibility belongs to
            // the item and another type would not change it.
            break;
        }
    }
    return paths;
}

Clipboard& processClipboard()
{
    // Built on the first call and shared by all callers; C++ guards this construction against
    // concurrent first calls, but not later use of the object.
    static Clipboard clipboard;
    return clipboard;
}

} // namespace KT_Clipboard

// Sessions -----------------------------------------------------------------------------------------------------

KT::Copy::Session::Session(KT_Clipboard::Clipboard* target)
    : mTarget(target)
    , mCommittedCount(mClipboard.getChangeCount())
{
}

KT::Copy::Session::~Session()
{
    // Publishes what is still uncommitted and does nothing after an explicit commit. A non-null
    // target therefore has to outlive the session.
    commit();
}

void KT::Copy::Session::commit()
{
    // Example: a count of 2 at the last commit and two added items give 4, so the contents are
    // published and 4 becomes the new mark.
    if (mClipboard.getChangeCount() == mCommittedCount)
        return;
    if (mTarget)
        mTarget->replaceWith(mClipboard);
    writeToSystemClipboard();
    // Set last, so if one of the steps above throws, the changes still count as uncommitted and a
    // later commit tries again.
    mCommittedCount = mClipboard.getChangeCount();
}

KT::Paste::Session::Session(KT_Clipboard::Clipboard* clipboard)
    : mClipboard(clipboard)
{
}
