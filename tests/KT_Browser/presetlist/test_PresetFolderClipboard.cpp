/*
 * Follows a preset folder through a drag: addClipboardItem describes it as one item,
 * fulfillPromise later writes a folder or a zip archive into a destination, and
 * PresetFolderClipboard reads such items back for a list. The fixtures share one list, which a
 * test or SetUp has to build before virtualFolder can add to its tree, and one promiser that
 * forwards file requests to the folder stored in it. Dialogs and questions are answered by hooks
 * that refer to local or fixture data, so they are removed again before that data goes away.
 */
#include "PresetListFixture.h"

#include "KT_ArchiveJobs.h"
#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_Dialog.h"
#include "KT_FileArchive.h"
#include "PresetFolderClipboard.h"
#include "PresetFolderPacking.h"

using namespace kt_test;

namespace {

// What a drop receiver does with a folder item: asks its promise for the file in a folder.
class FolderPromiser : public KT_Clipboard::Promiser {
public:
    // Has to be set before anything asks for the promised file, since promiseFile uses it
    // unchecked. Tests that only inspect entries or call fulfillPromise directly leave it null.
    PresetFolder* folder = nullptr;
    std::optional<KT_Clipboard::Path> promiseFile(const KT_Clipboard::Item& item, KT_Clipboard::Type type,
                                                  const KT_Clipboard::Path& destination) override
    {
        // fulfillPromise reports failure as an empty string, while a promiser reports it as an
        // empty optional. Without the translation a refused promise would look like a file with an
        // empty path.
        const std::string made = folder->fulfillPromise(item, type, destination.string());
        if (made.empty())
            return std::nullopt;
        return KT_Clipboard::Path(made);
    }
    // The braces give an empty optional, not an optional holding empty bytes, so this promiser
    // answers file requests only.
    std::optional<KT_Clipboard::Bytes> promiseData(const KT_Clipboard::Item&, KT_Clipboard::Type) override { return {}; }
    std::optional<std::string> promiseString(const KT_Clipboard::Item&, KT_Clipboard::Type) override { return {}; }
};

// Base for the clipboard tests. The list starts out null because each test needs its own files or
// product in place first.
class FolderClipboard : public PresetListTest {
protected:
    std::unique_ptr<TestList> list;
    FolderPromiser promiser;

    // The list is dropped by hand because members of this class are destroyed only after TearDown
    // has finished; without the reset the list would outlive whatever the base TearDown takes
    // down.
    void TearDown() override
    {
        list.reset();
        PresetListTest::TearDown();
    }
    // Adds a folder under "Favourites" whose presets come from the given records instead of a
    // directory. The name goes in unchanged, so tests can pass ones like "../../x". The tree owns
    // the folder, so the returned pointer is good only until the list is reset.
    PresetFolder* virtualFolder(const std::string& name, std::vector<KT_Presets::PresetRecord> rows = {})
    {
        return list->getRootFolder()->find("Favourites")->addChild(std::make_unique<FixedFolder>(name, std::move(rows)));
    }
};

} // namespace

TEST_F(FolderClipboard, ADragPutsOneItemDescribingTheFolderByDragKind)
{
    list = makeFileList();
    virtualFolder("Bass");
    virtualFolder(".Hidden");
    // One expected clipboard entry. An entry marked as promised carries no finished file yet; its
    // content is made when a receiver asks.
    struct Entry {
        KT_Clipboard::Kind kind;
        KT_Clipboard::Type type;
        bool promised;
    };
    using K = KT_Clipboard::Kind;
    struct Case {
        const char* folder; // tree path
        int dragKind;
        std::vector<Entry> entries; // before the module descriptors; none: nothing is added
        const char* dropName; // null: no drop name
    };
    // Kind 2 promises a zip for both sorts of folder. Kinds 0 and 1 offer the folder itself: a
    // virtual one is promised and adds its tree path, while one on disk gives its real path and
    // needs no drop name. Kind 3 adds nothing for the folder on disk. The drop name is a cleaned
    // one, so ".Hidden" becomes "_Hidden".
    const std::vector<Case> cases = {
        { "/Favourites/Bass", 2, { { K::kFileKind, KT_Clipboard::kFolderPacked, true } }, "Bass.zip" },
        { "/Favourites/Bass", 0,
          { { K::kFileKind, KT_Clipboard::kFolder, true }, { K::kStringKind, KT_Clipboard::kFolderDBPath, false } }, "Bass" },
        { "/Favourites/.Hidden", 1,
          { { K::kFileKind, KT_Clipboard::kFolder, true }, { K::kStringKind, KT_Clipboard::kFolderDBPath, false } },
          "_Hidden" },
        { "/Local/Bass", 2, { { K::kFileKind, KT_Clipboard::kFolderPacked, true } }, "Bass.zip" },
        { "/Local/Bass", 0, { { K::kFileKind, KT_Clipboard::kFolder, false } }, nullptr },
        { "/Local/Bass", 1, { { K::kFileKind, KT_Clipboard::kFolder, false } }, nullptr },
        { "/Local/Bass", 3, {}, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " kind " << c.dragKind);
        PresetFolder* folder = list->getRootFolder()->findDBPathInPresets(c.folder);
        ASSERT_NE(folder, nullptr);
        KT_Clipboard::Clipboard clipboard;
        folder->addClipboardItem(clipboard, &promiser, c.dragKind);
        // Nothing may be read from the clipboard in this case, since front() on an empty container
        // is undefined.
        if (c.entries.empty()) {
            EXPECT_TRUE(clipboard.getItems().empty());
            continue;
        }
        ASSERT_EQ(clipboard.getItems().size(), 1u);
        const KT_Clipboard::Item& item = clipboard.getItems().front();
        // Strictly greater, because at least one module descriptor has to follow the listed
        // entries. It also keeps the indexing in the loop below within bounds.
        ASSERT_GT(item.getEntries().size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(item.getEntries()[i].kind, c.entries[i].kind) << i;
            EXPECT_EQ(item.getEntries()[i].type, c.entries[i].type) << i;
            EXPECT_EQ(item.getEntries()[i].promised, c.entries[i].promised) << i;
        }
        EXPECT_EQ(item.checkCompatibility(*list), 0) << "the module descriptors make it fit its own list";
        const std::string* dropName = item.userValue<std::string>(KT_Clipboard::kUD_DropName);
        if (c.dropName) {
            ASSERT_NE(dropName, nullptr);
            EXPECT_EQ(*dropName, c.dropName);
        } else {
            EXPECT_EQ(dropName, nullptr);
        }
        // Only a folder on disk has a path to give already at this point; a promised one does not
        // exist as a directory until the promise is fulfilled.
        if (item.getEntries()[0].type == KT_Clipboard::kFolder && !item.getEntries()[0].promised) {
            EXPECT_EQ(item.getPath(KT_Clipboard::kFolder), KT_Clipboard::Path((presets / "Local/Bass").string()));
        }
        // Two expected entries occur just for the virtual folders with kinds 0 and 1. The string
        // keeps the real tree path, "/Favourites/.Hidden", even where the drop name was cleaned to
        // "_Hidden", because the folder is looked up by it later.
        if (c.entries.size() > 1) {
            EXPECT_EQ(item.getString(KT_Clipboard::kFolderDBPath), std::optional<std::string>(c.folder));
        }
    }
    // The two masks differ in a single bit: 54 is 32 + 16 + 4 + 2, and 52 is the same sum without
    // the 2. The folder on disk has that bit and the virtual one lacks it.
    EXPECT_EQ(list->getRootFolder()->findDBPathInPresets("/Local/Bass")->getDragOperationMask(0), 54);
    EXPECT_EQ(list->getRootFolder()->findDBPathInPresets("/Favourites/Bass")->getDragOperationMask(0), 52);
}

TEST_F(FolderClipboard, AZipPromiseWritesAFreeNamedArchiveWithoutAsking)
{
    list = makeFileList();
    write(presets / "A/Pad.z2i", "a");
    write(presets / "B/Pad.z2i", "b");
    // Both records are called "Pad" but live in different directories, so their files clash once
    // they are packed into one folder.
    PresetFolder* bass = virtualFolder("Bass", { { 1, "Pad", ".z2i", (presets / "A").string(), "/A" },
                                                 { 2, "Pad", ".z2i", (presets / "B").string(), "/B" } });
    promiser.folder = bass;
    KT_Clipboard::Clipboard clipboard;
    bass->addClipboardItem(clipboard, &promiser, 2);
    // A reference into the clipboard, which therefore has to stay alive and unchanged until the
    // promise has been asked for.
    const KT_Clipboard::Item& item = clipboard.getItems().front();
    const fs::path out = fs::path(home.path()) / "out";
    fs::create_directories(out);
    // Occupies the name the archive would get, which forces the numbered "Bass 2.zip". The content
    // is checked at the end to show that the existing file was not written over.
    write(out / "Bass.zip", "someone else's");

    // The request runs from the item to promiser.promiseFile and on to bass->fulfillPromise, which
    // returns the path of the archive it wrote. It is the one test here that goes through the
    // promiser instead of calling the folder directly.
    const std::optional<KT_Clipboard::Path> made = item.getPromisedFile(out.string(), KT_Clipboard::kFolderPacked);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->string(), (out / "Bass 2.zip").string());
    EXPECT_EQ(archiveEntries(made->string()), (std::vector<std::string> { "Bass", "Bass/Pad 2.z2i", "Bass/Pad.z2i" }));
    std::ifstream kept(out / "Bass.zip");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
}

TEST_F(FolderClipboard, APromiseStaysInTheDestinationAndRefusesWhatItCannotMake)
{
    list = makeFileList();
    write(presets / "A/Lead.z2i", "lead");
    // The folder's own name tries to climb out of the destination, and the drop name set on the
    // item below does the same. Whichever of them the archive is named after, it has to be made
    // harmless first.
    PresetFolder* outsider = virtualFolder("../../x", { { 1, "Lead", ".z2i", (presets / "A").string(), "/A" } });
    const fs::path out = fs::path(home.path()) / "deep/out";
    fs::create_directories(out);

    KT_Clipboard::Item item;
    item.setUserData(KT_Clipboard::kUD_DropName, std::string("../../x.zip")); // as a foreign item could carry
    const std::string made = outsider->fulfillPromise(item, KT_Clipboard::kFolderPacked, out.string());
    ASSERT_FALSE(made.empty());
    // An exact comparison of the parent: a result such as "out/../../x.zip" would have "out/../.."
    // as its parent and fail.
    EXPECT_EQ(fs::path(made).parent_path(), out);
    // Walking a path yields its components, so a ".." at any depth of an entry is found, while a
    // name that merely contains two dots passes.
    for (const std::string& entry : archiveEntries(made))
        for (const auto& element : fs::path(entry))
            EXPECT_NE(element.string(), "..") << entry;

    // A folder can be turned into a folder or an archive but not into a favourites file, so this
    // type is answered with an empty string. The next check shows that a missing destination is
    // not created either.
    EXPECT_EQ(outsider->fulfillPromise(item, KT_Clipboard::kFavourites, out.string()), "");
    EXPECT_EQ(outsider->fulfillPromise(item, KT_Clipboard::kFolderPacked, (out / "missing").string()), "")
        << "no archive where the destination is missing";
}

TEST_F(FolderClipboard, AFolderItemFindsItsFolderAndItsPresetsOnlyInAFittingList)
{
    list = makeFileList();
    write(presets / "A/One.z2i", "1");
    write(presets / "A/Two.z2i", "2");
    write(presets / "A/Deep.z2i", "3");
    PresetFolder* bass = virtualFolder("Bass", { { 1, "One", ".z2i", (presets / "A").string(), "/A" },
                                                 { 2, "Two", ".z2i", (presets / "A").string(), "/A" } });
    // A child folder with a preset of its own, to show that collecting descends. Its preset is
    // expected after those of the parent.
    bass->addChild(std::make_unique<FixedFolder>("Soft", std::vector<KT_Presets::PresetRecord> {
                                                             { 3, "Deep", ".z2i", (presets / "A").string(), "/A" } }));
    KT_Clipboard::Clipboard clipboard;
    bass->addClipboardItem(clipboard, &promiser, 0);
    const KT_Clipboard::Item& dragged = clipboard.getItems().front();

    // The pointer has to be the very folder in the tree, not an equal one. promiser.folder is
    // still null, so both calls must work from the item's tree path; asking the promise instead
    // would call fulfillPromise on a null pointer.
    EXPECT_EQ(PresetFolderClipboard::findPromisedFolder(dragged, *list), bass);
    EXPECT_EQ(PresetFolderClipboard::collectPromisedFolderPresetPaths(dragged, *list),
              (std::vector<std::string> { (presets / "A/One.z2i").string(), (presets / "A/Two.z2i").string(),
                                          (presets / "A/Deep.z2i").string() }));

    // Three ways to miss: no descriptors at all, descriptors of another module, and fitting
    // descriptors with a tree path that leads nowhere. The first two name an existing folder, so
    // it is the missing fit alone that rejects them.
    KT_Clipboard::Item bare; // a tree path without the descriptors of a list
    bare.addString("/Favourites/Bass", KT_Clipboard::kFolderDBPath);
    KT_Clipboard::Item otherModule;
    otherModule.addString("/Favourites/Bass", KT_Clipboard::kFolderDBPath).addString("LFO", KT_Clipboard::kShortModuleType);
    KT_Clipboard::Item gone;
    gone.addString("/Favourites/Gone", KT_Clipboard::kFolderDBPath).addModuleInfo(*list);
    // Failure is a null folder and an empty path list, so a caller of either function needs no
    // separate compatibility check.
    for (const KT_Clipboard::Item* item : { &bare, &otherModule, &gone }) {
        EXPECT_EQ(PresetFolderClipboard::findPromisedFolder(*item, *list), nullptr);
        EXPECT_TRUE(PresetFolderClipboard::collectPromisedFolderPresetPaths(*item, *list).empty());
    }
}

TEST_F(FolderClipboard, DroppedFilesThatDoNotFitShowOneMessageNamingTheFirstMisfit)
{
    setProduct(*viewMan, "Brindlesky", "Brindlesky");
    list = makeFileList();
    std::vector<std::string> messages;
    // Replaces the real dialog, which would wait for a user. Title and text are joined as "title:
    // text", the form the expectation below is built in.
    KT_Dialog::setAnswerer([&messages](const std::string& title, const std::string& text, int, int) {
        messages.push_back(title + ": " + text);
        return KT_Dialog::kButtonOk;
    });
    write(presets / "in/good.z2i", "#KT=Brindlesky\n#cm=main\n");
    write(presets / "in/other.z2i", "#KT=Other\n#cm=main\n");
    write(presets / "in/lfo.z2i", "#KT=Brindlesky\n#cm=LFO\n");
    write(presets / "in/empty.z2i", "");
    write(presets / "in/sound.nksf", "#KT=Brindlesky\n#cm=main\n");
    struct Case {
        std::vector<const char*> files;
        const char* message; // null: they fit
    };
    // An empty drop fits, and so does the same file twice. In the third row other.z2i comes before
    // lfo.z2i, so the product message is shown and the module misfit is not reported as well. An
    // empty file and a missing one share a message. The ".nksf" file is refused although its text
    // names the right product and module, so its extension decides.
    const Case cases[] = {
        { {}, nullptr },
        { { "in/good.z2i", "in/good.z2i" }, nullptr },
        { { "in/good.z2i", "in/other.z2i", "in/lfo.z2i" }, "Presets in drag are designed for a different product." },
        { { "in/lfo.z2i" }, "Presets in drag are designed for a different module." },
        { { "in/empty.z2i" }, "Files can't be accessed." },
        { { "in/missing.z2i" }, "Files can't be accessed." },
        { { "in/sound.nksf" }, "Files of unknown format." },
    };
    for (const Case& c : cases) {
        std::vector<std::string> files;
        for (const char* f : c.files)
            files.push_back((presets / f).string());
        messages.clear();
        // The return value and the message have to agree: true exactly when nothing was shown.
        EXPECT_EQ(PresetFolderClipboard::checkDroppedPresetFiles(*list, files), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(messages, std::vector<std::string> { std::string("Drag & Drop Error: ") + c.message });
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    // The answerer refers to the local messages vector. It is removed before that vector goes out
    // of scope, or a later dialog would write into a destroyed object.
    KT_Dialog::setAnswerer({});
}

TEST_F(FolderClipboard, APromisedFavouritesFileIsMadeOnceInAPrivateFolder)
{
    // An item without a favourites entry gives an empty string, and one with a plain favourites
    // file gives that path as it was written. Neither involves a promise.
    KT_Clipboard::Item none;
    none.addFile("/x/y.z2i", KT_Clipboard::kZ2IPreset);
    EXPECT_EQ(PresetFolderClipboard::getPromisedFavouritesFile(none), "");
    KT_Clipboard::Item plain;
    plain.addFile("/x/marks.favourites", KT_Clipboard::kFavourites);
    EXPECT_EQ(PresetFolderClipboard::getPromisedFavouritesFile(plain), "/x/marks.favourites");

    int asked = 0;
    // Builds a promise that writes a file of the given name and counts its calls. The inner lambda
    // copies name because it runs after the outer call has returned; asked may be a reference
    // since it is declared before the items and outlives them.
    auto producer = [&asked](const std::string& name) {
        return [&asked, name](KT_Clipboard::Item&, const KT_Clipboard::Path& folder) -> std::optional<KT_Clipboard::Path> {
            ++asked;
            std::ofstream(folder / name) << "marks";
            return folder / name;
        };
    };
    KT_Clipboard::Item first;
    first.addPromisedFile(producer("first.favourites"), KT_Clipboard::kFavourites);
    const std::string made = PresetFolderClipboard::getPromisedFavouritesFile(first);
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(fs::exists(made));
    // Asking twice must return the same path without running the producer again, so the count
    // stays at 1.
    EXPECT_EQ(PresetFolderClipboard::getPromisedFavouritesFile(first), made);
    EXPECT_EQ(asked, 1) << "the item remembers its file";
    const fs::path folder = fs::path(made).parent_path();
    // The mask keeps the nine read, write and execute bits. What remains has to be 0700, so
    // neither the group nor others can look into the folder.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "only this user's";
    // A name still ending in the X characters would mean that the template was used literally
    // instead of being filled in to give a unique folder.
    EXPECT_NE(folder.filename().string(), "kt_promised_XXXXXX");

    KT_Clipboard::Item second;
    second.addPromisedFile(producer("second.favourites"), KT_Clipboard::kFavourites);
    const std::string next = PresetFolderClipboard::getPromisedFavouritesFile(second);
    // The private folder is reused, but the earlier file is removed. A path returned for one item
    // is therefore good only until another item's promise is fetched.
    EXPECT_EQ(fs::path(next).parent_path(), folder);
    EXPECT_FALSE(fs::exists(made)) << "each promise replaces the previous one's file";

    KT_Clipboard::Item refused;
    refused.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::optional<KT_Clipboard::Path>(); },
                            KT_Clipboard::kFavourites);
    // A refused promise gives an empty string, and no path is remembered on the item, so a failure
    // is not mistaken for a finished file later.
    EXPECT_EQ(PresetFolderClipboard::getPromisedFavouritesFile(refused), "");
    EXPECT_FALSE(refused.hasUserData(KT_Clipboard::kUD_PromisedPath));
}

namespace {

// A folder promise whose target exists asks "Replace", "Keep Both" or "Stop".
class FolderPromise : public FolderClipboard {
protected:
    // The questions shown so far, each as title, text and button labels joined by "|". It is not
    // cleared between the steps of a test.
    std::vector<std::string> asked;
    // Tests change this after SetUp has handed it to answerQuestions, so the hook has to look at
    // the current value whenever a question comes up.
    std::string answer = "Stop";
    fs::path out;
    // Owned by the tree of the list and invalid once TearDown has reset the list.
    PresetFolder* set = nullptr;

    void SetUp() override
    {
        FolderClipboard::SetUp();
        answerQuestions(asked, answer);
        list = makeFileList();
        write(presets / "A/Pad.z2i", "a");
        write(presets / "B/Pad.z2i", "b");
        write(presets / "B/Lead.z2i", "lead");
        // Holds two clashing "Pad" presets and a child with a single preset, so an export has to
        // number names and descend as well.
        set = virtualFolder("Set", { { 1, "Pad", ".z2i", (presets / "A").string(), "/A" },
                                     { 2, "Pad", ".z2i", (presets / "B").string(), "/B" } });
        set->addChild(std::make_unique<FixedFolder>(
            "Sub", std::vector<KT_Presets::PresetRecord> { { 3, "Lead", ".z2i", (presets / "B").string(), "/B" } }));
        out = fs::path(home.path()) / "out";
        fs::create_directories(out);
    }
    void TearDown() override
    {
        // The question hook works on asked and answer, which are members of this fixture, so it
        // has to be gone before the fixture object is destroyed.
        KT_FileArchive::setMessageBoxFunction(nullptr);
        FolderClipboard::TearDown();
    }
    // Returns a copy because the clipboard is local. The copy still refers to promiser, which
    // lives as long as the fixture. Kind 0 makes it a promised folder item.
    KT_Clipboard::Item item(PresetFolder* folder)
    {
        KT_Clipboard::Clipboard clipboard;
        folder->addClipboardItem(clipboard, &promiser, 0);
        return clipboard.getItems().front();
    }
    // Lists directories as well as files, so a half-made or set-aside folder would show up.
    // Sorting is needed because directory iteration has no fixed order; "Pad 2.z2i" comes before
    // "Pad.z2i" because a space sorts before a dot.
    static std::vector<std::string> tree(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.push_back(entry.path().lexically_relative(dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A missing file reads as an empty string, just like an empty file, so comparisons need
    // content that is not empty.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FolderPromise, TheFolderIsWrittenWithItsChildrenAndClashingNamesNumbered)
{
    EXPECT_EQ(set->fulfillPromise(item(set), KT_Clipboard::kFolder, out.string()), (out / "Set").string());
    EXPECT_EQ(tree(out), (std::vector<std::string> { "Set", "Set/Pad 2.z2i", "Set/Pad.z2i", "Set/Sub", "Set/Sub/Lead.z2i" }));
    // Record order decides who keeps the plain name: the preset from A comes first and stays
    // "Pad.z2i", the one from B becomes "Pad 2.z2i".
    EXPECT_EQ(read(out / "Set/Pad.z2i"), "a");
    EXPECT_EQ(read(out / "Set/Pad 2.z2i"), "b");
    // The target name was free, so there was nothing to ask.
    EXPECT_TRUE(asked.empty());
}

TEST_F(FolderPromise, AnExistingTargetIsKeptStoppedAtOrReplacedOnlyOnceTheNewOneIsWhole)
{
    write(out / "Set/Old.txt", "old");
    // The same item serves for all the attempts below, so a refused or failed promise must not use
    // it up.
    const KT_Clipboard::Item promised = item(set);
    const std::string question
        = "Folder already exists|At '" + out.string() + "' Folder 'Set' already exists|Replace|Keep Both|Stop";

    answer = "Stop";
    EXPECT_EQ(set->fulfillPromise(promised, KT_Clipboard::kFolder, out.string()), "");
    EXPECT_EQ(asked, std::vector<std::string> { question });
    EXPECT_EQ(tree(out), (std::vector<std::string> { "Set", "Set/Old.txt" }));

    // The new folder takes the next free name, "Set 2", and "Set" keeps its content. It is removed
    // afterwards so that the later listings show only what the "Replace" steps leave behind.
    answer = "Keep Both";
    EXPECT_EQ(set->fulfillPromise(promised, KT_Clipboard::kFolder, out.string()), (out / "Set 2").string());
    EXPECT_TRUE(fs::exists(out / "Set 2/Sub/Lead.z2i"));
    EXPECT_EQ(read(out / "Set/Old.txt"), "old");
    fs::remove_all(out / "Set 2");

    // A replacement that cannot be made whole leaves the old folder as it was.
    fs::remove(presets / "B/Lead.z2i");
    answer = "Replace";
    // The missing Lead.z2i belongs to the child folder "Sub", so the export fails below the top
    // level. The listing shows the old folder intact and no partial copy next to it.
    EXPECT_EQ(set->fulfillPromise(promised, KT_Clipboard::kFolder, out.string()), "");
    EXPECT_EQ(tree(out), (std::vector<std::string> { "Set", "Set/Old.txt" }));

    write(presets / "B/Lead.z2i", "lead");
    // With the preset back, the same answer succeeds. Old.txt must disappear, since replacing does
    // not merge the two folders.
    EXPECT_EQ(set->fulfillPromise(promised, KT_Clipboard::kFolder, out.string()), (out / "Set").string());
    EXPECT_EQ(tree(out), (std::vector<std::string> { "Set", "Set/Pad 2.z2i", "Set/Pad.z2i", "Set/Sub", "Set/Sub/Lead.z2i" }))
        << "the old content is gone, and nothing is left aside";
}

TEST_F(FolderPromise, AFolderHoldingTheExportedPresetsIsNeverReplacedAndNoNameLeavesTheDestination)
{
    // "A" lists A/Pad.z2i; its target in the presets folder is that very directory.
    PresetFolder* a = virtualFolder("A", { { 1, "Pad", ".z2i", (presets / "A").string(), "/A" } });
    answer = "Replace";
    EXPECT_EQ(a->fulfillPromise(item(a), KT_Clipboard::kFolder, presets.string()), (presets / "A").string());
    ASSERT_EQ(asked.size(), 1u);
    // If "|Keep" is not in the question, find returns npos and substr throws, which fails the test
    // as well.
    EXPECT_EQ(asked[0].substr(asked[0].find("|Keep")), "|Keep Both|Stop");
    EXPECT_EQ(read(presets / "A/Pad.z2i"), "a") << "the preset is still there, untouched";

    // item returns a copy, so the drop name can be overwritten here without touching anything the
    // folder holds.
    KT_Clipboard::Item foreign = item(set);
    foreign.setUserData(KT_Clipboard::kUD_DropName, std::string("../../escaped"));
    const std::string made = set->fulfillPromise(foreign, KT_Clipboard::kFolder, out.string());
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(fs::path(made).parent_path(), out);
    EXPECT_FALSE(fs::exists(fs::path(home.path()) / "escaped"));
}

} // namespace

namespace {

// Mixes presets the tree knows, files beside them, files outside the presets folder and a virtual
// folder in one session, then collects the paths with the last argument false and true.
TEST_F(FolderClipboard, ADropCarriesThePresetFilesTheTreeKnows)
{
    write(presets / "Local/Bass/A.z2i", "x");
    write(presets / "Local/Bass/._A.z2i", "x");
    write(presets / "Local/Bass/A.fxp", "x");
    write(presets / "Local/Keys/C.z2i", "x");
    write(presets / "Local/Keys/Deep/D.z2i", "x");
    write(presets / "Local/Keys/notes.txt", "x");
    const fs::path outside = fs::path(home.path()) / "Elsewhere";
    write(outside / "B.z2i", "x");
    list = makeFileList();
    // Written after the list was built; its path reaches the result through the record held by the
    // "Fav" folder.
    write(presets / "User/F.z2i", "x");
    PresetFolder* fav = virtualFolder("Fav", { { 1, "F", ".z2i", (presets / "User").string(), "/User" } });

    KT_DragDrop::Session session;
    // Each item gets the descriptors of the list itself, so whatever is left out below is left out
    // because of its path or type and not for a module misfit.
    const auto add = [&](const fs::path& path, KT_Clipboard::Type type) {
        KT_Clipboard::Item item;
        item.addFile(path.string(), type);
        item.addModuleInfo(*list);
        session.getClipboard().addItem(std::move(item));
    };
    add(presets / "Local/Bass/A.z2i", KT_Clipboard::kZ2IPreset);
    add(presets / "Local/Bass/._A.z2i", KT_Clipboard::kZ2IPreset);
    add(outside / "B.z2i", KT_Clipboard::kZ2IPreset);
    add(presets / "Local/Bass/A.fxp", KT_Clipboard::kVST2Preset);
    add(presets / "Local/Keys", KT_Clipboard::kFolder);
    add(outside, KT_Clipboard::kFolder);
    // promiser.folder is null in this test, so the folder's presets have to be found through its
    // tree path and not by asking the promise.
    fav->addClipboardItem(session.getClipboard(), &promiser, 0);

    const std::string a = (presets / "Local/Bass/A.z2i").string();
    const std::string c = (presets / "Local/Keys/C.z2i").string();
    const std::string d = (presets / "Local/Keys/Deep/D.z2i").string();
    const std::string f = (presets / "User/F.z2i").string();
    // Results follow the order of the items. Bass/A.z2i is kept, "._A.z2i" and everything under
    // Elsewhere are dropped, Keys expands to C and the nested D without notes.txt, and "Fav" adds
    // F. A.fxp is missing here and appears only in the second call, where the last argument is
    // true.
    EXPECT_EQ(PresetFolderClipboard::collectDroppedPresetPaths(session, *list, false),
              (std::vector<std::string> { a, c, d, f }));
    // Any file of an accepted type, as for favourite marks: the ".fxp" too, and the folder's other files.
    EXPECT_EQ(PresetFolderClipboard::collectDroppedPresetPaths(session, *list, true),
              (std::vector<std::string> { a, (presets / "Local/Bass/A.fxp").string(), c, d,
                                          (presets / "Local/Keys/notes.txt").string(), f }));

    // A list of a type with no clipboard type carries nothing.
    TestList tuning(viewMan.get(), "Tunings", "tun", 7);
    EXPECT_TRUE(PresetFolderClipboard::collectDroppedPresetPaths(session, tuning, false).empty());
}

} // namespace
