#pragma once
// A scrollable view whose single child is its content. The view keeps a
// scroll position along one axis (vertical or horizontal), moves the content
// by it and clips it to the visible part; the content reports its size with
// message 76. This is the least the racks need of it: the content rectangle,
// the direction handed to the content (message 203), the content size, an
// animated scrollTo and the scroll-bar thumb. Main thread only.

#include "KT_ViewControl.h"

class KT_View_ScrollView : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "ScrollView";
    /** Width of the scroll bar's strip across the scrolling axis. */
    static constexpr float kBarWidth = 16;
    /** To the content: the direction (value 0 vertical, 1 horizontal). */
    static constexpr int kMessageDirection = 203;
    static constexpr float kWheelStep = 30;

    KT_View_ScrollView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "ScrollView" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    bool isNamingScope() const override { return true; }
    /** "Direction" (0 "Vertical", 1 "Horizontal"). [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** A changed direction goes to the content with its rectangle. [main] */
    void propertyChanged(const char* name) override;
    /** 76 from the content: its height (vertical) or width (horizontal) is the content size. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Scrolls by 30 pixels a step while the content is larger than the view. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** Clips the content to the view; draws the "ScrollBar" thumb when the content is larger. [main] */
    void draw(KT_Context* context) override;
    void drawPostOverlay(KT_Context* context) override;

    /** 0 vertical, 1 horizontal; a change tells the content (message 203) and gives it the content
        rectangle. [main] */
    void setDirection(int direction);
    int getDirection() const { return mDirection; }
    /** The bounds less the scroll bar's strip across the scrolling axis. [main] */
    KT_Rect getContentRect() const;
    /** The extent of the content along the axis. */
    float getContentSize() const { return mContentSize; }
    /** The visible length along the axis. */
    float getVisibleSize() const;
    /** The scroll position (0 or more): the content stands that far before the view's start. [main] */
    float getScrollPosition() const { return mPosition; }
    /** Sets the position (not below 0) and moves the content there. [main] */
    void setScrollPosition(float position);
    /** Animates the position from the current one to the offset (200 ms, easeOutCubic). [main] */
    void scrollTo(float offset);
    KT_ViewControl* getContent() const { return firstChildControl(); }

private:
    void placeContent();

    int32_t mDirection = 0;
    float mContentSize = 0;
    float mPosition = 0;
    bool mClipSaved = false;
};

namespace ScrollBarHelper {
/** A scroll-bar thumb filling the rectangle in the current colour, rounded across its width. [main] */
void drawThumb(KT_Context* context, const KT_Rect& rect, bool vertical);
/** The scroll view's position along its axis; 0 for none. [main] */
float getPosition(const KT_View_ScrollView* view);
} // namespace ScrollBarHelper
