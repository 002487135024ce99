/*
 * Checks how clipboard items are turned into platform pasteboard items and read back, and how the
 * copy, paste and drag code builds on that. Written items carry one representation per entry;
 * reading turns representations into entries again and refines a file's type by the strings beside
 * it. Bridge tests use boards of their own, while the session and system clipboard tests share the
 * process-wide general pasteboard and therefore compare change counts with a value taken just
 * before. Items remember the pasteboard item made for them, which is how later requests for lazy
 * strings find their source.
 */
#include "KT_CocoaClipboard.h"
#include "KT_DragDrop.h"

#include "PlatformDragging.h"
#include "PlatformPasteboard.h"
#include "PlatformURL.h"
#include "PlatformX11Clipboard.h"
#include "PlatformX11Drag.h"
#include "KT_PasteboardTypes.h"
#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct Provider : platform::PasteboardItemDataProvider {
    KT_Clipboard::Clipboard* clipboard = nullptr;
    void provideDataForType(platform::Pasteboard*, platform::PasteboardItem& item, const std::string& type) override
    {
        if (auto text = KT_Cocoa::Clipboard::stringForPasteboardItem(*clipboard, item, type))
            item.setString(type, *text);
    }
};

// Fills the target when a drag begins, standing in for a view that offers one preset file.
struct WritingInitiator : KT_Clipboard::Initiator {
    std::string getDragLabel() override { return "two presets"; }
    int getAllowedOperations() override { return 2 | 4; }
    void writeItems(KT_Clipboard::Clipboard* target) override
    {
        KT_Clipboard::Clipboard& clipboard = *target;
        KT_Clipboard::Item item;
        item.addFile("/presets/a.preset", KT_Clipboard::kPreset);
        clipboard.addItem(item);
        // The mask is set together with the items, so getOperations() gives 2 | 4 = 6 after
        // beginDrag().
        clipboard.setOperations(2 | 4);
    }
};

} // namespace

TEST(CocoaClipboard, UrlToPathTakesFileUrlsOnly)
{
    // The escape %20 is decoded to a space, so the result can be used as a file system path.
    EXPECT_EQ(KT_Cocoa::urlToPath("file:///tmp/a%20b/c.wav"), "/tmp/a b/c.wav");
    EXPECT_EQ(KT_Cocoa::urlToPath("https://example.org/x"), "");
    // "zz" is not a hexadecimal pair, so the whole URL is refused and no half-decoded path comes
    // out.
    EXPECT_EQ(KT_Cocoa::urlToPath("file:///bad%zz"), "");
}

namespace {

// Builds an item as another program would, without any link to a clipboard item. The strings are
// set in the given order, which the reading tests depend on.
std::shared_ptr<platform::PasteboardItem> foreignItem(const std::vector<std::pair<std::string, std::string>>& strings)
{
    auto item = std::make_shared<platform::PasteboardItem>();
    for (const auto& [type, value] : strings)
        item->setString(type, value);
    return item;
}

// Starts from an empty clipboard, so a change count of 0 afterwards proves that reading added
// nothing.
KT_Clipboard::Clipboard readBack(const std::vector<std::shared_ptr<platform::PasteboardItem>>& items)
{
    platform::Pasteboard board("test");
    board.writeObjects(items);
    KT_Clipboard::Clipboard clipboard;
    KT_Cocoa::Clipboard::addItemsFromPasteboard(clipboard, board);
    return clipboard;
}

// Reduces an item to its kind and type pairs in entry order, so one comparison checks the number,
// the order and the refinement of entries.
std::vector<std::pair<int, int>> kindsAndTypes(const KT_Clipboard::Item& item)
{
    std::vector<std::pair<int, int>> out;
    for (const KT_Clipboard::Item::Entry& entry : item.getEntries())
        out.emplace_back(entry.kind, entry.type);
    return out;
}

// Counts requests and supplies no data, so a test can prove that reading did not trigger a
// promise.
struct NoProvider : platform::PasteboardItemDataProvider {
    int asked = 0;
    void provideDataForType(platform::Pasteboard*, platform::PasteboardItem&, const std::string&) override { ++asked; }
};

} // namespace

TEST(PasteboardBridge, APresetFileWithItsDescriptorsComesBackRefinedByItsModule)
{
    struct Case {
        const char* module;
        KT_Clipboard::Type expected;
    };
    // The file is added as kModulePreset in both cases. The short module type "main" turns it into
    // kZ2IPreset on reading, while "Filter" leaves it as it was.
    for (const Case& c : { Case { "main", KT_Clipboard::kZ2IPreset }, Case { "Filter", KT_Clipboard::kModulePreset } }) {
        KT_Clipboard::Clipboard clipboard;
        KT_Clipboard::Item item;
        // Each add call returns the item, so the order of the chain is the entry order that the
        // type list below must show.
        item.addFile("/presets/My Lead.z2i", KT_Clipboard::kModulePreset)
            .addString("Brindlesky", KT_Clipboard::kProduct)
            .addString("Brindlesky Stereo", KT_Clipboard::kSubProduct)
            .addString(c.module, KT_Clipboard::kShortModuleType);
        clipboard.addItem(item);
        const auto written = KT_Cocoa::Clipboard::createPasteboardItems(clipboard, nullptr);
        ASSERT_EQ(written.size(), 1u);
        // One identifier per entry, in entry order, with the file URL first.
        EXPECT_EQ(written[0]->types(),
            (std::vector<std::string> { platform::kPasteboardTypeFileURL, KT_Cocoa::Clipboard::kTypeProduct,
                KT_Cocoa::Clipboard::kTypeSubProduct, KT_Cocoa::Clipboard::kTypeShortModuleType }));
        EXPECT_EQ(written[0]->stringForType(platform::kPasteboardTypeFileURL), "file:///presets/My%20Lead.z2i");
        // Creating the pasteboard item stores its address in the clipboard item as user data. This
        // is a plain pointer without ownership; the vector keeps the object alive here.
        EXPECT_EQ(clipboard.getItems()[0].getUserData<const platform::PasteboardItem*>(
                      KT_Cocoa::Clipboard::kUD_NSPasteboardItem),
            written[0].get());

        const KT_Clipboard::Clipboard back = readBack(written);
        ASSERT_EQ(back.getItems().size(), 1u) << c.module;
        const KT_Clipboard::Item& read = back.getItems()[0];
        // Refinement replaces the type of the file entry in place; the strings that decided it
        // stay behind it as entries of their own.
        EXPECT_EQ(kindsAndTypes(read),
            (std::vector<std::pair<int, int>> { { KT_Clipboard::kFileKind, c.expected },
                { KT_Clipboard::kStringKind, KT_Clipboard::kProduct }, { KT_Clipboard::kStringKind, KT_Clipboard::kSubProduct },
                { KT_Clipboard::kStringKind, KT_Clipboard::kShortModuleType } }))
            << c.module;
        EXPECT_EQ(read.getPath().value().string(), "/presets/My Lead.z2i");
        EXPECT_EQ(read.getString(KT_Clipboard::kSubProduct), "Brindlesky Stereo");
        EXPECT_FALSE(read.hasUserData(KT_Clipboard::kUD_DropSource)) << "items read get no user data";
    }
}

TEST(PasteboardBridge, ForeignItemsBecomeOneEntryPerRepresentation)
{
    // The folder exists and its name contains a space, so its URL needs escaping and has to be
    // decoded again before the folder is recognised.
    const kt_test::TempFolder temp("kt_bridge_folder test");
    const std::filesystem::path& dir = temp.path();
    const std::string folderURL = "file://" + platform::percentEscapePath(dir.string());
    using Entries = std::vector<std::pair<int, int>>;
    // One foreign item per case. The strings keep their order, because text beside a file is
    // treated differently by position in these cases.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> strings;
        Entries expected; // empty: no item
    };
    // In the first case the text follows the URL and repeats its path, so one file entry remains.
    // In the fourth the text comes before the URL and both become entries. The paths under
    // /nowhere do not exist and still read as kFile.
    const Case cases[] = {
        { "file manager copy: URL plus its path as text",
            { { platform::kPasteboardTypeFileURL, "file:///nowhere/notes.txt" },
                { platform::kPasteboardTypeString, "/nowhere/notes.txt" } },
            { { KT_Clipboard::kFileKind, KT_Clipboard::kFile } } },
        { "a folder URL", { { platform::kPasteboardTypeFileURL, folderURL }, { platform::kPasteboardTypeString, dir.string() } },
            { { KT_Clipboard::kFileKind, KT_Clipboard::kFolder } } },
        { "text alone stays", { { platform::kPasteboardTypeString, "hello" } }, { { KT_Clipboard::kStringKind, KT_Clipboard::kText } } },
        { "text before a file stays",
            { { platform::kPasteboardTypeString, "hello" }, { platform::kPasteboardTypeFileURL, "file:///nowhere/a" } },
            { { KT_Clipboard::kStringKind, KT_Clipboard::kText }, { KT_Clipboard::kFileKind, KT_Clipboard::kFile } } },
        { "web URL is no file", { { platform::kPasteboardTypeFileURL, "https://example.org/a.z2i" } }, {} },
        { "a bad escape drops the URL", { { platform::kPasteboardTypeFileURL, "file:///a%zz.z2i" } }, {} },
        { "remote host", { { platform::kPasteboardTypeFileURL, "file://elsewhere/a.z2i" } }, {} },
        { "unknown identifiers", { { "org.example.private", "x" } }, {} },
        { "readerless zip and folder identifiers",
            { { platform::kPasteboardTypeZipArchive, "x" }, { platform::kPasteboardTypeFolder, "y" } }, {} },
        { "script and JSON",
            { { KT_Cocoa::Clipboard::kTypeScript, "run()" }, { KT_Cocoa::Clipboard::kTypeJSON, "{}" } },
            { { KT_Clipboard::kStringKind, KT_Clipboard::kQZM_Script }, { KT_Clipboard::kStringKind, KT_Clipboard::kJSON } } },
    };
    for (const Case& c : cases) {
        const KT_Clipboard::Clipboard back = readBack({ foreignItem(c.strings) });
        if (c.expected.empty()) {
            EXPECT_TRUE(back.getItems().empty()) << c.name;
            // Beyond having no items, the clipboard must not have been touched at all, so nobody
            // watching the change count is told of a change.
            EXPECT_EQ(back.getChangeCount(), 0u) << c.name;
            continue;
        }
        ASSERT_EQ(back.getItems().size(), 1u) << c.name;
        EXPECT_EQ(kindsAndTypes(back.getItems()[0]), c.expected) << c.name;
    }

    // Data readers: SVG and WAV bytes; MIDI data alone has no reader and adds nothing.
    auto data = std::make_shared<platform::PasteboardItem>();
    // Four bytes are enough, since the data comes back byte for byte.
    data->setData(platform::kPasteboardTypeWaveformAudio, { 'R', 'I', 'F', 'F' });
    auto midi = std::make_shared<platform::PasteboardItem>();
    midi->setData(platform::kPasteboardTypeMIDIAudio, { 'M', 'T', 'h', 'd' });
    // The MIDI item goes first, so skipping an item without a reader must not stop the items
    // behind it.
    const KT_Clipboard::Clipboard back = readBack({ midi, data });
    ASSERT_EQ(back.getItems().size(), 1u);
    EXPECT_EQ(back.getItems()[0].getData(KT_Clipboard::kWav_Audio), (KT_Clipboard::Bytes { 'R', 'I', 'F', 'F' }));
}

TEST(PasteboardBridge, AUriListOfSeveralFilesReadsAsOneItemPerFile)
{
    const kt_test::TempFolder temp("kt_bridge_several files");
    const std::filesystem::path& dir = temp.path();
    // Bank is the one entry made on disk, which lets it read as kFolder; the two text files are
    // missing and read as kFile.
    std::filesystem::create_directories(dir / "Bank");
    const std::string base = "file://" + platform::percentEscapePath(dir.string());
    // Four lines go in and the web URL is dropped, which leaves three items in the order of the
    // list.
    const KT_Clipboard::Clipboard back = readBack(platform::fileItemsFromUriList(
        base + "/Bank\r\nhttps://example.org/x.z2i\r\n" + base + "/notes.txt\r\n" + base + "/more%20notes.txt\r\n"));
    ASSERT_EQ(back.getItems().size(), 3u);
    const std::pair<const char*, KT_Clipboard::Type> expected[] = {
        { "Bank", KT_Clipboard::kFolder }, { "notes.txt", KT_Clipboard::kFile }, { "more notes.txt", KT_Clipboard::kFile } };
    for (size_t i = 0; i < 3; ++i) {
        const KT_Clipboard::Item& item = back.getItems()[i];
        EXPECT_EQ(kindsAndTypes(item), (std::vector<std::pair<int, int>> { { KT_Clipboard::kFileKind, expected[i].second } }))
            << i;
        // Falling back to an empty path makes a missing path show up as a failed comparison and
        // not as an exception.
        std::string path = item.getPath(expected[i].second).value_or(KT_Clipboard::Path()).string();
        if (path.size() > 1 && path.back() == '/')
            path.pop_back(); // a folder's URL ends in a slash
        EXPECT_EQ(path, (dir / expected[i].first).string()) << i;
    }
}

TEST(PasteboardBridge, PromisesAreDeclaredAndAFolderDatabaseComesBackAsAPromisedFolder)
{
    // Passed to the writer so that its counter shows later whether reading asked for promised
    // content.
    auto provider = std::make_shared<NoProvider>();
    KT_Clipboard::Clipboard clipboard;
    // The promises answer nothing, because this test is about how they are declared and not about
    // the files they make.
    auto nothing = [](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::optional<KT_Clipboard::Path>(); };
    KT_Clipboard::Item packed;
    packed.addPromisedFile(nothing, KT_Clipboard::kFolderPacked);
    clipboard.addItem(packed);
    KT_Clipboard::Item preset;
    preset.addPromisedFile(nothing, KT_Clipboard::kModulePreset);
    clipboard.addItem(preset);
    KT_Clipboard::Item database;
    // The database path beside the folder promise is what lets the item survive the round trip;
    // the two promises before it come back as nothing.
    database.addPromisedFile(nothing, KT_Clipboard::kFolder).addString("/db/Folder 7", KT_Clipboard::kFolderDBPath);
    clipboard.addItem(database);

    const auto written = KT_Cocoa::Clipboard::createPasteboardItems(clipboard, provider);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0]->stringForType(platform::kPasteboardTypePromisedFileContentType), platform::kPasteboardTypeZipArchive);
    // The preset still carries the content type, with an empty string. An absent value would not
    // compare equal to "".
    EXPECT_EQ(written[1]->stringForType(platform::kPasteboardTypePromisedFileContentType), "");
    EXPECT_TRUE(written[2]->hasType(platform::kPasteboardTypePromisedFileURL));

    const KT_Clipboard::Clipboard back = readBack(written);
    EXPECT_EQ(provider->asked, 0) << "reading never asks for a promised file";
    ASSERT_EQ(back.getItems().size(), 1u) << "content types alone make no entry";
    const KT_Clipboard::Item& read = back.getItems()[0];
    // The order changes on the way: the folder was added before its path, but on reading the
    // string is entry 0 and the promised folder entry 1.
    ASSERT_EQ(read.getEntries().size(), 2u);
    EXPECT_EQ(read.getString(KT_Clipboard::kFolderDBPath), "/db/Folder 7");
    EXPECT_TRUE(read.getEntries()[1].promised);
    EXPECT_EQ(read.getEntries()[1].type, KT_Clipboard::kFolder);
    // The function that makes the files does not travel over the pasteboard, so a promise read
    // back can be recognised but not fulfilled.
    EXPECT_FALSE(read.getPromisedFile("/tmp"));
}

TEST(PasteboardBridge, LazyStringsComeFromTheItemThePasteboardItemWasMadeFor)
{
    KT_Clipboard::Clipboard clipboard;
    clipboard.addItem(KT_Clipboard::Item().addString("first", KT_Clipboard::kText));
    clipboard.addItem(KT_Clipboard::Item().addString("{\"a\":1}", KT_Clipboard::kJSON).addString("second", KT_Clipboard::kText));
    // Gets no pasteboard item, so the clipboard also holds an item that remembers nothing.
    clipboard.addItem(KT_Clipboard::Item().addString("never written", KT_Clipboard::kText));
    std::vector<std::shared_ptr<platform::PasteboardItem>> written;
    // The cast is needed because getItems() gives const access while creating the pasteboard item
    // records its address in the clipboard item. The clipboard itself is not const, so the write
    // is allowed.
    for (size_t i = 0; i < 2; ++i)
        written.push_back(KT_Cocoa::Clipboard::createPasteboardItem(
            const_cast<KT_Clipboard::Item&>(clipboard.getItems()[i]), nullptr));

    // Compares addresses: the very item in the clipboard must be found, not an equal copy.
    EXPECT_EQ(KT_Cocoa::Clipboard::findItem(clipboard.getItems(), *written[1]), &clipboard.getItems()[1]);
    EXPECT_EQ(KT_Cocoa::Clipboard::stringForPasteboardItem(clipboard, *written[1], platform::kPasteboardTypeString), "second");
    EXPECT_EQ(KT_Cocoa::Clipboard::stringForPasteboardItem(clipboard, *written[1], "org.example.unknown"), "{\"a\":1}")
        << "an unknown identifier asks for the first entry's type";
    // JSON is a known identifier, so there is no fallback to the first entry as for an unknown
    // one. Item 0 holds just text and the answer is nothing.
    EXPECT_EQ(KT_Cocoa::Clipboard::stringForPasteboardItem(clipboard, *written[0], KT_Cocoa::Clipboard::kTypeJSON), std::nullopt);
    // No clipboard item remembers this one, so neither the lookup nor the string request may fall
    // back to another item.
    platform::PasteboardItem stranger;
    EXPECT_EQ(KT_Cocoa::Clipboard::findItem(clipboard.getItems(), stranger), nullptr);
    EXPECT_EQ(KT_Cocoa::Clipboard::stringForPasteboardItem(clipboard, stranger, platform::kPasteboardTypeString), std::nullopt);

    // A new pasteboard item replaces the one the item remembered.
    auto again = KT_Cocoa::Clipboard::createPasteboardItem(const_cast<KT_Clipboard::Item&>(clipboard.getItems()[0]), nullptr);
    // The earlier pasteboard item is still alive, yet requests through it no longer find a source.
    EXPECT_EQ(KT_Cocoa::Clipboard::findItem(clipboard.getItems(), *written[0]), nullptr);
    EXPECT_EQ(KT_Cocoa::Clipboard::findItem(clipboard.getItems(), *again), &clipboard.getItems()[0]);
}

TEST(PasteboardBridge, DamagedUriListsAndPrivatePayloadsNeverYieldPartialItems)
{
    // Uri-list texts from other programs, cut and with bytes changed: a file entry only ever comes from a local
    // file URL and names an absolute path.
    const std::string uris[] = { "file:///presets/A%20b.z2i", "file://localhost/x/y.wav", "file:///%E2%82%AC.mid" };
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    // Unsigned 32-bit arithmetic wraps around without undefined behaviour. Each call advances the
    // seed and returns it.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const std::string& uri : uris) {
        // The bound is inclusive: n = 0 gives an empty string and n = uri.size() the whole URL.
        for (size_t n = 0; n <= uri.size(); ++n) {
            // Round 0 tests the bare cut; rounds 1 to 3 also overwrite one byte at a generated
            // position.
            for (int round = 0; round < 4; ++round) {
                std::string damaged = uri.substr(0, n);
                if (round > 0 && !damaged.empty())
                    damaged[next() % damaged.size()] = static_cast<char>(next() & 0xFF);
                const KT_Clipboard::Clipboard back = readBack({ foreignItem({ { platform::kPasteboardTypeFileURL, damaged } }) });
                // A single URL may be dropped, but can never become more than one item.
                ASSERT_LE(back.getItems().size(), 1u);
                if (back.getItems().empty())
                    continue;
                const std::string path = back.getItems()[0].getPath().value_or(KT_Clipboard::Path()).string();
                EXPECT_EQ(path.front(), '/') << damaged;
                // Searching backwards from position 0 can match at the start alone, which makes
                // this a prefix test.
                EXPECT_EQ(damaged.rfind("file:", 0), 0u) << damaged;
            }
        }
    }

    // The private payload another instance sends: damaged copies decode to nothing or to whole items.
    KT_Clipboard::Clipboard clipboard;
    // The module type "main" is included so that the intact payload can prove refinement at the
    // end of the test.
    clipboard.addItem(KT_Clipboard::Item()
                          .addFile("/presets/Lead.z2i", KT_Clipboard::kModulePreset)
                          .addString("Brindlesky", KT_Clipboard::kSubProduct)
                          .addString("main", KT_Clipboard::kShortModuleType));
    clipboard.addItem(KT_Clipboard::Item().addString("text", KT_Clipboard::kText));
    platform::Pasteboard source("source");
    source.writeObjects(KT_Cocoa::Clipboard::createPasteboardItems(clipboard, nullptr));
    const std::vector<uint8_t> payload = platform::encodePasteboardItems(source);
    // Every n serves two kinds of damage: the payload cut to its first n bytes, and the full
    // payload with byte n changed.
    for (size_t n = 0; n < payload.size(); ++n) {
        const std::vector<uint8_t> cut(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
        // Every proper prefix must be refused as a whole; returning the items read so far would
        // paste half a selection.
        EXPECT_FALSE(platform::decodePasteboardItems(cut)) << "cut at " << n;
        std::vector<uint8_t> flipped = payload;
        // The mask is 1 plus a remainder from 0 to 254, so it lies between 1 and 255. It is never
        // 0, and the byte really changes.
        flipped[n] ^= static_cast<uint8_t>(1u + next() % 255u);
        // A changed byte inside a text can still decode, so acceptance is allowed. What matters is
        // that no more than the two original items appear and that none is empty.
        if (auto items = platform::decodePasteboardItems(flipped)) {
            const KT_Clipboard::Clipboard back = readBack(*items);
            EXPECT_LE(back.getItems().size(), 2u);
            for (const KT_Clipboard::Item& item : back.getItems())
                EXPECT_FALSE(item.getEntries().empty());
        }
    }
    // The undamaged payload has to decode, otherwise the refusals above would prove nothing.
    const auto whole = platform::decodePasteboardItems(payload);
    ASSERT_TRUE(whole);
    const KT_Clipboard::Clipboard back = readBack(*whole);
    ASSERT_EQ(back.getItems().size(), 2u);
    EXPECT_EQ(back.getItems()[0].getEntries().front().type, KT_Clipboard::kZ2IPreset);
}

TEST(CocoaClipboard, WriteToSystemClipboardReplacesTheGeneralPasteboard)
{
    KT_Clipboard::Clipboard clipboard;
    KT_Clipboard::Item text;
    text.addString("copied", KT_Clipboard::kText);
    clipboard.addItem(text);
    platform::Pasteboard& general = platform::Pasteboard::general();
    // Other tests write to this board too, so the count is compared with its value just before the
    // write.
    const long before = general.changeCount();
    KT_Cocoa::Clipboard::writeToSystemClipboard(clipboard, nullptr);
    // Replacing the old content and writing the new must count as one change, not two.
    EXPECT_EQ(general.changeCount(), before + 1);
    EXPECT_EQ(general.stringForType(platform::kPasteboardTypeString), "copied");
}

TEST(DragSessionCore, ResetBeginDragAndFeedback)
{
    KT_DragDrop::SessionCore core;
    WritingInitiator initiator;
    // Has to come before beginDrag(), which asks the initiator to write the items; the bare core
    // below shows that nothing happens without one.
    core.mClipboard.setInitiator(&initiator);
    core.beginDrag();
    EXPECT_EQ(core.mClipboard.getItems().size(), 1u);
    EXPECT_EQ(core.mClipboard.getOperations(), 6);
    // Set by hand so that the return to kIdle in reset() can be seen.
    core.mState = KT_DragDrop::SessionCore::kSource;

    KT_DragDrop::Session session(&core);
    // The first value becomes validItems and the last one the session's operation. The text
    // differs from the old one, so the update flag goes up.
    session.setFeedback({ 1, "Copy %s", "a.preset", "%s", KT_DragDrop::kOperationCopy });
    EXPECT_TRUE(core.mInfoTextUpdated);
    EXPECT_EQ(core.mInfo.validItems, 1);
    EXPECT_EQ(session.getOperation(), KT_DragDrop::kOperationCopy);
    // Lowered by hand, so the next call has to raise it again if it sees a change.
    core.mInfoTextUpdated = false;
    // Just the operation differs from the call before. The flag follows the text alone and stays
    // down.
    session.setFeedback({ 1, "Copy %s", "a.preset", "%s", KT_DragDrop::kOperationMove });
    EXPECT_FALSE(core.mInfoTextUpdated) << "same text";

    // Clears the items, forgets the initiator and puts the default message back. That message
    // differs from "Copy %s", so the flag is raised.
    core.reset();
    EXPECT_EQ(core.mState, KT_DragDrop::SessionCore::kIdle);
    EXPECT_EQ(core.mClipboard.getItems().size(), 0u);
    EXPECT_EQ(core.mClipboard.getInitiator(), nullptr);
    EXPECT_EQ(core.mInfo.text, "Not Allowed");
    EXPECT_EQ(core.mInfo.operation, 0);
    EXPECT_TRUE(core.mInfoTextUpdated);

    KT_DragDrop::SessionCore bare;
    bare.beginDrag(); // no initiator: nothing
    EXPECT_EQ(bare.mClipboard.getItems().size(), 0u);
    // An empty message is the special case: reset() changes the text but must leave the flag down.
    bare.mInfo.text.clear();
    bare.reset();
    EXPECT_FALSE(bare.mInfoTextUpdated) << "an empty old message is no change worth showing";
}

TEST(ClipboardItem, PromisedFilesAreMadeOnDemand)
{
    const kt_test::TempFolder temp("kt_promise_test");
    const std::filesystem::path& dir = temp.path();
    KT_Clipboard::Item item;
    EXPECT_TRUE(item.getEntries().empty());
    EXPECT_FALSE(item.getPromisedFile(dir.string()));
    item.addPromisedFile(
        [](KT_Clipboard::Item&, const KT_Clipboard::Path& folder) -> std::optional<KT_Clipboard::Path> {
            const std::string path = folder.string() + "/made.preset";
            // The stream is a temporary and closes at the end of the statement, so the data is
            // written before the path is returned.
            std::ofstream(path) << "data";
            return KT_Clipboard::Path(path);
        },
        KT_Clipboard::kPreset);
    // The entry is marked as promised before anything exists on disk; the file appears when
    // getPromisedFile() runs the function with a folder.
    EXPECT_TRUE(item.getEntries().front().promised);
    EXPECT_EQ(item.getPromisedFile(dir.string()).value().string(), (dir / "made.preset").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "made.preset"));
    KT_Clipboard::Item failing;
    failing.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) -> std::optional<KT_Clipboard::Path> {
        // The exception must stop inside getPromisedFile() and turn into an empty result.
        throw std::runtime_error("disk");
    },
        KT_Clipboard::kPreset);
    EXPECT_FALSE(failing.getPromisedFile(dir.string())) << "a failing promise gives nothing";
}

TEST(CocoaSessions, CopiesPublishOnThePasteboardAndPastesReadOnlyForeignChanges)
{
    platform::Pasteboard& general = platform::Pasteboard::general();
    general.clearContents();
    KT_Clipboard::Clipboard target;
    // Holds the pasteboard change count that the sessions last wrote or read. It is shared, so a
    // paste session can tell content already known from a foreign change.
    auto seen = std::make_shared<long>(0);

    // Taken after the clearing above, so that call cannot be mistaken for a write by the session.
    const long untouched = general.changeCount();
    // The session is created and loses its single handle in one statement, which runs its commit
    // with nothing added.
    std::make_shared<KT_Cocoa::CopySession>(&target, seen).reset();
    EXPECT_EQ(general.changeCount(), untouched) << "a session without additions writes nothing";
    EXPECT_EQ(*seen, 0);

    {
        auto session = std::make_shared<KT_Cocoa::CopySession>(&target, seen);
        // A second handle keeps the session alive past the reset below, so the commit happens when
        // this one leaves the scope.
        auto second = session;
        KT::Copy::getClipboard(session).addItem(KT_Clipboard::Item().addString("copied", KT_Clipboard::kText));
        session.reset();
        EXPECT_TRUE(target.getItems().empty()) << "the commit waits for the last handle";
    }
    ASSERT_EQ(target.getItems().size(), 1u);
    ASSERT_EQ(general.pasteboardItems().size(), 1u);
    EXPECT_EQ(general.pasteboardItems()[0]->stringForType(platform::kPasteboardTypeString), "copied");
    // The commit records its own change count, which is how the following paste recognises the
    // content as ours.
    EXPECT_EQ(*seen, general.changeCount());

    const uint64_t changes = target.getChangeCount();
    // A temporary session: reading happens on construction, and since the counts match there is
    // nothing to read.
    KT_Cocoa::PasteSession { &target, seen };
    EXPECT_EQ(target.getChangeCount(), changes) << "our own copy is not read back";

    // Another program copies a text.
    general.clearContents();
    auto foreign = std::make_shared<platform::PasteboardItem>();
    foreign->setString(platform::kPasteboardTypeString, "from elsewhere");
    // Writing directly to the board leaves the remembered count behind, just as a copy in another
    // program would.
    general.writeObjects({ foreign });
    {
        KT_Cocoa::PasteSession paste(&target, seen);
        EXPECT_EQ(paste.getClipboard().getString(KT_Clipboard::kText), "from elsewhere");
        EXPECT_EQ(paste.getClipboard().getItems().size(), 1u) << "the old content was cleared";
    }
    // The paste above also updated the remembered count, so a further session finds no news and
    // leaves the clipboard as it is.
    const uint64_t afterRead = target.getChangeCount();
    KT_Cocoa::PasteSession { &target, seen };
    EXPECT_EQ(target.getChangeCount(), afterRead) << "read once only";
    // Leaves the shared pasteboard empty for whatever test runs next.
    general.clearContents();
}
