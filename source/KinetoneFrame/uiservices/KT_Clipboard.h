#pragma once
// The editor's clipboard model, independent of the desktop: a clipboard holds
// items; an item offers one thing (a preset file, a folder, a text) in one or
// more entries, each of a kind (file, data, text) and a clipboard type, holding
// its value or a promise that makes the value when asked. Items carry named
// user data (where they came from, a display name, why they cannot be used).
// Copy and paste sessions hand the view manager's clipboard to callers. Main
// thread only.

#include "KT_ClipboardList.h"
#include "KT_ClipboardTypes.h"
#include "KT_UserDataMixIn.h"

#include <boost/filesystem/path.hpp>
#include <boost/variant.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KT_Clipboard {

// User-data keys of items.
inline const std::string kUD_DropSource = "DropSource"; // DropSource
inline const std::string kUD_DropName = "DropName"; // std::string
inline const std::string kUD_PromisedPath = "PromisedPath"; // std::string
inline const std::string kUD_PathItemPosition = "PathItemPosition"; // std::vector<float> (x, y)
inline const std::string kUD_ResultingPath = "ResultingPath"; // reserved
inline const std::string kUD_ClipboardError = "ClipboardError"; // Error

/** Where an item came from: a path handed in from outside the views, or one of the editor's views. */
enum DropSource : int { kExternal = 0, kInternal = 2 };

/** The representation of an entry. */
enum Kind : int { kFileKind = 1, kDataKind = 2, kStringKind = 3 };

/** The drag operations, as bits of a mask. */
enum Operation : int {
    kOperationNone = 0,
    kOperationGeneric = 1,
    kOperationMove = 2,
    kOperationCopy = 4,
    kOperationLink = 8,
    kOperationPrivateA = 16,
    kOperationPrivateB = 32,
};

class Item;
class Clipboard;
class Promiser;
struct ItemEntry;

using Path = boost::filesystem::path;
using Bytes = std::vector<char>;
using FileProducer = std::function<std::optional<Path>(Item&, const Path& folder)>;
using StringProducer = std::function<std::optional<std::string>(Item&)>;
using DataProducer = std::function<std::optional<Bytes>(Item&)>;

/** A filter over entries: absent fields and an empty type list match everything; types match exactly. */
struct Query {
    std::optional<Kind> kind;
    std::vector<Type> types;
    std::optional<bool> promised;

    bool matches(const ItemEntry& entry) const;
};

/** One representation of an item. A plain entry holds the path, bytes or text of its kind; a promised one a
    promiser, or the producer of its kind. */
struct ItemEntry {
    using Value = boost::variant<Path, Bytes, std::string, Promiser*, FileProducer, StringProducer, DataProducer>;
    Kind kind = kStringKind;
    Type type = kNone;
    bool promised = false;
    Value value;
};

class Item : public KT_UserDataMixIn {
public:
    using Entry = ItemEntry;

    Item& addFile(Path path, Type type);
    Item& addData(Bytes data, Type type);
    Item& addString(std::string text, Type type);
    Item& addString(const char* text, Type type) { return addString(std::string(text ? text : ""), type); }
    /** A promised entry of the kind, made by the promiser (not owned; it must outlive every read). */
    Item& addPromise(Promiser* promiser, Kind kind, Type type);
    Item& addPromisedFile(FileProducer producer, Type type);
    /** The running plug-in's product names when the list's presets belong to one product, then always the
        list's module short name. */
    Item& addModuleInfo(const PresetListInfo& list);

    /** 0 when the item fits the list, else the Error value (3 without a short module type). [main] */
    int checkCompatibility(const PresetListInfo& list) const;
    /** The text of the type (default: the first entry's); files are read only with readFiles. Promises are
        asked anew at every read. Nothing when no entry gives one. [main] */
    std::optional<std::string> getString(std::optional<Type> type = std::nullopt, bool readFiles = false) const;
    /** The bytes of the type, read as getString reads texts. [main] */
    std::optional<Bytes> getData(std::optional<Type> type = std::nullopt, bool readFiles = false) const;
    /** The path of the first plain file entry of the type. [main] */
    std::optional<Path> getPath(std::optional<Type> type = std::nullopt) const;
    /** Asks the first promised file entry of the type to make its file in the folder (every call); a promise
        that throws is logged and gives nothing. [main] */
    std::optional<Path> getPromisedFile(const Path& folder, std::optional<Type> type = std::nullopt) const;
    const Entry* findEntry(const Query& query) const;
    std::unordered_set<Type> getTypes() const;
    /** Gives the type to the first entry when that entry is a generic file (kFile). [main] */
    void refineFileType(Type type);
    /** Removes the entry at index (below the entry count). [main] */
    void removeEntry(size_t index);
    const std::vector<Entry>& getEntries() const { return mEntries; }

private:
    std::optional<Type> resolve(std::optional<Type> type) const;
    std::vector<Entry> mEntries;
};

/** The view that filled a clipboard: writes its items and allows drag operations. */
class Initiator {
public:
    /** How a dragged item shows: an optional graphic of a size, a label (empty: the bridge chooses), colours. */
    struct DragLabelStyle {
        const void* graphic = nullptr;
        float imageWidth = 0;
        float imageHeight = 0;
        std::string label;
        float fontSize = 12;
        uint32_t textColour = 0xFFFFFFFF;
        uint32_t backgroundColour = 0xCC808080;
    };

    virtual ~Initiator() = default;
    /** Appends the items of the current selection. */
    virtual void writeItems(Clipboard* clipboard) = 0;
    virtual int getAllowedOperations() = 0;
    /** A drag out delivered these promised files; the int is 0 when they were moved out of the editor. */
    virtual void handleDragSessionEnded(const std::vector<std::string>& /*promisedFiles*/, int /*how*/) {}
    virtual std::string getDragLabel() { return {}; }
    /** The module short name of a preset list's view: preset drop targets take drags of their own module
        only; empty for views of no preset list. */
    virtual std::string getDragModuleName() { return {}; }
    virtual DragLabelStyle getDragLabelStyle(const Item& /*item*/, float /*x*/, float /*y*/) { return {}; }
};

/** Makes promised values on demand. */
class Promiser {
public:
    virtual ~Promiser() = default;
    virtual std::optional<Path> promiseFile(const Item& item, Type type, const Path& folder) = 0;
    virtual std::optional<Bytes> promiseData(const Item& item, Type type) = 0;
    virtual std::optional<std::string> promiseString(const Item& item, Type type) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    /** Appends the item and counts a change; the stored item. [main] */
    Item& addItem(Item item);
    /** Removes every item, forgets the initiator and the operations, counts a change. [main] */
    void clear();
    const std::vector<Item>& getItems() const { return mItems; }
    uint64_t getChangeCount() const { return mChangeCount; }
    void setInitiator(Initiator* initiator) { mInitiator = initiator; }
    Initiator* getInitiator() const { return mInitiator; }
    void setOperations(int operations) { mOperations = operations; }
    int getOperations() const { return mOperations; }

    const Item* findItem(const Query& query) const;
    std::vector<const Item*> findItems(const Query& query) const;
    size_t countItems(const Query& query) const;
    /** Per item with a matching entry, the item and its first matching entry. */
    std::vector<std::pair<const Item*, const Item::Entry*>> findEntries(const Query& query) const;
    std::unordered_set<Type> getTypes() const;
    /** The text of the first item with a text entry of the type, else of the first item with any entry of it;
        files are read. [main] */
    std::optional<std::string> getString(Type type) const;
    /** The first plain path of the first item with a file entry of the type (promised or not). [main] */
    std::optional<Path> getPath(Type type) const;
    /** Per item, the path of its first matching entry when that is a plain file and the item fits the list. */
    std::vector<Path> getPaths(const Query& query, const PresetListInfo* list = nullptr) const;
    /** Per fitting item, its plain file of the first of the types (default: the list's accepted ones). */
    std::vector<Path> getPresetPaths(const PresetListInfo& list, std::optional<std::vector<Type>> types = std::nullopt) const;

    /** Takes over copies of the other clipboard's items, its initiator, operations and change count (the
        commit of a copy; the count may go down). [main] */
    void replaceWith(const Clipboard& other);

private:
    std::vector<Item> mItems;
    Initiator* mInitiator = nullptr;
    int mOperations = kOperationNone;
    uint64_t mChangeCount = 0;
};

/** The process's shared clipboard. [main] */
Clipboard& processClipboard();

} // namespace KT_Clipboard

namespace KT::Copy {
/** Collects items in a clipboard of its own; when it changed, the last handle's release replaces the target's
    content with them (never merged) and writes them to the system clipboard. [main] */
class Session {
public:
    explicit Session(KT_Clipboard::Clipboard* target = &KT_Clipboard::processClipboard());
    virtual ~Session();
    KT_Clipboard::Clipboard& getClipboard() { return mClipboard; }
    /** Hands the clipboard to the target when its change count moved since the last commit. [main] */
    void commit();

protected:
    virtual void writeToSystemClipboard() {}
    KT_Clipboard::Clipboard* target() const { return mTarget; }

private:
    KT_Clipboard::Clipboard* mTarget;
    KT_Clipboard::Clipboard mClipboard;
    uint64_t mCommittedCount = 0;
};
inline KT_Clipboard::Clipboard& getClipboard(const std::shared_ptr<Session>& session)
{
    return session->getClipboard();
}
} // namespace KT::Copy

namespace KT::Paste {
/** Read access to the view manager's clipboard, brought up to date from the system clipboard when made. */
class Session {
public:
    explicit Session(KT_Clipboard::Clipboard* clipboard = &KT_Clipboard::processClipboard());
    virtual ~Session() = default;
    const KT_Clipboard::Clipboard& getClipboard() const { return *mClipboard; }

protected:
    virtual void readFromSystemClipboard() {}
    KT_Clipboard::Clipboard* clipboard() const { return mClipboard; }

private:
    KT_Clipboard::Clipboard* mClipboard;
};
inline const KT_Clipboard::Clipboard& getClipboard(const std::shared_ptr<Session>& session)
{
    return session->getClipboard();
}
} // namespace KT::Paste
