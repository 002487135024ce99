/*
 * Drives the dialog layer from a JSON description or a list of buttons to the answer the caller
 * gets. The fixture writes a small locale folder and hands it to a test host, which shows the box,
 * takes keys and lets go of the box at the end. showDialog answers through a callback, while
 * message boxes and the open panel return their answer directly. An answerer can reply in place of
 * the user or leave the box open for keys; with no open panel answerer, a run loop timer plays the
 * user. Answerers outlive the call that installs them, so each test has to end with them cleared.
 */
#include "DialogTestHost.h"
#include "KT_DialogAlerts.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DialogLayout.h"
#include "KT_DialogRecordingDelegate.h"
#include "KT_FileArchive.h"

#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace KT_Dialog;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders first, because an ofstream does not create them. The stream
// is a temporary, so the file is flushed and closed when the statement ends and can be read right
// after the call. Binary mode keeps the bytes as given on every platform.
void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Serves both as a file in the locale folder and, parsed directly, as a document. The text "old"
// is there to be replaced by the value passed to showDialog.
const char* kRename = R"({ "Type": "Dialog", "Text": "Rename", "Width": 300,
  "Controls": { "Type": "VStack", "Controls": [
    { "Type": "TextInput", "Tag": "Name", "Text": "old" },
    { "Type": "HStack", "Controls": [
      { "Type": "Button", "Text": "Cancel", "Action": "Cancel" },
      { "Type": "Button", "Text": "OK", "Action": "OK", "Default": true } ] } ] } })";

// A locale folder with a manifest and two dialogs, read through the archive layer's directory reader.
class DialogFrontEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        write(mFolder / "config.json", R"({ "type": "yzo-locale", "title": "en" })");
        write(mFolder / "dialogs" / "Rename.json", kRename);
        // The comma after the Controls array makes this invalid JSON, so the file is found but
        // cannot be parsed.
        write(mFolder / "dialogs" / "Broken.json", R"({ "Type": "Dialog", "Controls": [], })");
        // Each call opens a reader of its own. A folder that cannot be loaded gives a null reader,
        // the same as having no locale at all. The lambda holds this, so the host must not use it
        // after the fixture is gone.
        host.reader = [this]() -> std::unique_ptr<KT_FileArchive::Reader> {
            auto reader = KT_FileArchive::createReader(mFolder.string());
            if (!reader || !reader->load(mFolder.string()))
                return nullptr;
            return reader;
        };
    }
    void TearDown() override
    {
        // The answerers are set through free functions and the tests' lambdas capture locals by
        // reference. Left installed, they would refer to dead variables when the next test opens a
        // box.
        setAlertAnswerer({});
        setOpenPanelAnswerer({});
    }

    // Must stay declared before mFolder, which is initialised from its path; members are
    // initialised in the order of their declaration.
    kt_test::TempFolder mTemp { "kt_dialog_front" };
    fs::path mFolder = mTemp.path();
    DialogTestHost host;
    // Counts the answers, so that a callback run twice shows up as 2 and one that never ran as 0.
    int calls = 0;
    std::string action;
    Values values;
    // The callback writes into the fixture through this. Values are copied, so they can still be
    // compared once the dialog has closed.
    ResultCallback callback()
    {
        return [this](const std::string& a, const Values& v) {
            ++calls;
            action = a;
            values = v;
        };
    }
};

} // namespace

TEST_F(DialogFrontEnd, NamedDialogIsReadFromTheLocaleAndAnswersOnce)
{
    // A value is addressed by the control's tag followed by "Text": the tag "Name" gives
    // "NameText". The value given here wins over the description's "old", and the answer comes
    // back under the same key.
    showDialog(&host, "Rename", callback(), { { "NameText", "My preset" } });
    ASSERT_TRUE(host.shown);
    EXPECT_EQ(host.shown->title, "Rename");
    // Centred in the 600 x 400 view: 300 wide.
    EXPECT_EQ(host.shown->frame.x, 150);
    host.key(4); // End: the name opens selected
    host.key('!');
    host.key(13); // the field has no action: the default button's
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(action, "OK");
    EXPECT_EQ(values, (Values { { "NameText", "My preset!" } }));
    // Return has ended the dialog, so the host must hold neither the view nor the box any longer.
    EXPECT_EQ(host.held, nullptr);
    EXPECT_EQ(host.shown, nullptr);
}

TEST_F(DialogFrontEnd, FaultsAreLoggedAndNothingIsShown)
{
    struct Case {
        const char* name;
        std::string line;
    };
    // Nope has no file in the locale and Broken has one that does not parse. The two are reported
    // by different messages, and only the start of the parse error is compared since the rest is
    // the parser's own wording.
    const Case cases[] = {
        { "Nope", "ERROR(showDialog): Can't find 'dialogs/Nope.json' in dialogs '" + mFolder.string() + "'." },
        { "Broken", "ERROR(dialog): Could not parse dialogs named 'Broken'. Error: " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each case keeps the message of one from satisfying the next.
        LogCapture capture;
        showDialog(&host, c.name, callback(), {});
        const std::string log = capture.take();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(host.held, nullptr);
    }
    host.reader = nullptr;
    LogCapture capture;
    showDialog(&host, "Rename", callback(), {});
    EXPECT_EQ(capture.take(), "") << "no locale archive: a silent return";
    // Covers the failed calls of the loop as well: a dialog that is not shown never runs its
    // callback.
    EXPECT_EQ(calls, 0);
}

TEST_F(DialogFrontEnd, DescriptionsThatCannotEndAreNotShown)
{
    struct Case {
        const char* what;
        json document;
        bool hasView;
        const char* line;
    };
    // With nlohmann's braces, a list whose elements are all pairs starting with a string becomes
    // an object, otherwise an array. Controls is therefore a single object here, not an array of
    // one. The third document is valid by itself, so the missing view is the only thing that stops
    // it.
    const Case cases[] = {
        { "no type", json { { "Controls", json { { "Type", "VStack" } } } }, true, "has no control that ends it" },
        { "labels only",
            json { { "Type", "Dialog" }, { "Controls", json { { "Type", "VStack" }, { "Controls", json { { "Type", "Label" }, { "Text", "x" } } } } } },
            true, "has no control that ends it" },
        { "no editor view", json::parse(kRename), false, "ERROR(showDialog): no editor view to show dialog 'Doc'." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set for each case, since the host is shared by the loop.
        host.hasView = c.hasView;
        LogCapture capture;
        showDialog(&host, c.document, "Doc", callback(), {});
        EXPECT_NE(capture.take().find(c.line), std::string::npos);
        EXPECT_EQ(host.held, nullptr);
    }
}

TEST_F(DialogFrontEnd, AddControlsPassesInnerRectanglesAndArguments)
{
    // The raw string leaves \t and \n to the JSON parser, which turns them into a real tab and a
    // real line break.
    const json document = json::parse(R"({ "Type": "Dialog", "Width": 200, "Height": 100,
      "Controls": { "Type": "Fixed", "Controls": [
        { "Type": "TextInput", "Tag": "N", "Text": "a\tb", "PosX": 10, "PosY": 20, "Width": 50, "Height": 20, "TabIndex": 2 },
        { "Type": "MultilineTextInput", "Tag": "M", "Text": "x\ny", "MaxTextSize": 9, "Action": "Go", "PosX": 0, "PosY": 0, "Width": 40, "Height": 40 },
        { "Type": "CheckBox", "Tag": "C", "Text": "c", "Value": true, "PosX": 0, "PosY": 0, "Width": 10, "Height": 10 },
        { "Type": "ScrollableText", "Text": "t", "PosX": 0, "PosY": 0, "Width": 10, "Height": 10 },
        { "Type": "Spacer" } ] } })");
    Description d = parseDescription(document, "Doc", {}, {});
    RecordingDelegate delegate;
    // A root that is not a stack gets no layout: give each control its rectangle and padding by hand.
    for (Control& c : d.root.children) {
        // A control without a position or size, such as the Spacer, gets zeros.
        c.rect = { static_cast<float>(c.posX.value_or(0)), static_cast<float>(c.posY.value_or(0)),
            static_cast<float>(c.width.value_or(0)), static_cast<float>(c.height.value_or(0)) };
        // The order is left, right, then the amount added to y, then the one at the far side. For
        // the text input at 10, 20 of size 50 x 20: x = 10 + 1 = 11, y = 20 + 3 = 23, width = 50 -
        // 1 - 2 = 47, height = 20 - 3 - 4 = 13.
        c.effectivePadding = { 1, 2, 3, 4 };
    }
    addControls(d.root, delegate);
    // The single-line field loses its tab, so "a\tb" arrives as 'ab', while the multiline one
    // keeps its line break. A missing MaxTextSize is passed as 0, and the Spacer makes no call.
    EXPECT_EQ(delegate.calls,
        (std::vector<std::string> { "addTextInput 11 23 47 13 'ab' [N] max 0 tab 2",
            "addMultilineTextInput 1 3 37 33 'x\ny' [M] max 9 action 'Go'", "addCheckBox 1 3 7 3 'true' [C] 'c'",
            "addTextView 1 3 7 3 't'" }));
}

TEST_F(DialogFrontEnd, MessageBoxesAnswerWithResultBits)
{
    struct Case {
        int mask;
        int pressed;
        int result;
        std::vector<std::string> shown;
    };
    // The mask is a sum of bits: OK 1, Cancel 2, Yes 4, No 8. The answerer returns an index into
    // the shown buttons and the result is that button's bit. Mask 14 = 2 + 4 + 8 shows Yes, No,
    // Cancel, so index 1 gives 8 and index 2 gives 2. The order shown is not the order of the
    // bits. Mask 5 asks for OK and Yes, yet shows OK alone.
    const Case cases[] = {
        { 3, 1, 2, { "OK", "Cancel" } },
        { 14, 1, 8, { "Yes", "No", "Cancel" } },
        { 14, 2, 2, { "Yes", "No", "Cancel" } },
        { 12, 0, 4, { "Yes", "No" } },
        { 5, 0, 1, { "OK" } },
        { 3, 7, 2, { "OK", "Cancel" } }, // an index outside the box takes the safe button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Alert seen;
        // Installed anew in each round, replacing the lambda whose references to seen and c have
        // ended with the previous round.
        setAlertAnswerer([&](const Alert& alert) {
            seen = alert;
            return c.pressed;
        });
        EXPECT_EQ(showMessageBox(&host, { "title", 1 }, { "text", 0 }, c.mask, kStyleCritical), c.result);
        EXPECT_EQ(seen.buttons, c.shown);
        EXPECT_EQ(seen.style, kStyleCritical);
    }
}

TEST_F(DialogFrontEnd, MessageBoxTextsAreTranslatedOnlyWhereMarked)
{
    // The host's translation turns text into capitals, which makes it visible which strings went
    // through it.
    host.translates = true;
    Alert seen;
    setAlertAnswerer([&](const Alert& alert) {
        seen = alert;
        return 1;
    });
    // The 1 beside a text marks it for translation and the 0 leaves it as it is. The labels are
    // translated for display, but the returned answer is the label as the caller passed it, so
    // callers can compare it whatever the language.
    EXPECT_EQ(showMessageBoxWithButtons(&host, { "title", 1 }, { "text", 0 }, { "Keep Both", "Replace" }, 2), "Replace");
    EXPECT_EQ(seen.title, "TITLE");
    EXPECT_EQ(seen.text, "text");
    EXPECT_EQ(seen.buttons, (std::vector<std::string> { "KEEP BOTH", "REPLACE" }));
    // Index 1 of OK and Cancel is Cancel, whose bit is 2.
    EXPECT_EQ(showMessageBox("title", "text", 3, 0), 2);
    EXPECT_EQ(seen.title, "title") << "the plain form translates nothing";
    EXPECT_EQ(seen.buttons, (std::vector<std::string> { "OK", "Cancel" }));
    setAlertAnswerer({});
    host.hasView = false;
    // With neither an answerer nor a view nobody can be asked, so a question of Yes and No comes
    // back as No, bit 8.
    EXPECT_EQ(showMessageBox(&host, { "t", 0 }, { "x", 0 }, 12, 0), 8) << "no editor: the safe button";
}

TEST_F(DialogFrontEnd, OpenPanelListsFoldersAndFilteredFiles)
{
    // Of these only the first file and the folder are listed. The others differ in extension,
    // start with a dot, have a name that merely equals the extension without its dot, or lie one
    // level down. The vector comparison also fixes the order.
    write(mFolder / "sets" / "a.yzo-soundset", "x");
    write(mFolder / "sets" / "b.txt", "x");
    write(mFolder / "sets" / ".hidden.yzo-soundset", "x");
    write(mFolder / "sets" / "yzo-soundset", "x");
    write(mFolder / "sets" / "inner" / "c.yzo-soundset", "x");
    const FileFilter filter { "Sound sets", { ".yzo-soundset" } };
    const fs::path sets = mFolder / "sets";
    EXPECT_EQ(listOpenPanelEntries(sets, filter), (std::vector<fs::path> { sets / "a.yzo-soundset", sets / "inner" }));

    std::vector<OpenPanel> panels;
    // Picking a folder does not end the dialog: the panel is asked again with that folder, and the
    // file picked there is the result.
    std::vector<std::optional<fs::path>> answers { sets / "inner", sets / "inner" / "c.yzo-soundset" };
    setOpenPanelAnswerer([&](const OpenPanel& panel) {
        panels.push_back(panel);
        // There has to be an answer for every time the panel is asked, because front() on an empty
        // vector is undefined. The lambda sees later assignments to answers, as it captures the
        // vector by reference.
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    EXPECT_EQ(showOpenFileDialog("Choose", filter, sets), sets / "inner" / "c.yzo-soundset");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].message, "Choose");
    EXPECT_EQ(panels[1].folder, sets / "inner");

    answers = { std::nullopt };
    EXPECT_EQ(showOpenFileDialog("Choose", filter, sets), std::nullopt) << "cancelled";
    // The file exists, but the filter leaves it out of the list, so the answer is refused instead
    // of being passed on.
    answers = { sets / "b.txt" };
    EXPECT_EQ(showOpenFileDialog("Choose", filter, sets), std::nullopt) << "a file the panel did not list";
    setOpenPanelAnswerer({});
    EXPECT_EQ(showOpenFileDialog("Choose", filter, sets), std::nullopt) << "no editor";
}


namespace {

// The titles of the shown box's widgets, in the order they were added.
std::vector<std::string> titlesOf(const DrawnBox* box)
{
    // Stays empty for a null box, so callers can pass host.shown without a check.
    std::vector<std::string> titles;
    if (box)
        for (const auto& c : box->subviews) {
            // A list contributes the text of each of its rows in place of a title of its own.
            if (c->kind != DrawnControl::Kind::List) {
                titles.push_back(c->title);
                continue;
            }
            for (size_t row = 0; row < c->rowCount; ++row)
                titles.push_back(c->rowText(row));
        }
    return titles;
}

} // namespace

TEST_F(DialogFrontEnd, MessageBoxIsDrawnOverTheEditorAndEndsByItsKeys)
{
    struct Case {
        int mask;
        unsigned key;
        int result;
        std::vector<std::string> titles;
    };
    // The first button is the default (Return) at the trailing edge; Escape presses Cancel, else No.
    const Case cases[] = {
        { 3, 13, 1, { "title", "line 1", "line 2", "Cancel", "OK" } },
        { 3, 27, 2, { "title", "line 1", "line 2", "Cancel", "OK" } },
        { 12, 27, 8, { "title", "line 1", "line 2", "No", "Yes" } },
        { 14, 27, 2, { "title", "line 1", "line 2", "Cancel", "No", "Yes" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " key " << c.key);
        std::vector<std::string> shown;
        int asked = 0;
        // The answerer leaves the box open and plays the user: the key goes to the drawn box.
        setAlertAnswerer([&](const Alert&) {
            // The first call finds asked at 0 and records the titles. The second raises it to 2
            // and sends the key. Later calls match neither branch, so the key is sent once.
            if (asked++ == 0) {
                shown = titlesOf(host.shown);
                EXPECT_TRUE(host.held);
            } else if (asked == 2) {
                host.key(c.key);
            }
            // An index of -1 means no answer yet: the box stays up and the answerer is asked again
            // until a key has ended it.
            return -1;
        });
        EXPECT_EQ(showMessageBox(&host, { "title", 1 }, { "line 1\nline 2", 0 }, c.mask, kStyleCritical), c.result);
        EXPECT_EQ(shown, c.titles);
        EXPECT_EQ(host.shown, nullptr);
        EXPECT_FALSE(host.held);
    }

    // Answered in place of the user: the box comes and goes.
    std::vector<std::string> shown;
    setAlertAnswerer([&](const Alert&) {
        shown = titlesOf(host.shown);
        // The index counts the labels in the order the caller gave them, not as drawn: 1 is
        // "Replace", although it is drawn first. An empty text still takes one widget.
        return 1;
    });
    EXPECT_EQ(showMessageBoxWithButtons(&host, { "Replace?", 0 }, { "", 0 }, { "Keep Both", "Replace" }, 0), "Replace");
    EXPECT_EQ(shown, (std::vector<std::string> { "Replace?", "", "Replace", "Keep Both" }));
    EXPECT_EQ(host.shown, nullptr);
    EXPECT_FALSE(host.held);

    // A text of more lines than the box holds: the first 24 and an ellipsis.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += std::to_string(i) + "\n";
    // The answerer still returns 1, which lies outside a box with a single button, so the safe
    // button OK answers with bit 1.
    EXPECT_EQ(showMessageBox(&host, { "Log", 0 }, { text, 0 }, 1, 0), 1);
    // The title, 24 lines, the ellipsis and the OK button make 27. The title is at index 0, so
    // line "0" is at 1, line "23" at 24 and the ellipsis at 25.
    ASSERT_EQ(shown.size(), 1u + 24u + 1u + 1u);
    EXPECT_EQ(shown[24], "23");
    EXPECT_EQ(shown[25], "\u2026");
}

// A question whose safe answer is its default: the focus is on the button Return presses when the box comes up,
// so Return and Space press the same one, and Tab goes on along the row. The buttons stand centred in the box
// and the content keeps one margin from every edge of the box as it is drawn (shifted by its bounds origin).
TEST_F(DialogFrontEnd, AQuestionFocusesItsDefaultButtonAndSitsCentredInItsBox)
{
    const std::vector<std::string> labels { "Overwrite", "Cancel", "Backup and Save" };
    const std::string text = "There is already a preset file with the same name. You can overwrite the existing file "
                             "or create a backup first.";
    struct Case {
        int style;
        unsigned key;
        std::string focused; // the button holding the focus as the box comes up
        std::string afterTab;
        std::string answer;
    };
    // The row is drawn in reverse as Backup and Save, Cancel, Overwrite. Tab moves towards the
    // trailing end, so it goes from Cancel to Overwrite, and from Overwrite round to Backup and
    // Save.
    const Case cases[] = {
        { kStyleSafeDefault, 13, "Cancel", "Overwrite", "Cancel" },
        { kStyleSafeDefault, 32, "Cancel", "Overwrite", "Cancel" },
        // Without the safe default the first button is the default, at the row's trailing end: Tab goes round.
        { 0, 32, "Overwrite", "Backup and Save", "Overwrite" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " key " << c.key);
        std::string focused, defaultButton, afterTab;
        // The -1 stays if the box never came up, and then the check that rowLeft exceeds 20 fails
        // instead of passing on untouched values.
        float left = -1, right = -1, top = -1, bottom = -1, rowLeft = -1, rowRight = -1;
        int asked = 0;
        setAlertAnswerer([&](const Alert&) {
            if (asked++ == 0 && host.shown) {
                const DrawnBox& box = *host.shown;
                focused = box.firstResponder ? box.firstResponder->title : "(none)";
                // Content units drawn shifted in by the negated bounds origin; y runs up.
                const float dx = -box.boundsOriginX, dy = -box.boundsOriginY;
                // The bounds start beyond any real coordinate, so the first control replaces them.
                // The second pair takes the push buttons only, to measure the row apart from the
                // text.
                float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, bMin = 1e9f, bMax = -1e9f;
                for (const auto& control : box.subviews) {
                    const KT_Rect& f = control->frame;
                    minX = std::min(minX, f.x + dx), maxX = std::max(maxX, f.x + f.w + dx);
                    minY = std::min(minY, f.y + dy), maxY = std::max(maxY, f.y + f.h + dy);
                    if (control->kind == DrawnControl::Kind::PushButton) {
                        bMin = std::min(bMin, f.x + dx), bMax = std::max(bMax, f.x + f.w + dx);
                        // The button that Return presses is recognised by its key equivalent,
                        // independently of which one has the focus.
                        if (control->keyEquivalent == "\r")
                            defaultButton = control->title;
                    }
                }
                // As y runs up, the smallest y is the margin at the bottom, and the one at the top
                // is what remains above the largest.
                left = minX, right = box.frame.w - maxX, bottom = minY, top = box.frame.h - maxY;
                rowLeft = bMin, rowRight = box.frame.w - bMax;
                host.key(9);
                afterTab = box.firstResponder ? box.firstResponder->title : "(none)";
                // The focus must be back on its first button before the next call sends the key,
                // or Space would press the neighbour.
                host.key(9, 1); // back again
            } else if (asked == 2) {
                host.key(c.key);
            }
            return -1;
        });
        EXPECT_EQ(showMessageBoxWithButtons(&host, { "File already exists", 0 }, { text, 0 }, labels, c.style), c.answer);
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(defaultButton, c.focused) << "the focus is on the button Return presses";
        EXPECT_EQ(afterTab, c.afterTab);
        EXPECT_GT(rowLeft, 20.0f) << "the row is narrower than the box";
        EXPECT_NEAR(rowLeft, rowRight, 1.0f) << "the buttons stand centred";
        EXPECT_NEAR(left, right, 1.0f);
        // The row of buttons is a stack with a padding of its own beside its buttons'.
        EXPECT_NEAR(top, bottom, 2.5f);
    }
}

TEST_F(DialogFrontEnd, DrawnOpenPanelListsEntriesAndIsAnsweredByTheUserOrTheAnswerer)
{
    write(mFolder / "sets" / "a.yzo-soundset", "x");
    write(mFolder / "sets" / "b.txt", "x");
    write(mFolder / "sets" / "inner" / "c.yzo-soundset", "x");
    const FileFilter filter { "Sound sets", { ".yzo-soundset" } };
    const fs::path sets = mFolder / "sets";

    std::vector<std::vector<std::string>> shown;
    std::vector<std::optional<fs::path>> answers { sets / "inner", sets / "inner" / "c.yzo-soundset" };
    setOpenPanelAnswerer([&](const OpenPanel&) {
        // Read while the panel is up, before the answer is returned; by the time
        // showOpenFileDialog returns, the box is gone.
        shown.push_back(titlesOf(host.shown));
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    EXPECT_EQ(showOpenFileDialog(&host, "Choose", filter, sets), sets / "inner" / "c.yzo-soundset");
    ASSERT_EQ(shown.size(), 2u);
    // The panel shows the message, the folder's path, the entries and the buttons. A folder is
    // marked by a trailing slash, and b.txt is missing because of the filter.
    EXPECT_EQ(shown[0], (std::vector<std::string> { "Choose", sets.string(), "a.yzo-soundset", "inner/", "Cancel", "Open" }));
    EXPECT_EQ(shown[1], (std::vector<std::string> { "Choose", (sets / "inner").string(), "c.yzo-soundset", "Cancel", "Open" }));
    EXPECT_EQ(host.shown, nullptr);
    EXPECT_FALSE(host.held);

    // The user: Return opens the selected first entry (a timer of the panel's loop plays it), then Escape cancels.
    setOpenPanelAnswerer({});
    struct Press {
        DialogTestHost* host;
        std::string title;
        unsigned key;
    };
    // Runs on the panel's own loop while showOpenFileDialog is blocking. It captures nothing and
    // gets its state through the context pointer. Ticks that find no box are ignored.
    const auto press = [](platform::RunLoopTimer&, void* context) {
        auto* p = static_cast<Press*>(context);
        if (!p->host->shown)
            return;
        if (p->key)
            p->host->key(p->key);
        else if (DrawnControl* c = p->host->control(p->title))
            p->host->builder()->activate(*c);
    };
    // The first element spells out the tuple type, from which the second, plain braced one is
    // converted. Return takes a.yzo-soundset because it sorts before inner.
    for (const auto& [title, key, expected] : { std::tuple<std::string, unsigned, std::optional<fs::path>> {
                                                    "", 13u, sets / "a.yzo-soundset" },
             { "", 27u, std::nullopt } }) {
        SCOPED_TRACE(title);
        Press p { &host, title, key };
        // The timer keeps a pointer to p, so p must live until the timer is removed from the loop
        // below.
        platform::RunLoopTimer timer(platform::RunLoop::now(), 0.005, press, &p);
        platform::RunLoop& loop = platform::RunLoop::current();
        // Checked before the dialog opens: without the timer nobody would answer the panel and the
        // call would not return.
        ASSERT_TRUE(loop.addTimer(timer, platform::RunLoopMode::Common));
        EXPECT_EQ(showOpenFileDialog(&host, "Choose", filter, sets), expected);
        loop.removeTimer(timer, platform::RunLoopMode::Common);
        EXPECT_FALSE(host.held);
    }
}

// A folder of 500 entries: every one can be reached, the last by keys, by the wheel and by the scroll bar.
TEST_F(DialogFrontEnd, TheOpenPanelScrollsToEveryEntryOfALargeFolder)
{
    const fs::path many = mFolder / "many";
    char name[32];
    for (int i = 0; i < 500; ++i) {
        // Padding to three digits makes the order by name equal the order by number, so row i is
        // file i and e499.wav is row 499.
        std::snprintf(name, sizeof name, "e%03d.wav", i);
        write(many / name, "x");
    }
    struct Step {
        // Each tick plays the next action on the panel; the panel's loop runs the timer.
        DialogTestHost* host;
        std::vector<std::function<void(DialogTestHost&, DrawnControl&)>> actions;
        // Index of the next action to play, and so also the number already played.
        size_t next = 0;
    };
    const auto play = [](platform::RunLoopTimer&, void* context) {
        auto* s = static_cast<Step*>(context);
        if (!s->host->shown || s->next >= s->actions.size())
            return;
        for (const auto& c : s->host->shown->subviews)
            if (c->kind == DrawnControl::Kind::List) {
                // The index is advanced before the action runs. The return right after it matters:
                // the action may have closed the panel, and the loop must not go on over its
                // subviews.
                s->actions[s->next++](*s->host, *c);
                return;
            }
    };
    // A point of the list in the editor view's units: its x at the middle of the rows, y from the top edge.
    const auto at = [](DialogTestHost& host, const DrawnControl& list, float fromTop) {
        const DrawnBox& box = *host.shown;
        return std::pair<float, float> { box.frame.x - box.boundsOriginX + list.frame.x + 40,
            box.frame.y - box.boundsOriginY + list.frame.y + list.frame.h - fromTop };
    };
    const auto clickLastShownRow = [at](DialogTestHost& host, DrawnControl& list) {
        // Half a row less than the visible rows hits the middle of the last one: with 10 rows
        // showing, 9.5 row heights from the top is inside the tenth.
        const float fromTop = (float(list.visibleRows()) - 0.5f) * DrawnControl::kRowHeight;
        const auto [x, y] = at(host, list, fromTop);
        host.held->handleMouseDown(x, y);
    };
    using Action = std::function<void(DialogTestHost&, DrawnControl&)>;
    const fs::path last = many / "e499.wav";
    const struct {
        const char* way;
        std::vector<Action> actions;
        std::optional<fs::path> chosen;
    } cases[] = {
        { "End and Return",
            { [](DialogTestHost& h, DrawnControl& l) {
                 EXPECT_EQ(l.rowCount, 500u);
                 EXPECT_EQ(l.selectedRow, 0);
                 h.key(4);
                 EXPECT_EQ(l.selectedRow, 499);
                 EXPECT_EQ(l.firstRow + l.visibleRows(), 500u) << "the selection is shown";
             },
                [](DialogTestHost& h, DrawnControl&) { h.key(13); } },
            last },
        { "arrows, pages, Home and type-ahead",
            { [](DialogTestHost& h, DrawnControl& l) {
                 // Two steps down lead from row 0 to 2, a page down adds the visible rows, a page
                 // up returns to 2, one step up gives 1 and Home 0. The type-ahead then finds
                 // "e499.wav" from "E499", so case does not matter.
                 h.key(31);
                 h.key(31);
                 EXPECT_EQ(l.selectedRow, 2);
                 h.key(12);
                 EXPECT_EQ(l.selectedRow, 2 + long(l.visibleRows()));
                 h.key(11);
                 h.key(30);
                 EXPECT_EQ(l.selectedRow, 1);
                 h.key(1);
                 EXPECT_EQ(l.selectedRow, 0);
                 for (unsigned c : { 'E', '4', '9', '9' })
                     h.key(c);
                 EXPECT_EQ(l.selectedRow, 499);
             },
                [](DialogTestHost& h, DrawnControl&) { h.key(13); } },
            last },
        { "the wheel, then two clicks on the last row",
            { [at](DialogTestHost& h, DrawnControl& l) {
                 const auto [x, y] = at(h, l, 30);
                 for (int i = 0; i < 200; ++i)
                     h.held->handleScrollWheel(x, y, -1);
                 // The first row stops at 500 less the visible rows, so the list never scrolls
                 // past its end.
                 EXPECT_EQ(l.firstRow + l.visibleRows(), 500u);
                 EXPECT_EQ(l.selectedRow, 0) << "the wheel scrolls, it does not select";
             },
                clickLastShownRow, clickLastShownRow },
            last },
        { "the scroll bar's bottom, then two clicks on the last row",
            { [](DialogTestHost& h, DrawnControl& l) {
                 const KT_Rect track = l.scrollTrack();
                 // A failed ASSERT returns from this lambda only, so the clicks that follow are
                 // still played.
                 ASSERT_GT(track.w, 0);
                 const DrawnBox& box = *h.shown;
                 // The middle of the track across and one unit above its lower edge, which is the
                 // bottom of the bar as y runs up.
                 h.held->handleMouseDown(box.frame.x - box.boundsOriginX + track.x + track.w / 2,
                     box.frame.y - box.boundsOriginY + track.y + 1);
                 EXPECT_EQ(l.firstRow + l.visibleRows(), 500u);
                 const KT_Rect thumb = l.scrollThumb();
                 EXPECT_FLOAT_EQ(thumb.y, track.y) << "the thumb sits at the bottom";
             },
                clickLastShownRow, clickLastShownRow },
            last },
        { "Escape", { [](DialogTestHost& h, DrawnControl&) { h.key(27); } }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // Takes a copy of the actions and starts at 0, so each case plays its own list from the
        // beginning.
        Step step { &host, c.actions };
        platform::RunLoopTimer timer(platform::RunLoop::now(), 0.005, play, &step);
        platform::RunLoop& loop = platform::RunLoop::current();
        ASSERT_TRUE(loop.addTimer(timer, platform::RunLoopMode::Common));
        EXPECT_EQ(showOpenFileDialog(&host, "Choose a sample", FileFilter { "Samples", { ".wav" } }, many), c.chosen);
        loop.removeTimer(timer, platform::RunLoopMode::Common);
        // Shows that the last action ended the panel: had an earlier one closed it, the rest would
        // not have been played.
        EXPECT_EQ(step.next, c.actions.size());
        EXPECT_FALSE(host.held);
    }
}
