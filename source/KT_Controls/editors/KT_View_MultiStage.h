#pragma once
// The multi-stage envelope editor ("MultiStage"): up to eight envelopes, each a 560-byte structure
// parameter of up to 32 curved segments on a time axis of 0 ... 128 units with a loop region. One envelope
// is shown (chosen by binding order and by the skin's layers) over faint outlines of the other active ones,
// with a time grid, the loop region in a header band, the engine player's phase line and three drag-mode
// icons. The mouse moves, adds, removes and draws points, bends segments, moves the loop markers, scrolls
// and zooms; menus hold the point and envelope commands and a process-wide clipboard of one envelope. Every
// edit sends the whole record back. A record whose segment count or loop points lie outside their ranges is
// drawn but never edited. Main thread.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>

struct KT_MultiStagePoint {
    float time;
    float level;
    float curveA;
    float curveB;
};

struct KT_MultiStageEnvelope {
    int32_t header;
    int32_t numSegments;
    int32_t loopStart;
    int32_t loopEnd;
    uint32_t settings;
    uint8_t reserved[12];
    KT_MultiStagePoint points[33];

    static constexpr int kMaxSegments = 32;
    /** Segment count and loop points within 0 ... 32 and 0 ... n: what every edit needs. */
    bool isEditable() const;
};
static_assert(sizeof(KT_MultiStageEnvelope) == 560);

class KT_View_MultiStage : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MultiStage";
    static constexpr int kEnvelopes = 8;
    static constexpr int kRecordSize = int(sizeof(KT_MultiStageEnvelope));
    enum Colour {
        kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kGrid, kSelectLoop, kLoopRegion, kShadeEnv,
        kLoopPoint, kPhaseLine, kOffLine, kFill
    };
    enum GraphicSlot { kGraphicBackground = 0, kEnvDrag0, kEnvDrag1, kEnvDrag2, kMultiEnv };
    enum DragState { kNone = 0, kPointMove, kViewScroll, kBend, kLevelDraw, kErase, kLoopStartDrag, kLoopEndDrag };
    enum Command {
        kCopy = 1, kPaste = 2, kHalfSize = 10, kDoubleSize = 11, kUpsideDown = 12, kUnitSnap = 20, kValueSnap = 21,
        kQuantise = 22, kUnitSpacing = 23, kEvenSpacing = 24, kPointer = 25, kRemovePoint = 30, kLoopStart = 31,
        kLoopEnd = 32
    };
    static constexpr int kDataPort[kEnvelopes] = { 0, 1, 2, 3, 8, 9, 10, 11 };
    static constexpr int kPhasePort[kEnvelopes] = { 4, 5, 6, 7, 12, 13, 14, 15 };

    /** Binds the creator into the control registry's "MultiStage" row. [main] */
    static void registerType();
    KT_View_MultiStage(KT_ViewMan* viewMan, const KT_Rect* bounds);

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** An envelope from the engine: at most the parameter's size and 560 bytes are copied. [main] */
    void setParameterValue(int port, const void* value) override;
    /** Zoom to fit. [main] */
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float, int) override {}
    /** Follows the current envelope's phase meter. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void setVisible(bool visible, int layers, bool withSiblings) override;

    /** Applies the drag state at the point; with send a changed envelope goes to the engine. [main] */
    virtual void trackMouse(vec2 point, bool send);

    /** Adds a point at time t and level v (clamped); false when the envelope cannot take one. [main] */
    bool addPoint(float t, float v);
    /** Removes point k (0 < k <= n); false when it cannot. [main] */
    bool removePoint(int k);
    /** The envelope menu's entries as the view manager's menu (begun at the point); its result. [main] */
    int showEnvelopeMenu(vec2 point);

    KT_MultiStageEnvelope& envelope(int e) { return mEnvelopes[size_t(e)]; }
    KT_MultiStageEnvelope& current() { return mEnvelopes[size_t(mCurrent)]; }
    int getCurrentEnvelope() const { return mCurrent; }
    bool isActive(int e) const { return mActive[size_t(e)] != 0; }
    int getDragMode() const { return mDragMode; }
    float getUnitSnap() const { return mUnitSnap; }
    float getValueSnap() const { return mValueSnap; }
    int getPointerMode() const { return mPointerMode; }
    float getShownPhase() const { return mPhase; }
    int getSelectedPoint() const { return mSelectedPoint; }
    int getSelectedSegment() const { return mSelectedSegment; }
    int getDragState() const { return mDragState; }
    float getViewLength() const { return mLength; }
    float getViewStart() const { return mStart; }
    float getSpan() const { return mSpan; }
    float getOffset() const { return mOffset; }
    const KT_Rect& getIconRect(int i) const { return mIconRects[size_t(i)]; }
    /** The graph area from the bounds. */
    void updateGraphArea();
    float timeToX(float t) const { return mX0 + (t - mOffset) / mSpan * mW; }
    float levelToY(float v) const { return mY0 + mH - v * mH; }
    float xToTime(float x) const { return (x - mX0) / mW * mSpan + mOffset; }
    /** The nearest point within reach (squared distance below 59); -1 when none; sets the grab offset. */
    int hitPoint(vec2 point);
    /** The segment whose curve passes under the point; -1 when none. */
    int hitSegment(vec2 point) const;
    /** The two control points of segment i between screen or unit positions p0 and p1. */
    static void controlPoints(vec2 p0, vec2 p1, float a, float b, vec2& c1, vec2& c2);
    /** The process-wide clipboard: whether filled, and its record. */
    static bool isClipboardFilled();
    static const KT_MultiStageEnvelope& clipboard();

private:
    void sendEnvelope();
    void unpackSettings();
    void packSettings();
    void deriveMapping();
    int envelopeOfDataPort(int port) const;
    void drawEnvelope(KT_Context* context, const KT_MultiStageEnvelope& env, int segments, bool current);
    void drawBands(KT_Context* context);
    void drawGrid(KT_Context* context);
    void drawPoints(KT_Context* context, const KT_MultiStageEnvelope& env, int points);
    void drawFill(KT_Context* context, const KT_MultiStageEnvelope& env, int segments);
    void runCommand(int command, const KT_MenuItem* item);
    void dragPoint(vec2 point, bool send);
    void dragView(vec2 point, bool send);
    void dragBend(vec2 point, bool send);
    void dragLevel(vec2 point, bool send);
    void dragLoop(vec2 point, bool send, bool end);

    std::array<KT_MultiStageEnvelope, kEnvelopes> mEnvelopes {};
    std::array<int, kEnvelopes> mActive {};
    int mCurrent = 0;
    int32_t mLayerOffset = 0;
    float mX0 = 0, mY0 = 0, mW = 1, mH = 1;
    float mLength = 16, mStart = 0, mSpan = 16, mOffset = 0;
    int mDragMode = 1;
    float mUnitSnap = 0, mValueSnap = 0;
    int mPointerMode = 1;
    float mPhase = -1;
    int mSelectedPoint = -1, mSelectedSegment = -1, mDragState = kNone;
    vec2 mGrab { 0, 0 }, mDown { 0, 0 }, mReference { 0, 0 }, mLastDrag { -1e30f, -1e30f }, mDownMouse { 0, 0 };
    bool mShift = false, mOption = false, mMoved = false;
    float mAccA = 0, mAccB = 0;
    std::array<KT_Rect, 3> mIconRects {};
    float mAlphaIconOff = 100, mLineWidth = 1, mDotSize = 5;
    int32_t mDotShape = 0;
};
