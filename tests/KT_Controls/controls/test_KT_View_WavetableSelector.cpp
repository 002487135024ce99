/*
 * Drives a wavetable selector against a small engine module that holds the file record, a loading
 * progress and a button. Files are written below a temporary home folder, the selector scans them
 * into a tree shared by all selectors, and a test then steps, opens menus or sends messages. What
 * the selector shows and what the engine received are kept apart: show changes only the selector,
 * while engineRecord and engineText read the engine's side. The shared tree outlives a single
 * selector, so it is released before and after each test.
 */
#include "KT_AudioObject.h"
#include "KT_Colour.h"
#include "KT_RecordingContext.h"
#include "KT_View_WavetableSelector.h"
#include "WaveTableTree.h"

#include "TestHome.h"
#include "ViewFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A module with the selector's parameters: the record, the loading progress and a button.
class WaveModule : public KT_AudioObject {
public:
    // The values index mParams and also give the position in the parameter memory, so the enum and
    // the order of the emplace_back calls must stay in step.
    enum : int { kFile = 0, kStatus, kButton, kCount };
    explicit WaveModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Wave: Wave Module")
    {
        // The maximum of this data parameter is the size of the record in bytes, 624.
        mParams.emplace_back("File", "Wavetable File", KT_parameter::kKindData, 0, 0, float(sizeof mRecord), 0);
        mParams.emplace_back("Status", "Wavetable Status", KT_parameter::kKindMeter, 0, 0, 1, 0);
        mParams.emplace_back("Button", "Button", KT_parameter::kKindInteger, 0, 0, 1, 0);
        configure(0, kCount, 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    // Four bytes for each parameter, 12 in all. The first four go unused, because the file
    // parameter points at mRecord instead.
    int getParamValuesSize() override { return 4 * kCount; }
    KT_parameter* getOwnParameterInfo(int i) override { return i >= 0 && i < kCount ? &mParams[size_t(i)] : nullptr; }
    void* getParameterPointer(int i) override
    {
        if (i == kFile)
            return mRecord;
        // With 4 bytes a value, the status lies at offset 4 and the button at offset 8. Before the
        // value memory exists, or for an index out of range, the result is nullptr.
        return paramValues && i >= 0 && i < kCount ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    // Zeroed at the start, so an engine that has received nothing yields an empty text and kind 0.
    // Several tests use this to prove that nothing was sent.
    uint8_t mRecord[624] {};
};

// Adds the wave module after the base product's own modules, which keep their places ahead of it.
class WaveProduct : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        KT_HeadlessTestProduct::createModules();
        addModule(new WaveModule(this));
    }
};

// Records drawn texts; every character is 6 units wide.
class TextRecording : public KT_RecordingContext {
public:
    // A null text is measured as an empty one, with width 0.
    float getTextWidth(const char* text) override { return getTextWidth(std::string(text ? text : "")); }
    float getTextWidth(const std::string& text) override
    {
        float width = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so characters are
        // counted and not bytes. "Größer" takes 8 bytes but measures 6 times 6, which is 36.
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80)
                width += 6;
        return width;
    }
    // Keeps the bare string in texts instead of passing it on to the base class, so tests can
    // compare it directly.
    void drawText(const char* text, const KT_Rect*, int, int) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

using Selector = KT_View_WavetableSelector;

// Builds its own engine, interface and view manager in place of the base set-up, because the wave
// module has to be part of the product.
class Wavetables : public ViewFixture {
protected:
    void SetUp() override
    {
        Selector::registerType();
        // The tree is static and would otherwise carry the files of an earlier test into this one.
        Selector::releaseSharedTree();
        folder = testHome.localData / "y-zo" / "Brindlesky" / "Wavetables";
        // The order follows the pointers: the interface is given the running engine, and the view
        // manager is given the interface.
        engine = std::make_unique<WaveProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    void TearDown() override
    {
        Selector::releaseSharedTree();
        ViewFixture::TearDown();
    }
    // The content is only a stub; these tests depend on names and folders, not on wave data.
    void file(const std::string& relative) { kt_test::TestHome::writeFile(folder / relative, "RIFF"); }
    void standardTree()
    {
        // Five of these are wavetables and one is a text file that must never turn up. The
        // upper-case extension and the nested folder are there on purpose for the walk and the
        // scan.
        for (const char* f : { "Analog/Saw.wav", "Analog/Square.wav", "Digital/Bell.wav", "Digital/Glass.qzm",
                 "Digital/notes.txt", "Digital/Deep/Pad.WAV" })
            file(f);
    }
    KT_parameter* wave(const char* name) { return viewInterface->findParameter("Wave", name); }
    // With a parent the selector goes below that control, otherwise directly into the view
    // manager. The file port is connected last, so the wave parameter must already exist.
    Selector* selector(const KT_Rect& bounds = { 0, 0, 120, 24 }, KT_ViewControl* parent = nullptr)
    {
        auto* s = new Selector(viewMan.get(), &bounds);
        if (parent)
            parent->addControl(s, -1, false);
        else
            viewMan->addControl(s, nullptr);
        s->setVisible(true, -1, false);
        s->setEditState(0);
        s->connectParameterPort(Selector::kPortFile, wave("File"));
        return s;
    }
    // Returns a pointer into the engine's data, so it shows what was really sent and not what the
    // selector believes.
    const uint8_t* engineRecord()
    {
        return static_cast<const uint8_t*>(viewInterface->getParameterValue(wave("File")->ParamID));
    }
    std::string engineText() { return reinterpret_cast<const char*>(engineRecord()); }
    static KT_WaveFileRecord record(const char* text, int32_t location = 2, int32_t kind = 0)
    {
        KT_WaveFileRecord r {};
        // Copies at most one byte less than the field holds. As the record is zeroed first, even a
        // text that is cut stays terminated.
        std::strncpy(r.text, text, sizeof r.text - 1);
        std::memcpy(r.tag, "rDFS", 4);
        r.location = location;
        r.kind = kind;
        return r;
    }
    /** The selector shows the file (relative path) as the engine would hand it back. */
    static void show(Selector* s, const char* relative, int32_t location = 2, int32_t kind = 0)
    {
        // The engine's record is not touched, which is why engineText can still be empty after a
        // call to show.
        const KT_WaveFileRecord r = record(relative, location, kind);
        s->setParameterValue(Selector::kPortFile, &r);
    }
    static void press(Selector* s, int slot)
    {
        // A value of 1 is a button going down. The slot tells the selector which of its four steps
        // is meant.
        const float down = 1;
        s->listenerValueChanged(slot, &down);
    }
    /** Pops up the selector's menu at the point; the texts of its entries, choosing the one named. */
    std::vector<std::string> menu(Selector* s, vec2 point, const std::string& choose = "")
    {
        std::vector<std::string> texts;
        // The first entry with the wanted text wins. If none is asked for or none matches, -1 is
        // returned and nothing is chosen, so the same helper can just list a menu.
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                texts.push_back(items[i].text ? items[i].text : "");
                if (chosen < 0 && !choose.empty() && texts.back() == choose)
                    chosen = int(i);
            }
            return chosen;
        });
        s->mouseDown(point, 0);
        // The chooser refers to locals of this function and must not outlive the call.
        viewMan->setMenuChooser({});
        return texts;
    }
    // The engine writes its meters itself.
    void setStatus(float v)
    {
        // Writes straight into the module's value memory, without going through the engine's
        // setter.
        const KT_parameter* p = wave("Status");
        *static_cast<float*>(engine->getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
    }
    KT_Colour* textColour()
    {
        auto* c = new KT_Colour(viewMan.get(), "SelectorText", 0x000000ff);
        viewMan->addColour(c);
        return c;
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    kt_test::TestHome testHome;
    fs::path folder;
};

TEST_F(Wavetables, TheRecordLayoutIsFixed)
{
    KT_WaveFileRecord r = record("Analog/Saw.wav", 2, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    // The engine gets the record as raw bytes, so the offsets are a contract: tag at 512, location
    // at 524, kind at 528. Moving a field breaks the other tests that read the engine's bytes.
    EXPECT_EQ(std::memcmp(bytes + 512, "rDFS", 4), 0);
    int32_t location = 0, kind = 0;
    std::memcpy(&location, bytes + 524, 4);
    std::memcpy(&kind, bytes + 528, 4);
    EXPECT_EQ(location, 2);
    EXPECT_EQ(kind, 0);
}

TEST_F(Wavetables, StepsWalkTheTreeAndWrapAtTheEnds)
{
    standardTree();
    Selector* s = selector();
    // Walk order: Analog/Saw, Analog/Square, Digital/Bell, Digital/Glass, Digital/Deep/Pad.
    const struct {
        const char* from;
        int slot;
        const char* to;
    } cases[] = {
        { "Digital/Deep/Pad.WAV", Selector::kNextTable, "Analog/Saw.wav" },
        { "Analog/Saw.wav", Selector::kPrevTable, "Digital/Deep/Pad.WAV" },
        { "Analog/Square.wav", Selector::kNextTable, "Digital/Bell.wav" },
        { "Analog/Saw.wav", Selector::kNextFolder, "Digital/Bell.wav" },
        { "Digital/Glass.qzm", Selector::kNextFolder, "Digital/Deep/Pad.WAV" },
        { "Digital/Bell.wav", Selector::kPrevFolder, "Analog/Square.wav" },
        { "Digital/Deep/Pad.WAV", Selector::kPrevFolder, "Digital/Glass.qzm" },
        { "Analog/Saw.wav", Selector::kPrevFolder, "Digital/Deep/Pad.WAV" },
        { "Gone/Lost.wav", Selector::kNextTable, "Analog/Saw.wav" },
        { "Gone/Lost.wav", Selector::kPrevTable, "Digital/Deep/Pad.WAV" },
    };
    // A step to the next folder lands on its first file and a step back on the last file of the
    // previous one: from Bell back to Square, not Saw. A file that is not in the tree counts as
    // outside it, so next starts at the first file and previous at the last.
    for (const auto& c : cases) {
        show(s, c.from);
        press(s, c.slot);
        EXPECT_EQ(engineText(), c.to) << c.from << " slot " << c.slot;
        // The selector's own path must follow as well, not only the engine's record.
        EXPECT_EQ(s->getFullPathText(), (fs::path(folder) / c.to).string()) << c.from;
    }
}

TEST_F(Wavetables, AChoiceSendsAWholeFileRecord)
{
    standardTree();
    Selector* s = selector();
    show(s, "Analog/Saw.wav");
    LogCapture log;
    menu(s, { 5, 5 }, "Bell.wav");
    EXPECT_NE(log.take().find("relative File Digital/Bell.wav"), std::string::npos);
    const uint8_t* r = engineRecord();
    EXPECT_STREQ(reinterpret_cast<const char*>(r), "Digital/Bell.wav");
    EXPECT_EQ(std::memcmp(r + 512, "rDFS", 4), 0);
    int32_t location = 0, kind = -1;
    std::memcpy(&location, r + 524, 4);
    std::memcpy(&kind, r + 528, 4);
    EXPECT_EQ(location, 2);
    EXPECT_EQ(kind, 0);
    // The 92 bytes behind the kind must be zero, so no stray memory travels with the record.
    for (int i = 532; i < 624; ++i)
        ASSERT_EQ(r[i], 0) << i;
    EXPECT_EQ(s->getFullPathText(), (folder / "Digital/Bell.wav").string());

    // Only wavetable files are ever sent.
    s->selectFile("Digital/notes.txt");
    // Bell.wav exists, but the name without its extension is not accepted, so the engine keeps the
    // earlier choice.
    s->selectFile("Digital/Bell");
    EXPECT_EQ(engineText(), "Digital/Bell.wav");
}

TEST_F(Wavetables, ReleasingAButtonDoesNothing)
{
    standardTree();
    Selector* s = selector();
    show(s, "Analog/Saw.wav");
    // A value of 0 is the button coming up again. It must neither open an undo group nor send a
    // file.
    const float up = 0;
    s->listenerValueChanged(Selector::kNextTable, &up);
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());
    EXPECT_EQ(engineText(), "");
    press(s, Selector::kNextTable);
    // The step leaves its undo group open. It is committed here first, so that undo has a finished
    // step to take back.
    EXPECT_TRUE(viewMan->hasUndoGroupOpen()) << "a step is an undo step \"Change Wave Table\"";
    viewMan->commitUndo();
    EXPECT_EQ(engineText(), "Analog/Square.wav");
    viewMan->undo();
    // Undo returns the engine to its own earlier record, which was empty, and not to the Saw.wav
    // that only the selector was shown.
    EXPECT_EQ(engineText(), "");
}

TEST_F(Wavetables, ASingleTopFolderIsSkippedInTheMenu)
{
    for (const char* f : { "Pack/A.wav", "Pack/Sub/B.wav" })
        file(f);
    Selector* s = selector();
    const std::vector<std::string> texts = menu(s, { 5, 5 });
    // "Pack" itself is missing and its content moves up one level. Behind the tree come a
    // separator and three commands.
    EXPECT_EQ(texts, (std::vector<std::string> { "A.wav", "Sub", "B.wav", "-", "Refresh Wavetables",
                         "Show in File Manager", "Unload Current" }));
}

TEST_F(Wavetables, UnloadingShowsTheBrowsePromptAndLeavesTheNextMenu)
{
    standardTree();
    Selector* s = selector();
    show(s, "Analog/Saw.wav");
    menu(s, { 5, 5 }, "Unload Current");
    int32_t kind = 0;
    std::memcpy(&kind, engineRecord() + 528, 4);
    // Kind 4 marks a record with nothing loaded. The selector answers it with the browse prompt
    // instead of a file name.
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(engineText(), "");
    // The two lines are refreshed by this call, so it has to come before they are read.
    s->updateTexts();
    EXPECT_EQ(s->getLine1(), "Click here to");
    EXPECT_EQ(s->getLine2(), "Browse Wavetables");
    const std::vector<std::string> next = menu(s, { 5, 5 });
    EXPECT_FALSE(contains(next, "Unload Current"));
    EXPECT_TRUE(contains(next, "Refresh Wavetables"));
}

TEST_F(Wavetables, LargeTreesListFoldersAboveAndFilesBelow)
{
    // Either count can make a tree large: 120 folders are still small and 121 are not, while a
    // single folder is enough if it holds 8001 files.
    const struct {
        int folders, filesPerFolder;
        bool large;
    } cases[] = {
        { 120, 1, false },
        { 121, 1, true },
        { 1, 8001, true },
    };
    for (const auto& c : cases) {
        // Starting from an empty folder and no shared tree, the scan counts just the files of this
        // case.
        fs::remove_all(folder);
        Selector::releaseSharedTree();
        for (int f = 0; f < c.folders; ++f)
            for (int n = 0; n < c.filesPerFolder; ++n) {
                char name[64];
                std::snprintf(name, sizeof name, "F%03d/t%04d.wav", f, n);
                file(name);
            }
        Selector* s = selector();
        s->buildWaveTableTree(true);
        EXPECT_EQ(Selector::isLargeTree(), c.large) << c.folders << " folders";
    }

    // 121 folders of one file each; once set, the flag stays.
    fs::remove_all(folder);
    for (int f = 0; f <= 120; ++f) {
        char name[64];
        // The numbers are padded with zeros, so that sorting by name gives F000 to F120 in numeric
        // order.
        std::snprintf(name, sizeof name, "F%03d/t0000.wav", f);
        file(name);
    }
    Selector* s = selector({ 0, 0, 120, 24 });
    s->buildWaveTableTree(true);
    ASSERT_TRUE(Selector::isLargeTree());
    show(s, "F005/t0000.wav");
    // The control is 24 high. A click at y 5 falls in the upper half and lists folders, one at y
    // 20 in the lower half and lists the current folder's files.
    const std::vector<std::string> upper = menu(s, { 5, 5 });
    // 121 folders, then the separator and three commands.
    ASSERT_EQ(upper.size(), 121u + 4u);
    EXPECT_EQ(upper[0], "F000");
    EXPECT_EQ(upper[120], "F120");
    const std::vector<std::string> lower = menu(s, { 5, 20 });
    EXPECT_EQ(lower, (std::vector<std::string> { "t0000.wav", "-", "Refresh Wavetables", "Show in File Manager",
                          "Unload Current" }));

    // Choosing a folder names it in line 1 and lists its files below until a file is chosen.
    menu(s, { 5, 5 }, "F042");
    EXPECT_TRUE(s->hasChosenFolder());
    TextRecording context;
    s->setColour(textColour(), 2);
    s->draw(&context);
    ASSERT_EQ(context.texts.size(), 2u);
    EXPECT_EQ(context.texts[0], "F042");
    // The record still names F005 at this point. The file names are alike in both folders, so it
    // is the record sent next, F042/t0000.wav, that proves the chosen folder was used.
    EXPECT_EQ(menu(s, { 5, 20 })[0], "t0000.wav");
    menu(s, { 5, 20 }, "t0000.wav");
    EXPECT_EQ(engineText(), "F042/t0000.wav");
    // Sending a file ends the temporary folder choice, and the record decides again which folder
    // is current.
    EXPECT_FALSE(s->hasChosenFolder());
}

TEST_F(Wavetables, TextsFollowTheRecord)
{
    standardTree();
    Selector* s = selector();
    // For location 2 the first line is the folder, or "<empty>" if the tree lacks the file; the
    // other locations put a fixed text there. Kind 3 holds a formula, cut after 20 characters:
    // "sin(pi*2*phase)*cos(" followed by three dots.
    const struct {
        const char* text;
        int32_t location, kind;
        const char* line1;
        const char* line2;
    } cases[] = {
        { "Digital/Bell.wav", 2, 0, "Digital", "Bell.wav" },
        { "Digital/Gone.wav", 2, 0, "<empty>", "Gone.wav" },
        { "Digital/Bell.wav", 0, 0, "File Not Found", "Bell.wav" },
        { "Digital/Bell.wav", 3, 0, "Preset Diretcory", "Bell.wav" },
        { "Digital/Bell.wav", 6, 0, "Embedded in Preset", "Bell.wav" },
        { "sin(pi*2*phase)*cos(pi*4*phase)", 0, 3, "<formula>", "sin(pi*2*phase)*cos(..." },
        { "", 0, 4, "Click here to", "Browse Wavetables" },
    };
    for (const auto& c : cases) {
        // The cases share one selector, so each must replace both lines completely.
        show(s, c.text, c.location, c.kind);
        s->updateTexts();
        EXPECT_EQ(s->getLine1(), c.line1) << c.text << " " << c.location;
        EXPECT_EQ(s->getLine2(), c.line2) << c.text << " " << c.location;
    }
}

TEST_F(Wavetables, WithoutAFolderAnEmptyRecordShowsFactoryAndTheClickIsNotTaken)
{
    // No file has been written, so there is no wavetable folder to scan.
    Selector* s = selector();
    s->updateTexts();
    EXPECT_EQ(s->getLine2(), "Factory");
    int shown = 0;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem>) {
        ++shown;
        return -1;
    });
    LogCapture log;
    // Without a current node there is nothing to open: the click is reported as not handled and
    // the chooser is never asked. A tree exists all the same, holding just its root.
    EXPECT_FALSE(s->mouseDown({ 5, 5 }, 0));
    EXPECT_NE(log.take().find("current still == nullptr"), std::string::npos);
    EXPECT_EQ(shown, 0);
    ASSERT_NE(Selector::getSharedTree(), nullptr);
    EXPECT_STREQ(Selector::getSharedTree()->getName(), "Wavetables");
}

TEST_F(Wavetables, LongNamesAreShortenedByWholeCharacters)
{
    file("Ünïcödé Wävetäbles Földer/Größer Klang mit Ümläuten.wav");
    // At 6 units a character, a width of 60 leaves room for 10. "Ünïcödé Wä" is exactly 10
    // characters but more bytes, so cutting by bytes would shorten it further or split a letter.
    Selector* s = selector({ 0, 0, 60, 24 });
    show(s, "Ünïcödé Wävetäbles Földer/Größer Klang mit Ümläuten.wav");
    s->setColour(textColour(), 2);
    TextRecording context;
    s->draw(&context);
    ASSERT_EQ(context.texts.size(), 2u);
    EXPECT_EQ(context.texts[0], "Ünïcödé Wä");
    EXPECT_EQ(context.texts[1], "Größer Kla");
}

TEST_F(Wavetables, ProgressAtOneReadsTheRecordAgain)
{
    standardTree();
    Selector* s = selector();
    s->connectParameterPort(Selector::kPortStatus, wave("Status"));
    show(s, "Digital/Bell.wav");
    // Location 3 differs from the 2 shown before, so the test can tell whether the selector has
    // read the engine's record again.
    const KT_WaveFileRecord found = record("Digital/Bell.wav", 3, 0);
    engine->setParameterValueComplex(wave("File")->ParamID, &found, sizeof found);
    setStatus(0.5f);
    s->timer();
    // At half progress the timer must leave the record alone. Only the value 1 makes the selector
    // fetch it.
    EXPECT_EQ(s->getRecord().location, 2);
    setStatus(1.0f);
    LogCapture log;
    s->timer();
    EXPECT_NE(log.take().find("KT_View_WavetableSelector progress 1.0"), std::string::npos);
    EXPECT_EQ(s->getRecord().location, 3);
}

TEST_F(Wavetables, ContentInstalledRebuildsTheSharedTree)
{
    standardTree();
    // Two selectors are used to show that the tree belongs to both: one gets the message, the
    // other supplies the path to look up.
    Selector* s = selector();
    Selector* other = selector();
    s->buildWaveTableTree(false);
    // The file is created after the tree was built, so the first lookup has to fail until the
    // message causes a new scan.
    file("Fresh/New.wav");
    show(other, "Fresh/New.wav");
    EXPECT_EQ(Selector::findWaveTableNode(Selector::getSharedTree(), other->getFullPathText()), nullptr);
    s->receiveMessage(nullptr, Selector::kMessageContentInstalled, 0, nullptr);
    EXPECT_NE(Selector::findWaveTableNode(Selector::getSharedTree(), other->getFullPathText()), nullptr);
}

TEST_F(Wavetables, ARenameOnlyRenames)
{
    standardTree();
    Selector* s = selector();
    // A formula record is the delicate case: its text can be edited too, so a new control name
    // must not be mistaken for a new formula.
    show(s, "sin(pi*phase)", 0, 3);
    s->setEditState(KT_ViewControl::kEditMode);
    // Renaming has to be announced before the message arrives, and the message carries the new
    // name as its data.
    KT_ViewControl::beginRenaming(s);
    s->setName("Osc Table");
    s->receiveMessage(nullptr, KT_ViewControl::kMessageRenameEnded, 0, const_cast<char*>(s->getName()));
    EXPECT_STREQ(s->getName(), "Osc Table");
    int32_t kind = -1;
    std::memcpy(&kind, engineRecord() + 528, 4);
    // The engine's record is still zeroed. A formula would have arrived with kind 3 and "Osc
    // Table" as its text.
    EXPECT_EQ(kind, 0) << "no formula went to the engine";
    EXPECT_EQ(engineText(), "");
}

TEST_F(Wavetables, RenamingFromTheUIEditorOnlyRenames)
{
    standardTree();
    // A skin below the edit root, so that the edit-mode switch reaches it.
    make({ 0, 0, 400, 400 });
    viewMan->clearSetup();
    Selector* s = selector({ 0, 0, 120, 24 }, make({ 0, 0, 300, 300 }, viewMan->getEditRoot()));
    show(s, "sin(pi*phase)", 0, 3);
    viewMan->setEditMode(true);
    // Stands in for the text prompt and answers with the new name at once. It must be in place
    // before the menu runs.
    viewMan->textChooser = [](KT_ViewControl*, const char*) { return std::optional<std::string>("Osc Table"); };
    std::vector<std::string> texts;
    // Chooses the rename entry and collects the texts as well, so one menu run serves both the
    // rename check and the list of entries below.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        int chosen = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            texts.push_back(items[i].text ? items[i].text : "");
            if (chosen < 0 && texts.back() == "Rename Control")
                chosen = int(i);
        }
        return chosen;
    });
    // The menu runs inside this call, so the name has changed and the texts are filled when it
    // returns.
    s->performEditMenu({ 1, 1 }, true);
    EXPECT_STREQ(s->getName(), "Osc Table");
    int32_t kind = -1;
    std::memcpy(&kind, engineRecord() + 528, 4);
    EXPECT_EQ(kind, 0) << "no formula went to the engine";
    EXPECT_EQ(engineText(), "");
    // The UI editor's items and the font menus: the four listener slots are offered.
    for (const char* text : { "Prev Folder", "Next Folder", "Prev Table", "Next Table", "Font Size" })
        EXPECT_TRUE(contains(texts, text)) << text;
}

} // namespace
