/*
 * Builds the chain from engine through view interface and host view to a view manager, and takes
 * it down again after each test. The view manager logs the input, paint and invalidation calls it
 * gets; its switches make it refuse a press, throw, or go on to the real handling. View and view
 * manager are given pointers to each other, so teardown unhooks them before either is freed. The
 * refresh source and the update strategy are static and are therefore set before and put back
 * after each test.
 */
#pragma once
// An editor window over the test engine: the off-screen host view with a view
// manager that records what reaches the view manager's input and paint entries.

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_View_Interface.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/** The display the view timer is set up for reports this rate (0: the default source). */
inline void useRefreshRate(double rate)
{
    if (rate <= 0) {
        KT_Cocoa_ViewMan::setDisplayRefreshSource(nullptr);
        return;
    }
    // The rate is captured by value because the source is called after this function has returned.
    KT_Cocoa_ViewMan::setDisplayRefreshSource([rate] {
        KT_DisplayRefresh r;
        r.rate = rate;
        return r;
    });
}

class RecordingViewMan : public KT_Cocoa_ViewMan {
public:
    // One logged call. The value holds the wheel delta or the key code; fields that a call does
    // not supply stay 0.
    struct Call {
        std::string what;
        vec2 point;
        int modifiers = 0;
        float value = 0;
    };
    using KT_Cocoa_ViewMan::KT_Cocoa_ViewMan;

    bool handleMouseDown(vec2& point, int modifiers) override
    {
        // Logged before the answer is given, so a refused press is in the calls too.
        record({ "down", point, modifiers });
        return acceptDown;
    }
    void handleMouseDrag(vec2& point) override { record({ "drag", point }); }
    void handleMouseUp(vec2& point) override { record({ "up", point }); }
    void handleDoubleClick(vec2& point, int modifiers) override { record({ "double", point, modifiers }); }
    void handleMouseWheel(vec2& point, int modifiers, float delta) override
    {
        record({ "wheel", point, modifiers, delta });
    }
    int handleKeyEvent(int key, int modifiers) override
    {
        record({ "key", {}, modifiers, static_cast<float>(key) });
        // Without routing the answer is 1, which the view takes as a used key and does not pass to
        // the host.
        return routeKeys ? KT_Cocoa_ViewMan::handleKeyEvent(key, modifiers) : 1;
    }
    void paintRegion(const KT_Rect* region) override
    {
        // A null region is logged as a rectangle of -1s, which keeps it apart from a real one. The
        // entry is made before the throw, so a failed paint is still seen.
        painted.push_back(region ? *region : KT_Rect { -1, -1, -1, -1 });
        if (throwOn == "paint")
            throw std::runtime_error("the view manager failed to paint");
        if (paintForReal)
            KT_Cocoa_ViewMan::paintRegion(region);
    }
    void invalidateHostRect(const KT_Rect& rect) override
    {
        requested.push_back(rect);
        if (forwardInvalidations)
            KT_Cocoa_ViewMan::invalidateHostRect(rect);
    }
    bool imageReloadAsked() const { return mImageLoadRequested && mRepaintAfterImageLoad; }
    void forgetImageRequest()
    {
        mImageLoadRequested = false;
        mRepaintAfterImageLoad = false;
    }
    int profileUpdates() const { return mColourProfileUpdates; }

    void record(Call call)
    {
        // The call is stored first and thrown on second. An empty throwOn matches none of the
        // names used here.
        calls.push_back(call);
        if (call.what == throwOn)
            throw std::runtime_error("the view manager failed at " + call.what);
    }

    std::vector<Call> calls;
    std::vector<KT_Rect> painted;
    std::vector<KT_Rect> requested;
    bool acceptDown = true;
    /** The call ("down", "key", "paint" ...) that throws after it is recorded. */
    std::string throwOn;
    bool paintForReal = false;
    bool forwardInvalidations = true;
    /** Keys also go on to the view manager's own handling (a dialog that is up hears them). */
    bool routeKeys = false;
};

class CocoaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KT_Cocoa_ViewMan::resetViewUpdateStrategy();
        // The rate has to be in place before the view manager sets up its timer.
        useRefreshRate(60);
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        view = std::make_unique<KT_Brindlesky_CocoaViewAUv2>(KT_Rect { 0, 0, 480, 480 });
        // Held as a raw pointer and deleted in TearDown, since beforeDelete must run first.
        viewMan = new RecordingViewMan(viewInterface.get(), 0, view.get(), view.get());
        KT_ProcessDescription info;
        std::snprintf(info.sub, sizeof info.sub, "%s", "Brindle");
        viewMan->setPluginInfo(info);
        viewMan->holdInstanceRecord();
        view->setViewMan(viewMan, false);
        view->setViewInterface(viewInterface.get(), false);
    }
    void TearDown() override
    {
        view->setViewMan(nullptr, false);
        view->setViewInterface(nullptr, false);
        // The view goes while its view manager still lives, and the interface and engine go after
        // both.
        view.reset();
        viewMan->beforeDelete();
        delete viewMan;
        viewInterface.reset();
        engine->disengage();
        useRefreshRate(0);
        KT_Cocoa_ViewMan::resetViewUpdateStrategy();
    }
    // The cast is unchecked and relies on the view having been built on the off-screen port.
    platform::OffscreenHostView& port() { return static_cast<platform::OffscreenHostView&>(view->platformView()); }
    void setStrategy(const char* value)
    {
        viewMan->setPreference("AllViews", "Cocoa View Updates", value, 0, 0, false);
        // The strategy is reset so that the new preference value is the one taken up.
        KT_Cocoa_ViewMan::resetViewUpdateStrategy();
    }

    // Declared first and so destroyed last: the temporary home outlasts the objects below.
    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Brindlesky_CocoaViewAUv2> view;
    RecordingViewMan* viewMan = nullptr;
};
