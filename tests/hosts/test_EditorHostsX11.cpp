// The Audio Unit and AAX editors inside a host's parent X11 window (Xvfb in
// the test run; skipped without an X server): the AAX host lends a view
// container whose native view is the parent's window id, the Audio Unit host
// adds the view the CocoaUI factory made to the parent. The editor becomes the
// parent's child at the size announced, and closing leaves no window behind.
#include "AAXHostObjects.h"
#include "AUHost.h"
#include "X11TestHost.h"

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "AUCocoaUIView.h"
#include "KT_AAX_Describe.h"
#include "KinetoneAU.h"
#include "KnobSkin.h"
#include "PlatformHostView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the host's side of the view container: it lends the window held in native and keeps a
// record of the sizes asked for, so the test can check both how often a size was announced and
// which one.
class Container : public AAX_IViewContainer {
public:
    void* GetPtr() override { return native; }
    // Grants whatever size is asked and leaves the parent window as it is; the test compares the
    // editor's child window with the recorded entry.
    AAX_Result SetViewSize(AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    AAX_Result GetModifiers(uint32_t*) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
    // An X11 window id carried as a pointer value, not an address to read through. It must be set
    // before the container is handed to an editor.
    void* native = nullptr;
    std::vector<AAX_Point> sizes;
};

class EditorHostsX11 : public X11HostFixture {
protected:
    void SetUp() override
    {
        kt_test::writeKnobSkin(std::filesystem::path(home.path()) / "usr/local/share");
        connectHost(1200, 800);
    }
    void TearDown() override { disconnectHost(); }

    // Built before SetUp and destroyed after TearDown, so the skin's folder outlasts the host
    // connection.
    TempHome home;
};

} // namespace

TEST_F(EditorHostsX11, TheAAXEditorIsTheParentsChildAtItsAnnouncedSizeAndLeavesNoWindow)
{
    AAX_RecordedCollection collection;
    ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
    ASSERT_FALSE(collection.effects.empty());
    AAX_RecordedEffect* effect = collection.effects[0].second;
    auto create = reinterpret_cast<AAX_CCreateProc>(effect->procPtr(AAX_eProcPtrID_Create_EffectParameters));
    auto createGUI = reinterpret_cast<AAX_CCreateProc>(effect->procPtr(AAX_eProcPtrID_Create_EffectGUI));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createGUI, nullptr);
    std::unique_ptr<AAX_CEffectParameters> instance(static_cast<AAX_CEffectParameters*>(create()));
    HostController controller;
    ASSERT_EQ(instance->Initialize(&controller), AAX_SUCCESS);

    // The second round opens a new editor on the same parameters object, so a close that spoils a
    // later opening shows up. Each round has its own container, hence exactly one recorded size.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<AAX_CEffectGUI> gui(static_cast<AAX_CEffectGUI*>(createGUI()));
        ASSERT_EQ(gui->Initialize(instance.get()), AAX_SUCCESS);
        Container container;
        // The id is widened to pointer size first, then reinterpreted: id 0x200001 becomes the
        // pointer value 0x200001.
        container.native = reinterpret_cast<void*>(uintptr_t(parent));
        ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
        xcb_aux_sync();
        const std::vector<xcb_window_t> children = childrenOf(parent);
        ASSERT_EQ(children.size(), 1u);
        ASSERT_EQ(container.sizes.size(), 1u);
        const WindowGeometry g = geometryOf(children[0]);
        EXPECT_EQ(g.width, uint16_t(container.sizes[0].horz));
        EXPECT_EQ(g.height, uint16_t(container.sizes[0].vert));
        platform::RunLoop::current().runFor(0.2); // the editor's loop runs a while

        // A null container closes the view. It comes before Uninitialize and the deletion, all
        // while the container and the parent window still exist.
        ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
        gui->Uninitialize();
        gui.reset();
        xcb_aux_sync();
        EXPECT_TRUE(childrenOf(parent).empty());
    }
    instance->Uninitialize();
}

TEST_F(EditorHostsX11, TheAudioUnitEditorIsTheParentsChildAtItsSizeAndLeavesNoWindow)
{
    authost::Unit unit { &KinetoneAUFactory, authost::kEffect };
    AudioUnitCocoaViewInfo info {};
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_CocoaUI, info), noErr);
    // The name is copied into a string before the reference it came from is released.
    const std::string className = platform::toUTF8(info.mCocoaAUViewClass[0]);
    CFRelease(info.mCocoaAUViewClass[0]);
    CFRelease(info.mCocoaAUViewBundleLocation);
    std::unique_ptr<AUCocoaUIBase> factory = AUCocoaUICreateFactory(className.c_str());
    ASSERT_NE(factory, nullptr);

    // 800 by 600 is only the size offered; the check below uses the frame the view actually has.
    std::unique_ptr<AUCocoaUIView> view = factory->uiViewForAudioUnit(unit.get(), 800, 600);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->addToParent(parent));
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    const WindowGeometry g = geometryOf(children[0]);
    const cg::Rect frame = view->platformView().frame();
    EXPECT_EQ(g.width, uint16_t(frame.w));
    EXPECT_EQ(g.height, uint16_t(frame.h));

    // Taken off the parent first, then destroyed, with the audio unit still alive because it was
    // declared earlier.
    view->removeFromSuperview();
    view.reset();
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
}
