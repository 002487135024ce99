/*
 * Checks the mapping between clipboard types and pasteboard identifiers in both directions, then
 * the label and frame given to a dragged item. The two directions are not mirror images: some
 * types can be read but have no identifier for writing, and packed folders come back as another
 * type.
 */
#include "KT_PasteboardTypes.h"

#include "KT_Clipboard.h"
#include "PlatformPasteboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace KT_Cocoa::Clipboard;
using KT_Clipboard::Type;

TEST(PasteboardTypes, EveryWrittenTypeReadsBackAsItselfButPackedFolders)
{
    std::set<std::string> identifiers;
    for (int t = 0; t <= 31; ++t) {
        const auto type = static_cast<Type>(t);
        const std::string identifier(pasteboardTypeFor(type));
        if (identifier.empty())
            continue;
        EXPECT_TRUE(identifiers.insert(identifier).second) << "shared identifier " << identifier;
        const std::optional<Type> back = typeForPasteboardType(identifier);
        // Ends the test on a missing type, since the next line dereferences back.
        ASSERT_TRUE(back) << t;
        EXPECT_EQ(*back, type == KT_Clipboard::kFolderPacked ? KT_Clipboard::kZIPArchive : type) << t;
    }
    // The loop skips types without an identifier, so the count catches one that lost its own.
    EXPECT_EQ(identifiers.size(), 16u);
    for (const char* promise : { platform::kPasteboardTypePromisedFileURL, platform::kPasteboardTypePromisedFileContentType })
        EXPECT_TRUE(identifiers.insert(promise).second) << "a promise type shares an identifier: " << promise;
    for (Type none : { KT_Clipboard::kNone, KT_Clipboard::kFile, KT_Clipboard::kZIPArchive, KT_Clipboard::kZ2IPreset,
                       KT_Clipboard::kTune, KT_Clipboard::kPrivate })
        EXPECT_TRUE(pasteboardTypeFor(none).empty()) << none;
    EXPECT_EQ(typeForPasteboardType(platform::kPasteboardTypeFileURL), KT_Clipboard::kFile);
    EXPECT_FALSE(typeForPasteboardType(platform::kPasteboardTypePromisedFileURL));
    EXPECT_FALSE(typeForPasteboardType(""));
}

TEST(PasteboardTypes, DraggedItemsAreLabelledAndFramed)
{
    using KT_Clipboard::Item;
    const Item text = Item().addString("x", KT_Clipboard::kText);
    // The flag chooses what happens when nothing names the item: false gives Item, true gives no
    // label.
    EXPECT_EQ(dragLabelFor(text, "", false), "Item");
    EXPECT_FALSE(dragLabelFor(text, "", true));
    EXPECT_EQ(dragLabelFor(text, "Presets", false), "Presets");
    EXPECT_EQ(dragLabelFor(Item().addFile("/p/Lead Synth.z2i", KT_Clipboard::kZ2IPreset), "", true), "Lead Synth.z2i");
    Item promised;
    promised.addPromisedFile([](Item&, const KT_Clipboard::Path&) { return std::nullopt; }, KT_Clipboard::kFolderPacked);
    promised.setUserData(KT_Clipboard::kUD_DropName, std::string("Bank"));
    EXPECT_EQ(dragLabelFor(promised, "", false), "Bank");

    const DragFrame frame = draggingFrame(10, 20, 32, 16, true, 50, 12);
    EXPECT_EQ(frame.x, 10);
    EXPECT_EQ(frame.y, 20);
    // The label's width is added with 4 more: 32 + 50 + 4 = 86. The height is the larger of the
    // two, 16 over 12 here and 14 over 0 below.
    EXPECT_EQ(frame.width, 32 + 50 + 4);
    EXPECT_EQ(frame.height, 16);
    EXPECT_EQ(draggingFrame(0, 0, 0, 0, true, 50, 14).height, 14);
    // A NaN label height must not spread into the frame, so the other height, 16, stands.
    EXPECT_EQ(draggingFrame(0, 0, 32, 16, true, 50, std::nanf("")).height, 16);
    EXPECT_EQ(draggingFrame(0, 0, 32, 16, false, 0, 0).width, 32);
}
