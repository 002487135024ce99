#pragma once
// The clipboard the editor copies to and pastes from: items holding entries of
// numbered types (23: plain text). The process keeps one shared clipboard in
// place of the desktop's; copy and paste sessions work on copies of it.

#include <memory>
#include <string>
#include <vector>

namespace KT_Clipboard {

/** Entry types: a folder, a sound-set archive, plain text. */
inline constexpr int kTypeFolder = 2;
inline constexpr int kTypeSoundset = 19;
inline constexpr int kTypeText = 23;

/** Entry kinds: a file or folder named by its path, a text. */
inline constexpr int kFileKind = 1;
inline constexpr int kStringKind = 3;

class Item {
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
    const std::vector<Entry>& getEntries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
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
    void clear();

private:
    std::vector<Item> mItems;
    int mChangeCount = 0;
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
