// The status display: which record, message, job or preset name it shows, the
// size chosen for names and value texts, its menus (preset rows, channel
// layouts, "init"), its setup lines, the job's progress read across threads,
// and the reset to the initial state with its button actions.

#include "KT_View_InfoDisplay.h"

#include "KT_AudioObject.h"
#include "KT_Clipboard.h"
#include "KT_ClipboardList.h"
#include "KT_DisplayInfo.h"
#include "KT_DragDrop.h"
#include "KT_DisplayRecord.h"
#include "KT_MenuTable.h"
#include "KT_ModuleInfo.h"
#include "KT_MessageBox.h"
#include "KT_Menu.h"
#include "KT_PresetListBase.h"
#include "KT_ProcessDescription.h"
#include "KT_RecordingContext.h"
#include "KT_StringProvider.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"

#include "ViewFixture.h"

#include "DrawnQuestions.h"

#include <utf8.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Info = KT_View_InfoDisplay;

/** A module "Ver" whose "Vers" tells which of three compatibility modes the engine runs in (2 native). */
class VersionModule : public KT_AudioObject {
public:
    // configure runs after the parameter is in place, since it declares a parameter that
    // getOwnParameterInfo must be able to hand out.
    explicit VersionModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Ver: Version Observer")
    {
        // The range covers the three values 0, 1 and 2, so a display bound to this parameter
        // builds three mode texts, which the version observer test counts.
        mVersion.emplace_back("Vers", "Version", KT_parameter::kKindInteger, 0, 0, 2, 2);
        configure(0, 1, 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4; }
    // The vector gets its one element in the constructor and does not grow afterwards, so the
    // address returned here stays valid for the life of the module. Other indexes give null
    // instead of reaching past the end.
    KT_parameter* getOwnParameterInfo(int i) override { return i == 0 ? &mVersion.front() : nullptr; }
    void* getParameterPointer(int i) override { return i == 0 ? paramValues : nullptr; }

private:
    std::vector<KT_parameter> mVersion;
};

/** An engine that records what its init-state hook hears, with a version observer module. */
class InitProduct : public KT_HeadlessTestProduct {
public:
    // Null is stored as an empty string, so the length of initStates equals the number of calls
    // and an empty author compares equal to "".
    void setPluginInitState(const char* text) override { initStates.emplace_back(text ? text : ""); }
    void createModules() override
    {
        // The base modules come first and the observer is added behind them, so the tests can look
        // up modules such as "PCore" and "Ver" in the same engine.
        KT_HeadlessTestProduct::createModules();
        addModule(new VersionModule(this));
    }
    std::vector<std::string> initStates;
};

/** Keeps every state handed to the engine, byte for byte. */
class StateInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // The call is recorded and then passed on, so the engine really takes over the state and tests
    // can also check its effects, such as the preset name. Recording first keeps the bytes as they
    // were handed in.
    bool setStateInfo(const void* data, int size, const char* moduleName) override
    {
        // The string is built with an explicit size because the state includes its terminating
        // zero. Built from the pointer alone it would stop at that zero, and the reset test could
        // not tell whether the byte was sent.
        states.emplace_back(static_cast<const char*>(data), size_t(size));
        modules.emplace_back(moduleName ? moduleName : "");
        return KT_Headless_View_Interface::setStateInfo(data, size, moduleName);
    }
    std::vector<std::string> states;
    std::vector<std::string> modules;
};

// The list's descriptors and the dragged items share this value. If they differed, the drag tests
// would be refused for their type before reaching the rule they are about.
constexpr KT_Clipboard::Type kPresetType = static_cast<KT_Clipboard::Type>(6);

/** The descriptors of a list that takes type 6. */
class DropInfo : public KT_Clipboard::PresetListInfo {
public:
    int getClipboardType() const override { return kPresetType; }
    std::vector<int> getAcceptedClipboardTypes() const override { return { kPresetType }; }
    const std::string& getShortName() const override { return mShort; }
    const KT_ProcessDescription* getProcessDescription() const override { return nullptr; }

private:
    std::string mShort = "main";
};

/** A "Presets" list with two rows and a folder record; it notes what the display asks of it. */
class FakeList : public KT_LeastPresetList {
public:
    using KT_LeastPresetList::KT_LeastPresetList;
    // Only compared with null: any address stands for the database.
    KT_Presets::Database* getDatabase(int access) override
    {
        // The display has to ask with access 1; another value gets null. With databaseReady off, a
        // drag that would otherwise be accepted ends in the plain "Not Allowed".
        return databaseReady && access == 1 ? reinterpret_cast<KT_Presets::Database*>(this) : nullptr;
    }
    const KT_Clipboard::PresetListInfo* getDropInfo() const override { return &info; }
    // 0 means the item fits. The 2 stands for a refusal that the display words as "Not Allowed
    // (preset not compatible)".
    int checkDroppedItem(const KT_Clipboard::Item&, const std::string&) const override { return fits ? 0 : 2; }
    std::string getSelectedFileFolderPath() const override { return fileFolder; }
    bool checkDroppedFiles(const std::vector<std::string>&) override { return filesPass; }
    std::vector<std::string> copyIntoSelectedFolder(const std::vector<std::string>& paths) override
    {
        // No file is touched: "/in/Tape.z2i" simply becomes "/copies/Tape.z2i". The changed folder
        // lets a test see whether the original or the copy was loaded afterwards.
        std::vector<std::string> copies;
        for (const std::string& path : paths)
            copies.push_back("/copies/" + std::filesystem::path(path).filename().string());
        return copies;
    }
    // The "file " prefix separates loads of a dropped file from loads of a menu row, which
    // loadPresetByPath notes as the bare path in the same vector.
    void loadPresetFile(const std::string& path) override { loaded.push_back("file " + path); }
    std::vector<PresetRow> listPresetRows() const override { return rows; }
    std::string getCurrentPresetPath() const override { return current; }
    bool loadPresetByPath(const std::string& path) override
    {
        loaded.push_back(path);
        return true;
    }
    FolderMemo rememberFolders() const override { return memo; }
    // Both folders go into one string, so the memo below reads back as "/Local/Mine|/Local".
    // Comparing it shows that the display returned the memo it was given.
    void restoreFolders(const FolderMemo& m) override { restored.push_back(m.selected + "|" + m.displayRoot); }
    void clearPresetSelection(bool notify) override { cleared.push_back(notify); }

    // The second row's path equals current, so the menu is expected to tick "Dub Echo" and leave
    // "Warm Tape" unticked.
    std::vector<PresetRow> rows { { "Warm Tape", "/p/Warm Tape.z2i" }, { "Dub Echo", "/p/Dub Echo.z2i" } };
    std::string current = "/p/Dub Echo.z2i";
    FolderMemo memo { true, "/Local/Mine", "/Local" };
    std::vector<std::string> loaded;
    std::vector<std::string> restored;
    std::vector<bool> cleared;
    DropInfo info;
    bool databaseReady = true;
    bool fits = true;
    bool filesPass = true;
    std::string fileFolder;
};

// Stands in for the global preset manager, so that a list created through the view interface is a
// FakeList. It remembers the last list made; the pointer is null until a test has called
// withPresetsList.
class FakeManager : public KT_PresetManager {
public:
    KT_PresetListBase* createModulePresetList(KT_ViewMan* viewMan, const char* moduleName, const char* shortName,
        int type, int flags) override
    {
        auto* list = new FakeList(viewMan, moduleName, shortName, type, flags);
        made = list;
        return list;
    }
    FakeList* made = nullptr;
};

/** Records each text with its font size; every character is 6 units wide. */
class TextRecording : public KT_RecordingContext {
public:
    // The size is the one set at the moment of drawing and top is the upper edge of the text's
    // rectangle. Together they show which size was chosen and which line of the display the text
    // went to.
    struct Text {
        std::string text;
        float size;
        float top;
    };
    // Both overloads end in one formula, so the display measures the same width whichever it
    // calls. Null counts as an empty text.
    float getTextWidth(const char* text) override { return getTextWidth(std::string(text ? text : "")); }
    // The width grows with the bytes of the text, so an accented letter counts for two or more
    // units of six. At size 9, 13 plain letters take 78 units; at 21.6, which is 2.4 times as
    // large, they take 187.2.
    float getTextWidth(const std::string& text) override { return 6.0f * float(text.size()) * getFontSize() / 9.0f; }
    // Nothing is painted. A text drawn without a rectangle is stored with top 0.
    void drawText(const char* text, const KT_Rect* rect, int, int) override
    {
        texts.push_back({ text ? text : "", getFontSize(), rect ? rect->y : 0 });
    }
    std::vector<Text> texts;
};

/** The texts one draw left. */
struct Drawn {
    std::vector<TextRecording::Text> texts;
    // Gives the first text that matches exactly, or null. The pointer leads into this object's own
    // vector, which is why the tests keep the Drawn in a local variable while they look at the
    // result.
    const TextRecording::Text* find(const std::string& text) const
    {
        for (const TextRecording::Text& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

// A message source with a fixed text. The message test passes its address as the payload, so the
// object has to live in the test itself and not in a temporary.
class Provider : public KT_StringProvider {
public:
    explicit Provider(std::string text) : mText(std::move(text)) {}
    std::string getString() override { return mText; }

private:
    std::string mText;
};

class InfoDisplays : public ViewFixture {
protected:
    void SetUp() override
    {
        // Registering the type lets the view manager build a display from the name "InfoDisplay",
        // as one of the reset tests does.
        Info::registerType();
        // The manager has to be in place before a preset list is asked for, otherwise
        // withPresetsList would not lead to a FakeList.
        KT_PresetManager::setInstance(&manager);
        // The plain pointer is kept because engine owns the object through a more general type
        // that does not offer initStates.
        product = new InitProduct();
        engine.reset(product);
        engine->engage();
        auto vi = std::make_unique<StateInterface>(engine.get());
        // Taken before the move below, after which vi is null. The interface itself belongs to
        // viewInterface from then on.
        states = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        root = make<TestControl>({ 0, 0, 400, 300 });
        // The geometry behind the expected numbers: top 10 and height 24 put the second line at
        // 22, and width 200 decides which names fit.
        display = place<Info>({ 10, 10, 200, 24 }, root);
        // The author is shared by all view managers, so it is emptied here and again in TearDown.
        // A name left by one test would otherwise add a meta block to another test's init text.
        KT_ViewMan::setAuthor("");
    }
    void TearDown() override
    {
        // The answerers capture local variables of the tests by reference, so none may stay
        // installed once a test has returned.
        KT_Dialog::setAlertAnswerer({});
        KT_ViewMan::setAuthor("");
        ViewFixture::TearDown();
        // Done after the base has taken down the views and the engine, so the manager is still
        // reachable during that work, and before the fixture's member it points at is destroyed.
        KT_PresetManager::setInstance(nullptr);
    }
    // Kept out of SetUp because several tests need a display without a "Presets" list. After this
    // call manager.made points at the fake list.
    void withPresetsList() { viewInterface->createModulePresetList("Presets", "main", 2, 0); }
    // Calls the timer directly, so the tests count ticks and do not depend on real time. Without a
    // second argument the fixture's own display is ticked.
    void ticks(int n, Info* d = nullptr)
    {
        for (int i = 0; i < n; ++i)
            (d ? d : display)->timer();
    }
    Drawn drawn(Info* d = nullptr)
    {
        // Each draw gets a fresh recording, so a text found in it was drawn by this call and not
        // by an earlier one.
        TextRecording context;
        (d ? d : display)->draw(&context);
        return { context.texts };
    }
    void record(int index, const char* name, const char* value)
    {
        KT_DisplayRecord* r = viewMan->getDisplayRecord(index);
        // An earlier source is dropped so that it does not reappear above this record's name. The
        // commit comes last because it is what tells the displays, which then read the finished
        // record.
        r->source = nullptr;
        r->setName(name);
        r->setValue(value);
        viewMan->commitDisplayRecord(index, 1);
    }
    // Looks an action up by its plain name. The id is longer, since it carries the type in front,
    // as in "InfoDisplay:init plugin state". The result is null when no name matches.
    View_ButtonAction* action(const char* name)
    {
        std::vector<View_ButtonAction*> actions;
        display->getButtonActionProvider()->getButtonActions(actions);
        for (View_ButtonAction* a : actions)
            if (a->getName() == name)
                return a;
        return nullptr;
    }
    std::string presetFile()
    {
        // The buffer starts zeroed, so the result is an empty string if no name is written into
        // it.
        char name[80] = {};
        KT_View_Interface::getPresetnameFromState(viewMan.get(), name, sizeof name, true);
        return name;
    }

    FakeManager manager;
    // This pointer and the next are borrowed: the engine and the view interface own the objects,
    // so neither may be deleted here or used after the base has been torn down.
    InitProduct* product = nullptr;
    StateInterface* states = nullptr;
    TestControl* root = nullptr;
    Info* display = nullptr;
};

// Views and records ------------------------------------------------------------------------------------------

TEST_F(InfoDisplays, TheTypeMaskDecidesWhichRecordsShowOnceTheStartGuardHasPassed)
{
    // Bit 0 of the mask stands for record 0 and bit 1 for record 1: "1" shows the first and not
    // the second, "2" the reverse. The text is read as hexadecimal, so "FFFF" has both bits set.
    struct Case {
        const char* type;
        int index;
        bool shown;
    } cases[] = { { "1", 0, true }, { "1", 1, false }, { "2", 0, false }, { "2", 1, true }, { "FFFF", 0, true } };
    for (const Case& c : cases) {
        display->setProperty("infodisplaytype", 0, c.type);
        // 200 ticks outlast both the ten-tick guard and the hundred ticks of a hover view left by
        // the previous case. The assertion below then makes sure that a hover view comes from this
        // case's record.
        ticks(200);
        ASSERT_EQ(display->currentView(), Info::View::Idle);
        record(c.index, "Feedback", "42 %");
        EXPECT_EQ(display->currentView() == Info::View::Hover, c.shown) << c.type << " record " << c.index;
    }
}

TEST_F(InfoDisplays, AfterAPresetChangeOnlyEditInformationIsTakenForTenTicks)
{
    // At construction the guard holds for ten ticks, and the first ten ticks show record 1; while that record
    // says nothing the field shows the name rather than an empty hover view.
    EXPECT_EQ(display->currentView(), Info::View::Idle);
    // The index stays at 1 although record 0 is committed next, which shows that the guard is
    // already running on a new display.
    EXPECT_EQ(display->getRecordIndex(), 1);
    record(0, "Feedback", "1");
    EXPECT_EQ(display->getRecordIndex(), 1);
    ticks(200);
    // Both messages have to start the guard again: the one that brings the name, and the one that
    // says the list is about to change.
    for (int message : { Info::kMessagePresetName, Info::kMessagePresetListChanging }) {
        display->receiveMessage(nullptr, message, 0, const_cast<char*>("Dub Echo"));
        // Nine of the ten ticks pass, so one is left and record 0 is refused, while record 1 gets
        // through in the same tick. The single tick further down uses up the last one, and record
        // 0 is taken.
        ticks(9);
        record(0, "Feedback", "2");
        EXPECT_EQ(display->currentView(), Info::View::Idle) << message;
        record(1, "Knob 3", "");
        EXPECT_EQ(display->getRecordIndex(), 1);
        ticks(1);
        record(0, "Feedback", "3");
        EXPECT_EQ(display->getRecordIndex(), 0) << message;
        // Lets the guard and the hover view run out, so the second message starts from the same
        // state as the first.
        ticks(200);
    }
}

TEST_F(InfoDisplays, HoverLastsAHundredTicksAndEndsWhenTheMouseEnters)
{
    // More than the ten guard ticks, so that record 0 is accepted. Many tests below begin this way
    // for the same reason.
    ticks(20);
    record(0, "Feedback", "1");
    // Checks both sides of the limit: after 99 ticks the hover view is still there, and the
    // hundredth ends it.
    ticks(99);
    EXPECT_EQ(display->currentView(), Info::View::Hover);
    ticks(1);
    EXPECT_EQ(display->currentView(), Info::View::Idle);
    // The same record is committed once more to bring the hover view back, so that the mouse has
    // something to end.
    record(0, "Feedback", "1");
    display->mouseEnter({ 20, 20 });
    EXPECT_EQ(display->currentView(), Info::View::Idle);
}

TEST_F(InfoDisplays, RecordsAndPresetNamesGoOnAlongTheDisplayChain)
{
    Info* second = place<Info>({ 10, 50, 200, 24 }, root);
    // Each display runs its own guard, so both have to be ticked before either takes record 0.
    ticks(20);
    ticks(20, second);
    record(0, "Feedback", "1");
    EXPECT_EQ(display->currentView(), Info::View::Hover);
    EXPECT_EQ(second->currentView(), Info::View::Hover);
    // The message goes to the head alone. That both displays then know the name shows that each
    // passes it on to the next.
    KT_ViewControl* head = viewMan->getDisplayChainHead();
    ASSERT_NE(head, nullptr);
    head->receiveMessage(nullptr, Info::kMessagePresetName, 0, const_cast<char*>("Dub Echo"));
    EXPECT_EQ(display->getPresetName(), "Dub Echo");
    EXPECT_EQ(second->getPresetName(), "Dub Echo");
}

TEST_F(InfoDisplays, ProgressWinsOverMessageWhichWinsOverHoverAndIdle)
{
    ticks(20);
    record(0, "Feedback", "1");
    Provider text("Dropped 3 presets");
    // The payload is the address of the string provider, not of a character buffer as with the
    // preset name message. Mixing the two up would compile, since the parameter has no type.
    display->receiveMessage(nullptr, Info::kMessageText, 0, &text);
    EXPECT_EQ(display->currentView(), Info::View::Message);
    auto job = std::make_shared<KT_DisplayInfo::Progress>();
    // Here the payload is the address of a shared pointer, so the display can hold its own share
    // of the job.
    display->receiveMessage(nullptr, Info::kMessageProgress, 0, &job);
    EXPECT_EQ(display->currentView(), Info::View::Progress);
    // A null payload takes the message away. The job is taken away differently, by the address of
    // an empty shared pointer. No tick has passed since the record was committed, so the hover
    // view is still waiting underneath.
    display->receiveMessage(nullptr, Info::kMessageText, 0, nullptr);
    job.reset();
    std::shared_ptr<KT_DisplayInfo::Progress> none;
    display->receiveMessage(nullptr, Info::kMessageProgress, 0, &none);
    EXPECT_EQ(display->currentView(), Info::View::Hover);
}

TEST_F(InfoDisplays, AJobShowsItsItemBeforeTheMessageAndLeavesSixSecondsAfterItFinished)
{
    // The display reads this variable through the clock set below, so the test moves time by
    // adding to it and the six seconds pass at once. The variable must outlive the clock's use, as
    // it is captured by reference.
    std::chrono::microseconds now { 1'000'000 };
    display->setClock([&] { return now; });
    auto job = std::make_shared<KT_DisplayInfo::Progress>();
    display->receiveMessage(nullptr, Info::kMessageProgress, 0, &job);
    job->addMessage("Installing Tapes");
    // With a total of 1 the line shows the message alone. Only from the larger total below on does
    // it gain the count, as in "2/3:". The 41.6 percent are rounded to 42.
    job->setTotal(1);
    job->setCurrent(1);
    job->setProgress(41.6f);
    ticks(1);
    EXPECT_EQ(display->progressLine(), "Installing Tapes");
    EXPECT_FLOAT_EQ(display->getProgressPercent(), 42);
    job->setTotal(3);
    job->setCurrent(2);
    ticks(1);
    EXPECT_EQ(display->progressLine(), "2/3:Installing Tapes");
    Drawn context = drawn();
    EXPECT_NE(context.find("2/3:Installing Tapes"), nullptr);
    // The percentage is a text of its own, with a leading space before its two digits.
    EXPECT_NE(context.find(" 42%"), nullptr);

    job->setFinished();
    ticks(1); // first seen finished now
    // The hold is counted from the tick that first saw the job finished, not from setFinished. At
    // exactly the hold time the job is still shown; one microsecond more and the next tick drops
    // it.
    now += std::chrono::microseconds(Info::kFinishedHoldMicros);
    ticks(1);
    EXPECT_TRUE(display->hasProgress());
    now += std::chrono::microseconds(1);
    ticks(1);
    EXPECT_FALSE(display->hasProgress());
}

TEST_F(InfoDisplays, AJobWrittenOnAWorkerIsReadWholeOnTheMainThread)
{
    auto job = std::make_shared<KT_DisplayInfo::Progress>();
    display->receiveMessage(nullptr, Info::kMessageProgress, 0, &job);
    // Atomic because the worker writes it while this thread polls it. It controls the loop alone;
    // the final values are checked after the join.
    std::atomic<bool> done { false };
    std::thread worker([&] {
        for (int i = 1; i <= 2000; ++i) {
            job->setTotal(2000);
            job->setCurrent(i);
            job->addMessage("item " + std::to_string(i));
            // Runs up to 2000 / 20 = 100, the percentage expected at the end.
            job->setProgress(float(i) / 20.0f);
        }
        job->setFinished();
        done = true;
    });
    // Bounds the polling, so that a slow worker does not keep this loop running without end.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < limit) {
        ticks(1);
        const std::string line = display->progressLine();
        // The item count is set before each message, so a message never shows without it.
        EXPECT_TRUE(line.empty() || line.find("/2000:") != std::string::npos) << line;
    }
    worker.join();
    // The loop may end with its last tick taken before the worker's last write. One more tick
    // after the join makes the display read the final count, message and percentage.
    ticks(1);
    EXPECT_EQ(display->progressLine(), "2000/2000:item 2000");
    EXPECT_FLOAT_EQ(display->getProgressPercent(), 100);
}

// Drawing ------------------------------------------------------------------------------------------------------

TEST_F(InfoDisplays, ValueTextsOfThirteenCharactersAreBigLongerOnesGoToTheSecondLine)
{
    ticks(20);
    const float size = display->getFontSize();
    // 2.4 is the scale of a new display, the same value its setup lines give as bigFontScale.
    const float big = size * 2.4f;
    // Two code points and three bytes that a reader sees as one character. The cases use it to
    // tell a count of characters from a count of bytes or code points.
    const std::string acute = "e\xCC\x81"; // a letter and a combining mark
    const struct {
        std::string value;
        bool big;
    } cases[] = {
        { "1234567890123", true },
        { "12345678901234", false },
        { "R\xC3\xA9-entr\xC3\xA9" "e 120", true },        // 13 characters in 15 bytes
        { "R" + acute + "-entr" + acute + "e 120", true },        // 13 characters in 15 code points
        { "R\xC3\xA9-entr\xC3\xA9" "e 1200", false },
        { "\xC2\xBD Takte \xE2\x86\x92 \xC2\xBC \xE2\x99\xAA", true }, // 13 characters in 19 bytes
    };
    for (const auto& c : cases) {
        record(0, "Delay Time", c.value.c_str());
        Drawn context = drawn();
        // Finding the whole value also shows that it was not shortened on its way through the
        // record.
        const TextRecording::Text* text = context.find(c.value);
        ASSERT_NE(text, nullptr) << c.value;
        if (c.big) {
            EXPECT_FLOAT_EQ(text->size, big) << c.value;
        } else {
            EXPECT_FLOAT_EQ(text->size, size) << c.value;
            // The second line starts at the display's top plus the bottom offset of 0.5 times its
            // height: 10 + 12 = 22.
            EXPECT_FLOAT_EQ(text->top, 10 + 24 * 0.5f) << c.value;
        }
    }
}

// A record holds 31 bytes: a longer text loses whole letters, never part of one.
TEST_F(InfoDisplays, TextsLongerThanTheirRecordLoseWholeLetters)
{
    ticks(20);
    std::string letters;
    for (int i = 0; i < 14; ++i)
        letters += "\xE2\x82\xAC"; // 42 bytes
    // Ten signs of three bytes make 30. The 31st byte would be the first of the eleventh sign, so
    // it has to stay unused.
    const std::string ten = letters.substr(0, 30);
    record(0, letters.c_str(), letters.c_str());
    const KT_DisplayRecord* r = viewMan->getDisplayRecord(0);
    EXPECT_EQ(std::string(r->value), ten);
    EXPECT_EQ(std::string(r->name), ten);
    Drawn context = drawn();
    EXPECT_NE(context.find(ten), nullptr);
    // Goes through every text of the draw, so a split letter would be noticed in the name and the
    // value alike.
    for (const TextRecording::Text& t : context.texts)
        EXPECT_TRUE(utf8::is_valid(t.text.begin(), t.text.end())) << t.text;
}

TEST_F(InfoDisplays, PresetNamesAreSizedOncePerNameAndPlaceholdersShowThePluginName)
{
    ticks(20);
    const float size = display->getFontSize();
    const float big = size * 2.4f;
    const std::string ellipsis = "\xE2\x80\xA6";
    // 200 units wide less 6 of padding on each side, 6 units per character at size 9: at the big size 13
    // characters take 187 units, 15 need 216.
    struct Case {
        std::string name;
        float expected;
        // 0 goes with the full big size, 1 with the two smaller ones.
        int vAlign;
        std::string shown;
    } cases[] = {
        { "Short Dub", big, 0, "Short Dub" },
        { std::string(13, 'x'), big, 0, std::string(13, 'x') },
        { std::string(15, 'x'), big * 2 / 3, 1, std::string(15, 'x') },
        { std::string(20, 'x'), size * 1.15f, 1, std::string(20, 'x') },
        { std::string(26, 'x'), size * 1.15f, 1, std::string(26, 'x') },
        // Too long even at the small size: cut with an ellipsis (three bytes here) inside the padding.
        { std::string(30, 'x'), size * 1.15f, 1, std::string(24, 'x') + ellipsis },
        { "Dub " + std::string(26, 'y'), size * 1.15f, 1, "Dub " + std::string(20, 'y') + ellipsis },
    };
    // At size 9 the usable width is 188. Twenty letters at two thirds of the big size would take
    // 192, so they drop to the small size. There one letter takes 6.9 units: 26 take 179.4 and
    // fit, 30 take 207 and are cut. 24 letters and the three-byte ellipsis take 186.3; one letter
    // more would be too wide.
    for (const Case& c : cases) {
        display->receiveMessage(nullptr, Info::kMessagePresetName, 0, const_cast<char*>(c.name.c_str()));
        Drawn context = drawn();
        const TextRecording::Text* text = context.find(c.shown);
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_FLOAT_EQ(text->size, c.expected) << c.name;
        EXPECT_EQ(display->getPresetNameVAlign(), c.vAlign) << c.name;
    }
    KT_ProcessDescription description;
    viewInterface->getProcessDescription(description);
    // These names, the empty one included, mean that no real preset is loaded, so the name from
    // the process description is drawn in their place.
    for (const char* placeholder : { "...", "initialize", "-- INIT --", "" }) {
        display->receiveMessage(nullptr, Info::kMessagePresetName, 0, const_cast<char*>(placeholder));
        Drawn context = drawn();
        EXPECT_NE(context.find(description.name), nullptr) << placeholder;
    }
}

// The length bands count characters, not bytes: names with accents (composed, or a letter and a combining mark)
// at the edges of the bands, in a field wide enough for each at the size its band gives.
TEST_F(InfoDisplays, PresetNameBandsCountCharactersWithAccentsAtTheEdges)
{
    // With 380 units less the padding 368 remain, so the length band and not the width decides.
    // The 16-character name has 18 bytes and would take about 259 units at the big size, yet it
    // has to be drawn smaller.
    Info* wide = place<Info>({ 10, 40, 380, 24 }, root);
    ticks(20, wide);
    const float size = wide->getFontSize();
    const float big = size * 2.4f;
    const std::string acute = "e\xCC\x81", grave = "e\xCC\x80"; // a letter and a combining mark
    // The cases sit on both sides of the limits: up to 15 characters get the big size, 16 to 26
    // two thirds of it, and 27 the small size.
    const struct {
        std::string name;
        // Used in the failure message alone; the count is not passed to the display.
        size_t characters;
        float expected;
    } cases[] = {
        { "R\xC3\xA9verbe Sombr\xC3\xA9" "e", 15, big },              // 17 bytes
        { "R" + acute + "verbe Sombr" + acute + "e", 15, big },             // 17 code points
        { "R\xC3\xA9verbe Sombr\xC3\xA9" "es", 16, big * 2 / 3 },
        { "\xC3\x89" "cho D\xC3\xA9licieux Pr\xC3\xA8s Du Lac", 26, big * 2 / 3 }, // 29 bytes
        { "E\xCC\x81" "cho D" + acute + "licieux Pr" + grave + "s Du Lac", 26, big * 2 / 3 },
        { "\xC3\x89" "cho D\xC3\xA9licieux Pr\xC3\xA8s Du Lacs", 27, size * 1.15f },
    };
    for (const auto& c : cases) {
        wide->receiveMessage(nullptr, Info::kMessagePresetName, 0, const_cast<char*>(c.name.c_str()));
        Drawn context = drawn(wide);
        const TextRecording::Text* text = context.find(c.name);
        ASSERT_NE(text, nullptr) << c.name << " was cut";
        EXPECT_FLOAT_EQ(text->size, c.expected) << c.name << " (" << c.characters << " characters)";
    }
}

// An editor that opens hears the current name twice before it draws (from the preset list and from its wrapper):
// the name is still sized, not drawn at no size at all.
TEST_F(InfoDisplays, ANameToldTwiceBeforeTheDrawIsSizedAllTheSame)
{
    ticks(20);
    const float big = display->getFontSize() * 2.4f;
    for (int told = 0; told < 2; ++told)
        display->receiveMessage(nullptr, Info::kMessagePresetName, 0, const_cast<char*>("Dub Echo"));
    Drawn context = drawn();
    ASSERT_NE(context.find("Dub Echo"), nullptr);
    EXPECT_FLOAT_EQ(context.find("Dub Echo")->size, big);
    // The stored size is checked as well as the drawn one, since the second, identical message
    // must not leave it at zero.
    EXPECT_FLOAT_EQ(display->getPresetNameSize(), big);
}

TEST_F(InfoDisplays, TheHoverViewNamesTheRecordsSourceAboveItsName)
{
    ticks(20);
    const KT_ModuleInfo* module = viewInterface->getModuleInfo(param("Int")->moduleIndex);
    ASSERT_NE(module, nullptr);
    root->setName("Delay Knob");
    struct Case {
        int index;
        // The pointer carries no type. Record 0 points at a module's info and record 1 at a
        // control, so the display has to go by the index to read a name from it.
        const void* source;
        std::string sourceName;
    } cases[] = {
        { 0, module, std::string(module->displayName, strnlen(module->displayName, sizeof module->displayName)) },
        { 1, root, "Delay Knob" },
    };
    for (const Case& c : cases) {
        // The record is filled by hand because the fixture's helper clears the source. All fields
        // are set before the commit, which is when the displays are told.
        KT_DisplayRecord* r = viewMan->getDisplayRecord(c.index);
        r->setName("Time");
        r->setValue("250 ms");
        r->source = c.source;
        viewMan->commitDisplayRecord(c.index, 1);
        Drawn context = drawn();
        ASSERT_NE(context.find(c.sourceName), nullptr) << c.index;
        ASSERT_NE(context.find("Time"), nullptr);
        // The source sits on the upper line at 10 + 1.2 = 11.2, the record's name on the lower one
        // at 22.
        EXPECT_FLOAT_EQ(context.find(c.sourceName)->top, 10 + 24 * 0.05f);
        EXPECT_FLOAT_EQ(context.find("Time")->top, 10 + 24 * 0.5f);
        // Cleared so that the shared record does not keep pointing at this source after the case
        // is done.
        r->source = nullptr;
    }
}

// Setup lines --------------------------------------------------------------------------------------------------

TEST_F(InfoDisplays, SetupLinesAlwaysCarryTheTypeAndANewDisplaysOwnValuesReadBack)
{
    const std::string text = written([&](std::FILE* f) { display->outputProperties(f); });
    EXPECT_NE(text.find("name='infodisplaytype' id='0' value='FFFF'"), std::string::npos) << text;
    EXPECT_NE(text.find("name='bigFontScale' id='0' value='2.40'"), std::string::npos) << text;
    EXPECT_NE(text.find("name='bottomOffset' id='0' value='0.50'"), std::string::npos) << text;
    // The channel line is left out while the setting is off, unlike the type, which is written
    // even at its starting value.
    EXPECT_EQ(text.find("name='channel'"), std::string::npos);

    Info* copy = place<Info>({ 0, 100, 200, 24 }, root);
    copy->setProperty("infodisplaytype", 0, "2");
    // A text other than "YES" also turns the channel items on, and it is written back as "YES", so
    // the original wording is not kept.
    copy->setProperty("channel", 0, "whatever");
    EXPECT_EQ(copy->getInfoDisplayType(), 2u);
    EXPECT_TRUE(copy->hasChannelInfo());
    const std::string again = written([&](std::FILE* f) { copy->outputProperties(f); });
    EXPECT_NE(again.find("name='infodisplaytype' id='0' value='2'"), std::string::npos);
    EXPECT_NE(again.find("name='channel' id='0' value='YES'"), std::string::npos);
}

TEST_F(InfoDisplays, TheEditMenuTogglesRecordKindsAndChannelItems)
{
    for (int value : { 1, 2, 1, Info::kChannelInfoValue }) {
        KT_MenuItem item {};
        // The command sits in the lower 16 bits of the id and the value it applies to in the bits
        // above, hence the factor 65536.
        item.id = value * 65536 + Info::kCommandSetting;
        EXPECT_TRUE(display->handleMenuItem({ 0, 0 }, Info::kOwnMenuId, 1, &item));
    }
    // Value 1 was sent twice and cancels itself out, value 2 was sent once: FFFF becomes FFFD.
    EXPECT_EQ(display->getInfoDisplayType(), 0xFFFFu ^ 2u);
    EXPECT_TRUE(display->hasChannelInfo());
    // With the channel items on, the hit area reaches 12 units below the display.
    EXPECT_EQ(root->findControlAt({ 20, 10 + 24 + 11 }, false, nullptr), display);
}

// Click menu ---------------------------------------------------------------------------------------------------

TEST_F(InfoDisplays, TheMenuListsThePresetRowsAndInitAndLoadsTheChosenRow)
{
    withPresetsList();
    // The second argument names the entry to choose. Without it the menu is opened and its entries
    // are returned with nothing chosen.
    auto entries = menuOf([&] { display->mouseDown({ 20, 20 }, 0); }, "Warm Tape");
    std::vector<std::string> texts;
    for (const auto& [text, flags] : entries)
        texts.push_back(text);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Warm Tape");
    EXPECT_EQ(texts[1], "Dub Echo");
    EXPECT_TRUE(entries[1].second & KT_ViewMan::kFlagChecked);
    EXPECT_FALSE(entries[0].second & KT_ViewMan::kFlagChecked);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "init"), texts.end());
    // One load and no more: the row was chosen by name, and the bare path shows that it went
    // through loadPresetByPath.
    ASSERT_EQ(manager.made->loaded.size(), 1u);
    EXPECT_EQ(manager.made->loaded[0], "/p/Warm Tape.z2i");
}

TEST_F(InfoDisplays, WithoutAPresetsListTheMenuStillOffersInit)
{
    auto entries = menuOf([&] { display->mouseDown({ 20, 20 }, 0); });
    ASSERT_FALSE(entries.empty());
    // With no rows in front of it, "init" moves up to the first place.
    EXPECT_EQ(entries[0].first, "init");
}

TEST_F(InfoDisplays, ChannelLayoutsTooWideForTheOutputsAreDisabled)
{
    withPresetsList();
    display->setProperty("channel", 0, "YES");
    // Sets the engine's own parameters through the view interface, which takes the value by
    // address.
    auto set = [&](const char* name, float v) {
        viewInterface->view_setParameter(viewInterface->findParameter("PCore", name)->ParamID, &v);
    };
    struct Case {
        float outputs;
        float monoIn;
        // In the order of the menu, since the vector collected from the entries is compared as a
        // whole.
        std::vector<std::string> disabled;
    } cases[] = {
        { 2, 1, { "stereo 1+2", "stereo 3+4", "stereo 5+6", "stereo 7+8", "stereo-surround" } },
        { 1, 0, { "stereo 1+2", "stereo 3+4", "stereo 5+6", "stereo 7+8", "stereo-surround" } },
        { 4, 0, { "stereo 5+6", "stereo 7+8" } },
        { 8, 0, {} },
    };
    // Two outputs with a mono input turn off every stereo entry, the first pair included. Four
    // outputs leave 1+2, 3+4 and the surround entry usable, and eight leave them all.
    for (const Case& c : cases) {
        set("ChOC", c.outputs);
        set("MonoIn", c.monoIn);
        auto entries = menuOf([&] { display->mouseDown({ 20, 20 }, KT_ViewControl::kModControl); });
        std::vector<std::string> disabled;
        bool init = false;
        for (const auto& [text, flags] : entries) {
            init = init || text == "init";
            // rfind with position 0 matches at the start of the text alone, so this collects the
            // entries whose names begin with "stereo". Other disabled entries do not disturb the
            // comparison.
            if ((flags & KT_ViewMan::kFlagDisabled) && text.rfind("stereo", 0) == 0)
                disabled.push_back(text);
            if (text == "auto/surround" || text == "mono") {
                EXPECT_EQ((flags & KT_ViewMan::kFlagChecked) != 0, text == "auto/surround"); // the engine's layout
            }
            EXPECT_NE(text, "Warm Tape"); // no preset rows with the channel items on
        }
        EXPECT_EQ(disabled, c.disabled) << c.outputs;
        EXPECT_TRUE(init);
    }
}

TEST_F(InfoDisplays, TheControllerMenuSetsTheLearnModeAndType)
{
    display->setVisible(true, -1, false);
    auto entries = menuOf([&] { display->mouseDown({ 20, 20 }, KT_ViewControl::kModControl); }, "Continuous14bit");
    bool sub = false;
    // The title of the submenu is expected among the collected entries, next to the items inside
    // it.
    for (const auto& [text, flags] : entries)
        sub = sub || text == "MIDI Controllers";
    EXPECT_TRUE(sub);
    // Choosing "Continuous14bit" has to arrive in the engine as the value 3, so the test reads the
    // parameter there and not in the display.
    EXPECT_FLOAT_EQ(engine->getParameterValue(viewInterface->findParameter("PCore", "MidiT")->ParamID, false), 3);
    LogCapture log;
    menuOf([&] { display->mouseDown({ 20, 20 }, 0); });
    EXPECT_NE(log.take().find("ports[ 1 ].ParamInfo != NULL"), std::string::npos);
}

// Drops --------------------------------------------------------------------------------------------------------

namespace {

/** A drag of the files (one item each), copy and generic allowed, with the modifiers. */
std::unique_ptr<KT_DragDrop::Session> dragOf(std::vector<std::string> paths, int modifiers = 0)
{
    auto session = std::make_unique<KT_DragDrop::Session>();
    for (const std::string& path : paths) {
        KT_Clipboard::Item item;
        item.addFile(path, kPresetType);
        session->getClipboard().addItem(std::move(item));
    }
    // Both operations are allowed by the source, so the one in the feedback is the display's own
    // choice, made from the modifiers and the state of the list.
    session->getClipboard().setOperations(KT_DragDrop::kOperationGeneric | KT_DragDrop::kOperationCopy);
    session->setModifierFlags(modifiers);
    return session;
}

} // namespace

TEST_F(InfoDisplays, ADraggedPresetIsOfferedForLoadingOrCopyingAndRefusedOtherwise)
{
    // The temporary session lives until the end of the whole expression, long enough for the call
    // to use it.
    EXPECT_EQ(display->dragUpdated(dragOf({ "/in/Dub.z2i" }).get()).operation, 0); // no "Presets" list
    withPresetsList();
    FakeList& list = *manager.made;
    auto one = dragOf({ "/in/Dub.z2i" });
    KT_DragDrop::DropFeedback load = display->dragUpdated(one.get());
    EXPECT_EQ(load.operation, KT_DragDrop::kOperationGeneric);
    // The text keeps its placeholder and the name travels separately in argument. "/in/Dub.z2i"
    // gives "Dub", without folder and extension.
    EXPECT_EQ(load.text, "Load Preset '{presetName}'");
    EXPECT_EQ(load.argument, "Dub");

    // Option asks for a copy, offered only while a file folder is selected.
    EXPECT_EQ(display->dragUpdated(dragOf({ "/in/Dub.z2i" }, KT_DragDrop::kModifierOption).get()).operation,
        KT_DragDrop::kOperationGeneric);
    // From here on the same Option drag is answered with a copy; just before, with no folder
    // selected, it fell back to loading.
    list.fileFolder = "/Local/Mine";
    KT_DragDrop::DropFeedback copy = display->dragUpdated(dragOf({ "/in/Dub.z2i" }, KT_DragDrop::kModifierOption).get());
    EXPECT_EQ(copy.operation, KT_DragDrop::kOperationCopy);
    EXPECT_EQ(copy.text, "Load & Copy to '{folderName}'");
    EXPECT_EQ(copy.argument, "/Local/Mine");

    // Two files are refused even though each would be accepted alone.
    EXPECT_EQ(display->dragUpdated(dragOf({ "/in/A.z2i", "/in/B.z2i" }).get()).operation, 0);
    list.fits = false;
    KT_DragDrop::DropFeedback misfit = display->dragUpdated(one.get());
    EXPECT_EQ(misfit.operation, 0);
    EXPECT_EQ(misfit.text, "Not Allowed (preset not compatible)");
    // Made to fit again first, so that the missing database is the one reason left for the next
    // refusal.
    list.fits = true;
    list.databaseReady = false;
    EXPECT_EQ(display->dragUpdated(one.get()).text, "Not Allowed");
}

namespace {

// The view of a preset list as the initiator of a drag; an empty name stands for a view of no list.
class ListInitiator : public KT_Clipboard::Initiator {
public:
    explicit ListInitiator(std::string module) : name(std::move(module)) {}
    // Nothing to write: dragOf has already put the items on the session's clipboard.
    void writeItems(KT_Clipboard::Clipboard*) override {}
    int getAllowedOperations() override { return KT_DragDrop::kOperationGeneric | KT_DragDrop::kOperationCopy; }
    std::string getDragModuleName() override { return name; }
    std::string name;
};

} // namespace

TEST_F(InfoDisplays, APresetDraggedFromAnotherListsViewIsRefused)
{
    withPresetsList();
    struct Case {
        const char* from; // the initiator's module short name; null: no initiator
        int operation;
    } cases[] = {
        { nullptr, KT_DragDrop::kOperationGeneric }, // from outside the editor
        { "main", KT_DragDrop::kOperationGeneric },  // the "Presets" list's own views
        { "", KT_DragDrop::kOperationGeneric },      // a view of no preset list
        { "Envelope", 0 },
    };
    for (const Case& c : cases) {
        auto session = dragOf({ "/in/Dub.z2i" });
        // Declared outside the if because setInitiator takes its address, and the initiator must
        // still exist when dragUpdated runs. It stays empty for the case without an initiator.
        std::optional<ListInitiator> initiator;
        if (c.from) {
            initiator.emplace(c.from);
            session->getClipboard().setInitiator(&*initiator);
        }
        const KT_DragDrop::DropFeedback feedback = display->dragUpdated(session.get());
        EXPECT_EQ(feedback.operation, c.operation) << (c.from ? c.from : "none");
        if (c.operation == 0) {
            EXPECT_EQ(feedback.text, "Not Allowed");
        }
    }
}

TEST_F(InfoDisplays, ADropLoadsTheFileOrItsCopyAndARefusedFileLoadsNothing)
{
    withPresetsList();
    FakeList& list = *manager.made;
    auto plain = dragOf({ "/in/Dub.z2i" });
    // The drop follows an update, as in a real drag, so the display has seen the session and its
    // modifiers before handleDrop is called.
    display->dragUpdated(plain.get());
    EXPECT_TRUE(display->handleDrop(plain.get()));
    list.fileFolder = "/Local/Mine";
    auto copy = dragOf({ "/in/Tape.z2i" }, KT_DragDrop::kModifierOption);
    display->dragUpdated(copy.get());
    EXPECT_TRUE(display->handleDrop(copy.get()));
    // The first drop loads the file where it lies. The second, with Option and a selected folder,
    // loads the path that copyIntoSelectedFolder returned.
    EXPECT_EQ(list.loaded, (std::vector<std::string> { "file /in/Dub.z2i", "file /copies/Tape.z2i" }));

    // The session that was accepted above is dropped again, so the list's check of the files is
    // the one thing that has changed.
    list.filesPass = false;
    EXPECT_FALSE(display->handleDrop(plain.get()));
    list.filesPass = true;
    EXPECT_FALSE(display->handleDrop(dragOf({ "/in/A.z2i", "/in/B.z2i" }).get()));
    // Still the two loads from before: neither the refused file nor the pair of files reached the
    // list.
    EXPECT_EQ(list.loaded.size(), 2u);
}

TEST_F(InfoDisplays, AnOlderModeOnPortZeroIsMarkedAndOfferedWithCtrl)
{
    KT_parameter* mode = param("Int");
    ASSERT_NE(mode, nullptr);
    display->connectParameterPort(0, mode);
    const std::vector<std::string>& texts = display->getModeTexts();
    // One text for each value from min to max, both included. The last belongs to the native mode
    // and the first to the oldest.
    ASSERT_EQ(texts.size(), size_t(mode->max - mode->min) + 1);
    EXPECT_NE(texts.back().find(" mode (native)"), std::string::npos) << texts.back();
    EXPECT_NE(texts.front().find(" mode"), std::string::npos);
    EXPECT_EQ(texts.front().find("native"), std::string::npos);

    // Choosing an older mode sets port 0; the marker is its first word, drawn faint at the big size.
    const std::string older = texts.front();
    auto entries = menuOf([&] { display->mouseDown({ 20, 20 }, KT_ViewControl::kModControl); }, older.c_str());
    EXPECT_FLOAT_EQ(engineValue("Int"), mode->min);
    // Ends a hover view that the changed parameter may have caused, so that the draw shows the
    // idle view with the marker.
    ticks(200);
    Drawn context = drawn();
    // The search starts at the second character, so a text beginning with a space does not give an
    // empty marker.
    const std::string marker = older.substr(0, older.find(' ', 1));
    ASSERT_NE(context.find(marker), nullptr) << marker;
    EXPECT_FLOAT_EQ(context.find(marker)->size, display->getFontSize() * 2.4f);
}

TEST_F(InfoDisplays, TheVersionObserverNamedByThePluginBindsPortZeroWhenShown)
{
    std::vector<std::string> lines;
    auto showWith = [&](const char* observer) {
        Info* d = place<Info>({ 10, 40, 200, 24 }, root);
        // Written into the engine's live configuration, which the display reads when it is shown.
        // That is why each call places a new display and then hides and shows it.
        std::snprintf(engine->getPluginConfig()->versionObserver, KT_ProcessDescription::kNameSize, "%s", observer);
        LogCapture log;
        d->setVisible(false, -1, false);
        d->setVisible(true, -1, false);
        lines.push_back(log.take());
        return d;
    };
    // The test module's "Int" stands in for an observer's version parameter: only the name "Vers" binds.
    EXPECT_EQ(showWith("")->getParamInfo(0), nullptr);
    // This module exists but has no parameter called "Vers", so port 0 stays empty, just as it
    // does for the module name that is not found.
    EXPECT_EQ(showWith("Test")->getParamInfo(0), nullptr);
    EXPECT_EQ(lines.back().find("Version Info is up!"), std::string::npos);
    EXPECT_EQ(showWith("Nowhere")->getParamInfo(0), nullptr);

    Info* bound = showWith("Ver");
    ASSERT_NE(bound->getParamInfo(0), nullptr);
    EXPECT_EQ(bound->getParamInfo(0), viewInterface->findParameter("Ver", "Vers"));
    EXPECT_NE(lines.back().find("Version Info is up!"), std::string::npos);
    // One text for each of the observer's values 0 to 2, so binding through the plugin also builds
    // the mode texts.
    EXPECT_EQ(bound->getModeTexts().size(), 3u);

    // A skin's own binding of port 0 is kept.
    Info* skinned = place<Info>({ 10, 70, 200, 24 }, root);
    // The configuration still names "Ver", so showing this display would bind "Vers" if port 0
    // were free. The binding made here has to win.
    skinned->connectParameterPort(0, param("Int"));
    skinned->setVisible(false, -1, false);
    skinned->setVisible(true, -1, false);
    EXPECT_EQ(skinned->getParamInfo(0), param("Int"));
}

// Reset to the initial state -----------------------------------------------------------------------------------

TEST_F(InfoDisplays, ADisplayMadeByTypeNameOffersBothActionsNamedByItsType)
{
    // Held by a unique_ptr because the control is given no parent that would delete it.
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("InfoDisplay", nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPosition()->w, 200);
    EXPECT_EQ(made->getPosition()->h, 24);
    EXPECT_TRUE(made->isTimerClient());
    std::vector<View_ButtonAction*> actions;
    made->getButtonActionProvider()->getButtonActions(actions);
    std::vector<std::string> ids;
    for (View_ButtonAction* a : actions)
        ids.push_back(a->getId());
    // The ids are compared as an ordered list, which fixes the order of the two actions as well as
    // the type name in front of each.
    EXPECT_EQ(ids, (std::vector<std::string> { "InfoDisplay:init plugin state", "InfoDisplay:init plugin state confirm" }));
}

TEST_F(InfoDisplays, TheResetHandsTheEngineTheInitTextWithTheAuthorEscaped)
{
    withPresetsList();
    // The part that is the same for each author. An accepted author adds a meta block between the
    // first line break and this tail, and a quote in the name gets a backslash in front.
    const std::string tail = "#cm=main\nBsOp=100.00\n \n";
    struct Case {
        const char* author;
        std::string text;
    } cases[] = {
        { "", "\n" + tail },
        { "A", "\n/*@meta\nAuthor:\n'A'\n*/\n" + tail },
        { "O'Neil", "\n/*@meta\nAuthor:\n'O\\'Neil'\n*/\n" + tail },
        { "x*/y", "\n" + tail }, // would close the meta block early
    };
    for (const Case& c : cases) {
        KT_ViewMan::setAuthor(c.author);
        // Emptied for each case, so that index 0 is the state of the reset just performed.
        states->states.clear();
        product->initStates.clear();
        action("init plugin state")->perform();
        ASSERT_EQ(states->states.size(), 1u) << c.author;
        // The state counts its terminating zero, so one zero byte is added to the expected text.
        EXPECT_EQ(states->states[0], c.text + std::string(1, '\0')) << c.author;
        EXPECT_EQ(states->modules[0], "Presets");
        EXPECT_EQ(presetFile(), "initialize.z2i");
        ASSERT_EQ(product->initStates.size(), 1u) << c.author;
        // The hook hears the author as set, without the backslash, and also in the case where the
        // name is left out of the state text.
        EXPECT_EQ(product->initStates[0], c.author);
    }
    EXPECT_EQ(states->states.size(), 1u);
    // The line break and the 23 bytes of the tail make 24, and the terminating zero makes 25.
    EXPECT_EQ(std::string(Info::kInitText).size() + 1, 25u);
    // The folders the list had come back, and no preset stays selected.
    ASSERT_FALSE(manager.made->restored.empty());
    EXPECT_EQ(manager.made->restored.back(), "/Local/Mine|/Local");
    ASSERT_FALSE(manager.made->cleared.empty());
    // The selection is cleared with notify on, so that others hear of it too.
    EXPECT_TRUE(manager.made->cleared.back());
}

TEST_F(InfoDisplays, TheConfirmingActionResetsOnlyOnOk)
{
    std::vector<std::string> asked;
    // Cancel comes first so that the count can be seen to stay at 0. In the other order the state
    // from OK would hide a wrong reset.
    for (int button : { 1, 0 }) { // Cancel, then OK
        KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert& alert) {
            // Everything the question consists of goes into one string, so a single comparison
            // covers title, text, mask and style.
            asked.push_back(alert.title + "|" + alert.text + "|" + std::to_string(alert.mask) + "|"
                + std::to_string(alert.style));
            return button;
        });
        action("init plugin state confirm")->perform();
        EXPECT_EQ(states->states.size(), button == 0 ? 1u : 0u) << button;
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Load Init Preset?|Beware, current setting will be lost!|3|1");
    EXPECT_EQ(presetFile(), "initialize.z2i");
}

TEST_F(InfoDisplays, TheConfirmIsDrawnOverTheOpenEditorAndWithoutOneNothingIsReset)
{
    {
        // The block ends the life of this helper, which answers the boxes drawn in the editor. The
        // part after it runs without an editor.
        kt_test::DrawnQuestions user(*viewMan);
        for (const char* press : { "Cancel", "OK" }) {
            user.press = press;
            action("init plugin state confirm")->perform();
            EXPECT_EQ(states->states.size(), std::string(press) == "OK" ? 1u : 0u) << press;
        }
        ASSERT_EQ(user.boxes.size(), 2u);
        EXPECT_EQ(user.boxes[0].title, "Load Init Preset?");
        EXPECT_EQ(user.boxes[0].text(), "Beware, current setting will be lost!");
        EXPECT_EQ(user.boxes[0].buttons, (std::vector<std::string> { "OK", "Cancel" }));
    }
    // No editor: the reset its name promises to confirm does not happen unasked.
    KT_Dialog::setAlertAnswerer({});
    LogCapture capture;
    action("init plugin state confirm")->perform();
    // The one state is from the "OK" above; the last call added none, as the question was answered
    // with "Cancel" and the log says so.
    EXPECT_EQ(states->states.size(), 1u);
    EXPECT_NE(capture.take().find("answered \"Cancel\""), std::string::npos);
}

// The editor closing while the confirmation waits: nobody said OK, nothing is reset.
TEST_F(InfoDisplays, TheConfirmLeftUnansweredByAClosingEditorResetsNothing)
{
    viewMan->openHostView();
    // Runs while the question is open. It closes the editor once the dialog box exists, and
    // returns -1, which is neither OK (0) nor Cancel (1).
    KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert&) {
        if (viewMan->getDialogBox())
            viewMan->closeHostView();
        return -1;
    });
    action("init plugin state confirm")->perform();
    KT_Dialog::setAlertAnswerer({});
    EXPECT_TRUE(states->states.empty());
}

TEST_F(InfoDisplays, OneUndoBringsBackTheStateBeforeTheReset)
{
    const std::vector<uint8_t> before = viewInterface->getStateInfo("Presets");
    const std::string fileBefore = presetFile();
    display->initPluginState();
    // An assertion, because the checks after the undo would pass without proving anything if the
    // reset had not happened.
    ASSERT_EQ(presetFile(), "initialize.z2i");
    // A single step has to bring back both the bytes of the state and the preset's file name, so
    // the reset may not leave several undo steps behind.
    viewMan->undo();
    EXPECT_EQ(viewInterface->getStateInfo("Presets"), before);
    EXPECT_EQ(presetFile(), fileBefore);
}

// Menu actions -----------------------------------------------------------------------------------------------

TEST_F(InfoDisplays, EachEditMenuEntryFlipsItsOwnSettingAndShowsItWhenOpened)
{
    // types and channel are the values after the entry was triggered. The steps build on each
    // other: FFFF, FFFE, FFFC, FFFD, then the channel items on and off, and FFFF again.
    struct Step {
        const char* entry;
        uint32_t types;
        bool channel;
    };
    // A display never configured starts with every bit set and the channel items off.
    const Step steps[] = {
        { "parameter info", 0xFFFEu, false },
        { "edit info", 0xFFFCu, false },
        { "parameter info", 0xFFFDu, false },
        { "channel info", 0xFFFDu, true },
        { "channel info", 0xFFFDu, false },
        { "edit info", 0xFFFFu, false },
    };
    for (const Step& s : steps) {
        // A new menu for each step, because the ticks are set when the entries are added and would
        // not follow a later change.
        KT_Menu::Menu menu;
        display->addEditMenuItems(&menu, { 0, 0 }, 0);
        KT_Menu::Action* entry = menu.findAction(s.entry);
        ASSERT_NE(entry, nullptr) << s.entry;
        // Read before the trigger, since the tick shows the setting as it was when the menu
        // opened.
        const bool wasOn = std::string(s.entry) == "channel info" ? display->hasChannelInfo()
            : std::string(s.entry) == "edit info"                 ? (display->getInfoDisplayType() & 2u) != 0
                                                                  : (display->getInfoDisplayType() & 1u) != 0;
        EXPECT_EQ(entry->isChecked(), wasOn) << s.entry;
        entry->trigger();
        EXPECT_EQ(display->getInfoDisplayType(), s.types) << s.entry;
        EXPECT_EQ(display->hasChannelInfo(), s.channel) << s.entry;
    }
}

TEST_F(InfoDisplays, TheFirstModeEntryOfAParameterFromTwoSetsTwo)
{
    KT_parameter* mode = param("Int");
    // The range is changed before the port is connected, because the mode texts are expected to
    // match the new range of 2 to 4.
    mode->min = 2;
    mode->max = 4;
    display->connectParameterPort(0, mode);
    ASSERT_EQ(display->getModeTexts().size(), 3u);
    const std::string first = display->getModeTexts().front();
    menuOf([&] { display->mouseDown({ 20, 20 }, KT_ViewControl::kModControl); }, first.c_str());
    // The first entry has position 0 but stands for the parameter's min, so the value set is 2 and
    // not 0.
    EXPECT_FLOAT_EQ(engineValue("Int"), 2);
}

} // namespace
