// The Audio Unit editor as a host opens it: the factory the CocoaUI property
// names makes the view, the view builds its bridge, entering a window makes
// the listeners and leaving removes them. The bridge reaches the unit only
// through Audio Unit calls: edits as AUParameterSet between gesture events,
// engine-only values as private properties, the present preset with the
// editor's own changes skipped, states and the native patch.
#include "AUCocoaUIView.h"
#include "AUHost.h"
#include "AUListener.h"
#include "CFData.h"
#include "KT_AU_View_Interface.h"
#include "KT_AudioMan.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_Brindlesky_CocoaViewFactoryAUv2.h"
#include "KT_CG_Context.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_DisplayRecord.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_PresetListBase.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_parameter.h"
#include "KinetoneAU.h"
#include "KnobSkin.h"
#include "KtPngWriter.h"
#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace authost;

namespace {

/** The bridge with its controls' updates and its preset list recorded. */
class RecordingBridge : public KT_CocoaViewInterface {
public:
    using KT_CocoaViewInterface::KT_CocoaViewInterface;
    // Logs the id, the published flag and the number before handing the call to the base class, so
    // the real controls still update and a test can also see the order in which updates came. The
    // log grows until a test clears it, which is why the tests empty `shown` just before the step
    // they measure.
    void extern_setParameter(int id, const void* value, bool published) override
    {
        // A null value is logged as 0, so a logged 0 alone does not tell a missing value from a
        // real zero. The copy goes through memcpy because the argument is an untyped pointer.
        float number = 0;
        if (value)
            std::memcpy(&number, value, sizeof number);
        shown.push_back({ id, published, number });
        KT_CocoaViewInterface::extern_setParameter(id, value, published);
    }
    // Answers for the module called "Presets" and gives null for other names. The null test stands
    // first because building a std::string from a null pointer is undefined.
    KT_PresetListBase* getModulePresetList(const char* moduleName) override
    {
        return moduleName && std::string(moduleName) == "Presets" ? &presets : nullptr;
    }
    struct Shown {
        int id;
        bool published;
        float value;
    };
    std::vector<Shown> shown;
    // Belongs to the bridge, so its pending flag and names can be read for as long as the view
    // keeps the bridge, and not after TearDown has dropped the view.
    KT_LeastPresetList presets { nullptr, "Presets", "main", 0, 0 };
};

// A plain function, because the view class keeps its maker in a static hook. The fixture never
// deletes the returned object; it only borrows the pointer through getViewInterface.
KT_View_Interface* recordingBridge(KT_Brindlesky_CocoaViewAUv2* view, AudioUnit unit)
{
    return new RecordingBridge(view, unit);
}

// Collects events in the order they are delivered. The callback is static to fit the listener API,
// and gets its log back through the user pointer given to AUEventListenerCreate.
struct GestureLog {
    std::vector<std::pair<AudioUnitEventType, AudioUnitParameterID>> events;
    // Reads the parameter member of the event's argument union, which holds for gesture and
    // value-change events. Registering this callback for a property event would make it read the
    // wrong member.
    static void onEvent(void* self, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue)
    {
        static_cast<GestureLog*>(self)->events.emplace_back(event->mEventType,
            event->mArgument.mParameter.mParameterID);
    }
};

// Keeps a real unit, its engine and the opened editor side by side, so a test can act at one end
// and check at the other. Tests call open() themselves, because some need to prepare something
// first or to stay outside a window.
class AUEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cast holds because the unit below is built with KinetoneAUFactory. A fatal failure
        // in SetUp makes googletest skip the test body, so the tests use `engine` without checking
        // it again.
        au = static_cast<KinetoneAU*>(unit.get()->mAU);
        engine = au->core().audioMan();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override
    {
        // The view goes first, while the unit it talks to is still alive; the unit is a member and
        // dies only after TearDown. From here on `bridge` must not be used.
        view.reset();
        // The maker hook is static and outlives the fixture. Without clearing it and installing
        // the normal interface again, a later test in the same process would still be given the
        // recording bridge.
        KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(nullptr);
        KT_CocoaViewInterface::install();
    }
    /** Opens the editor as a host does, with the recording bridge; enters a window of its own. */
    void open(bool enterWindow = true)
    {
        // The skin has to be on disk under the temporary home before the view is built; the value
        // hint test relies on the knob it brings.
        kt_test::writeKnobSkin(std::filesystem::path(home.path()) / "usr/local/share");
        // As a host finds it: the class the unit's CocoaUI property names.
        AudioUnitCocoaViewInfo info {};
        ASSERT_EQ(unit.readValue(kAudioUnitProperty_CocoaUI, info), noErr);
        const std::string className = platform::toUTF8(info.mCocoaAUViewClass[0]);
        // Reading the property hands over references to the class name and the bundle location, so
        // both are released here. The name has already been copied into a std::string.
        CFRelease(info.mCocoaAUViewClass[0]);
        CFRelease(info.mCocoaAUViewBundleLocation);
        factory = AUCocoaUICreateFactory(className.c_str());
        ASSERT_NE(factory, nullptr) << className;
        // Must come before the view is made, since the view builds its bridge during creation. The
        // cast to RecordingBridge further down is valid only because of this line.
        KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(recordingBridge);
        std::unique_ptr<AUCocoaUIView> made = factory->uiViewForAudioUnit(unit.get(), 800, 600);
        ASSERT_NE(made, nullptr);
        // Ownership passes from the base-class pointer to the fixture's typed one. The static cast
        // relies on the factory having made exactly this view class.
        view.reset(static_cast<KT_Brindlesky_CocoaViewAUv2*>(made.release()));
        bridge = static_cast<RecordingBridge*>(view->getViewInterface());
        ASSERT_NE(bridge, nullptr);
        if (enterWindow) {
            ASSERT_TRUE(view->addToParent(0));
        }
    }
    // Finds a parameter by kind and by whether it can be automated. The index found counts in the
    // engine's own table, hence the false in getParamInfo; a negative index means no match and
    // becomes null.
    const KT_parameter* find(bool automatable, int kind)
    {
        const int i = findKind(*engine, kind, automatable);
        return i < 0 ? nullptr : engine->getParamInfo(i, false);
    }
    // Runs the current thread's loop until the condition holds. The limit of 6000 passes keeps a
    // condition that never comes true from hanging the run; the caller's own expectation then
    // reports the failure.
    void pump(const std::function<bool()>& done)
    {
        auto& loop = platform::RunLoop::current();
        for (int i = 0; i < 6000 && !done(); ++i)
            loop.runFor(0.01);
    }
    // Acts as the host naming a user preset: a negative number marks it as one, and the name
    // carries the meaning. The string is created here and released after the write.
    void setPresentPreset(const char* name)
    {
        AUPreset preset { -1, CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) };
        ASSERT_EQ(unit.write(kAudioUnitProperty_PresentPreset, preset), noErr);
        CFRelease(preset.presetName);
    }
    void setPresetFile(const char* text)
    {
        const KT_parameter* file = bridge->findParameter("PCore", "PFile");
        ASSERT_NE(file, nullptr);
        // The block has the parameter's full declared size and starts as zeros. Copying at most
        // one byte less leaves a terminator even for a text that is too long: with a size of 256,
        // at most 255 characters are taken. The whole block is then passed on, not just the text.
        std::vector<char> block(size_t(file->max), 0);
        std::strncpy(block.data(), text, block.size() - 1);
        engine->setParameterValueComplex(file->ParamID, block.data(), int(block.size()));
    }

    // Declared before the unit so that the temporary home is in place when the unit is
    // constructed, and is removed only after the unit is gone. Members are destroyed in reverse
    // order, which also puts the view and its factory before the unit.
    TempHome home;
    ManualClock clock;
    Unit unit { &KinetoneAUFactory, kEffect };
    KinetoneAU* au = nullptr;
    KT_AudioMan* engine = nullptr;
    std::unique_ptr<AUCocoaUIBase> factory;
    std::unique_ptr<KT_Brindlesky_CocoaViewAUv2> view;
    // Borrowed from the view, and valid only while `view` holds it.
    RecordingBridge* bridge = nullptr;
};

} // namespace

TEST_F(AUEditor, TheFactoryMakesAViewWhoseBridgeWorksWithoutTheEngineAndListensOnlyInAWindow)
{
    // Capturing starts before open(), because the two messages checked below are logged while the
    // editor is being built.
    LogCapture log;
    open(false);
    EXPECT_EQ(factory->interfaceVersion(), 0u);
    EXPECT_EQ(factory->description(), "y-zo Cocoa View");
    // The bridge has no engine pointer, yet the counts below must equal the engine's own, so they
    // have to come through the unit.
    EXPECT_EQ(bridge->getAudioMan(), nullptr);
    EXPECT_TRUE(bridge->isInitialized());
    EXPECT_EQ(bridge->getNumParameters(), engine->getNumParameters(false));
    EXPECT_EQ(bridge->getNumModules(), engine->getNumModules());
    EXPECT_EQ(bridge->getPatchExtension(), "aupreset");
    EXPECT_EQ(bridge->getNativeView(), view.get());
    const std::string text = log.take();
    EXPECT_NE(text.find("Running View w/o AudioMan."), std::string::npos);
    EXPECT_NE(text.find("Fetched AudioMan sucessfully"), std::string::npos);

    // Ids from the host: below 10000 a published index, from 10000 on an engine index.
    const KT_parameter* p = engine->getParamInfo(publishedContinuous(*engine), true);
    ASSERT_NE(p, nullptr);
    bridge->shown.clear();
    // The same parameter is sent in both numberings. With an engine id of 7, for example, the
    // second call carries 10007 and must arrive as 7 with the published flag off.
    bridge->parameterChanged(AudioUnitParameterID(p->publishedIndex), 1.0f);
    bridge->parameterChanged(AudioUnitParameterID(10000 + p->ParamID), 2.0f);
    // 9999 is still below the limit, so it is read as a published index. Three calls therefore
    // leave two log entries.
    bridge->parameterChanged(AudioUnitParameterID(9999), 3.0f);
    ASSERT_EQ(bridge->shown.size(), 2u) << "an index outside the table finds no record";
    EXPECT_EQ(bridge->shown[0].id, p->publishedIndex);
    EXPECT_TRUE(bridge->shown[0].published);
    EXPECT_EQ(bridge->shown[1].id, p->ParamID);
    EXPECT_FALSE(bridge->shown[1].published);

    // Entering and leaving a window; a second entry is live again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(view->addToParent(0));
        EXPECT_TRUE(bridge->isConnected());
        EXPECT_EQ(bridge->liveTag(), KT_AU_View_Interface::kLiveTag);
        view->removeFromSuperview();
        EXPECT_FALSE(bridge->isConnected());
        EXPECT_EQ(bridge->liveTag(), 0);
    }
    // Not connected: an edit reaches neither the unit nor a control.
    const float before = engine->getParameterValue(p->ParamID, false);
    // Picks whichever end of the range differs from the present value, so an edit that slipped
    // through to the unit would show up as a change.
    const float other = before == p->max ? p->min : p->max;
    bridge->shown.clear();
    bridge->view_setParameter(p->ParamID, &other);
    EXPECT_EQ(engine->getParameterValue(p->ParamID, false), before);
    EXPECT_TRUE(bridge->shown.empty());
    EXPECT_EQ(bridge->getParameterValue(p->ParamID), nullptr);
}

TEST_F(AUEditor, AnEditIsAnAUParameterSetBetweenGestureEventsAndEngineOnlyValuesComeBackThroughTheProperty)
{
    open();
    const KT_parameter* p = engine->getParamInfo(publishedContinuous(*engine), true);
    ASSERT_NE(p, nullptr);
    GestureLog log;
    AUEventListenerRef listener = nullptr;
    auto& loop = platform::RunLoop::current();
    // The listener is tied to this thread's run loop and delivers nothing until the loop runs,
    // which is why the events are waited for with pump() further down.
    ASSERT_EQ(AUEventListenerCreate(&GestureLog::onEvent, &log, &loop, platform::RunLoopMode::Default, 0.01f, 0.01f,
                  &listener),
        noErr);
    const AudioUnitParameter parameter { unit.get(), AudioUnitParameterID(p->publishedIndex), kAudioUnitScope_Global,
        0 };
    // Each event type has to be registered separately, all for the same parameter under its host
    // id.
    for (AudioUnitEventType type : { kAudioUnitEvent_BeginParameterChangeGesture,
             kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_EndParameterChangeGesture }) {
        AudioUnitEvent event {};
        event.mEventType = type;
        event.mArgument.mParameter = parameter;
        ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
    }
    // Three quarters up the range, so 0.75 for a range of 0 to 1. A point inside the range cannot
    // be mistaken for a value clamped to either end.
    const float target = p->min + 0.75f * (p->max - p->min);
    // The begin and end calls must enclose the edit. The bridge takes the engine's id here, and
    // the events below must show the published index instead.
    bridge->setParameterGesture(p->ParamID, true);
    bridge->view_setParameter(p->ParamID, &target);
    bridge->setParameterGesture(p->ParamID, false);
    pump([&] { return log.events.size() >= 3; });
    const AudioUnitParameterID hostId = AudioUnitParameterID(p->publishedIndex);
    // Comparing the whole list checks order, ids and count together: an extra event fails just as
    // a missing one does.
    EXPECT_EQ(log.events, (std::vector<std::pair<AudioUnitEventType, AudioUnitParameterID>> {
                              { kAudioUnitEvent_BeginParameterChangeGesture, hostId },
                              { kAudioUnitEvent_ParameterValueChange, hostId },
                              { kAudioUnitEvent_EndParameterChangeGesture, hostId } }));
    EXPECT_FLOAT_EQ(engine->getParameterValue(p->ParamID, false), target);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(bridge->getParameterValue(p->ParamID)), target);
    // `log` is a local whose address the listener holds, so the listener is disposed of before the
    // log leaves scope.
    AUListenerDispose(listener);

    // An engine-only value is written to its private property, whose announcement comes back at once.
    const KT_parameter* engineOnly = find(false, KT_parameter::kKindContinuous);
    ASSERT_NE(engineOnly, nullptr);
    const float value = engineOnly->max;
    bridge->shown.clear();
    bridge->view_setParameter(engineOnly->ParamID, &value);
    EXPECT_FLOAT_EQ(engine->getParameterValue(engineOnly->ParamID, false), value);
    // The first entry is checked for id and value. The count is a lower bound, so further updates
    // of the controls do not break the test.
    ASSERT_GE(bridge->shown.size(), 2u) << "the property listener and the editor's own update";
    EXPECT_EQ(bridge->shown[0].id, engineOnly->ParamID);
    EXPECT_FLOAT_EQ(bridge->shown[0].value, value);

    // Value texts come from the engine through the text records.
    const KT_ValueToString::Value tagged = KT_ValueToString::Value::fromFloat(p->max);
    // Both sides are turned into std::string so that the characters are compared and not the
    // addresses of two buffers.
    EXPECT_EQ(std::string(bridge->getEngineValueString(p->ParamID, &tagged, 0).value),
        std::string(engine->getValueString(p->ParamID, &tagged, 0).value));
}

TEST_F(AUEditor, ThePresentPresetReachesThePresetListWithTheEditorsOwnChangesSkippedOnce)
{
    open();
    struct Case {
        const char* file;
        const char* hostName;
        const char* extension;
    };
    // The preset file's name counts only when it fits the host's name. "Lead.z2i" with host name
    // "Lead" keeps z2i; with "Bass" the file is another preset and the extension becomes aupreset.
    // The last two rows fix the results for names without a dot: "Lead" gives aupreset, "Leads" an
    // empty extension.
    for (const Case& c : { Case { "Lead.z2i", "Lead", "z2i" }, Case { "Lead.z2i", "Bass", "aupreset" },
                           Case { "Lead", "Lead", "aupreset" }, Case { "Leads", "Leads", "" } }) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.hostName);
        setPresetFile(c.file);
        // Cleared in each round, since the previous announcement left it set.
        bridge->presets.pending = false;
        setPresentPreset(c.hostName);
        ASSERT_TRUE(bridge->presets.pending);
        EXPECT_EQ(bridge->presets.pendingName, c.hostName);
        EXPECT_EQ(bridge->presets.pendingExtension, c.extension);
    }

    // The editor's own preset name and state loads: exactly the next announcement is skipped.
    bridge->presets.pending = false;
    // Naming a preset from the editor makes the unit announce it at once, and that announcement
    // uses up the skip. The host's change to "Host" right after must therefore get through.
    bridge->nativePresetChanged("Mine");
    EXPECT_FALSE(bridge->presets.pending);
    setPresentPreset("Host");
    EXPECT_TRUE(bridge->presets.pending);

    const std::vector<uint8_t> state = bridge->getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    // The preset saver's instance flag reaches the engine through the unit's private property: a state the
    // editor takes while it holds it leaves out the instance's parameters, the states before and after keep them.
    const auto holdsInstance = [](const std::vector<uint8_t>& bytes) {
        // The leading line break ties the match to the start of a line, so a longer key that
        // merely ends in PagesOn does not count.
        return std::string(bytes.begin(), bytes.end()).find("\nPagesOn=") != std::string::npos;
    };
    EXPECT_TRUE(holdsInstance(state));
    bridge->setInstanceFlag(true);
    EXPECT_FALSE(holdsInstance(bridge->getStateInfo("Presets")));
    bridge->setInstanceFlag(false);
    EXPECT_TRUE(holdsInstance(bridge->getStateInfo("Presets")));
    bridge->presets.pending = false;
    // Unlike naming a preset, loading a state leaves the skip waiting. The first present preset
    // after it is swallowed, and the second one gets through.
    bridge->setStateInfo(state.data(), int(state.size()), "Presets");
    setPresentPreset("Skipped");
    EXPECT_FALSE(bridge->presets.pending) << "the next announcement after a load is skipped";
    setPresentPreset("Host");
    EXPECT_TRUE(bridge->presets.pending) << "only that one";
    EXPECT_EQ(bridge->presets.pendingName, "Host");

    // A state the host restores reaches the list too.
    CFPropertyListRef classInfo = nullptr;
    // The property list read here is owned by the test, is written back unchanged and is released
    // only after the write.
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ClassInfo, classInfo), noErr);
    bridge->presets.pending = false;
    ASSERT_EQ(unit.write(kAudioUnitProperty_ClassInfo, classInfo), noErr);
    CFRelease(classInfo);
    EXPECT_TRUE(bridge->presets.pending);

    // The native patch is the unit's class-info as an XML property list named after the file.
    const std::vector<uint8_t> patch = bridge->getNativePatch("Presets/My Echo.aupreset");
    const std::string xml(patch.begin(), patch.end());
    EXPECT_NE(xml.find("<?xml"), std::string::npos);
    const size_t key = xml.find("<key>name</key>");
    ASSERT_NE(key, std::string::npos) << xml;
    // The first string element after the name key must be the one holding "My Echo", so both
    // searches have to give the same position. The folder and the extension of the requested path
    // are not part of the name.
    EXPECT_EQ(xml.find("<string>", key), xml.find("<string>My Echo</string>", key)) << xml;
}

TEST_F(AUEditor, ReportsFromOtherThreadsReachTheEditorAtTheEnginesNextTickOnTheMainThread)
{
    open();
    const KT_parameter* engineOnly = find(false, KT_parameter::kKindContinuous);
    ASSERT_NE(engineOnly, nullptr);
    const int id = engineOnly->ParamID;
    bridge->shown.clear();
    bridge->presets.pending = false;
    // Joining straight away makes the reports complete before the checks run and keeps the
    // captured references valid.
    std::thread([&] {
        engine->setParameterValue(id, false, engineOnly->max);
        engine->notifyHost(1, id); // a MIDI-learned change on the audio thread
        engine->notifyHost(2, 0);  // a program change
    }).join();
    EXPECT_TRUE(bridge->shown.empty()) << "no listener runs on the reporting thread";
    EXPECT_FALSE(bridge->presets.pending);

    // The worker set the maximum and this sets the minimum. A value stored along with the report
    // would come out as the maximum, so the minimum below proves that it is read late.
    engine->setParameterValue(id, false, engineOnly->min); // changed again before the tick
    // This call from the main thread is the tick that delivers what the worker reported. One
    // parameter report gives one update, although the value changed twice.
    engine->notifyHost(11, 0);
    ASSERT_EQ(bridge->shown.size(), 1u);
    EXPECT_EQ(bridge->shown[0].id, id);
    EXPECT_FLOAT_EQ(bridge->shown[0].value, engineOnly->min) << "the value is read at the tick";
    EXPECT_TRUE(bridge->presets.pending);
    char name[256] = {};
    engine->getPresetName(name, sizeof name);
    EXPECT_EQ(bridge->presets.pendingName, name);

    // On the main thread a report is announced at once.
    bridge->shown.clear();
    // The same report as on the worker, but no tick follows it before the check.
    engine->notifyHost(1, id);
    EXPECT_EQ(bridge->shown.size(), 1u);
}

TEST_F(AUEditor, TheOpenEditorWritesAPngSnapshotFromItsOffScreenView)
{
    open();
    // Pending events and the view's timer are run by hand for a few rounds, so the editor has laid
    // itself out and drawn before its pixels are read.
    for (int i = 0; i < 3; ++i) {
        view->platformView().processPendingEvents();
        KT_Cocoa_ViewMan::viewTimerFired(view->getViewMan());
    }
    view->platformView().displayIfNeeded();
    platform::HostView& platformView = view->platformView();
    const int w = int(platformView.frame().w), h = int(platformView.frame().h);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const std::vector<uint8_t> pixels = platformView.pixels();
    // Four bytes per pixel with rows packed without gaps; the copy below depends on this size.
    ASSERT_GE(pixels.size(), size_t(w) * size_t(h) * 4);
    const KT_Rect* root = view->getViewMan()->getRootControl()->getPosition();
    EXPECT_EQ(w, int(root->w)) << "the view took the editor's size";
    EXPECT_EQ(h, int(root->h));
    EXPECT_NE(std::make_pair(w, h), std::make_pair(480, 480));
    KT_CG_Context context(w, h);
    auto* out = reinterpret_cast<uint8_t*>(context.getBitmap());
    // Copied row by row because the context's rows may be longer than the picture. With a width of
    // 600 and a row length of 608, row 1 starts at byte 2400 in the source and at byte 2432 in the
    // context.
    for (int y = 0; y < h; ++y)
        std::memcpy(out + size_t(y) * size_t(context.getRowLength()) * 4, pixels.data() + size_t(y) * size_t(w) * 4,
            size_t(w) * 4);
    const std::string path = home.path() + "/au_editor.png";
    ASSERT_TRUE(writePng(path.c_str(), context));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    // A PNG file starts with a non-text byte followed by the letters PNG, hence the offset of one.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(AUEditor, AHostChangeOfTheKeyboardsControlShowsAsItsValueHint)
{
    open();
    const KT_parameter* mix = bridge->findParameter("Delay", "Mix");
    ASSERT_NE(mix, nullptr);
    // The test plays the host below, and a host id under 10000 is a published index, so the
    // parameter must have one.
    ASSERT_GE(mix->publishedIndex, 0);
    const auto controls = bridge->getConnectedControls(mix->ParamID, false);
    ASSERT_FALSE(controls.empty()) << "the skin's knob";
    KT_ViewMan* viewMan = view->getViewMan();
    KT_DisplayRecord* hint = viewMan->getDisplayRecord(0);
    ASSERT_NE(hint, nullptr);
    struct Case {
        bool keyControl;
        bool selected;
        bool hinted;
    };
    // The hint needs both conditions: keyboard control switched on and the changed parameter's
    // control selected. Dropping either one must leave the name untouched.
    for (const Case& c : { Case { true, true, true }, Case { false, true, false }, Case { true, false, false } }) {
        SCOPED_TRACE(testing::Message() << c.keyControl << c.selected);
        viewMan->setKeyControlEnabled(c.keyControl);
        viewMan->setSelectedControl(c.selected ? controls[0].first : nullptr, false);
        // Emptied in each round, otherwise the hint from the first case would still be there and
        // count for the later ones.
        hint->setName("");
        bridge->parameterChanged(AudioUnitParameterID(mix->publishedIndex), mix->max);
        EXPECT_EQ(std::string(hint->name) == mix->longName, c.hinted) << hint->name;
    }
}
