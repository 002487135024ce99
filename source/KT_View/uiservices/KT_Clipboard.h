#pragma once
// The clipboard the editor copies to and pastes from: items holding entries of
// numbered types (23: plain text). The process keeps one shared clipboard in
// place of the desktop's; copy and paste sessions work on copies of it.

#include <memory>
#include <string>
#include <vector>

namespace KT_Clipboard {

/** Entry type of plain text. */
inline constexpr int kTypeText = 23;

class Item {
public:
    struct Entry {
        int type = 0;
        std::string text;
    };
    /** Adds a text entry of the type. [main] */
    void addString(const std::string& text, int type);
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
