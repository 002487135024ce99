// The component's editor view as a host sees it without an X server: creation
// by name, the size protocol, platform types, keys, and the view interface's
// edits reaching the component handler as begin, perform and end edit.
#include "VST3TestComponent.h"

#include "KT_Headless_ViewMan.h"
#include "KT_VST3_ViewInterface.h"
#include "KT_parameter.h"

#include <gtest/gtest.h>

using namespace Steinberg;

namespace {

// Test fixture that holds at most one editor view and the single reference the tests own on it.
// The view is created on first use and given back in TearDown, so a test can call view() freely
// without counting references. Tests that need parameter tables connect a KT_Headless_ViewMan to
// the view first.
class VST3View : public ComponentFixture {
protected:
    IPlugView* create(const char* name) { return component->createView(name); }
    // Creates the view on the first call and returns the same pointer afterwards. The reference
    // that createView hands out stays with mView until TearDown.
    KT_VST3_ViewInterface* view()
    {
        if (!mView)
            mView = static_cast<KT_VST3_ViewInterface*>(create("editor"));
        return mView;
    }
    void TearDown() override
    {
        // The view's reference goes back before the base fixture tears down. mView is still null
        // in a test that never asked for a view.
        if (mView)
            mView->release();
        ComponentFixture::TearDown();
    }
    // Returns the ParamID, or -1 when the lookup finds nothing; callers assert that it is not
    // negative before using it.
    int idOf(const char* module, const char* name)
    {
        const KT_parameter* p = view()->findParameter(module, name);
        return p ? p->ParamID : -1;
    }
    KT_VST3_ViewInterface* mView = nullptr;
};

// A host frame that grants each resize at once: it notes the requested rectangle, then calls the
// view's onSize with it before returning. An empty requests list therefore proves that the view
// never asked for a size.
class RecordingFrame : public FObject, public IPlugFrame {
public:
    tresult resizeView(IPlugView* view, ViewRect* r) override
    {
        requests.push_back(*r);
        return view->onSize(r);
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // IPlugFrame is answered here; an interface that queryAs declines goes on to FObject.
        return queryAs<IPlugFrame>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)
    std::vector<ViewRect> requests;
};

} // namespace

TEST_F(VST3View, CreatedOnlyByItsNamesAndOnceForTheComponent)
{
    // "Editor" is accepted below but "EDITOR" is not, so the name match does not simply ignore
    // case.
    for (const char* other : { "", "EDITOR", "editor2", "view" })
        EXPECT_EQ(create(other), nullptr) << other;
    EXPECT_EQ(component->createView(nullptr), nullptr);
    // Each successful create adds a reference to the one shared object. With the component's own
    // that makes three here, so the two releases below report 2 and then 1.
    IPlugView* a = create("editor");
    IPlugView* b = create("Editor");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The component keeps its own reference: the host's releases leave the object alive.
    EXPECT_EQ(b->release(), 2u);
    EXPECT_EQ(a->release(), 1u);
    EXPECT_EQ(create("editor"), a);
    // The reference from the create just above passes to the fixture, whose TearDown releases it.
    mView = static_cast<KT_VST3_ViewInterface*>(a);
}

TEST_F(VST3View, AnswersOfTheHostFacingSide)
{
    ViewRect r;
    // No onSize has come yet, so this is the size the view starts with.
    ASSERT_EQ(view()->getSize(&r), kResultOk);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1040);
    EXPECT_EQ(r.bottom, 410);
    EXPECT_EQ(view()->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultOk);
    for (FIDString type : { kPlatformTypeNSView, kPlatformTypeHWND, "x11" })
        EXPECT_EQ(view()->isPlatformTypeSupported(type), kResultFalse) << type;
    EXPECT_EQ(view()->canResize(), kResultFalse);
    // The odd rectangle is accepted and its right edge is left as it was, even though the view
    // reports that it cannot be resized.
    ViewRect any(3, 4, 5000, 7);
    EXPECT_EQ(view()->checkSizeConstraint(&any), kResultOk);
    EXPECT_EQ(any.right, 5000);
    EXPECT_EQ(view()->setContentScaleFactor(2.0f), kResultFalse);

    void* scale = nullptr;
    // The scale interface is offered although the factor itself was refused above. A successful
    // query adds a reference, which is released below.
    EXPECT_EQ(view()->queryInterface(IPlugViewContentScaleSupport::iid, &scale), kResultOk);
    ASSERT_NE(scale, nullptr);
    static_cast<IPlugViewContentScaleSupport*>(scale)->release();
    // Starts as a non-null dummy, so the check below shows that a failed query clears the pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(view()->queryInterface(Vst::IComponent::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
}

TEST_F(VST3View, OnSizeStoresTheRectangleAndLogsItsEdges)
{
    LogCapture log;
    ViewRect r(10, 20, 110, 220);
    EXPECT_EQ(view()->onSize(&r), kResultOk);
    // The log gives left, right, top, bottom, not the order of the ViewRect constructor. The
    // stored rectangle holds position and extent instead: w is 110 - 10 = 100 and h is 220 - 20 =
    // 200.
    EXPECT_NE(log.take().find("onSize. 10 110 20 220"), std::string::npos);
    const KT_Rect& stored = view()->getViewRect();
    EXPECT_EQ(stored.x, 10);
    EXPECT_EQ(stored.y, 20);
    EXPECT_EQ(stored.w, 100);
    EXPECT_EQ(stored.h, 200);
    ViewRect back;
    view()->getSize(&back);
    EXPECT_EQ(back.right, 110);
    EXPECT_EQ(back.bottom, 220);
}

TEST_F(VST3View, AttachRefusesOtherTypesAndHostsWithoutALoop)
{
    IPtr<RecordingFrame> frame = owned(new RecordingFrame);
    view()->setFrame(frame.get());
    // The fixture's handler and host lend no run loop.
    EXPECT_EQ(view()->attached(reinterpret_cast<void*>(uintptr_t(0x1234)), kPlatformTypeNSView), kResultFalse);
    // This type is supported, so the refusal here comes from the lack of a run loop, whereas the
    // call above already fails on its type. Neither may leave a window or an attached state
    // behind.
    EXPECT_EQ(view()->attached(reinterpret_cast<void*>(uintptr_t(0x1234)), kPlatformTypeX11EmbedWindowID),
        kResultFalse);
    EXPECT_EQ(view()->getEditorWindow(), nullptr);
    EXPECT_FALSE(view()->isAttached());
    EXPECT_TRUE(frame->requests.empty());
    // Removing a view that was never attached succeeds.
    EXPECT_EQ(view()->removed(), kResultOk);
}

// VST 3 gives ASCII digits and capitals as key codes from 128 on: a letter key without Shift types its small letter,
// and a character given beside the code stands.
TEST_F(VST3View, KeysBecomeTheViewsKeyEvents)
{
    // One host key (character, key code, modifiers) and the event expected from it. Codes from
    // VKEY_FIRST_ASCII count up from the character '0': +3 is '3', and +17 is 48 + 17 = 65, 'A',
    // which becomes "a" unless Shift is held.
    struct Case {
        char16 key;
        int16 keyCode;
        int16 modifiers;
        uint16_t code;
        std::string text;
        uint32_t flags;
    } keys[] = {
        { 0, KEY_LEFT, kShiftKey, platform::kKeyCodeLeftArrow, "", platform::kModifierShift },
        { 0, KEY_RETURN, 0, platform::kKeyCodeReturn, "\r", 0 },
        { ' ', KEY_SPACE, 0, platform::kKeyCodeSpace, " ", 0 },
        { 0, KEY_F5, 0, 96, "", 0 },
        { 'x', 0, 0, platform::kKeyCodeNone, "x", 0 },
        { 's', 0, kCommandKey, platform::kKeyCodeNone, "s", platform::kModifierCommand },
        { 0, int16(VKEY_FIRST_ASCII + 17), 0, platform::kKeyCodeNone, "a", 0 },
        { 0, int16(VKEY_FIRST_ASCII + 17), kShiftKey, platform::kKeyCodeNone, "A", platform::kModifierShift },
        { 0, int16(VKEY_FIRST_ASCII + 3), 0, platform::kKeyCodeNone, "3", 0 },
        { 'q', int16(VKEY_FIRST_ASCII + 33), kControlKey, platform::kKeyCodeNone, "q", platform::kModifierControl },
        { 0, 0, 0, platform::kKeyCodeNone, "", 0 },
    };
    for (const Case& c : keys) {
        // keyEvent is static, so the whole table is checked without creating a view.
        const platform::Event e = KT_VST3_ViewInterface::keyEvent(true, c.key, c.keyCode, c.modifiers);
        EXPECT_EQ(e.keyCode, c.code) << c.keyCode;
        EXPECT_EQ(e.characters, c.text) << c.keyCode;
        EXPECT_EQ(e.modifierFlags, c.flags) << c.keyCode;
    }
    // Closed, no key is taken.
    EXPECT_EQ(view()->onKeyDown(0, KEY_LEFT, kShiftKey), kResultFalse);
    EXPECT_EQ(view()->onKeyUp(0, KEY_LEFT, 0), kResultFalse);
}

TEST_F(VST3View, EditsBecomeHostAutomationOnlyForAutomatableParameters)
{
    KT_Headless_ViewMan viewMan(view());
    const int level = idOf("Gain", "Level");
    const int text = idOf("Gain", "Text");
    ASSERT_GE(level, 0);
    ASSERT_GE(text, 0);
    const KT_parameter* p = view()->getParamInfo(level, false);
    ASSERT_NE(p, nullptr);
    // The handler's calls name the parameter by its published index, while the view's own methods
    // take the ParamID.
    const std::string id = std::to_string(p->publishedIndex);
    // Drops whatever was recorded earlier, so the comparison below sees just this gesture.
    handler->calls.clear();
    view()->setParameterGesture(level, true);
    for (float v : { 0.5f, 2.0f, 3.0f })
        view()->view_setParameter(level, &v);
    view()->setParameterGesture(level, false);
    EXPECT_FLOAT_EQ(component->getAudioMan()->getParameterValue(level, false), 2.0f) << "the engine keeps its range";
    // The host gets normalised values: with a top of 2.0, 0.5 becomes 0.25 and 2.0 becomes 1.0.
    // The 3.0 lies above the range and is held at 1.0, yet it is still sent as a perform of its
    // own.
    const std::vector<std::string> expected = { "begin " + id, "perform " + id + " 0.250000",
        "perform " + id + " 1.000000", "perform " + id + " 1.000000", "end " + id };
    EXPECT_EQ(handler->calls, expected);

    handler->calls.clear();
    // The text parameter takes a block of characters instead of a float. The same begin, set and
    // end sequence stores it but sends the host nothing.
    char block[32] = "abc";
    view()->setParameterGesture(text, true);
    view()->view_setParameter(text, block);
    view()->setParameterGesture(text, false);
    EXPECT_TRUE(handler->calls.empty());
    EXPECT_STREQ(static_cast<const char*>(view()->getParameterValue(text)), "abc");
}

TEST_F(VST3View, IdsOutsideTheCopiedTablesFindNothing)
{
    EXPECT_EQ(view()->getParamInfo(0, false), nullptr) << "nothing before the first connection";
    KT_Headless_ViewMan viewMan(view());
    EXPECT_NE(view()->getParamInfo(0, false), nullptr);
    EXPECT_EQ(view()->getParamInfo(-1, false), nullptr);
    // The count itself is the first index past the end. The flag selects the numbering, all
    // parameters or just the automatable ones, so each table is tested against its own count.
    EXPECT_EQ(view()->getParamInfo(view()->getNumParameters(), false), nullptr);
    EXPECT_EQ(view()->getParamInfo(view()->getNumAutomatable(), true), nullptr);
    EXPECT_EQ(view()->getParamInfo(-1, true), nullptr);
}

TEST_F(VST3View, ProgramFileOfTheEngineState)
{
    KT_Headless_ViewMan viewMan(view());
    const std::vector<uint8_t> file = view()->getNativePatch("Presets");
    int length = 0;
    // Called with a null buffer, just to learn the length of the state.
    component->getAudioMan()->getStateInfo(length, false, nullptr);
    // The file is a 60-byte header followed by the engine's state.
    ASSERT_EQ(file.size(), size_t(length) + 60);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "yVrn");
    // The header's numbers are big-endian, so byte 27 is the low byte of the parameter count that
    // starts at byte 24. The program name follows at byte 28.
    EXPECT_EQ(file[27], uint8_t(component->getAudioMan()->getNumParameters(true)));
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 28), "init");
}

// A second-version component handler hears setDirty(true) for each edit of a parameter the host knows and
// each preset the editor loads, so the host's project is saved with them; the editor's own bookkeeping (its
// opening counted in the engine) marks nothing.
TEST_F(VST3View, EditsAndPresetLoadsInTheEditorMarkTheHostsProjectChanged)
{
    // Reset before the view is connected, so that a mark made by the opening itself would show.
    handler->dirtyMarks = 0;
    KT_Headless_ViewMan viewMan(view());
    EXPECT_EQ(handler->dirtyMarks.load(), 0) << "opening the editor changes nothing of the project";
    const int level = idOf("Gain", "Level");
    ASSERT_GE(level, 0);
    const float half = 0.5f;
    view()->setParameterGesture(level, true);
    view()->view_setParameter(level, &half);
    view()->setParameterGesture(level, false);
    // A whole gesture with one edit counts once; its begin and end add no marks.
    EXPECT_EQ(handler->dirtyMarks.load(), 1);

    const std::vector<uint8_t> state = view()->getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    // Loads back the state just read. Even with identical contents this counts as a preset load,
    // taking the total from 1 to 2.
    view()->setStateInfo(state.data(), int(state.size()), "Presets");
    EXPECT_EQ(handler->dirtyMarks.load(), 2);
}
