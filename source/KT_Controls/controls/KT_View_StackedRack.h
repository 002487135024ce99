#pragma once
// A stacked rack lines up a chosen, ordered subset of its children (its items)
// one after another, vertically or horizontally, with margins around them and
// a fixed spacing between them, and animates every change of that subset:
// items that stay slide to their new places, items that come in slide in from
// a side or the rack's edge, items that go slide out and are then hidden, and
// the rack grows or shrinks along its axis to hold its items. Items are chosen
// by key, the end of a child's name (itemKey). It usually sits alone in a
// scroll view, which sets its direction and hears of its size. Items are held
// as references that read as none once the child is deleted. Main thread only.

#include "KT_ViewControl.h"

#include <string>
#include <string_view>
#include <vector>

class KT_View_StackedRack : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "StackedRack";
    static constexpr int kMessageDirection = 203;
    enum Direction : int32_t { kVertical = 0, kHorizontal = 1 };
    /** How a layout animates: where incoming items start and whether leaving ones slide. */
    enum AnimHint : int { Default = 0, SlideRight = 1, SlideLeft = 2, SlideDown = 3, SlideUp = 4, Immediate = 5 };
    using ControlList = std::vector<KT_ViewControl*>;

    KT_View_StackedRack(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the type "StackedRack". [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** 203 sets the direction and lays the items out again; 75 inside a scroll view takes its content
        rectangle. Then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** "Direction", "Margin Left", "Margin Right", "Margin Top", "Margin Bottom", "Subview Spacing". */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Never takes a click. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** Clips to the bounds (until drawPostOverlay): graphic, background, border. [main] */
    void draw(KT_Context* context) override;
    void drawPostOverlay(KT_Context* context) override;
    /** Items follow the rack, other children are hidden; a shown rack lays its items out at once. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    /** The base's items only. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Lays the items out from the margins: added items start where the hint says, items move (animated
        unless Immediate) to their places, removed ones slide out or hide, the rack's size along its axis
        follows (never below the parent's), and a scroll-view parent scrolls to a single added item that
        lies outside its visible span. Running animations are finished first. [main] */
    void layoutRack(const ControlList& items, KT_ViewControl* anchor, AnimHint hint, const ControlList& added,
        const ControlList& removed);
    /** Makes the children with these keys the items, in this order, and lays them out; nothing when they
        are the items already. Keys no child has are logged and left out. [main] */
    void setItems(const std::vector<std::string>& keys, AnimHint hint);
    /** setItems with the direction of the slide: 0 none, 1 in from the left, 2 in from the right. [main] */
    virtual void showItems(const std::vector<std::string>& keys, int direction);
    /** The first child whose name has the key; none (logged) when no child has. [main] */
    KT_ViewControl* findItem(std::string_view key);
    ControlList findItems(const std::vector<std::string>& keys);
    /** The key of a name, a part of it: the last word, or the last two when the last is one character
        long (a lone word before it counts alone). [any] */
    static std::string_view itemKey(const char* name);
    /** Lays the items out again (Default) when one does not stand right after the one before it. [main] */
    void relayoutIfMisplaced();
    void relayout() { relayoutIfMisplaced(); }

    ControlList getItems() const;
    ControlList getRemovedItems() const;
    int getDirection() const { return mDirection; }
    void setDirection(int direction) { mDirection = direction ? kHorizontal : kVertical; }
    float getSpacing() const { return mSpacing; }

private:
    using RefList = std::vector<KT_ControlRef<KT_ViewControl>>;
    static ControlList live(const RefList& refs);
    static RefList refs(const ControlList& controls);

    int32_t mDirection = kHorizontal;
    float mMarginLeft = 8;
    float mMarginRight = 8;
    float mMarginTop = 8;
    float mMarginBottom = 8;
    float mSpacing = 8;
    RefList mItems;
    RefList mRemoved;
    bool mClipSaved = false;
};
