/*
 * Exercises the ways data leaves and enters the program: pasteboards and their items, drag
 * sessions, a private byte format, URI lists, and files saved straight into a folder. A promised
 * type has a provider instead of a value; reading the type calls the provider, which sets the
 * value on the item. Drag sessions carry their items on the shared drag pasteboard. The test
 * doubles log the calls they get, so the tests can compare order and number as well as results.
 */
#include "PlatformDragging.h"
#include "PlatformPasteboard.h"
#include "PlatformX11Clipboard.h"
#include "PlatformX11Drag.h"
#include "PlatformURL.h"
#include "../../support/TempFolder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Counts how often it is asked for a value and how often it is told that its work is over. With an
// empty answer it leaves the item as it was, which stands for a provider that fails to deliver.
struct CountingProvider : PasteboardItemDataProvider {
    int asked = 0;
    int finished = 0;
    std::string answer = "lazy";
    void provideDataForType(Pasteboard*, PasteboardItem& item, const std::string& type) override
    {
        ++asked;
        if (!answer.empty())
            item.setString(type, answer);
    }
    void pasteboardFinishedWithDataProvider(Pasteboard*) override { ++finished; }
};

} // namespace

TEST(Pasteboard, ChangeCountItemsAndTypes)
{
    Pasteboard board("test");
    EXPECT_EQ(board.changeCount(), 0);
    EXPECT_FALSE(board.stringForType(kPasteboardTypeString));
    int changes = 0;
    board.onChange = [&](Pasteboard&) { ++changes; };
    EXPECT_EQ(board.clearContents(), 1);
    board.setString("hello", kPasteboardTypeString);
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), "hello");
    EXPECT_EQ(board.changeCount(), 1) << "only clearContents changes the owner";

    auto a = std::make_shared<PasteboardItem>();
    a->setString("com.y-zo.preset", "/p/a.preset");
    a->setData("public.png", { 1, 2, 3 });
    auto b = std::make_shared<PasteboardItem>();
    b->setString(kPasteboardTypeString, "second");
    // Removes the earlier string, so that the count of two below covers just the new items.
    board.clearContents();
    ASSERT_TRUE(board.writeObjects({ a, b }));
    EXPECT_EQ(board.pasteboardItems().size(), 2u);
    // The string type of the second item is absent, because the board's list speaks for its first
    // item.
    EXPECT_EQ(board.types(), (std::vector<std::string> { "com.y-zo.preset", "public.png" }));
    EXPECT_EQ(a->dataForType("public.png"), (std::vector<uint8_t> { 1, 2, 3 }));
    // An item answers for itself alone, although its neighbour on the board holds a string.
    EXPECT_FALSE(a->stringForType(kPasteboardTypeString));

    Pasteboard other("other");
    // The item still belongs to the first board, so this write is refused.
    EXPECT_FALSE(other.writeObjects({ a })) << "an item lives on one pasteboard at a time";
    // The four notices are two clears, one setString and one writeObjects. The change count, in
    // contrast, has risen only with the two clears.
    EXPECT_EQ(changes, 4);
}

TEST(Pasteboard, LazyProvidersAreAskedOnFirstReadAndReleasedOnClear)
{
    Pasteboard board("test");
    auto provider = std::make_shared<CountingProvider>();
    auto item = std::make_shared<PasteboardItem>();
    item->setString(kPasteboardTypeFileURL, "file:///x");
    EXPECT_FALSE(item->setDataProvider(nullptr, { kPasteboardTypeString }));
    // The file URL already has a value, so just the string type becomes a promise. The type list
    // below therefore names the URL once and keeps it in front.
    ASSERT_TRUE(item->setDataProvider(provider, { kPasteboardTypeString, kPasteboardTypeFileURL }));
    // Writing the item and listing its types must not call the provider; the first read of the
    // promised type does.
    board.writeObjects({ item });
    EXPECT_EQ(item->types(), (std::vector<std::string> { kPasteboardTypeFileURL, kPasteboardTypeString }));
    EXPECT_EQ(provider->asked, 0);
    EXPECT_EQ(item->stringForType(kPasteboardTypeFileURL), "file:///x") << "a set value is not promised";
    EXPECT_EQ(provider->asked, 0);
    EXPECT_EQ(item->stringForType(kPasteboardTypeString), "lazy");
    EXPECT_EQ(item->stringForType(kPasteboardTypeString), "lazy");
    EXPECT_EQ(provider->asked, 1) << "once supplied, the value stays";

    auto empty = std::make_shared<CountingProvider>();
    empty->answer.clear();
    auto second = std::make_shared<PasteboardItem>();
    second->setDataProvider(empty, { "a", "b" });
    // Added without a clear, so both items are still on the board when it is cleared at the end.
    // By then the first provider has met its promise, while this one still has types outstanding.
    board.writeObjects({ second });
    EXPECT_FALSE(second->stringForType("a")) << "a provider that supplies nothing gives nothing";

    board.clearContents();
    EXPECT_EQ(provider->finished, 0) << "the supplied type holds no provider any more";
    EXPECT_EQ(empty->finished, 1) << "told once, though it promised two types";
}

namespace {

// Logs the context of each mask request and the operation each session ends with. A session
// reports to it even from its destructor, so it has to outlive the session.
struct Source : DraggingSource {
    uint32_t mask = kDragOperationCopy | kDragOperationMove;
    std::vector<uint32_t> ended;
    std::vector<DraggingContext> contexts;
    uint32_t sourceOperationMask(DraggingSession&, DraggingContext context) override
    {
        contexts.push_back(context);
        return mask;
    }
    void draggingSessionEnded(DraggingSession&, cg::Point, uint32_t operation) override { ended.push_back(operation); }
};

// Logs its calls by name. The answer is a plain field, so a test can change what the target
// accepts between two moves.
struct Destination : DraggingDestination {
    std::vector<std::string> calls;
    uint32_t answer = kDragOperationCopy;
    bool perform = true;
    uint32_t draggingEntered(DraggingInfo&) override
    {
        calls.push_back("entered");
        return answer;
    }
    uint32_t draggingUpdated(DraggingInfo&) override
    {
        calls.push_back("updated");
        return answer;
    }
    void draggingExited(DraggingInfo&) override { calls.push_back("exited"); }
    bool prepareForDragOperation(DraggingInfo&) override
    {
        calls.push_back("prepare");
        return true;
    }
    bool performDragOperation(DraggingInfo&) override
    {
        calls.push_back("perform");
        return perform;
    }
    void concludeDragOperation(DraggingInfo&) override { calls.push_back("conclude"); }
    void draggingEnded(DraggingInfo&) override { calls.push_back("ended"); }
};

std::shared_ptr<PasteboardItem> textItem(const std::string& text)
{
    auto item = std::make_shared<PasteboardItem>();
    item->setString(kPasteboardTypeString, text);
    return item;
}

} // namespace

TEST(DraggingSession, EnterUpdateExitAndDropInOrder)
{
    Source source;
    Destination first, second;
    auto session = DraggingSession::begin({ { textItem("x"), {} } }, &source);
    ASSERT_TRUE(session);
    EXPECT_EQ(Pasteboard::drag().stringForType(kPasteboardTypeString), "x");
    // The first move onto a target counts as entering it; a further move onto the same target is
    // an update. The result is the target's answer limited to what the source allows.
    EXPECT_EQ(session->moveTo(&first, { 1, 1 }, DraggingContext::WithinApplication), kDragOperationCopy);
    session->moveTo(&first, { 2, 2 }, DraggingContext::WithinApplication);
    // A change of target sends an exit to the old one and an enter to the new one, with no update
    // for either.
    session->moveTo(&second, { 3, 3 }, DraggingContext::WithinApplication);
    second.answer = kDragOperationLink; // not allowed by the source
    EXPECT_EQ(session->moveTo(&second, { 4, 4 }, DraggingContext::WithinApplication), kDragOperationNone);
    // The source allows copy and move, so the private bit is masked away and move remains.
    second.answer = kDragOperationMove | kDragOperationPrivate;
    EXPECT_EQ(session->moveTo(&second, { 4, 4 }, DraggingContext::WithinApplication), kDragOperationMove);
    // The drop takes no operation from the caller here; it carries out the one settled by the last
    // move.
    EXPECT_EQ(session->drop({ 40, 40 }), kDragOperationMove);
    EXPECT_EQ(first.calls, (std::vector<std::string> { "entered", "updated", "exited" }));
    EXPECT_EQ(second.calls,
        (std::vector<std::string> { "entered", "updated", "updated", "prepare", "perform", "conclude", "ended" }));
    EXPECT_EQ(source.ended, (std::vector<uint32_t> { kDragOperationMove }));
    EXPECT_EQ(session->drop({}), kDragOperationNone) << "a session ends once";
    EXPECT_EQ(source.ended.size(), 1u);
}

TEST(DraggingSession, RefusedDropsCancelAndDropsOutsideTheProcess)
{
    Source source;
    Destination target;
    // A target that accepts nothing turns the drop into a cancel. It is still told that the drag
    // ended, but gets no exit call.
    target.answer = kDragOperationNone;
    auto refused = DraggingSession::begin({ { textItem("x"), {} } }, &source);
    refused->moveTo(&target, {}, DraggingContext::WithinApplication);
    EXPECT_EQ(refused->drop({}), kDragOperationNone);
    EXPECT_EQ(target.calls, (std::vector<std::string> { "entered", "ended" })) << "no prepare without an operation";

    auto outside = DraggingSession::begin({ { textItem("x"), {} } }, &source);
    outside->moveTo(nullptr, {}, DraggingContext::OutsideApplication);
    // With no target in this process, the second argument carries the operation that the other
    // program reported.
    EXPECT_EQ(outside->drop({}, kDragOperationMove), kDragOperationMove) << "another program took it";
    EXPECT_EQ(source.contexts.back(), DraggingContext::OutsideApplication);

    {
        auto dropped = DraggingSession::begin({ { textItem("x"), {} } }, &source);
    } // destroyed while running: cancelled
    // One entry per session in order: the refused drop, the move made outside, and the session
    // destroyed before any drop.
    EXPECT_EQ(source.ended, (std::vector<uint32_t> { kDragOperationNone, kDragOperationMove, kDragOperationNone }));
    // A session needs at least one item and a source; without either, none is started.
    EXPECT_FALSE(DraggingSession::begin({}, &source));
    EXPECT_FALSE(DraggingSession::begin({ { textItem("x"), {} } }, nullptr));
}

TEST(DraggingSession, ForeignDragHasNoSourceAndItsOwnMask)
{
    Destination target;
    // With no source to ask, the mask given at the start does the limiting: copy and generic, cut
    // by generic, leave generic.
    target.answer = kDragOperationCopy | kDragOperationGeneric;
    auto session = DraggingSession::beginForeign({ textItem("file") }, kDragOperationGeneric);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->draggingSource(), nullptr);
    EXPECT_EQ(session->draggingSourceOperationMask(), kDragOperationGeneric);
    EXPECT_EQ(session->moveTo(&target, {}, DraggingContext::WithinApplication), kDragOperationGeneric);
    EXPECT_EQ(session->drop({}), kDragOperationGeneric);
}

TEST(PasteboardPrivateType, RoundTripAndDamagedBytes)
{
    Pasteboard board("source");
    auto provider = std::make_shared<CountingProvider>();
    auto a = std::make_shared<PasteboardItem>();
    a->setString(kPasteboardTypeString, "h\xC3\xA9llo");
    // The bytes 0 and 255 show that values are stored by length and not as terminated text.
    a->setData("public.png", { 0, 1, 2, 255 });
    // One provider promises both types, but encoding asks just for the first. Reading a promised
    // file URL can make a provider write a file, as FileWritingProvider below does.
    a->setDataProvider(provider, { "lazy.type", kPasteboardTypePromisedFileURL });
    auto b = std::make_shared<PasteboardItem>();
    b->setString("com.y-zo.preset", "/p/x.preset");
    board.writeObjects({ a, b });

    const std::vector<uint8_t> bytes = encodePasteboardItems(board);
    const auto items = decodePasteboardItems(bytes);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0]->types(), (std::vector<std::string> { kPasteboardTypeString, "public.png", "lazy.type" }))
        << "promised values are supplied; promised file URLs left out";
    EXPECT_EQ((*items)[0]->stringForType(kPasteboardTypeString), "h\xC3\xA9llo");
    EXPECT_EQ((*items)[0]->dataForType("public.png"), (std::vector<uint8_t> { 0, 1, 2, 255 }));
    EXPECT_EQ((*items)[0]->stringForType("lazy.type"), "lazy");
    EXPECT_EQ((*items)[1]->stringForType("com.y-zo.preset"), "/p/x.preset");

    // Every truncation and every flipped byte: either refused or read, never a crash or a huge allocation.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decodePasteboardItems(cut)) << "cut at " << n;
    }
    // Flips the lowest bit, the highest bit and then all bits of each byte. The result is ignored,
    // because a flip inside a stored value can still decode, to a different value.
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t flip : { uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF) }) {
            std::vector<uint8_t> damaged = bytes;
            damaged[i] ^= flip;
            (void)decodePasteboardItems(damaged);
        }
    }
    // The decoder has to use up its input exactly, so one extra byte is enough for a refusal.
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(decodePasteboardItems(trailing));
    // The header is followed by a count of 4294967295 and no items, so the count has to be checked
    // against the bytes at hand before memory is reserved for it.
    std::vector<uint8_t> hugeCount = { 'Y', 'Z', 'P', 'B', 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_FALSE(decodePasteboardItems(hugeCount));
    Pasteboard empty("empty");
    // An empty board gives valid bytes that decode to an empty list, which is distinct from the
    // missing result of a refusal.
    const auto none = decodePasteboardItems(encodePasteboardItems(empty));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(UriList, FilePathsOnly)
{
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    // Comments, blank lines, web addresses and foreign hosts are skipped, while an empty host and
    // localhost both mean this machine. Lines may end in CRLF or a bare LF. An escape that is
    // malformed, cut short or stands for a NUL drops its own line and not the rest of the list;
    // %E2%82%AC decodes to the three UTF-8 bytes of the euro sign. The scheme is matched in lower
    // case, so the last row keeps only the root folder.
    const Case cases[] = {
        { "# comment\r\nfile:///a%20b/c.wav\r\nhttps://x.org/y\r\n\r\nfile:///d\nfile:///bad%zz\r\n", { "/a b/c.wav", "/d" } },
        { "", {} },
        { "file://localhost/x/y.mid\r\nfile://other-host/x/y.mid", { "/x/y.mid" } },
        { "file:///cut%2\r\nfile:///nul%00name\r\nfile:///%E2%82%AC.z2i", { "/\xE2\x82\xAC.z2i" } },
        { "file:\r\nfile://\r\nfile:///\r\nFILE:///upper", { "/" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathsFromUriList(c.list), c.paths) << c.list;
}

TEST(UriList, SeveralFilesBecomeOneItemEach)
{
    // The items keep the URLs as written, so %20 stays escaped here, unlike in the decoded paths
    // above. The web address between the two files is skipped without disturbing their order.
    const auto items = fileItemsFromUriList("file:///presets/A.z2i\r\nhttps://x.org/y\r\nfile:///presets/B%20c.z2i\r\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->types(), (std::vector<std::string> { kPasteboardTypeFileURL }));
    EXPECT_EQ(items[0]->stringForType(kPasteboardTypeFileURL), "file:///presets/A.z2i");
    EXPECT_EQ(items[1]->stringForType(kPasteboardTypeFileURL), "file:///presets/B%20c.z2i");
    EXPECT_TRUE(fileItemsFromUriList("# nothing\r\n").empty());
}

TEST(DirectSave, TheFolderOfAFileUrlOfThisMachineOnly)
{
    const kt_test::TempFolder temp("kt direct save");
    const std::filesystem::path& dir = temp.path();
    char host[256] = {};
    // The length passed leaves the zeroed last byte alone, because gethostname need not terminate
    // a name it had to cut.
    gethostname(host, sizeof host - 1);
    // The folder's name contains spaces, so the URL needs the escaped form while the expected
    // result is the plain path.
    const std::string escaped = percentEscapePath(dir.string());
    const std::string folder = dir.string();
    // The named file does not exist in any of the cases; it is the folder around it that has to.
    // An empty host, localhost and this machine's own name are accepted. Another host, another
    // scheme, a missing folder, an escaped NUL and a malformed escape give no folder.
    struct Case {
        std::string url;
        std::optional<std::string> folder;
    } cases[] = {
        { "file://" + escaped + "/Warm.preset", folder },
        { "file://localhost" + escaped + "/Warm.preset", folder },
        { std::string("file://") + host + escaped + "/Warm.preset", folder },
        { "file://elsewhere" + escaped + "/Warm.preset", std::nullopt },
        { "http://example.invalid" + escaped + "/Warm.preset", std::nullopt },
        { "file://" + escaped + "/missing/Warm.preset", std::nullopt },
        { "file:///tmp/kt%00direct/Warm.preset", std::nullopt },
        { "file://" + escaped + "%zz/Warm.preset", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(directSaveFolder(c.url), c.folder) << c.url;
}

namespace {

/** Writes its item's file into the paste location when the promise is read, as the editor's provider does. */
struct FileWritingProvider : PasteboardItemDataProvider {
    // Left empty, it makes the provider refuse to write.
    std::string name;
    std::vector<std::string> locations;
    void provideDataForType(Pasteboard* pasteboard, PasteboardItem& item, const std::string&) override
    {
        const std::string location = pasteboard->stringForType(kPasteboardTypePasteLocation).value_or("");
        // Logged before the early return, so a provider that refuses still shows that it was asked
        // and with which location.
        locations.push_back(location);
        const std::optional<std::string> folder = URL(location).path();
        if (!folder || name.empty())
            return;
        // Folder and name are joined without a separator, so the location has to end in a slash.
        // The stream is a temporary, so the file is closed before its URL is set on the item.
        std::ofstream(*folder + name) << "written";
        item.setString(kPasteboardTypeFileURL, location + name);
    }
};

} // namespace

TEST(DirectSave, PromisedFilesAreWrittenIntoTheNamedFolderUnderASafeSuggestedName)
{
    const kt_test::TempFolder temp("kt-direct-save-write");
    const std::filesystem::path& dir = temp.path();
    Pasteboard board("drag test");
    auto plain = std::make_shared<PasteboardItem>();
    plain->setString(kPasteboardTypeString, "../Warm/Tape\nsecond line");
    auto first = std::make_shared<FileWritingProvider>();
    first->name = "Warm.preset";
    auto refusing = std::make_shared<FileWritingProvider>();
    auto promised = std::make_shared<PasteboardItem>();
    promised->setDataProvider(first, { kPasteboardTypePromisedFileURL });
    auto failing = std::make_shared<PasteboardItem>();
    failing->setDataProvider(refusing, { kPasteboardTypePromisedFileURL });
    // The failing item stands beside one that works, so a refusal can be seen not to spoil the
    // whole save.
    board.writeObjects({ plain, promised, failing });

    // Both slashes become underscores, so the leading dots cannot lead out of the folder.
    EXPECT_EQ(suggestedSaveName(board), ".._Warm_Tape") << "one file name, cut at the line break";
    // One file written is enough for success, although the third item delivers nothing.
    EXPECT_TRUE(writePromisedFiles(board, dir.string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "Warm.preset"));
    // Passing true marks the path as a folder, which gives the URL the closing slash that the
    // provider relies on.
    const std::string location = URL::fileURLWithPath(dir.string(), true).absoluteString();
    // A single entry also proves that the provider was asked once.
    EXPECT_EQ(first->locations, std::vector<std::string> { location });
    EXPECT_EQ(refusing->locations, std::vector<std::string> { location }) << "every promised item is asked";

    Pasteboard nothingPromised("drag test 2");
    auto text = std::make_shared<PasteboardItem>();
    text->setString(kPasteboardTypeString, "");
    nothingPromised.writeObjects({ text });
    EXPECT_EQ(suggestedSaveName(nothingPromised), "Untitled");
    // This board holds a plain string and no promised file, so there is no provider to ask.
    EXPECT_FALSE(writePromisedFiles(nothingPromised, dir.string())) << "nothing written is no success";
}
