#pragma once
// A display-only control for values the engine publishes for the editor: one
// meter parameter (a level, an activity light, any read-only value) drawn as a
// bar from the scale's zero, a film-strip frame, a handle or one lamp of a
// running light; or a 16-byte multi-meter record with up to eight level lines
// ("MultiMeter") or a grid of sixteen 4-bit cells ("SurroundVU"). It polls on
// every editor tick and redraws only when what it shows would change. No
// ballistics of its own. Main thread only.

#include "KT_ViewControl.h"

#include <cstdint>

/** The value block of a multi-meter record parameter. */
struct KT_MultiMeterRecord {
    /** "MultiMeter": a level 0..254 or 255 for an empty slot; "SurroundVU": upper cell in the high nibble,
        lower cell in the low nibble. */
    uint8_t values[8];
    /** The byte value meaning full scale for "MultiMeter" (0: not set). */
    int32_t divisor;
    uint8_t unused[4];
};
static_assert(sizeof(KT_MultiMeterRecord) == 16);

class KT_View_Meter : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Meter";
    enum Port : int { kPortValue = 0, kPortMultiMeter = 1, kPortSurroundVU = 2 };
    /** The command of the meter's own items of the UI editor's menu; the value in bits 16 on picks the
        setting (1 vertical, 2 ModuleUpdate, 3 Dimming, 4 RunningLight). */
    static constexpr int kMenuToggle = 5;
    /** Ticks a quiet multi-meter record waits before it is read again (it is read on the fifth). */
    static constexpr int kQuietPollTicks = 4;

    KT_View_Meter(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "Meter" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 takes the scale from the parameter; then the base binds. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** The address of the displayed value, for every port. [main] */
    const void* getPortValue(int port) override;
    /** Port 0's value becomes the displayed value; then the base's handling. [main] */
    void setParameterValue(int port, const void* value) override;
    /** The meter takes no clicks. [main] */
    bool mouseDown(vec2, int) override { return false; }
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    /** Polls the bound ports while visible; redraws only on a visible change. [main] */
    void timer() override;
    void draw(KT_Context* context) override;
    /** The meter's toggles (command 5, values 1 to 4) of the UI editor's menu; else the base. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** Direction and dimming; a running light connects the target to the same parameter as the next lamp
        of the row (its window starts where this one ends). [main] */
    void copySettingsTo(KT_ViewControl* target) override;
    /** The base's lines, then direction, and the settings that are on. [main] */
    void outputSetup(std::FILE* file) override;
    /** The meter's settings; every property then also goes to the base. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The base's items, a separator and the four checkable settings. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    float getDisplayedValue() const { return mDisplayed; }
    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    bool isVertical() const { return mVertical; }
    bool hasModuleUpdate() const { return mModuleUpdate; }
    bool isDimming() const { return mDimming; }
    bool isRunningLight() const { return mRunningLight; }
    float getRunningStep() const { return mRunningStep; }
    float getRunningRange() const { return mRunningRange; }
    int getPollCountdown() const { return mPollCountdown; }
    const uint8_t* getCachedBytes() const { return mCachedBytes; }
    int32_t getCachedDivisor() const { return mCachedDivisor; }

private:
    bool insideWindow(float v) const { return v >= mRunningStep && v < mRunningStep + mRunningRange; }
    /** Reads a record port when the countdown allows; whether the tick may go on. */
    bool pollRecord(int port, bool withDivisor);
    /** Hands every other editable parameter of port 0's module to the editor again. */
    void redeliverModule();
    /** The frame count of a film-strip "MeterValue" graphic; 0 when it is none. */
    int filmStripFrames() const;
    void drawValue(KT_Context* context);
    void drawLevelLines(KT_Context* context);
    void drawSurround(KT_Context* context);

    float mMinimum = 0;
    float mMaximum = 1;
    float mDisplayed = 0;
    uint8_t mCachedBytes[8] = {};
    int32_t mCachedDivisor = 0;
    int mPollCountdown = 0;
    bool mVertical = false;
    bool mModuleUpdate = false;
    bool mDimming = false;
    bool mRunningLight = false;
    float mRunningStep = 0;
    float mRunningRange = 1;
};
