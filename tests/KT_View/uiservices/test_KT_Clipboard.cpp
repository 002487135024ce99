/*
 * Checks that additions made through a copy session reach the process-wide clipboard only when its
 * last handle goes, and that a paste session reads the contents as they were when it opened.
 */
#include "KT_Clipboard.h"

#include <gtest/gtest.h>

TEST(KT_Clipboard, CopySessionReplacesTheSharedClipboardWhenTheLastHandleGoes)
{
    KT_Clipboard::processClipboard().clear();
    {
        auto session = std::make_shared<KT::Copy::Session>();
        auto second = session;
        KT_Clipboard::Item item;
        item.addString("none", KT_Clipboard::kTypeText);
        KT::Copy::getClipboard(session).addItem(item);
        session.reset();
        EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kTypeText), "");
    }
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kTypeText), "none");

    // A paste session keeps what the clipboard held when it was opened.
    KT::Paste::Session paste;
    KT_Clipboard::processClipboard().clear();
    EXPECT_EQ(paste.getClipboard().getString(KT_Clipboard::kTypeText), "none");
    // A type without an entry reads as an empty string.
    EXPECT_EQ(paste.getClipboard().getString(7), "");
}
