#pragma once
// The clipboard the editor copies to and pastes from: items holding entries of
// numbered types (23: plain text). The process keeps one shared clipboard in
// place of the desktop's; copy and paste sessions work on copies of it.

#include "KT_UserDataMixIn.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KT_Clipboard {

/** Entry types: a folder, a sound-set archive, plain text. */
inline constexpr int kTypeFolder = 2;
inline constexpr int kTypeSoundset = 19;
inline constexpr int kTypeText = 23;
inline constexpr int kTypeSubProduct = 28;
inline constexpr int kTypeShortModuleType = 29;

/** The user-data key telling where an item comes from, and its values. */
inline constexpr const char* kDropSourceKey = "DropSource";
enum DropSource : int { kDropSourceOutside = 0, kDropSourceView = 2 };

/** Allowed operations of a drag (bits, as the drag-and-drop operations). */
inline constexpr int kOperationsNone = 0;

class Clipboard;

/** Entry kinds: a file or folder named by its path, a text. */
inline constexpr int kFileKind = 1;
inline constexpr int kStringKind = 3;

/** Makes a promised file in a destination folder and answers its path, or nothing. */
using PromiseFunction = std::function<std::optional<std::string>(const std::string& destinationFolder)>;

class Item : public KT_UserDataMixIn {
public:
    struct Entry {
        int type = 0;
        std::string text;
        int kind = kStringKind;
        /** A promised entry is made only when asked for; until then it names no path. */
        bool promised = false;
        std::string path;
    };
    /** Adds a text entry of the type. [main] */
    void addString(const std::string& text, int type);
    /** Adds a file entry of the type naming the path (none for a promised one). [main] */
    void addFile(const std::string& path, int type, bool promised = false);
    /** Adds a promised file entry of the type, kept by the function that makes the file. [main] */
    void addPromisedFile(int type, PromiseFunction promise);
    const std::vector<Entry>& getEntries() const { return mEntries; }
    /** Whether the first entry is a promised one. */
    bool isFirstPromised() const { return !mEntries.empty() && mEntries.front().promised; }
    /** Keeps the promise: the path of the file written into the folder, or nothing (no promise, or it failed
        - never throws). [main] */
    std::optional<std::string> getPromisedFile(const std::string& destinationFolder) const;
    /** The text of the first text entry of the type. */
    std::optional<std::string> getString(int type) const;
    /** The path of the first plain file entry (of any type), and its type. */
    const Entry* firstFileEntry() const;

private:
    std::vector<Entry> mEntries;
    PromiseFunction mPromise;
};

/** The source of a drag: a control that offers items. */
class Initiator {
public:
    virtual ~Initiator() = default;
    /** A text naming what is dragged. */
    virtual std::string getDragLabel() = 0;
    /** Writes the dragged items and the allowed operations (setOperations) into the clipboard. */
    virtual void writeDragItems(Clipboard& clipboard) = 0;
    /** The drag ended: with the paths of local files that were moved out, and a flag. */
    virtual void dragEnded(const std::vector<std::string>& /*paths*/, bool /*flag*/) {}
};

class Clipboard {
public:
    /** Appends the item and counts the change; the stored item. [main] */
    Item& addItem(const Item& item);
    /** The text of that type from the first item with a text entry of it; empty when none. [main] */
    std::string getString(int type) const;
    const std::vector<Item>& getItems() const { return mItems; }
    /** Whether an item holds a file entry of the type, promised or not. [main] */
    bool hasFileEntry(int type) const;
    /** Per item in order, the path of its first plain file entry of the type. [main] */
    std::vector<std::string> getPaths(int type) const;
    int getChangeCount() const { return mChangeCount; }
    size_t getItemCount() const { return mItems.size(); }
    /** Empties the items and forgets the initiator and the allowed operations. [main] */
    void clear();
    void setInitiator(Initiator* initiator) { mInitiator = initiator; }
    Initiator* getInitiator() const { return mInitiator; }
    /** The allowed-operations mask (1 generic, 2 move, 4 copy, 8 link, 16 and 32 private). */
    int getOperations() const { return mOperations; }
    void setOperations(int operations) { mOperations = operations; }

private:
    std::vector<Item> mItems;
    int mChangeCount = 0;
    Initiator* mInitiator = nullptr;
    int mOperations = kOperationsNone;
};

/** The process's shared clipboard. [main] */
Clipboard& processClipboard();

} // namespace KT_Clipboard

namespace KT::Copy {
/** Collects items; they replace the shared clipboard's content when the last handle goes. [main] */
class Session {
public:
    ~Session();
    KT_Clipboard::Clipboard& getClipboard() { return mClipboard; }

private:
    KT_Clipboard::Clipboard mClipboard;
};
inline KT_Clipboard::Clipboard& getClipboard(const std::shared_ptr<Session>& session)
{
    return session->getClipboard();
}
} // namespace KT::Copy

namespace KT::Paste {
/** What the shared clipboard held when the session was opened. [main] */
class Session {
public:
    Session();
    const KT_Clipboard::Clipboard& getClipboard() const { return mClipboard; }

private:
    KT_Clipboard::Clipboard mClipboard;
};
inline const KT_Clipboard::Clipboard& getClipboard(const std::shared_ptr<Session>& session)
{
    return session->getClipboard();
}
} // namespace KT::Paste
