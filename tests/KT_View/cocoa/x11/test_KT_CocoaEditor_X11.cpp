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
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"
#include "PlatformNativeUI.h"

#include "LogCapture.h"
#include "X11DropTarget.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
    ASSERT_TRUE(KT_Dialog::showDialog(&viewMan, nlohmann::json::parse(R"({ "Type": "Dialog", "Width": 150, "Height": 90,
        "Controls": { "Type": "VStack", "Controls": [
          { "Type": "TextInput", "Tag": "Name", "Text": "" },
          { "Type": "HStack", "Controls": [
            { "Type": "Button", "Text": "No", "Action": "Cancel" },
            { "Type": "Button", "Text": "Go", "Action": "OK", "Default": true } ] } ] } })"),
        "Small", [&](const std::string& a, const KT_Dialog::Values& v) {
            action = a;
            values = v;
        }, {}));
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
