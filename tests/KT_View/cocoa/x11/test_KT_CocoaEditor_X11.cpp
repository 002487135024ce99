// The editor window in a real X server (Xvfb in the test run): a second
// connection plays the host, makes the parent window, clicks into the editor
// and reads its pixels back.

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_Clipboard.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_DialogBuilder.h"
#include "KT_DialogFrontEnd.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Menu.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"
#include "PlatformNativeUI.h"
#include "PlatformRunLoop.h"

#include "LogCapture.h"
#include "X11DropTarget.h"
#include "X11RealInput.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
class ClickControl : public KT_ViewControl {
public:
    ClickControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return "Click"; }
    bool mouseDown(vec2 point, int) override
    {
        clicks.push_back(point);
        return true;
    }
    std::vector<vec2> clicks;
};

/** A control renamed through text input: records how each input ended (message 68). */
class RenamedControl : public KT_ViewControl {
public:
    RenamedControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return "Renamed"; }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == kMessageRenameEnded)
            endings.push_back(value);
        KT_ViewControl::receiveMessage(sender, message, value, data);
    }
    std::vector<int> endings;
};

/** Drags one file of the editor, as a preset list does; hears how the drag ended. */
class FileInitiator : public KT_Clipboard::Initiator {
public:
    explicit FileInitiator(std::string path)
        : mPath(std::move(path))
    {
    }
    void writeItems(KT_Clipboard::Clipboard* clipboard) override
    {
        KT_Clipboard::Item item;
        item.addFile(mPath, KT_Clipboard::kModulePreset);
        clipboard->addItem(item);
    }
    int getAllowedOperations() override { return KT_Clipboard::kOperationCopy | KT_Clipboard::kOperationMove; }
    void handleDragSessionEnded(const std::vector<std::string>& files, int how) override
    {
        movedOut.push_back(files);
        hows.push_back(how);
    }
    std::vector<std::vector<std::string>> movedOut;
    std::vector<int> hows;

private:
    std::string mPath;
};

/** Arms a drag of the initiator's items when pressed. */
class DragControl : public KT_ViewControl {
public:
    DragControl(KT_ViewMan* viewMan, const KT_Rect& bounds, KT_Clipboard::Initiator& initiator)
        : KT_ViewControl(viewMan, &bounds)
        , mInitiator(initiator)
    {
    }
    const char* getTypeName() const override { return "Drag"; }
    bool mouseDown(vec2 point, int) override
    {
        armed = mView->beginDragSession(&mInitiator, point) != nullptr;
        return true;
    }
    bool armed = false;

private:
    KT_Clipboard::Initiator& mInitiator;
};
/** Opens a menu as the editor's controls do. A drop-down (the Time base display, the browser's menus): a left
    click shows a menu model at the point. A context menu: a right click fills the view manager's table and pops
    it up. What the call answered and every entry that acted are kept. */
class MenuControl : public KT_ViewControl {
public:
    MenuControl(KT_ViewMan* viewMan, const KT_Rect& bounds, bool context)
        : KT_ViewControl(viewMan, &bounds)
        , mContext(context)
    {
    }
    const char* getTypeName() const override { return "Menu"; }
    bool mouseDown(vec2 point, int modifiers) override
    {
        if (((modifiers & kModControl) != 0) != mContext)
            return false;
        if (mContext) {
            mView->beginMenu(this, point, 0);
            mView->addMenuItem(0, 1, "Copy", nullptr, 0, nullptr);
            mView->addMenuItem(0, 2, "Paste", nullptr, 0, nullptr);
            answers.push_back(mView->popUpMenu(0, 0));
            return true;
        }
        KT_Menu::Menu menu(mView);
        menu.addAction("Quarter", true, [this] { ++acted; });
        menu.addAction("Eighth", true, [this] { ++acted; });
        answers.push_back(mView->showMenuAt(point, modifiers, std::move(menu)));
        return true;
    }
    bool handleMenuItem(vec2, int, int chosenIndex, const KT_MenuItem*) override
    {
        acted += chosenIndex != 0;
        return true;
    }
    std::vector<int> answers;
    int acted = 0;

private:
    bool mContext;
};

/** The user's part while a menu is open. The menu's loop runs the thread's loop in the event-tracking mode, so
    this is a timer of that mode: once the menu is shown and holds the pointer and the keyboard, it acts once.
    A menu that never gets there (or never closes) is dismissed after a bound of passes, so a failing test ends. */
class WhileMenuOpen {
public:
    WhileMenuOpen(platform::X11NativeUI& port, std::function<void()> act)
        : mPort(port)
        , mAct(std::move(act))
        , mTimer(platform::RunLoop::now(), 0.01, &WhileMenuOpen::tick, this)
    {
        platform::RunLoop::current().addTimer(mTimer, platform::RunLoopMode::EventTracking);
    }
    ~WhileMenuOpen() { platform::RunLoop::current().removeTimer(mTimer, platform::RunLoopMode::EventTracking); }
    bool acted = false;
    bool gaveUp = false;

private:
    static void tick(platform::RunLoopTimer&, void* context)
    {
        auto* self = static_cast<WhileMenuOpen*>(context);
        if (!self->acted && self->mPort.openMenuWindow() != 0 && self->mPort.holdsInput()) {
            self->acted = true;
            self->mAct();
        } else if (++self->mPasses > 6000) {
            self->gaveUp = true;
            self->mPort.cancelTracking();
        }
    }
    platform::X11NativeUI& mPort;
    std::function<void()> mAct;
    platform::RunLoopTimer mTimer;
    int mPasses = 0;
};
} // namespace

class X11Editor : public X11HostFixture {
protected:
    void SetUp() override
    {
        connectHost(400, 300);
        if (!host)
            return;
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        std::snprintf(info.sub, sizeof info.sub, "%s", "Brindlesky");
        info.editorEnabled = false;
        skin = fs::path(home.path()) / "skin";
        const char* data = std::getenv("KT_TEST_DATA");
        fs::copy(fs::path(data ? data : ".") / "data" / "skin", skin, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        viewInterface.reset();
        if (engine)
            engine->disengage();
        disconnectHost();
    }

    /** The editor in the host's parent window, on the test skin. */
    KT_CocoaEditorWindow::Options x11Options() const
    {
        KT_CocoaEditorWindow::Options options;
        options.backend = platform::HostView::Backend::X11;
        options.parentWindow = parent;
        options.dataFolder = skin.string();
        return options;
    }

    /** A small dialog with a name field ("NameText") over the editor: "No" cancels, "Go" is the default (Return).
        Its answer goes to action and values. */
    static bool showNameDialog(KT_Cocoa_ViewMan& viewMan, std::string& action, KT_Dialog::Values& values)
    {
        return KT_Dialog::showDialog(&viewMan, nlohmann::json::parse(R"({ "Type": "Dialog", "Width": 150, "Height": 90,
            "Controls": { "Type": "VStack", "Controls": [
              { "Type": "TextInput", "Tag": "Name", "Text": "" },
              { "Type": "HStack", "Controls": [
                { "Type": "Button", "Text": "No", "Action": "Cancel" },
                { "Type": "Button", "Text": "Go", "Action": "OK", "Default": true } ] } ] } })"),
            "Small", [&](const std::string& a, const KT_Dialog::Values& v) {
                action = a;
                values = v;
            }, {});
    }

    /** A click of the pointer at (x, y) of the screen, handled by the view once this returns: what the server
        made of it has reached the view's connection before the answer to the view's question, and is then run. */
    static void clickInto(platform::HostView& view, X11RealInput& input, int16_t x, int16_t y)
    {
        input.pointerTo(x, y);
        input.click();
        view.mouseLocation();
        view.processPendingEvents();
    }

    /** The window shows the skin: its background where no control is. */
    bool showsSkin(xcb_window_t win)
    {
        return pumpUntil([&] {
            xcb_aux_sync();
            return pixelAt(win, 150, 90) == 0x203040u;
        });
    }

    /** A renamed control in the editor, where the skin has room for its field. */
    static RenamedControl* addRenamedControl(KT_Cocoa_ViewMan& viewMan)
    {
        auto* control = new RenamedControl(&viewMan, { 20, 40, 100, 20 });
        viewMan.getEditRoot()->addControl(control, -1, false);
        control->setVisible(true, -1, false);
        return control;
    }

    /** A click of the server's pointer over the view, beside the renamed control's field: true once the view
        has the server's keyboard focus and is key. */
    bool clickForKeys(platform::HostView& view, X11RealInput& input)
    {
        clickInto(view, input, 150, 90);
        const auto win = static_cast<xcb_window_t>(view.nativeHandle());
        return pumpUntil([&] { return inputFocus() == win && view.isKeyWindow(); });
    }

    /** The keys the host's connection heard since the last call, as "press <key code>" and "release <key code>". */
    std::vector<std::string> hostKeys()
    {
        std::vector<std::string> out;
        for (const xcb_key_press_event_t& k : takeKeyEvents())
            out.push_back(((k.response_type & 0x7f) == XCB_KEY_PRESS ? "press " : "release ") + std::to_string(k.detail));
        return out;
    }

    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    KT_ProcessDescription info {};
    fs::path skin;
};

TEST_F(X11Editor, EmbedsPaintsTakesAClickAndDetaches)
{
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    ASSERT_EQ(editor.view().platformView().backend(), platform::HostView::Backend::X11);
    const auto win = static_cast<xcb_window_t>(editor.view().platformView().nativeHandle());
    EXPECT_EQ(childrenOf(parent), std::vector<xcb_window_t> { win });
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, win), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 160) << "the GUI size";
    EXPECT_EQ(g->height, 100);
    free(g);

    // The exposed window is painted through the view manager: the skin's background and its box.
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));
    EXPECT_EQ(pixelAt(win, 20, 20), 0xC0A040u);

    auto* control = new ClickControl(&editor.viewMan(), { 80, 5, 15, 15 });
    editor.viewMan().getEditRoot()->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    sendButtonTo(win, true, 1, 85, 10, 0, 1000);
    sendButtonTo(win, false, 1, 85, 10, 0, 1050);
    ASSERT_TRUE(pumpUntil([&] { return !control->clicks.empty(); }));

    EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 1);
    editor.view().removeFromSuperview();
    EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 0) << "windowDetached ran";
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
}

TEST_F(X11Editor, TextInputIsDrawnOverTheViewAndEndsByKeysAndClicks)
{
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    const auto win = static_cast<xcb_window_t>(editor.view().platformView().nativeHandle());
    auto* port = dynamic_cast<platform::X11NativeUI*>(editor.view().nativeUI());
    ASSERT_NE(port, nullptr);
    auto* control = new RenamedControl(&viewMan, { 20, 40, 100, 20 });
    viewMan.getEditRoot()->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    char buffer[32] = "Delay";

    // Return: the field over the control's bounds takes what was typed into the view's window.
    viewMan.startTextInputInplace(control, sizeof buffer, buffer, nullptr);
    ASSERT_EQ(viewMan.getTextInputState(), KT_ViewMan::kTextInputInplace) << "the port shows the field itself";
    const xcb_window_t field = port->textWindow();
    ASSERT_NE(field, 0u);
    EXPECT_EQ(childrenOf(win), std::vector<xcb_window_t> { field });
    const WindowGeometry g = geometryOf(field);
    EXPECT_EQ(std::vector<int>({ g.x, g.y, g.width, g.height }), std::vector<int>({ 20, 40, 100, 20 }));
    sendKeyTo(win, XK_a, XCB_MOD_MASK_CONTROL);
    typeTo(win, "echo");
    sendKeyTo(win, XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return control->endings.size() == 1; }));
    EXPECT_STREQ(buffer, "echo");
    EXPECT_EQ(control->endings.back(), 0);
    EXPECT_FALSE(viewMan.isInputBlocked());
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(win).empty());

    // A click in the view outside the field ends its editing: what was typed is taken.
    viewMan.startTextInputInplace(control, sizeof buffer, buffer, nullptr);
    typeTo(win, "2");
    sendButtonTo(win, true, 1, 150, 90, 0, 5000);
    sendButtonTo(win, false, 1, 150, 90, 0, 5050);
    ASSERT_TRUE(pumpUntil([&] { return control->endings.size() == 2; }));
    EXPECT_STREQ(buffer, "echo2");
    EXPECT_EQ(control->endings.back(), 0);

    // Escape cancels: the buffer stays.
    viewMan.startTextInputInplace(control, sizeof buffer, buffer, nullptr);
    typeTo(win, "3");
    sendKeyTo(win, XK_Escape);
    ASSERT_TRUE(pumpUntil([&] { return control->endings.size() == 3; }));
    EXPECT_STREQ(buffer, "echo2");
    EXPECT_EQ(control->endings.back(), 1);

    // The one-line panel: its field has the key focus and Return commits it.
    viewMan.openTextInputPanel(control, sizeof buffer, buffer, nullptr, 0);
    ASSERT_EQ(viewMan.getTextInputState(), KT_ViewMan::kTextInputPanel);
    EXPECT_EQ(childrenOf(win), std::vector<xcb_window_t> { port->textWindow() });
    typeTo(win, "4");
    sendKeyTo(win, XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return control->endings.size() == 4; }));
    EXPECT_STREQ(buffer, "echo24");
    EXPECT_EQ(port->textWindow(), 0u);
}

TEST_F(X11Editor, AFileDraggedOutToAnotherProgramIsOfferedAndItsMoveIsToldToTheInitiator)
{
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    const auto win = static_cast<xcb_window_t>(editor.view().platformView().nativeHandle());
    const fs::path file = fs::path(home.path()) / "Warm Tape.preset";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("preset", f);
    std::fclose(f);
    FileInitiator initiator(file.string());
    // Where the skin has nothing but its background (as the click test's control).
    auto* control = new DragControl(&editor.viewMan(), { 80, 5, 15, 15 }, initiator);
    editor.viewMan().getEditRoot()->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    x11test::ForeignTarget target(true);
    // Once the window shows the skin, it takes clicks.
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));

    sendButtonTo(win, true, 1, 85, 10, 0, 1000);
    ASSERT_TRUE(pumpUntil([&] { return control->armed; }));
    // The pointer goes over the other program's window; the drag starts after 10 units and 0.25 s, Shift asks
    // for a move.
    xcb_warp_pointer(host, XCB_NONE, screen->root, 0, 0, 0, 0, 650, 520);
    xcb_aux_sync();
    sendMotionTo(win, 105, 30, uint16_t(XCB_BUTTON_MASK_1) | uint16_t(XCB_MOD_MASK_SHIFT), 1400);
    ASSERT_TRUE(pumpUntil([&] { return target.messagesNow().size() >= 2; }));
    sendMotionTo(win, 106, 31, uint16_t(XCB_BUTTON_MASK_1) | uint16_t(XCB_MOD_MASK_SHIFT), 1450);
    ASSERT_TRUE(pumpUntil([&] { return target.messagesNow().size() >= 3; })) << "the second position, once answered";
    sendButtonTo(win, false, 1, 106, 31, XCB_MOD_MASK_SHIFT, 1500);
    ASSERT_TRUE(pumpUntil([&] { return !initiator.movedOut.empty(); }));
    xcb_warp_pointer(host, XCB_NONE, screen->root, 0, 0, 0, 0, 640, 512);
    target.stop();

    EXPECT_EQ(target.messages, (std::vector<std::string> { "enter", "position 650,520", "position 650,520", "drop" }));
    EXPECT_EQ(target.suggested, "XdndActionMove");
    EXPECT_EQ(target.uriList.rfind("file:///", 0), 0u) << target.uriList;
    EXPECT_NE(target.uriList.find("Warm%20Tape.preset\r\n"), std::string::npos) << target.uriList;
    EXPECT_EQ(initiator.movedOut, std::vector<std::vector<std::string>> { { file.string() } });
    EXPECT_EQ(initiator.hows, std::vector<int> { 0 });
}

TEST_F(X11Editor, DescribedDialogIsDrawnOverTheEditorAndAnsweredByKeysAndClicks)
{
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    const auto win = static_cast<xcb_window_t>(editor.view().platformView().nativeHandle());
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));
    std::string action;
    KT_Dialog::Values values;
    ASSERT_TRUE(showNameDialog(viewMan, action, values));
    const KT_Dialog::DrawnBox* box = viewMan.getDialogBox();
    ASSERT_NE(box, nullptr);
    // Window points run top down; the box's frame bottom up in the 160 x 100 view.
    const auto windowPoint = [&](const std::string& title) {
        for (const auto& c : box->subviews)
            if (c->title == title)
                return std::pair<int, int>(int(box->frame.x - box->boundsOriginX + c->frame.x + c->frame.w / 2),
                    int(100 - (box->frame.y - box->boundsOriginY + c->frame.y + c->frame.h / 2)));
        ADD_FAILURE() << title;
        return std::pair<int, int>(0, 0);
    };
    const int insideX = int(box->frame.x + 8), insideY = int(100 - (box->frame.y + box->frame.h / 2));
    // The box's face is a light grey.
    const auto face = [&] {
        xcb_aux_sync();
        const uint32_t p = pixelAt(win, insideX, insideY);
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r == g && g == b && r >= 0xE0 && r < 0xF8;
    };
    ASSERT_TRUE(pumpUntil(face)) << "the box's face over the skin";

    typeTo(win, "ab");
    const auto [x, y] = windowPoint("Go");
    sendButtonTo(win, true, 1, int16_t(x), int16_t(y), 0, 1000);
    sendButtonTo(win, false, 1, int16_t(x), int16_t(y), 0, 1050);
    ASSERT_TRUE(pumpUntil([&] { return !action.empty(); }));
    EXPECT_EQ(action, "OK");
    EXPECT_EQ(values, (KT_Dialog::Values { { "NameText", "ab" } }));
    EXPECT_FALSE(viewMan.isInputBlocked());
    // The box is gone from the window.
    EXPECT_TRUE(pumpUntil([&] { return !face(); }));
}

// An open entry (a value typed into a control, a rename, the browser's search) keeps the keyboard: a key its field
// does not use moves no focus and reaches no host window, so the entry stays open and the next letters stay in it
// rather than becoming the host's shortcuts. Outside an entry an unused key is still the host's, and the focus
// goes with it to the host's top-level window. The view holds the server's focus from a click, and the keys come
// from the server's keyboard with the pointer over the view.
TEST_F(X11Editor, AnOpenEntryKeepsEveryKeyAndTheFocusWhileAnUnusedKeyOutsideOneIsTheHosts)
{
    X11RealInput input(host);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    listenToKeys(parent);
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    platform::HostView& view = editor.view().platformView();
    const auto win = static_cast<xcb_window_t>(view.nativeHandle());
    RenamedControl* control = addRenamedControl(viewMan);
    ASSERT_TRUE(showsSkin(win));
    const xcb_keycode_t controlKey = keycodeOf(XK_Control_L);

    struct Case {
        const char* what;
        uint32_t keysym;
        bool withControl;
        bool inEntry;
        std::optional<std::string> text; // the field after "ab", the key and "c"; unset: no entry
        bool hostGetsIt;
    };
    const Case cases[] = {
        { "F5 in an entry", XK_F5, false, true, "abc", false },
        { "Page Down in an entry", XK_Next, false, true, "abc", false },
        { "Insert in an entry", XK_Insert, false, true, "abc", false },
        { "Ctrl+Left in an entry", XK_Left, true, true, "cab", false },
        { "Ctrl+Home in an entry", XK_Home, true, true, "cab", false },
        { "F5 outside an entry", XK_F5, false, false, std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(clickForKeys(view, input)) << "the click gave the focus";
        hostKeys();
        char buffer[32] = "";
        if (c.inEntry) {
            viewMan.startTextInputInplace(control, sizeof buffer, buffer, nullptr);
            ASSERT_NE(viewMan.getNativeTextField(), nullptr);
            input.type(keycodeOf(XK_a));
            input.type(keycodeOf(XK_b));
        }
        if (c.withControl)
            input.type(keycodeOf(c.keysym), { controlKey });
        else
            input.type(keycodeOf(c.keysym));
        const std::string key = std::to_string(keycodeOf(c.keysym));
        std::vector<std::string> heard;
        if (c.inEntry) {
            input.type(keycodeOf(XK_c));
            // The "c" handled, or the entry gone: the key before it was handled too.
            ASSERT_TRUE(pumpUntil([&] {
                const platform::TextField* field = viewMan.getNativeTextField();
                return !field || field->text().find('c') != std::string::npos
                    || viewMan.getTextInputState() != KT_ViewMan::kTextInputInplace;
            }));
            EXPECT_EQ(viewMan.getTextInputState(), KT_ViewMan::kTextInputInplace) << "the entry ended";
            EXPECT_TRUE(control->endings.empty());
            const platform::TextField* field = viewMan.getNativeTextField();
            ASSERT_NE(field, nullptr);
            if (c.text) {
                EXPECT_EQ(field->text(), *c.text);
            }
            EXPECT_EQ(std::count(field->text().begin(), field->text().end(), 'c'), 1) << field->text();
        } else {
            ASSERT_TRUE(pumpUntil([&] {
                for (std::string& k : hostKeys())
                    heard.push_back(std::move(k));
                return heard.size() >= 2 && !view.isKeyWindow();
            }));
        }
        view.mouseLocation(); // what the view sent has reached the server
        for (std::string& k : hostKeys())
            heard.push_back(std::move(k));
        const std::vector<std::string> expected = c.hostGetsIt
            ? std::vector<std::string> { "press " + key, "release " + key }
            : std::vector<std::string> {};
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(inputFocus() == win, c.inEntry) << "where the server's focus is";
        EXPECT_EQ(view.isKeyWindow(), c.inEntry);
        if (c.inEntry) {
            input.type(keycodeOf(XK_Escape));
            ASSERT_TRUE(pumpUntil([&] { return control->endings.size() == 1; }));
            control->endings.clear();
        }
    }
}

// A click in the editor gives it the keys wherever the pointer goes next, whatever the host window does with its
// own focus: a window that keeps the focus on itself and passes none on (Ardour's VST 3 window), or an embedder
// that keeps it in a window of its own and tells the editor by XEmbed that it has the keys. So too after a key the
// editor did not use went on to the host with the focus. With a dialog up, every key is the dialog's: F5 reaches no
// host and leaves the focus where it is, the name takes the letters and Return presses the default button.
TEST_F(X11Editor, AClickGivesTheEditorTheKeysWhereverThePointerIsInAnyHostWindow)
{
    X11RealInput input(host);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    listenToKeys(parent);
    const xcb_window_t proxy = makeBareWindow(parent, 390, 290, 1, 1); // an embedder's focus window
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    platform::HostView& view = editor.view().platformView();
    const auto win = static_cast<xcb_window_t>(view.nativeHandle());
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));

    for (const bool embedder : { false, true })
        for (const bool afterAKeyPassedOn : { false, true }) {
            SCOPED_TRACE(std::string(embedder ? "an XEmbed embedder's window" : "a window that keeps the focus")
                + (afterAKeyPassedOn ? ", after a key passed on" : ", the first click"));
            xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, embedder ? proxy : parent, XCB_CURRENT_TIME);
            xcb_flush(host);
            if (embedder) {
                sendXEmbedFocus(win, true);
                ASSERT_TRUE(pumpUntil([&] { return view.isKeyWindow(); }));
            }
            if (afterAKeyPassedOn) {
                clickInto(view, input, 150, 90);
                ASSERT_TRUE(pumpUntil([&] { return inputFocus() == win; }));
                input.type(keycodeOf(XK_F5));
                ASSERT_TRUE(pumpUntil([&] { return inputFocus() != win; })) << "F5 went on with the focus";
            }
            hostKeys();

            std::string action;
            KT_Dialog::Values values;
            ASSERT_TRUE(showNameDialog(viewMan, action, values));
            const KT_Dialog::DrawnBox* box = viewMan.getDialogBox();
            ASSERT_NE(box, nullptr);
            clickInto(view, input, int16_t(box->frame.x + 8), int16_t(100 - (box->frame.y + box->frame.h / 2))); // its face
            ASSERT_TRUE(pumpUntil([&] { return inputFocus() == win; })) << "the click gave the focus";
            input.pointerTo(300, 250); // over the host's window, away from the editor
            for (const uint32_t keysym : { XK_a, XK_b, XK_F5, XK_c, XK_Return })
                input.type(keycodeOf(keysym));
            std::vector<std::string> heard;
            ASSERT_TRUE(pumpUntil([&] {
                for (std::string& k : hostKeys())
                    heard.push_back(std::move(k));
                return !action.empty() || !heard.empty();
            }));
            EXPECT_EQ(action, "OK");
            EXPECT_EQ(values, (KT_Dialog::Values { { "NameText", "abc" } }));
            view.mouseLocation();
            for (std::string& k : hostKeys())
                heard.push_back(std::move(k));
            EXPECT_TRUE(heard.empty()) << "the host heard " << heard.size() << " key events";
            EXPECT_EQ(inputFocus(), win);
            if (viewMan.getDialogBox()) { // a failed round leaves its dialog up
                input.type(keycodeOf(XK_Escape));
                pumpUntil([&] { return !viewMan.getDialogBox(); });
            }
        }
}

// Dead keys and compose sequences type as the locale's compose table says, into an open entry, from the server's
// keyboard: the layout gets its dead keys while the editor is open (the view reads the changed keymap), a dead key
// shows nothing until its sequence ends and reaches no host, a sequence the table does not know gives nothing, and
// the keys after it are plain again. Outside an entry a dead key is the host's, and so is its sequence.
TEST_F(X11Editor, DeadKeysAndComposeSequencesTypeAsTheLocaleSays)
{
    X11RealInput input(host);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    kt_test::EnvironmentChange locale;
    locale.set("LC_ALL", "en_US.UTF-8"); // the compose table's; the process's own locale stays as it is
    locale.unset("XCOMPOSEFILE");
    listenToKeys(parent);
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    platform::HostView& view = editor.view().platformView();
    RenamedControl* control = addRenamedControl(viewMan);
    ASSERT_TRUE(showsSkin(static_cast<xcb_window_t>(view.nativeHandle())));
    const kt_test::SpareKeys deadKeys(host, { XK_dead_circumflex, XK_dead_acute, XK_dead_grave, XK_Multi_key });
    ASSERT_TRUE(deadKeys.ok()) << "the server's keyboard has no keys to spare";
    // The last key of each round, "z", handled (or the entry gone): every key before it was handled too.
    const auto zTypedOrEnded = [&] {
        const platform::TextField* field = viewMan.getNativeTextField();
        return !field || field->text().find('z') != std::string::npos;
    };

    struct Key {
        uint32_t keysym;
        uint32_t held = 0; // a modifier key's keysym
    };
    struct Case {
        const char* what;
        std::vector<Key> keys; // typed between "a" and "z"
        const char* text; // the field's text then
    };
    const Case cases[] = {
        { "dead circumflex, o", { { XK_dead_circumflex }, { XK_o } }, "a\xc3\xb4z" },
        { "dead acute, e", { { XK_dead_acute }, { XK_e } }, "a\xc3\xa9z" },
        { "dead grave, e", { { XK_dead_grave }, { XK_e } }, "a\xc3\xa8z" },
        { "dead circumflex, Shift+o", { { XK_dead_circumflex }, { XK_o, XK_Shift_L } }, "a\xc3\x94z" },
        { "dead circumflex, Space: the accent", { { XK_dead_circumflex }, { XK_space } }, "a^z" },
        { "dead grave, Space: the accent", { { XK_dead_grave }, { XK_space } }, "a`z" },
        { "dead acute, q: no such sequence", { { XK_dead_acute }, { XK_q } }, "az" },
        { "Multi_key, o, e", { { XK_Multi_key }, { XK_o }, { XK_e } }, "a\xc5\x93z" },
        { "Multi_key, a, apostrophe", { { XK_Multi_key }, { XK_a }, { XK_apostrophe } }, "a\xc3\xa1z" },
        { "a dead key alone, then Return", { { XK_dead_acute }, { XK_Return } }, "az" },
        { "Ctrl+A after a dead key selects all and ends the sequence", { { XK_dead_acute }, { XK_a, XK_Control_L },
            { XK_e } }, "ez" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(clickForKeys(view, input)) << "the click gave the focus";
        hostKeys();
        char buffer[32] = "";
        viewMan.startTextInputInplace(control, sizeof buffer, buffer, nullptr);
        ASSERT_NE(viewMan.getNativeTextField(), nullptr);
        input.type(keycodeOf(XK_a));
        for (const Key& k : c.keys) {
            ASSERT_NE(keycodeOf(k.keysym), 0) << std::hex << k.keysym;
            if (k.held)
                input.type(keycodeOf(k.keysym), { keycodeOf(k.held) });
            else
                input.type(keycodeOf(k.keysym));
        }
        input.type(keycodeOf(XK_z));
        ASSERT_TRUE(pumpUntil(zTypedOrEnded));
        const platform::TextField* field = viewMan.getNativeTextField();
        ASSERT_NE(field, nullptr) << "the entry ended";
        EXPECT_EQ(field->text(), c.text);
        view.mouseLocation(); // what the view sent has reached the server
        EXPECT_TRUE(hostKeys().empty()) << "the host heard keys of the entry";
        input.type(keycodeOf(XK_Escape));
        ASSERT_TRUE(pumpUntil([&] { return control->endings.size() == 1; }));
        control->endings.clear();
    }

    // Outside an entry the dead key is a key the editor does not use: it goes on to the host, and its sequence.
    ASSERT_TRUE(clickForKeys(view, input));
    hostKeys();
    const xcb_keycode_t acute = keycodeOf(XK_dead_acute);
    input.type(acute);
    std::vector<std::string> heard;
    ASSERT_TRUE(pumpUntil([&] {
        for (std::string& k : hostKeys())
            heard.push_back(std::move(k));
        return heard.size() >= 2;
    }));
    EXPECT_EQ(heard, (std::vector<std::string> { "press " + std::to_string(acute), "release " + std::to_string(acute) }));
}

// Every kind of pop-up menu holds the pointer and the keyboard while open and closes with nothing chosen on Escape,
// on a click (left or right) outside the editor's window and on a click in the editor outside the menu. The click
// that closes it does nothing else: the host's window under it hears no button, the control under it is not
// pressed. Afterwards another program can take the pointer and the keyboard. All through the server's own devices
// (XTEST); the menus open at the pointer, right of and below it.
TEST_F(X11Editor, EveryKindOfMenuClosesWithNothingChosenOnEscapeOrAClickOutsideAndTheClickDoesNothingElse)
{
    X11RealInput input(host);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, x11Options());
    ASSERT_TRUE(editor.isEmbedded());
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    platform::HostView& view = editor.view().platformView();
    const auto win = static_cast<xcb_window_t>(view.nativeHandle());
    auto* port = dynamic_cast<platform::X11NativeUI*>(editor.view().nativeUI());
    ASSERT_NE(port, nullptr);
    // Window points (from the top left) of the editor, 160 x 100 at the parent's origin; controls in the view
    // manager's points (the same here).
    auto* dropDown = new MenuControl(&viewMan, { 80, 5, 15, 15 }, false);
    auto* context = new MenuControl(&viewMan, { 80, 70, 15, 15 }, true);
    auto* pressed = new ClickControl(&viewMan, { 5, 70, 20, 20 });
    for (KT_ViewControl* c : std::initializer_list<KT_ViewControl*> { dropDown, context, pressed }) {
        viewMan.getEditRoot()->addControl(c, -1, false);
        c->setVisible(true, -1, false);
        c->setEditState(0);
    }
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));
    // The host hears clicks on its own window, as a host's controls would.
    const uint32_t buttons = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
    xcb_change_window_attributes(host, parent, XCB_CW_EVENT_MASK, &buttons);
    xcb_aux_sync();
    const auto hostButtons = [&] {
        int n = 0;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(host)) {
            const uint8_t type = ev->response_type & 0x7f;
            n += type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE;
            free(ev);
        }
        return n;
    };
    const float scale = viewMan.getGuiScale();

    struct Kind {
        const char* what;
        int16_t x, y; // where it is opened
        uint8_t button;
        MenuControl* opener; // the test's control that opens it, if one does
    };
    const Kind kinds[] = {
        { "a drop-down", 87, 12, 1, dropDown },
        { "a control's context menu", 87, 77, 3, context },
        { "the GUI-size menu (a right click on the editor's background)", 150, 90, 3, nullptr },
    };
    struct Dismissal {
        const char* what;
        uint32_t keysym; // a key, or a click where below
        int16_t x, y;
        uint8_t button;
    };
    const Dismissal dismissals[] = {
        { "Escape", XK_Escape, 0, 0, 0 },
        { "a click in the host's window", 0, 5, 290, 1 },
        { "a right click in the host's window", 0, 5, 290, 3 },
        { "a click on a control of the editor", 0, 15, 80, 1 },
    };
    // Each menu opens at another place than the one before it, so no two opening clicks make a double click.
    for (const Dismissal& dismissal : dismissals)
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + ", closed by " + dismissal.what);
            hostButtons();
            WhileMenuOpen user(*port, [&] {
                if (dismissal.keysym != 0) {
                    input.type(keycodeOf(dismissal.keysym));
                } else {
                    input.pointerTo(dismissal.x, dismissal.y);
                    input.click(dismissal.button);
                }
            });
            // The menu's loop runs inside the click's handling: this returns once it closed.
            input.pointerTo(kind.x, kind.y);
            input.click(kind.button);
            view.mouseLocation();
            view.processPendingEvents();
            ASSERT_TRUE(pumpUntil([&] { return user.acted || user.gaveUp; }));
            ASSERT_TRUE(user.acted) << "the menu was open and held the pointer and the keyboard";
            EXPECT_FALSE(user.gaveUp) << "it closed";
            EXPECT_EQ(port->openMenuWindow(), 0u);
            EXPECT_FALSE(port->holdsInput());
            // Whatever the click would have reached has come in by now.
            view.mouseLocation();
            view.processPendingEvents();
            xcb_aux_sync();
            if (kind.opener != nullptr) {
                ASSERT_EQ(kind.opener->answers.size(), size_t(1 + (&dismissal - dismissals)));
                EXPECT_EQ(kind.opener->answers.back(), 0) << "nothing chosen";
            }
            EXPECT_EQ(dropDown->acted + context->acted, 0);
            EXPECT_EQ(viewMan.getGuiScale(), scale);
            EXPECT_TRUE(pressed->clicks.empty()) << "the control under the click was pressed";
            EXPECT_EQ(hostButtons(), 0) << "the host's window heard the click";
            EXPECT_TRUE(input.canGrabPointerAndKeyboard()) << "the menu gave back what it held";
        }
    // With no menu open, the same click on the control presses it: the clicks above were the menus'.
    clickInto(view, input, 15, 80);
    EXPECT_EQ(pressed->clicks.size(), 1u);
}
