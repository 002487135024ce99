#pragma once
// A window onto one content pane, its first child, with a single scroll bar. The pane reports its size with
// message 'L'; the view moves it along one axis as the bar is dragged, paged or wheeled, and animates to a
// position on request (the stacked rack asks it to reveal its elements). Main thread only.

#include "KT_ScrollBarHelper.h"
#include "KT_ViewControl.h"

class KT_View_ScrollView : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "ScrollView";
    /** To the content pane: its direction (value 0 vertical, 1 horizontal). */
    static constexpr int kMessageDirection = 203;
    /** From the skin editor: an integer property changed; the pointer is its address. */
    static constexpr int kMessagePropertyEdited = 'n';
    static constexpr int kMessageSetupLoaded = 'K';
    static constexpr int kMessageSizeChanged = 'L';

    KT_View_ScrollView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "ScrollView" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    bool isNamingScope() const override { return true; }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getProperties(KT_View_Property* records, int capacity) override;
    /** A click is taken only when it grabbed the thumb; a track click pages without being taken. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    void timer() override;
    void draw(KT_Context* context) override;
    /** An overlaid bar lies on top of the content, so it is drawn after the children. [main] */
    void drawPostOverlay(KT_Context* context) override;
    /** Children are clipped to the whole bounds; outside the region they paint only while editing. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    void propertyChanged(const char* name) override;

    /** Animates the bar from its position to the target (200 ms, easeOutCubic), in whole pixels. [main] */
    void createScrollAnimator(float target);
    /** 1: the placement or size changed (the pane keeps its length); 2: the direction changed (the pane is
        fitted to the visible rectangle). Other values only recompute the geometry. [main] */
    void updateLayout(int what);
    /** Moves the content pane to the bar's position. [main] */
    void applyScrollPosition();
    void contentResized();
    void setupFinished();

    ScrollBarHelper& getScrollBar() { return mBar; }
    const ScrollBarHelper& getScrollBar() const { return mBar; }
    /** The part of the bounds the content is seen through. */
    const KT_Rect& getVisibleRect() const { return mVisibleRect; }
    KT_ViewControl* getContent() const { return firstChildControl(); }

private:
    void computeGeometry();

    KT_Rect mVisibleRect {};
    ScrollBarHelper mBar { ScrollBarHelper::kVertical, ScrollBarHelper::kIfRequired, ScrollBarHelper::kNextToView,
        ScrollBarHelper::kRounded };
    float mScrollSize = 16;
    vec2 mContentOrigin {};
    bool mHideOnInit = false;
};
