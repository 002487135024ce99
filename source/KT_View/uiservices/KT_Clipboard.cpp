#include "KT_Clipboard.h"

namespace KT_Clipboard {

void Item::addString(const std::string& text, int type)
{
    mEntries.push_back({ type, text });
}

Item& Clipboard::addItem(const Item& item)
{
    mItems.push_back(item);
    ++mChangeCount;
    return mItems.back();
}

std::string Clipboard::getString(int type) const
{
    for (const Item& item : mItems)
        for (const Item::Entry& entry : item.getEntries())
            if (entry.type == type)
                return entry.text;
    return {};
}

void Clipboard::clear()
{
    mItems.clear();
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
    if (mClipboard.getItems().empty())
        return;
    KT_Clipboard::Clipboard& shared = KT_Clipboard::processClipboard();
    shared.clear();
    for (const KT_Clipboard::Item& item : mClipboard.getItems())
        shared.addItem(item);
}

KT::Paste::Session::Session()
    : mClipboard(KT_Clipboard::processClipboard())
{
}
