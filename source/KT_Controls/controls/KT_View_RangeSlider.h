#pragma once
// A control with two handles that select a sub-range (a minimum and a maximum)
// of a scale. Through its ports it reads and writes the range's two parameters,
// writes a zoom and a scroll parameter derived from the range, and can have its
// maximum or its bar width forced by two meters. Through `iRangeSliderClient`
// it serves up to eight views that show a zoomable part of their content: the
// slider tells each the visible range, and a client that zooms by itself pushes
// its new range back. Main thread only; clients are plain pointers that detach
// themselves when they go.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>

class KT_View_RangeSlider;

/** A view that shows a part of its content chosen by a range slider. */
class iRangeSliderClient {
public:
    iRangeSliderClient() = default;
    iRangeSliderClient(const iRangeSliderClient&) = delete;
    iRangeSliderClient& operator=(const iRangeSliderClient&) = delete;
    /** Leaves the slider it is attached to. [main] */
    virtual ~iRangeSliderClient();
    /** Lower end of the client's full range (the slider assumes 0). */
    virtual float getRangeMinimum() = 0;
    virtual float getRangeMaximum() = 0;
    /** The smallest range the client accepts. */
    virtual float getMinimumSpan() = 0;
    /** The slider's new range. [main] */
    virtual void rangeChanged(float minimum, float maximum) = 0;

    /** attach: leaves another slider's slots, then points at this one; detach: forgets the slider when it is
        the one it points at. [main] */
    void attachSlider(KT_View_RangeSlider* slider, bool attach);
    /** The client changed its range by itself: the slider takes it (the client is not told back). [main] */
    void updateSlider(float minimum, float maximum);
    KT_View_RangeSlider* getSlider() const { return mSlider; }

private:
    friend class KT_View_RangeSlider;
    KT_View_RangeSlider* mSlider = nullptr;
};

class KT_View_RangeSlider : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "RangeSlider";
    static constexpr int kMaxClients = 8;
    /** The client items of the UI editor's menu (data: the client). */
    static constexpr int kCommandClient = 16;
    enum Port { kPortMin = 0, kPortMax, kPortZoom, kPortScroll, kPortFixedMax, kPortFixedBar };
    enum DragMode { kDragRange = 0, kDragMin = 1, kDragMax = 2, kDragNone = 3 };
    enum KeyFocus { kFocusMin = 0, kFocusMax = 1, kFocusZoom = 2, kFocusRange = 3 };

    KT_View_RangeSlider(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Connected clients that point here lose their slider. [main] */
    ~KT_View_RangeSlider() override;
    /** Binds the creator to the "RangeSlider" row of the control-type registry. [main] */
    static void registerType();

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Ports 0 and 1 also take their parameter's limits as the handles' bounds and its value. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Ports 0 and 1 set the range; the engine's zoom and scroll rebuild it (not the slider's own). */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool handleKeyEvent(int code, int modifiers) override;
    /** The auto slide, then the fixed maximum and the fixed bar from their meters. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The base's lines, then one "client" line per connected client control. [main] */
    void outputProperties(std::FILE* file) override;
    /** "client" connects the named control when it is a client; the rest goes to the base. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The base's UI-editor items, then "Range Slider Clients" listing every client control. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Sets the range from outside drags and keys; every client but the sender is told. [main] */
    void SetMinMax(const void* sender, float minimum, float maximum);
    /** Slides both values by the distance over the next ticks. [main] */
    void startAutoSlide(float distance);
    /** Adds (first free slot, bounds taken from it, range reset) or removes a client. [main] */
    void connectClient(iRangeSliderClient* client, bool connect);
    /** Writes the zoom and scroll ports from the range when both are bound. [main] */
    void updateZoomPorts();
    /** Moves one handle or both from the drag start values, the leading one first. [main] */
    void applyDrag(int mode, float delta);
    KT_Rect getRangeRect() const;
    KT_Rect getMinHandleRect() const;
    KT_Rect getMaxHandleRect() const;

    float getMinimum() const { return mMin; }
    float getMaximum() const { return mMax; }
    float getFloor() const { return mMinLower; }
    float getCeiling() const { return mMaxUpper; }
    float getMinimumSpan() const { return mMinSpan; }
    int getDragMode() const { return mDragMode; }
    int getKeyFocus() const { return mKeyFocus; }
    bool isSliding() const { return mSliding; }
    bool isFullRangeShown() const { return mFullRange; }
    float getFixedMax() const { return mFixedMax; }
    float getZoomExponent() const { return mZoomExponent; }
    bool hasClient(const iRangeSliderClient* client) const;

private:
    friend class iRangeSliderClient;
    float scaleWidth() const { return mMaxUpper - mMinLower; }
    float trackLength() const;
    float trackStart() const;
    float positionOf(float value) const;
    float axisOf(vec2 point) const { return mVertical ? point.y : point.x; }
    float minCentre() const;
    float maxCentre() const;
    /** The bound parameters' values, else the fields. */
    float currentMin();
    float currentMax();
    /** Empties every slot holding the client. */
    void removeFromSlots(const iRangeSliderClient* client);
    void takeBoundsFrom(iRangeSliderClient* client);
    void tellClients(const void* except);
    void autoSlideStep();
    void rebuildFromZoom();
    void send(int port, float value);
    void recordKeyUndo();
    void setKeyFocus(int focus, bool redraw);

    float mTriangleHeight = 6;
    float mGlueDistance = 12;
    bool mVertical = true;
    bool mFlipTriangles = false;
    bool mDragMiddle = false;
    bool mSlidable = false;

    bool mFine = false;
    float mDragStartMin = 0;
    float mDragStartMax = 0;
    float mMinLower = 0;
    float mMinUpper = 100;
    float mMaxLower = 0;
    float mMaxUpper = 100;
    float mMinSpan = 0;
    int mDragMode = kDragNone;
    vec2 mDragStartPoint;
    bool mDragging = false;
    float mMin = 0;
    float mMax = 100;
    float mZoomExponent = 1;
    float mScrollPosition = 0;
    bool mOwnWrite = false;
    float mFixedMax = -1;
    float mFixedBar = -1;
    std::array<iRangeSliderClient*, kMaxClients> mClients {};
    float mSlideDistance = 0;
    float mSlideTarget = 0;
    float mSlideSpan = 0;
    bool mSliding = false;
    bool mFullRange = false;
    float mSavedMin = 0;
    float mSavedMax = 0;
    int mKeyFocus = kFocusMin;
};
