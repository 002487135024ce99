#pragma once
// The segment selector ("SegmentSelector"): four rows (A to D) of eight on/off segments, each row's
// segments the bits of one integer parameter, a meter per row lighting the segment the engine is at, and
// four linked row controls kept showing either all rows or one active row. Laid out as four rows or as
// two interleaved pairs ("2x2"); each segment a square or circle handle whose brightness eases between
// levels on the view timer. Main thread.

#include "KT_ViewControl.h"

class KT_View_SegmentSelector : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "SegmentSelector";
    static constexpr int kRows = 4;
    static constexpr int kSegments = 8;
    enum Layout { kLayoutRows = 0, kLayout2x2 = 1 };
    enum Colour { kBackground = 0, kBorder, kSelectFrame, kRow1 };
    enum Graphic { kBackgroundGraphic = 0, kRow1Graphic };

    /** Binds the creator into the control registry's "SegmentSelector" row. [main] */
    static void registerType();
    KT_View_SegmentSelector(KT_ViewMan* viewMan, const KT_Rect* bounds);

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Ports 0 to 3: a row's bits (rounded; bits above 7 ignored); the meters are polled by the timer. */
    void setParameterValue(int port, const void* value) override;
    void listenerValueChanged(int slot, const void* value) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float, int) override {}
    bool mouseEnter(vec2 point) override;
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    bool handleKeyEvent(int code, int modifiers) override;
    void timer() override;
    void draw(KT_Context* context) override;

    /** Shows all rows, or only the selected one, in the linked row controls (their display only). [main] */
    void validateRowSelect();
    /** A cell's rectangle, or with shaped its handle's (pinched and sized). */
    KT_Rect cellRect(int segment, int row, bool shaped) const;
    /** The cell under the point (edges inside, first hit wins); false for none. With useSelectedRow and
        one active row, the row is the selected one. */
    bool findCellAt(vec2 point, bool useSelectedRow, int& segment, int& row) const;
    /** Advances the fade; whether a level changed. */
    bool updateLevels();
    float targetBrightness(int row, int segment) const;
    /** The row's bits as a number. */
    float mask(int row) const;

    using KT_ViewControl::isSelected; // the base's forms stay callable beside this one
    bool isSelected(int row, int segment) const { return mSelected[row][segment] > 0; }
    float getLevel(int row, int segment) const { return mLevel[row][segment]; }
    int getMeterPosition(int row) const { return mMeterPosition[row]; }
    bool getAllRows() const { return mAllRows; }
    int getSelectedRow() const { return mSelectedRow; }
    int getHoverRow() const { return mHoverRow; }
    int getHoverSegment() const { return mHoverSegment; }

private:
    void drawCell(KT_Context* context, int segment, int row);
    void hover(vec2 previous, vec2 point);
    void paintAt(vec2 point);
    void recordKeyUndo();

    int mSelected[kRows][kSegments] {};
    float mLevel[kRows][kSegments] {};
    int mMeterPosition[kRows] { -1, -1, -1, -1 };
    bool mAllRows = true;
    int mSelectedRow = 0;
    int mHoverRow = -1;
    int mHoverSegment = -1;
    bool mPaintValue = false;
    vec2 mLastMouse { 0, 0 };
    bool mUpdatingRows = false;
    int32_t mLayout = kLayout2x2;
    int32_t mHandleShape = 0;
    float mHandleWidth = 100;
    float mHandleHeight = 100;
    float mHandleXOff = 0;
    float mHandleYOff = 0;
    float mPinchX = 0;
    float mPinchY = 0;
    float mMouseOverInset = 0.5f;
    float mValueHigh = 0.7f;
    float mValueLow = 0.1f;
    float mSoftFade = 0.1f;
};
