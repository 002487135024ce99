#pragma once
// An endless encoder with a push button and a coloured light, as on hardware controllers: the wheel steps
// through 24 detents that wrap around, a click presses the button (a Control-click latches it) and three
// engine meters give the light's colour. Drawn as a ring, or as a square pad. Main thread only.

#include "KT_ViewControl.h"

class KT_View_EncoderRGB : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "EncoderRGB";
    static constexpr int kDetents = 24;
    /** Timer ticks after which an unlatched press releases itself. */
    static constexpr int kReleaseTicks = 3;
    enum Port { kPosition = 0, kRed, kGreen, kBlue, kButton };

    KT_View_EncoderRGB(KT_ViewMan* viewMan, const KT_Rect* bounds);
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "Pad Mode" only. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The position is rounded, not wrapped; the colour ports set the components. [main] */
    void setParameterValue(int port, const void* value) override;
    bool acceptsDoubleClick() override;
    /** Presses the button (sends 1); a Control-click latches, the next press only unlatches. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    /** Releases (sends 0) unless latched. [main] */
    void mouseUp(vec2 point, int modifiers) override;
    /** Steps the position, wrapped into 0..23, and sends it. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** Counts the release down, then polls the three colour meters. [main] */
    void timer() override;
    void draw(KT_Context* context) override;

    int getDetent() const { return mPosition; }
    bool isPressed() const { return mPressed; }
    bool isLatched() const { return mLatched; }
    float component(int i) const { return mColour[i]; }

private:
    int mPosition = 0;
    float mColour[3] = {};
    int mReleaseCountdown = 0;
    bool mPressed = false;
    bool mLatched = false;
    bool mPadMode = false;
};
