#pragma once
// A row of up to sixteen small faders in one control, each bound to its own
// parameter, with one of them marked as the current step of a running sequence
// (the "Hilite Step" port, followed on every editor tick). A click or a drag in
// a fader's column (or row) sets that fader to the pointer's position; there is
// no handle grabbing and no relative mode. Main thread only.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>

class KT_View_FaderBox : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "FaderBox16";
    static constexpr int kMaxFaders = 16;
    /** The edit menu's "vertical" item. */
    static constexpr int kCommandOptions = 5;

    /** count faders (1 to 16); only a box of 16 clones through the registered creator. */
    KT_View_FaderBox(KT_ViewMan* viewMan, const KT_Rect* bounds, int count = kMaxFaders);
    ~KT_View_FaderBox() override;
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator (16 faders) to the "FaderBox16" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Port i >= 1: fader i - 1 takes the parameter's range and default; then the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port i >= 1: fader i - 1's value; port 0: the base's. [main] */
    const void* getPortValue(int port) override;
    /** Port i >= 1: fader i - 1 takes the value; then the base. [main] */
    void setParameterValue(int port, const void* value) override;
    /** Sets the fader under the point; Control (or the right button) is left to the base's menu. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Follows port 0's value: the marked fader is its whole part modulo the count. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The base's lines, then the direction. [main] */
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    /** The base's UI-editor items, a separator and the checkable "vertical". [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The fader whose column (or row) holds the point, -1 in a gap or outside; its fraction. [main] */
    int faderAt(vec2 point, float& fraction) const;
    /** The cell of fader i on the inner area. [main] */
    KT_Rect cellOf(int i) const;
    /** The value bar of fader i (its cell shrunk by 1), empty for a zero-width range. [main] */
    KT_Rect barOf(int i) const;

    int getCount() const { return mCount; }
    int getHiliteStep() const { return mHiliteStep; }
    /** Marks fader step (-1: none) until the "Hilite Step" port's value moves it. [main] */
    void setHiliteStep(int step);
    bool isVertical() const { return mVertical; }
    float getFaderValue(int i) const { return mValues[size_t(i)]; }

private:
    void applyDragStep(vec2 point);

    int mCount = kMaxFaders;
    std::array<float, kMaxFaders> mMins {};
    std::array<float, kMaxFaders> mMaxs {};
    std::array<float, kMaxFaders> mDefaults {};
    std::array<float, kMaxFaders> mValues {};
    bool mVertical = true;
    int mHiliteStep = -1;
};
