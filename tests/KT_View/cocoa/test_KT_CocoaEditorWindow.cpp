// The editor window opened as the host editors open it, on a small test skin:
// its GUI size, the first tick's colour-space switch, the window's events
// through the view manager's own handlers into controls, and the off-screen
// screenshot against a golden PNG.

#include "CocoaFixture.h"
#include "GoldenImage.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"
#include "KT_parameter.h"
#include "KtEditorSnapshot.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("KT_TEST_DATA");
    return (fs::path(root ? root : ".") / "data" / name).string();
}

/** A control that records the presses, releases, wheel steps and keys it takes, and throws at the one it is told
    to. */
class Failing : public KT_ViewControl {
public:
    Failing(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return "Failing"; }
    bool mouseDown(vec2, int) override
    {
        take("press");
        return failsAt == "release"; // tracks the press only when its release is to fail
    }
    void mouseUp(vec2, int) override { take("release"); }
    void mouseWheel(float, int) override { take("wheel"); }
    bool handleKeyEvent(int, int) override
    {
        take("key");
        return true;
    }

    std::string failsAt;
    std::vector<std::string> taken;

private:
    void take(const std::string& what)
    {
        if (what == failsAt)
            throw std::runtime_error("the control failed at its " + what);
        taken.push_back(what);
    }
};

/** A control over one parameter that tracks every press, counts its releases and throws while dragged when told
    to. */
class Tracking : public KT_ViewControl {
public:
    static constexpr int32_t kKinds[] = { 0 };
    static constexpr KT_PortDescriptor kPorts[] = { { 0, "Value", 1, kKinds } };
    Tracking(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        KT_ControlClassDescriptor d;
        d.numPorts = 1;
        d.portDescriptors = kPorts;
        initSlots(d);
    }
    const char* getTypeName() const override { return "Tracking"; }
    bool mouseDown(vec2, int) override { return true; }
    void mouseDrag(vec2, int) override
    {
        if (failsWhileDragged)
            throw std::runtime_error("the control failed while dragged");
    }
    void mouseUp(vec2, int) override { ++releases; }
    bool failsWhileDragged = false;
    int releases = 0;
};

platform::Event windowEvent(platform::EventType type, double x, double y)
{
    platform::Event e;
    e.type = type;
    e.location = { x, y };
    e.clickCount = type == platform::EventType::LeftMouseDown || type == platform::EventType::LeftMouseUp ? 1 : 0;
    e.deltaY = type == platform::EventType::ScrollWheel ? 1 : 0;
    if (type == platform::EventType::KeyDown || type == platform::EventType::KeyUp)
        e.keyCode = platform::kKeyCodeLeftArrow;
    return e;
}
} // namespace

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        useRefreshRate(60);
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        std::snprintf(info.sub, sizeof info.sub, "%s", "Brindlesky");
        info.editorEnabled = false; // the product's editor, not the skin editor
        // The editor makes its Fonts folder in the skin folder: a copy keeps the sources as they are.
        skin = fs::path(home.path()) / "skin";
        fs::copy(dataPath("skin"), skin, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        viewInterface.reset();
        engine->disengage();
        useRefreshRate(0);
    }

    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    KT_ProcessDescription info {};
    fs::path skin;
};

TEST_F(EditorWindow, OpensAtTheSkinsSizeAndClosesEverything)
{
    const int live = KT_Cocoa_ViewMan::getLiveCount();
    {
        KT_CocoaEditorWindow::Options options;
        options.dataFolder = skin.string();
        KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, options);
        EXPECT_TRUE(editor.isEmbedded());
        EXPECT_EQ(editor.guiBounds().w, 160);
        EXPECT_EQ(editor.guiBounds().h, 100);
        EXPECT_EQ(editor.view().platformView().frame().w, 160);
        EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 1);
        EXPECT_FALSE(editor.viewMan().isImageLoadRequested()) << "no load before the screen is known";
        LogCapture log;
        editor.tick(1);
        EXPECT_NE(log.take().find("Switching to ColorSpace sRGB "), std::string::npos);
        EXPECT_TRUE(editor.viewMan().isImageLoadRequested());
        EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), live + 1);
    }
    EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), live);
}

TEST_F(EditorWindow, OffscreenShotMatchesTheGolden)
{
    KtEditorSnapshot::Shot shot =
        KtEditorSnapshot::shoot(*viewInterface, info, skin.string(), 3, platform::HostView::Backend::Offscreen);
    ASSERT_TRUE(shot.context);
    ASSERT_EQ(shot.context->getWidth(), 160);
    // The background colour 203040 in the bottom right corner, channels in their order.
    const auto* p = reinterpret_cast<const uint8_t*>(shot.context->getBitmap() + 90 * shot.context->getRowLength() + 150);
    EXPECT_EQ(p[0], 0x20);
    EXPECT_EQ(p[1], 0x30);
    EXPECT_EQ(p[2], 0x40);
    EXPECT_EQ(p[3], 0xff);
    // Colour fills are exact; the image's round edge may round differently.
    EXPECT_TRUE(matchesGolden(*shot.context, dataPath("golden/editor_skin.png"), { 3, 0.002 }));
}

// A control that throws while it takes a press, the release of a press it tracks, a wheel step or a key: the
// window's guard logs it, and the view manager's own handlers take the next press, wheel step and key on another
// control (the failed handler left no busy or tracking state behind that would refuse them, or hand the next press
// to the failed control again, until the editor closes).
TEST_F(EditorWindow, AControlThatFailsLeavesTheNextPressWheelStepAndKeyTaken)
{
    KT_CocoaEditorWindow::Options options;
    options.dataFolder = skin.string();
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, options);
    editor.tick(3); // the skin's set-up is through: the view manager takes input
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    auto& port = static_cast<platform::OffscreenHostView&>(editor.view().platformView());
    auto* failing = new Failing(&viewMan, { 10, 10, 40, 40 });
    auto* other = new Failing(&viewMan, { 100, 10, 40, 40 });
    for (KT_ViewControl* c : { static_cast<KT_ViewControl*>(failing), static_cast<KT_ViewControl*>(other) }) {
        viewMan.getEditRoot()->addControl(c, -1, false);
        c->setVisible(true, -1, false);
        c->setEditState(0);
    }
    using platform::EventType;
    const double height = editor.view().platformView().frame().h; // window points count from the bottom
    const auto act = [&](const std::string& what, double x) {
        if (what == "press" || what == "release") {
            port.injectEvent(windowEvent(EventType::LeftMouseDown, x, height - 30));
            port.injectEvent(windowEvent(EventType::LeftMouseUp, x, height - 30));
        } else if (what == "wheel") {
            port.injectEvent(windowEvent(EventType::ScrollWheel, x, height - 30));
        } else {
            // An arrow goes to the control the last press selected.
            port.injectEvent(windowEvent(EventType::LeftMouseDown, x, height - 30));
            port.injectEvent(windowEvent(EventType::LeftMouseUp, x, height - 30));
            port.injectEvent(windowEvent(EventType::KeyDown, x, height - 30));
            port.injectEvent(windowEvent(EventType::KeyUp, x, height - 30));
        }
    };
    const struct {
        const char* failsAt;
        const char* where;
    } cases[] = {
        { "press", "mouseDown" }, { "release", "mouseUp" }, { "wheel", "scrollWheel" }, { "key", "keyDown" }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failsAt);
        failing->failsAt = c.failsAt;
        other->taken.clear();
        LogCapture log;
        act(c.failsAt, 30);
        const std::string text = log.take();
        EXPECT_NE(text.find(std::string("KT_Brindlesky_CocoaViewAUv2::") + c.where
                      + ": caught exception: the control failed at its " + c.failsAt),
            std::string::npos)
            << text;
        for (const char* next : { "press", "wheel", "key" })
            act(next, 120);
        EXPECT_EQ(other->taken, (std::vector<std::string> { "press", "wheel", "press", "key" }));
    }
}

// A press whose release will not reach the view manager (the window loses the pointer to a grab, the view leaves
// its window, a drag the control fails at makes the window forget the press) ends there all the same: the host
// gesture it began ends, the control hears its release and is no longer mouse down, and the next presses, left and
// right, are taken (a right press whose release was lost no longer refuses the left button).
TEST_F(EditorWindow, APressWhoseReleaseWillNotComeEndsItsHostGesture)
{
    KT_CocoaEditorWindow::Options options;
    options.dataFolder = skin.string();
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, options);
    editor.tick(3);
    KT_Cocoa_ViewMan& viewMan = editor.viewMan();
    auto& port = static_cast<platform::OffscreenHostView&>(editor.view().platformView());
    auto* control = new Tracking(&viewMan, { 10, 10, 40, 40 });
    viewMan.getEditRoot()->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    KT_parameter* parameter = viewInterface->findParameter("Test", "Int");
    control->connectParameterPort(0, parameter);
    using platform::EventType;
    const double y = editor.view().platformView().frame().h - 30; // window points count from the bottom

    enum class Loss { Grab, Detach, DragFails, RightPressLost };
    const struct {
        const char* name;
        Loss loss;
    } cases[] = { { "a grab takes the pointer", Loss::Grab }, { "a drag the control fails at", Loss::DragFails },
        { "a right press loses the pointer", Loss::RightPressLost }, { "the view leaves its window", Loss::Detach } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewInterface->gestures.clear();
        control->releases = 0;
        const bool right = c.loss == Loss::RightPressLost;
        port.injectEvent(windowEvent(right ? EventType::RightMouseDown : EventType::LeftMouseDown, 30, y));
        ASSERT_TRUE(viewMan.isTracking());
        if (c.loss == Loss::DragFails) {
            control->failsWhileDragged = true;
            port.injectEvent(windowEvent(EventType::LeftMouseDragged, 32, y));
            control->failsWhileDragged = false;
        } else if (c.loss == Loss::Detach) {
            port.detach();
        } else {
            port.losePointer();
        }
        std::vector<bool> gestures;
        for (const auto& g : viewInterface->gestures)
            if (g.id == parameter->ParamID)
                gestures.push_back(g.begin);
        EXPECT_EQ(gestures, (std::vector<bool> { true, false }));
        EXPECT_EQ(control->releases, 1);
        EXPECT_FALSE(control->isMouseDown());
        EXPECT_FALSE(viewMan.isTracking());
        if (c.loss == Loss::Detach)
            break; // the view has no window to take presses
        // The lost release, should it come after all, ends nothing more; the next press is taken.
        port.injectEvent(windowEvent(right ? EventType::RightMouseUp : EventType::LeftMouseUp, 30, y));
        port.injectEvent(windowEvent(EventType::LeftMouseDown, 30, y));
        EXPECT_TRUE(viewMan.isTracking());
        port.injectEvent(windowEvent(EventType::LeftMouseUp, 30, y));
        EXPECT_EQ(control->releases, 2);
        EXPECT_FALSE(control->isMouseDown());
    }
}
