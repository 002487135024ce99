/*
 * Checks the exchange between the clipboard model and the platform pasteboard, in both directions,
 * and the drag and copy sessions built on top of it. Items go out as pasteboard items, with plain
 * text supplied on request through a data provider, and come back as file or string entries. The
 * general pasteboard is shared by the whole process, so tests compare its change count with an
 * earlier reading or clear it first. The copy and paste sessions share one remembered change
 * count, which tells the program's own copies from foreign ones.
 */
#include "KT_CocoaClipboard.h"
#include "KT_DragDrop.h"

#include "PlatformDragging.h"
#include "PlatformPasteboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Answers requests for text at the time the pasteboard item is read. The clipboard is not owned:
// it has to be set before the first request and outlive the items.
struct Provider : platform::PasteboardItemDataProvider {
    KT_Clipboard::Clipboard* clipboard = nullptr;
    void provideDataForType(platform::Pasteboard*, platform::PasteboardItem& item, const std::string& type) override
    {
        // When the clipboard has no text for this item and type, nothing is set and the item stays
        // without that type.
        if (auto text = KT_Cocoa::Clipboard::stringForPasteboardItem(*clipboard, item, type))
            item.setString(type, *text);
    }
};

// Stands in for the source of a drag: beginDrag on the session core lets it fill the clipboard
// through writeItems.
struct WritingInitiator : KT_Clipboard::Initiator {
    std::string getDragLabel() override { return "two presets"; }
    int getAllowedOperations() override { return 2 | 4; }
    void writeItems(KT_Clipboard::Clipboard* target) override
    {
        KT_Clipboard::Clipboard& clipboard = *target;
        KT_Clipboard::Item item;
        item.addFile("/presets/a.preset", KT_Clipboard::kPreset);
        clipboard.addItem(item);
        clipboard.setOperations(2 | 4);
    }
};

} // namespace

TEST(CocoaClipboard, UrlToPathTakesFileUrlsOnly)
{
    EXPECT_EQ(KT_Cocoa::urlToPath("file:///tmp/a%20b/c.wav"), "/tmp/a b/c.wav");
    EXPECT_EQ(KT_Cocoa::urlToPath("https://example.org/x"), "");
    // An escape that is not two hexadecimal digits makes the whole URL unusable; no partly decoded
    // path comes back.
    EXPECT_EQ(KT_Cocoa::urlToPath("file:///bad%zz"), "");
}

TEST(CocoaClipboard, ItemsGoOutAsPasteboardItemsAndComeBack)
{
    KT_Clipboard::Clipboard clipboard;
    KT_Clipboard::Item file;
    file.addFile("/tmp/one two.wav", KT_Clipboard::kWav_Audio);
    clipboard.addItem(file);
    KT_Clipboard::Item text;
    text.addString("hello", KT_Clipboard::kText);
    text.addString("Filter", KT_Clipboard::kShortModuleName);
    clipboard.addItem(text);
    KT_Clipboard::Item nothing; // yields no pasteboard item
    nothing.addString("product", KT_Clipboard::kSubProduct);
    clipboard.addItem(nothing);

    auto provider = std::make_shared<Provider>();
    provider->clipboard = &clipboard;
    std::vector<platform::DraggingItem> items = KT_Cocoa::Clipboard::createDraggingItems(clipboard, provider);
    // Three items went in, but the one holding only a kSubProduct string has nothing to offer the
    // pasteboard and is left out, so later indexes still match the first two.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].item->stringForType(platform::kPasteboardTypeFileURL), "file:///tmp/one%20two.wav");
    EXPECT_EQ(items[1].item->stringForType(KT_Cocoa::kPasteboardTypeShortModuleName), "Filter");
    EXPECT_EQ(items[1].item->stringForType(platform::kPasteboardTypeString), "hello") << "through the provider";
    // The first item is a file, so a request for its text gives an empty optional.
    EXPECT_FALSE(KT_Cocoa::Clipboard::stringForPasteboardItem(clipboard, *items[0].item, platform::kPasteboardTypeString));

    platform::Pasteboard board("test");
    board.writeObjects({ items[0].item, items[1].item });
    KT_Clipboard::Clipboard back;
    KT_Cocoa::Clipboard::addItemsFromPasteboard(back, board, nullptr);
    ASSERT_EQ(back.getItems().size(), 2u);
    // The space escaped as %20 on the way out is a space again in the path.
    EXPECT_EQ(boost::get<KT_Clipboard::Path>(back.getItems()[0].getEntries().at(0).value).string(), "/tmp/one two.wav");
    EXPECT_EQ(*back.getItems()[0].userValue<KT_Clipboard::DropSource>(KT_Clipboard::kUD_DropSource), KT_Clipboard::kExternal);
    // Asked of the clipboard as a whole, the text is found although the first item holds only a
    // file.
    EXPECT_EQ(back.getString(KT_Clipboard::kText), "hello");
    EXPECT_EQ(back.getItems()[1].getString(KT_Clipboard::kShortModuleName), "Filter");

    // With the view manager's file typing.
    KT_Clipboard::Clipboard typed;
    std::vector<std::string> handed;
    KT_Cocoa::Clipboard::addItemsFromPasteboard(typed, board, [&](const std::vector<std::string>& paths, KT_Clipboard::Clipboard&) {
        handed.insert(handed.end(), paths.begin(), paths.end());
    });
    // With a callback, file paths are handed to it and are not added as items. This one adds
    // nothing itself, so only the text item remains in the clipboard.
    EXPECT_EQ(handed, (std::vector<std::string> { "/tmp/one two.wav" }));
    EXPECT_EQ(typed.getItems().size(), 1u) << "the text item";
}

TEST(CocoaClipboard, WriteToSystemClipboardReplacesTheGeneralPasteboard)
{
    KT_Clipboard::Clipboard clipboard;
    KT_Clipboard::Item text;
    text.addString("copied", KT_Clipboard::kText);
    clipboard.addItem(text);
    platform::Pasteboard& general = platform::Pasteboard::general();
    // Read beforehand, as other tests may already have changed the general pasteboard; only the
    // difference of one counts.
    const long before = general.changeCount();
    KT_Cocoa::Clipboard::writeToSystemClipboard(clipboard, nullptr);
    EXPECT_EQ(general.changeCount(), before + 1);
    EXPECT_EQ(general.stringForType(platform::kPasteboardTypeString), "copied");
}

TEST(DragSessionCore, ResetBeginDragAndFeedback)
{
    KT_DragDrop::SessionCore core;
    WritingInitiator initiator;
    core.mClipboard.setInitiator(&initiator);
    core.beginDrag();
    EXPECT_EQ(core.mClipboard.getItems().size(), 1u);
    EXPECT_EQ(core.mClipboard.getOperations(), 6);
    // Set by hand, so that reset has a state to undo.
    core.mState = KT_DragDrop::SessionCore::kSource;

    KT_DragDrop::Session session(&core);
    session.setFeedback({ 1, "Copy %s", "a.preset", "%s", KT_DragDrop::kOperationCopy });
    EXPECT_TRUE(core.mInfoTextUpdated);
    EXPECT_EQ(core.mInfo.validItems, 1);
    EXPECT_EQ(session.getOperation(), KT_DragDrop::kOperationCopy);
    // Lowered by hand to see whether the next call raises it. That call changes only the
    // operation, and the flag follows the text.
    core.mInfoTextUpdated = false;
    session.setFeedback({ 1, "Copy %s", "a.preset", "%s", KT_DragDrop::kOperationMove });
    EXPECT_FALSE(core.mInfoTextUpdated) << "same text";

    core.reset();
    EXPECT_EQ(core.mState, KT_DragDrop::SessionCore::kIdle);
    EXPECT_EQ(core.mClipboard.getItems().size(), 0u);
    EXPECT_EQ(core.mClipboard.getInitiator(), nullptr);
    EXPECT_EQ(core.mInfo.text, "Not Allowed");
    EXPECT_EQ(core.mInfo.operation, 0);
    // The text went from the copy message back to "Not Allowed", which counts as a change to show.
    EXPECT_TRUE(core.mInfoTextUpdated);

    KT_DragDrop::SessionCore bare;
    bare.beginDrag(); // no initiator: nothing
    EXPECT_EQ(bare.mClipboard.getItems().size(), 0u);
    bare.mInfo.text.clear();
    bare.reset();
    EXPECT_FALSE(bare.mInfoTextUpdated) << "an empty old message is no change worth showing";
}

TEST(ClipboardItem, PromisedFilesAreMadeOnDemand)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kt_promise_test";
    std::filesystem::create_directories(dir);
    KT_Clipboard::Item item;
    EXPECT_TRUE(item.getEntries().empty());
    // An item without a promise gives an empty optional.
    EXPECT_FALSE(item.getPromisedFile(dir.string()));
    item.addPromisedFile(
        [](KT_Clipboard::Item&, const KT_Clipboard::Path& folder) -> std::optional<KT_Clipboard::Path> {
            const std::string path = folder.string() + "/made.preset";
            std::ofstream(path) << "data";
            return KT_Clipboard::Path(path);
        },
        KT_Clipboard::kPreset);
    // The entry is marked as promised before any file exists; the callback runs only when the file
    // is asked for with a folder.
    EXPECT_TRUE(item.getEntries().front().promised);
    EXPECT_EQ(item.getPromisedFile(dir.string()).value().string(), (dir / "made.preset").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "made.preset"));
    KT_Clipboard::Item failing;
    failing.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) -> std::optional<KT_Clipboard::Path> {
        throw std::runtime_error("disk");
    },
        KT_Clipboard::kPreset);
    // The exception thrown by the callback must not leave getPromisedFile.
    EXPECT_FALSE(failing.getPromisedFile(dir.string())) << "a failing promise gives nothing";
    std::filesystem::remove_all(dir);
}

TEST(CocoaSessions, CopiesPublishOnThePasteboardAndPastesReadOnlyForeignChanges)
{
    platform::Pasteboard& general = platform::Pasteboard::general();
    general.clearContents();
    KT_Clipboard::Clipboard target;
    // Holds the pasteboard change count last written or read by a session. A copy stores it on
    // commit, and a paste reads the pasteboard only if the count has moved since.
    auto seen = std::make_shared<long>(0);

    const long untouched = general.changeCount();
    // The session is created and destroyed within this statement, so its commit runs at once with
    // nothing to write.
    std::make_shared<KT_Cocoa::CopySession>(&target, seen).reset();
    EXPECT_EQ(general.changeCount(), untouched) << "a session without additions writes nothing";
    EXPECT_EQ(*seen, 0);

    {
        auto session = std::make_shared<KT_Cocoa::CopySession>(&target, seen);
        auto second = session;
        KT::Copy::getClipboard(session).addItem(KT_Clipboard::Item().addString("copied", KT_Clipboard::kText));
        session.reset();
        EXPECT_TRUE(target.getItems().empty()) << "the commit waits for the last handle";
    }
    ASSERT_EQ(target.getItems().size(), 1u);
    ASSERT_EQ(general.pasteboardItems().size(), 1u);
    EXPECT_EQ(general.pasteboardItems()[0]->stringForType(platform::kPasteboardTypeString), "copied");
    EXPECT_EQ(*seen, general.changeCount());

    const uint64_t changes = target.getChangeCount();
    // This temporary opens and closes in one statement. The count still matches the one stored by
    // the copy, so the target is left untouched.
    KT_Cocoa::PasteSession { &target, seen };
    EXPECT_EQ(target.getChangeCount(), changes) << "our own copy is not read back";

    // Another program copies a text.
    general.clearContents();
    auto foreign = std::make_shared<platform::PasteboardItem>();
    foreign->setString(platform::kPasteboardTypeString, "from elsewhere");
    general.writeObjects({ foreign });
    {
        KT_Cocoa::PasteSession paste(&target, seen);
        // Clearing and writing from outside moved the count past the remembered one, so opening
        // this session reads the pasteboard.
        EXPECT_EQ(paste.getClipboard().getString(KT_Clipboard::kText), "from elsewhere");
        EXPECT_EQ(paste.getClipboard().getItems().size(), 1u) << "the old content was cleared";
    }
    const uint64_t afterRead = target.getChangeCount();
    KT_Cocoa::PasteSession { &target, seen };
    EXPECT_EQ(target.getChangeCount(), afterRead) << "read once only";
    // Leaves the shared pasteboard empty for the tests that follow.
    general.clearContents();
}
