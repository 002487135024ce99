/*
 * Exercises the clipboard model in layers: items made of ordered, typed entries, a clipboard that
 * holds items, and the copy and paste sessions above it. An entry carries a file path, a text,
 * bytes or a promise that is answered when it is read, and the order of entries often decides
 * which one answers. Preset lists supply the product and module type that items are compared with.
 * A copy session gathers items in a clipboard of its own and replaces the target's content when
 * its last owner lets go, while a paste session reads the target directly.
 */
#include "KT_Clipboard.h"

#include "KT_ProcessDescription.h"
#include "../../support/TempFolder.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

using namespace KT_Clipboard;

namespace {

/** A preset list as the clipboard model sees it. */
class TestList : public PresetListInfo {
public:
    // The main product is the same for all lists, and sub can be changed to get a list of another
    // product. snprintf cuts texts that are too long for the fixed arrays and still ends them with
    // a zero.
    TestList(std::string shortName, int clipboardType, const char* sub = "Brindlesky")
        : mShortName(std::move(shortName))
        , mType(clipboardType)
    {
        std::snprintf(mDescription.main, sizeof(mDescription.main), "%s", "Brindlesky FX");
        std::snprintf(mDescription.sub, sizeof(mDescription.sub), "%s", sub);
    }
    int getClipboardType() const override { return mType; }
    // A patch list accepts the subtypes of kPatch; any other list accepts just its own type. The
    // preset path test depends on this difference.
    std::vector<int> getAcceptedClipboardTypes() const override
    {
        if (mType != kPatch)
            return { mType };
        std::vector<int> types;
        for (Type t : getSubTypes(kPatch, false))
            types.push_back(t);
        return types;
    }
    const std::string& getShortName() const override { return mShortName; }
    // Points into this object, so it is valid no longer than the list itself.
    const KT_ProcessDescription* getProcessDescription() const override { return &mDescription; }

private:
    std::string mShortName;
    int mType;
    KT_ProcessDescription mDescription;
};

/** Answers nothing for every promise, counting the questions. */
class SilentPromiser : public Promiser {
public:
    // The comma operator counts the question first and then gives nullopt as the result. The other
    // two functions work the same way and share the counter.
    std::optional<Path> promiseFile(const Item&, Type, const Path&) override { return ++asked, std::nullopt; }
    std::optional<Bytes> promiseData(const Item&, Type) override { return ++asked, std::nullopt; }
    std::optional<std::string> promiseString(const Item&, Type) override { return ++asked, std::nullopt; }
    int asked = 0;
};

class ClipboardModel : public testing::Test {
protected:
    // Binary mode keeps line ends as they are given. The stream is a temporary that closes at the
    // end of its statement, so the file is complete before the path is returned.
    Path write(const std::string& name, const std::string& content)
    {
        const Path path = folder / name;
        std::ofstream(path.string(), std::ios::binary) << content;
        return path;
    }
    // Keeps "no bytes" apart from "empty bytes": the first stays nullopt, the second becomes an
    // empty string.
    static std::optional<std::string> text(const std::optional<Bytes>& bytes)
    {
        return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt;
    }

    // Has to stand before folder, which is initialised from it; members are built in the order of
    // their declaration.
    const kt_test::TempFolder temp { "kt_clip" };
    const Path folder { temp.string() };
    // Items keep a pointer to it, so as a member of the fixture it outlives the items the tests
    // make.
    SilentPromiser silent;
};

} // namespace

TEST_F(ClipboardModel, ItemReadsFollowTheEntriesOfTheType)
{
    const Path preset = write("Lead.z2i", "#cm=Brindlesky\n");
    const Path tune = write("Just.tun", "12-TET");
    // make builds a new item for each row and read asks it one question. An expected nullopt means
    // no answer at all, which differs from the empty text that an unreadable file gives.
    struct Case {
        const char* what;
        std::function<Item()> make;
        std::function<std::optional<std::string>(const Item&)> read;
        std::optional<std::string> expected;
    };
    auto presetItem = [&] {
        Item item;
        // The file comes first and its descriptors follow as texts. A text read without a type
        // finds none of them, while asking for kShortModuleType gives "main".
        item.addFile(preset, kModulePreset).addString("Brindlesky FX", kProduct).addString("Brindlesky", kSubProduct);
        item.addString("main", kShortModuleType);
        return item;
    };
    auto tuneItem = [&] { return Item().addFile(tune, kTune); };
    // Two entries of one type, bytes before text. The text read stops at the bytes and does not
    // reach "text".
    auto wavItem = [] { return Item().addData({ 'R', 'I', 'F', 'F' }, kWav_Audio).addString("text", kWav_Audio); };
    // The promise stands before a plain text of the same type. A text read ends at the unanswered
    // promise, while a byte read moves on and finds "later".
    auto promisedThenPlain = [&] { return Item().addPromise(&silent, kStringKind, kText).addString("later", kText); };
    const Case cases[] = {
        { "preset: the path of the first entry's type", presetItem,
          [](const Item& i) { return i.getPath().value().string(); }, preset.string() },
        { "preset: a preset is no text", presetItem, [](const Item& i) { return i.getString(); }, std::nullopt },
        { "preset: not even its file", presetItem, [](const Item& i) { return i.getString(std::nullopt, true); },
          std::nullopt },
        { "preset: the module descriptor", presetItem, [](const Item& i) { return i.getString(kShortModuleType); },
          "main" },
        { "tuning file read", tuneItem, [](const Item& i) { return i.getString(kTune, true); }, "12-TET" },
        { "tuning file not read", tuneItem, [](const Item& i) { return i.getString(kTune, false); }, std::nullopt },
        { "tuning file as bytes", tuneItem, [](const Item& i) { return text(i.getData(kTune, true)); }, "12-TET" },
        { "unreadable file gives an empty text", [&] { return Item().addFile(folder / "gone.tun", kTune); },
          [](const Item& i) { return i.getString(kTune, true); }, "" },
        { "a data entry of no text type ends the text walk", wavItem,
          [](const Item& i) { return i.getString(kWav_Audio); }, std::nullopt },
        { "the data entry gives the bytes", wavItem, [](const Item& i) { return text(i.getData(kWav_Audio)); },
          "RIFF" },
        { "a silent promised text ends the text walk", promisedThenPlain,
          [](const Item& i) { return i.getString(kText); }, std::nullopt },
        { "a silent promised text lets the byte walk go on", promisedThenPlain,
          [](const Item& i) { return text(i.getData(kText)); }, "later" },
        { "a promised text file is passed over", [&] {
              // Here the unanswered promise is for a file, and a text read does not stop at it:
              // the real file behind it is read, giving "12-TET".
              return Item().addPromise(&silent, kFileKind, kTune).addFile(tune, kTune);
          },
          [](const Item& i) { return i.getString(kTune, true); }, "12-TET" },
        { "a producer's text", [] {
              return Item().addPromisedFile([](Item&, const Path&) { return std::nullopt; }, kFile);
          },
          [](const Item& i) { return i.getString(kFile, true); }, std::nullopt },
        { "an empty item", [] { return Item(); }, [](const Item& i) { return i.getString(std::nullopt, true); },
          std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.make()), c.expected) << c.what;
}

TEST_F(ClipboardModel, PromisesAreAskedAtEveryRead)
{
    std::vector<Path> folders;
    Item item;
    item.addPromisedFile(
        [&](Item& asked, const Path& into) {
            // The producer gets the very item it was added to, not a copy; the addresses are
            // compared.
            EXPECT_EQ(&asked, &item);
            folders.push_back(into);
            return std::optional<Path>(into / "Made.z2i");
        },
        kZ2IPreset);
    EXPECT_FALSE(item.getPath()) << "a promised file has no path yet";
    // The promise is answered anew for each folder and its result is not kept, so the second call
    // gives a path in the other folder. The two recorded folders also show that getPath above did
    // not run the producer.
    EXPECT_EQ(item.getPromisedFile(folder).value(), folder / "Made.z2i");
    EXPECT_EQ(item.getPromisedFile("/tmp/other").value(), Path("/tmp/other/Made.z2i"));
    EXPECT_EQ(folders.size(), 2u);
    // The type has to match: a promise of kZ2IPreset does not answer for kFolder.
    EXPECT_FALSE(item.getPromisedFile(folder, kFolder));

    Item promisedText;
    // The promiser answers nothing, and that is not remembered either, so two reads ask twice.
    promisedText.addPromise(&silent, kStringKind, kText);
    promisedText.getString();
    promisedText.getString();
    EXPECT_EQ(silent.asked, 2);
}

TEST_F(ClipboardModel, RefiningTouchesOnlyAFirstGenericFile)
{
    // Both entries are generic files, but just the first gets the new type.
    Item file = Item().addFile("/x/Lead.z2i", kFile).addFile("/x/Other", kFile);
    file.refineFileType(kZ2IPreset);
    EXPECT_EQ(file.getEntries()[0].type, kZ2IPreset);
    EXPECT_EQ(file.getEntries()[1].type, kFile);

    Item folderItem = Item().addFile("/x/Bank", kFolder);
    folderItem.refineFileType(kZ2IPreset);
    EXPECT_EQ(folderItem.getEntries()[0].type, kFolder);
    // The first entry is a text, so the file behind it keeps its type, though it is generic.
    Item textFirst = Item().addString("/x/Lead.z2i", kText).addFile("/x/Lead.z2i", kFile);
    textFirst.refineFileType(kZ2IPreset);
    EXPECT_EQ(textFirst.getEntries()[1].type, kFile);
    // Removing the first entry moves the file up to index 0.
    textFirst.removeEntry(0);
    ASSERT_EQ(textFirst.getEntries().size(), 1u);
    EXPECT_EQ(textFirst.getEntries()[0].kind, kFileKind);
}

TEST_F(ClipboardModel, ModuleInfoAndCompatibilityFollowTheList)
{
    // boost::get throws if an entry holds anything but a string, so this also checks that module
    // info consists of texts alone.
    auto strings = [](const Item& item) {
        std::vector<std::pair<int, std::string>> out;
        for (const Item::Entry& e : item.getEntries())
            out.emplace_back(e.type, boost::get<std::string>(e.value));
        return out;
    };
    const TestList patches("main", kPatch);
    const TestList tuning("Tuning", kTune);
    using Strings = std::vector<std::pair<int, std::string>>;
    // A patch list adds product, sub product and short name, and another list just the short name.
    // The types are given as plain numbers, so renumbering them fails here.
    EXPECT_EQ(strings(Item().addModuleInfo(patches)),
              (Strings { { 27, "Brindlesky FX" }, { 28, "Brindlesky" }, { 29, "main" } }));
    EXPECT_EQ(strings(Item().addModuleInfo(tuning)), (Strings { { 29, "Tuning" } }));

    EXPECT_EQ(Item().addFile(write("Lead.z2i", "#cm=Brindlesky\n"), kZ2IPreset).checkCompatibility(patches),
              kIncompatibleFile) << "without a module type the file is not looked at";
    EXPECT_EQ(Item().addModuleInfo(patches).checkCompatibility(patches), kNoError);
    // Differs from patches in its sub product alone, and that is enough to be a product mismatch.
    const TestList otherProduct("main", kPatch, "Other");
    EXPECT_EQ(Item().addModuleInfo(otherProduct).checkCompatibility(patches), kIncompatibleProduct);
    // Info from the tuning list names no product, so what is reported is the module: "Tuning"
    // against "main".
    EXPECT_EQ(Item().addModuleInfo(tuning).checkCompatibility(patches), kIncompatibleModule);
}

TEST_F(ClipboardModel, ClipboardCountsAdditionsAndClearsOnly)
{
    // Declared before the clipboard, which stores a pointer to it, and so destroyed after it.
    struct Starter : Initiator {
        void writeItems(Clipboard*) override {}
        int getAllowedOperations() override { return 6; }
    } starter;
    Clipboard board;
    EXPECT_EQ(board.getChangeCount(), 0u);
    board.clear();
    EXPECT_EQ(board.getChangeCount(), 1u) << "a clear of an empty clipboard counts";
    // Initiator and operations are set without changing the count, which stays at 1.
    board.setInitiator(&starter);
    board.setOperations(6);
    EXPECT_EQ(board.getChangeCount(), 1u);
    board.addItem(Item().addString("a", kText));
    EXPECT_EQ(board.getChangeCount(), 2u);
    // Clearing counts as one change and also drops the initiator and the operations, not just the
    // items.
    board.clear();
    EXPECT_EQ(board.getChangeCount(), 3u);
    EXPECT_EQ(board.getInitiator(), nullptr);
    EXPECT_EQ(board.getOperations(), 0);
    EXPECT_TRUE(board.getItems().empty());
}

TEST_F(ClipboardModel, QueriesMatchTypesExactly)
{
    Clipboard board;
    board.addItem(Item().addFile("/p/Lead.z2i", kZ2IPreset).addString("main", kShortModuleType));
    board.addItem(Item());
    // The preset type is on the second entry here, so the count of 2 below shows that a query
    // looks past an item's first entry.
    board.addItem(Item().addString("x", kText).addPromisedFile([](Item&, const Path&) { return std::nullopt; }, kZ2IPreset));
    EXPECT_EQ(board.findItem({ std::nullopt, { kPatch }, std::nullopt }), nullptr) << "kinship does not count";
    EXPECT_EQ(board.countItems({ std::nullopt, { kZ2IPreset }, std::nullopt }), 2u);
    EXPECT_EQ(board.countItems({ kFileKind, { kZ2IPreset }, true }), 1u);
    // An empty query puts no condition on kind or type. The empty item has no entry to give and is
    // left out, so the second result comes from item 2. The results point into the clipboard
    // itself and must not be used after it is gone.
    const auto all = board.findEntries({});
    ASSERT_EQ(all.size(), 2u) << "every non-empty item with its first entry";
    EXPECT_EQ(all[0].second, &board.getItems()[0].getEntries()[0]);
    EXPECT_EQ(all[1].second, &board.getItems()[2].getEntries()[0]);
    // kZ2IPreset occurs in two items but stands in the set once, and the type of the promised file
    // counts too.
    EXPECT_EQ(board.getTypes(), (std::unordered_set<Type> { kZ2IPreset, kShortModuleType, kText }));
}

TEST_F(ClipboardModel, ClipboardWideReadsChooseTheirItem)
{
    Clipboard board;
    // This item has just a promise and therefore no path. getPath stops here and gives nothing,
    // while getPaths goes on to the second item and returns its file.
    board.addItem(Item().addPromisedFile([](Item&, const Path&) { return std::nullopt; }, kSoundset));
    board.addItem(Item().addFile("/s/Set.yzo-soundset", kSoundset));
    EXPECT_FALSE(board.getPath(kSoundset)) << "the first item with a sound-set file decides";
    EXPECT_EQ(board.getPaths({ kFileKind, { kSoundset }, false }), (std::vector<Path> { "/s/Set.yzo-soundset" }));

    const Path notes = write("notes.txt", "from file");
    Clipboard texts;
    texts.addItem(Item().addFile(notes, kText));
    EXPECT_EQ(texts.getString(kText), "from file");
    // Added after the file, yet it is chosen: texts are looked for before files, whatever the
    // order of the items.
    texts.addItem(Item().addString("typed", kText));
    EXPECT_EQ(texts.getString(kText), "typed") << "a text entry wins over an earlier file";
    EXPECT_FALSE(texts.getString(kJSON));
}

TEST_F(ClipboardModel, PresetPathsTakeFittingItemsOfAcceptedTypes)
{
    const TestList patches("main", kPatch);
    const TestList lfo("LFO", kModulePreset);
    Clipboard board;
    // Each item is there for one rule. A fits, B has a file type the list does not accept, C
    // belongs to another module, and D holds two accepted files, of which the first is taken.
    board.addItem(Item().addFile("/p/A.fxp", kVST2Preset).addModuleInfo(patches));
    board.addItem(Item().addFile("/p/B.patch", kNativePatch).addModuleInfo(patches));
    board.addItem(Item().addFile("/p/C.z2i", kZ2IPreset).addModuleInfo(lfo));
    board.addItem(Item().addFile("/p/D.z2i", kZ2IPreset).addFile("/p/D.fxp", kVST2Preset).addModuleInfo(patches));
    EXPECT_EQ(board.getPresetPaths(patches), (std::vector<Path> { "/p/A.fxp", "/p/D.z2i" }));
    // With the types narrowed to kVST2Preset, D gives its second file, because the first no longer
    // matches.
    EXPECT_EQ(board.getPresetPaths(patches, std::vector<Type> { kVST2Preset }),
              (std::vector<Path> { "/p/A.fxp", "/p/D.fxp" }));
    // Here the list checks compatibility but not the accepted types, so B is back and C stays out.
    // D still gives one path.
    EXPECT_EQ(board.getPaths({ kFileKind, {}, false }, &patches),
              (std::vector<Path> { "/p/A.fxp", "/p/B.patch", "/p/D.z2i" }));
}

namespace {

class CountingCopy : public KT::Copy::Session {
public:
    using KT::Copy::Session::Session;
    // The commit has to happen in this destructor. Once the base class is being destroyed, virtual
    // calls no longer reach the override below, and the write would not be counted.
    ~CountingCopy() override { commit(); }
    int writes = 0;

protected:
    // A session's own counter goes away with it, so the total over all sessions is kept as well.
    void writeToSystemClipboard() override { ++writes, ++totalWrites; }

public:
    static inline int totalWrites = 0;
};

} // namespace

TEST_F(ClipboardModel, CopySessionsReplaceTheTargetOnceWhenChanged)
{
    Clipboard target;
    target.clear();
    target.addItem(Item().addString("before", kText));
    // The total is static and outlives a test, so it has to be set back before counting.
    CountingCopy::totalWrites = 0;
    // The session is made and released in one statement, so it ends with nothing added and has to
    // leave the target alone.
    std::make_shared<CountingCopy>(&target).reset();
    EXPECT_EQ(target.getString(kText), "before") << "nothing added: nothing committed";
    EXPECT_EQ(CountingCopy::totalWrites, 0);

    {
        // Both pointers own one session. Letting go of the first commits nothing; the target
        // changes when the second is reset.
        auto first = std::make_shared<CountingCopy>(&target);
        auto second = first;
        KT::Copy::getClipboard(first).addItem(Item().addString("copied", kText));
        first.reset();
        EXPECT_EQ(target.getString(kText), "before");
        second.reset();
    }
    ASSERT_EQ(target.getItems().size(), 1u) << "replaced, never merged";
    EXPECT_EQ(target.getString(kText), "copied");
    EXPECT_EQ(target.getChangeCount(), 1u) << "the session's count, lower than the target's own was";
    EXPECT_EQ(CountingCopy::totalWrites, 1);

    {
        // The session ends with no items, but it was changed twice. The commit depends on the
        // changes and not on the content, so the target is emptied.
        auto session = std::make_shared<CountingCopy>(&target);
        KT::Copy::getClipboard(session).addItem(Item().addString("gone", kText));
        KT::Copy::getClipboard(session).clear();
    }
    EXPECT_TRUE(target.getItems().empty()) << "an addition then a clear still commits";
    EXPECT_EQ(CountingCopy::totalWrites, 2);

    // The paste session is opened before the text is added and still finds it: it reads the target
    // as it is now, not a copy taken at the start.
    KT::Paste::Session paste(&target);
    target.addItem(Item().addString("live", kText));
    EXPECT_EQ(paste.getClipboard().getString(kText), "live");
}
