#pragma once
// The host's side of a VST 3 editor: the frame around the view (it lends the host's run loop and grants every
// size asked for) and the steps that open the view in a parent X11 window.
#include "VST3HostObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vst3_host {

class HostFrame : public Steinberg::FObject, public Steinberg::IPlugFrame {
public:
    explicit HostFrame(Steinberg::IPtr<HostRunLoop> loop) : mLoop(std::move(loop)) {}
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* r) override
    {
        requests.push_back(*r);
        return view->onSize(r);
    }
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (mLoop && mLoop->queryInterface(iid, obj) == Steinberg::kResultOk)
            return Steinberg::kResultOk;
        return Steinberg::queryAs<Steinberg::IPlugFrame>(this, iid, obj) ? Steinberg::kResultOk
                                                                          : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(Steinberg::FObject)
    std::vector<Steinberg::ViewRect> requests;

private:
    Steinberg::IPtr<HostRunLoop> mLoop;
};

/** The controller's editor in the frame, attached to the parent window, and its size; a failed step fails the
    test (call through ASSERT_NO_FATAL_FAILURE). */
inline void openEditor(Steinberg::Vst::IEditController* controller, HostFrame* frame, uint32_t parent,
                       Steinberg::IPtr<Steinberg::IPlugView>& view, Steinberg::ViewRect& size)
{
    using namespace Steinberg;
    view = owned(controller->createView("editor"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(view->getSize(&size), kResultOk);
}

} // namespace vst3_host
