#pragma once
// The step editor: a short sequence of step values (each -1..1, at most 128)
// held in one data parameter of the engine, drawn as stairs, lines or bars,
// edited by drawing with the mouse, by straight lines, by the modifier-draw
// tools and by the pattern operations of its context menu; it marks the step
// the engine plays. With its step display switched off by the engine (or no
// step data bound) it shows the engine's phase and value as a fading trail of
// needles. The step clipboard and the modifier-draw tool are shared by every
// step editor of the process. Main thread only.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <functional>

class KT_Colour;
class KT_Context;
struct KT_View_Property;

class KT_View_GenericStep : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "GenericStep";
    static constexpr int kMaxSteps = 128;
    static constexpr int kMaxBytes = kMaxSteps * 4;
    static constexpr int kTableSize = 18;
    /** The step counts a "NumSteps" index stands for in table mode. */
    static constexpr std::array<int, kTableSize> kStepCountTable
        = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32, 48, 64, 96, 128 };

    enum Port : int { kPortSteps = 0, kPortMeter, kPortNumSteps, kPortStepMode, kPortWaveMode, kPortWaveVal, kNumPorts };
    enum ColourSlot : int { kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kMeter, kFill };
    enum StepMode : int { Stairs = 0, Lines = 1, Bars = 2 };
    enum DragMode : int { DragDraw = 0, DragLine, DragModifier, DragSelect, DragDeselect };
    enum ModifierDraw : int { Erase = 0, Scale, Shift, Warp, Fine, Mirror };

    /** Random steps (from the shared fast random generator), 16 steps, bars, step display on; resets the
        process-wide modifier-draw tool. [main] */
    KT_View_GenericStep(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "GenericStep" type (132 x 68, flags 0x1700). [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "line width", "dot size", "dot shape". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Step count bookkeeping ("NumSteps": table mode; "Steps": count from the block size), then the
        base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Step mode, step count and the step data from the engine, then the base. [main] */
    void setParameterValue(int port, const void* value) override;
    /** "Steps": the block to the engine and the step hint; other ports the base. [main] */
    void sendParameterValue(int port, const void* value) override;

    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** The wheel never edits steps. */
    void mouseWheel(float, int) override {}
    bool mouseEnter(vec2 point) override;
    /** The hover step and its hint in display record 0. [main] */
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    /** Polls the step display switch, the meter, the wave phase and value. [main] */
    void timer() override;
    /** The context menu's item codes (menu 0, command 5) and Copy from the UI editor's menu. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;

    /** The context menu at the point: clipboard, shapes, tools, selection, operations, quantising, step
        counts in table mode, MIDI and lock; whether an entry was handled. [main] */
    bool performContextMenu(vec2 point, unsigned int modifiers);

    // Edit operations: each snapshots the steps, works (on the selection when there is one), records one
    // "Change Parameter" step for "Steps" and sends the block.
    void applyShape(const std::function<float(float)>& f, const std::function<float(float)>& g);
    void spectralize();
    void reverseSteps();
    void invertSteps();
    void randomizeSteps();
    void softenSteps();
    void normalizeSteps();
    void makeUnipolar();
    void straightenSteps();
    void resetSteps();
    /** Every value (selected or not) to the nearest multiple of 1 / levels above -1. */
    void quantiseSteps(int levels);
    /** The first n values into the step clipboard, zeros after them. [main] */
    void copySteps();
    /** The clipboard into all 128 values, with one undo step. [main] */
    void pasteSteps();

    // Selection commands of the menu.
    void deselectAll();
    void invertSelection();
    void shiftSelection(bool left);
    void selectEvery(int n);

    // What the step editor shows.
    float getStep(int i) const { return i >= 0 && i < kMaxSteps ? mSteps[size_t(i)] : 0.0f; }
    void setStep(int i, float v)
    {
        if (i >= 0 && i < kMaxSteps)
            mSteps[size_t(i)] = v;
    }
    int getNumSteps() const { return mNumSteps; }
    bool isStepsFromTable() const { return mStepsFromTable; }
    int getStepMode() const { return mStepMode; }
    int getHoverStep() const { return mHoverStep; }
    int getMeterStep() const { return mMeterStep; }
    bool isStepDisplayOn() const { return mStepDisplayOn != 0; }
    bool hasSelection() const { return mHasSelection; }
    bool isStepSelected(int i) const { return i >= 0 && i < kMaxSteps && mSelected[size_t(i)] != 0; }
    /** Whole-pixel width of one step in the inner area (0 without steps). */
    float stepWidth() const;
    /** The step under a point (x toward zero, not limited). */
    int stepAt(vec2 point) const;
    /** The value under a point (not limited). */
    float valueAt(vec2 point) const;

    /** The tool of dragging with the command key, shared by every step editor. */
    static int modifierDrawMode;
    /** Whether a step editor of the process has copied steps. */
    static bool stepClipboardFilled();
    /** Empties the step clipboard, as at program start (for tests). */
    static void clearStepClipboard();

private:
    struct Inner {
        float x, y, w, h;
    };
    Inner inner() const;
    float yOf(float v) const;
    float xOf(int i) const;
    bool bound(int port) const { return mPorts[port].parameter != nullptr; }
    /** The point as the step geometry reads it (moved half a step right in Lines). */
    vec2 stepPoint(vec2 point) const;
    int limitStep(int step) const;
    void showStepHint(int step);
    /** The frame's end: unselected steps back (unless quantising), one undo step, the block sent. */
    void finishEdit(bool keepUnselected);
    void addStepsUndo(int port);
    void sendSteps();
    void prepareWorkbench();
    void commitWorkbench();
    void warpPhase(float s, float v, int a, int c);
    void lineBetween(int from, float fromValue, int to, float toValue, bool clampRunning);
    void restoreUnselected();
    /** Sets the step colours of step i on the context: "Meter" for the meter step, "SelectDot" for a
        selected one. */
    void stepColour(KT_Context* context, int i, KT_Colour* base);
    void drawDot(KT_Context* context, int i);
    void drawStairs(KT_Context* context);
    void drawLines(KT_Context* context);
    void drawBars(KT_Context* context);
    void drawWave(KT_Context* context);

    std::array<float, kMaxSteps> mSteps {};
    std::array<float, kMaxSteps> mSnapshot {};
    std::array<int, kMaxSteps> mSelected {};
    std::array<float, kMaxSteps> mWork {};
    std::array<float, kMaxSteps> mWorkSource {};
    int mWorkCount = 0;
    bool mHasSelection = false;
    bool mPendingDeselect = false;
    int mRangeFirst = 0;
    int mRangeLast = 0;
    int mNumSteps = 16;
    bool mStepsFromTable = false;
    float mMeterValue = 0;
    int mMeterStep = 0;
    int mGrabbedStep = -1;
    vec2 mLastPoint {};
    int mMouseDownStep = 0;
    int mLastDragStep = 0;
    float mLastDragValue = 0;
    float mMouseDownValue = 0;
    int mStepMode = Bars;
    int mDragMode = DragDraw;
    int mHoverStep = -1;
    int mStepDisplayOn = 1;
    float mWavePhase = 0;
    float mWaveValue = 0;
    std::array<float, 8> mTrailY {};
    std::array<float, 8> mTrailX {};
    float mLineWidth = 1.0f;
    float mDotSize = 5.0f;
    int32_t mDotShape = 0;
    int mRedrawTickLimit = 60;
    int mUnchangedTicks = 0;
};
