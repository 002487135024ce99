#pragma once
// The on-screen keyboard ("Keyboard"): 61 keys from note 36, drawn as outlines with per-key pressed images.
// A click writes the note, then the velocity, into two engine parameters; a click on a key the engine
// reports held releases it, and a note this keyboard still holds is released before a new one sounds.
// The timer mirrors the last played key and velocity meters and the 16-byte key-state block. Main thread.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>

class KT_View_Keyboard : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Keyboard";
    enum Port { kKeyMeter = 0, kVelMeter, kInternalKey, kInternalVel, kKeyPressed };
    enum Colour { kBackground = 0, kBorder, kValue };
    enum GraphicSlot { kKeyboardBackground = 0, kKeyboardValue, kKeyboardHandle, kKeyTopC, kKeyFirstPitch };
    static constexpr int kLowestNote = 36;
    static constexpr int kKeyStateBytes = 16;

    /** Binds the creator into the control registry's "Keyboard" row. [main] */
    static void registerType();
    KT_View_Keyboard(KT_ViewMan* viewMan, const KT_Rect* bounds);

    const char* getTypeName() const override { return kTypeName; }
    const void* getPortValue(int port) override;
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** Plays the key under the point, or releases it when the engine reports it held; false. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2 point, int modifiers) override { mouseDrag(point, modifiers); }
    /** Mirrors the meters and the key-state block; one redraw when anything changed. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void boundsChanged() override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The note and velocity a press at the point would play (no send); note -1 when no key is there. */
    struct Hit {
        int note = -1;
        int velocity = 0;
    };
    Hit hitTest(vec2 point) const;
    /** Whether the last key-state block marks the note held (false outside 0 ... 127). */
    bool isHeld(int note) const;

    int getWhiteKeys() const { return mWhiteKeys; }
    int getBlackKeys() const { return mBlackKeys; }
    float getWhiteKeyWidth() const { return mWhiteWidth; }
    float getOctaveWidth() const { return mOctaveWidth; }
    float getBlackKeyLength() const { return mBlackLength; }
    float getHeldKey() const { return mHeldKey; }
    float getHeldVelocity() const { return mHeldVelocity; }
    float getMeterKey() const { return mMeterKey; }
    float getMeterVelocity() const { return mMeterVelocity; }

private:
    void send(int port, float value);

    float mMeterKey = 60, mMeterVelocity = 64, mHeldKey = 0, mHeldVelocity = 0;
    std::array<uint8_t, kKeyStateBytes> mHeld {};
    int mKeyCount = 61;
    int mWhiteKeys = 0, mBlackKeys = 0, mOctaves = 0;
    float mWhiteWidth = 0, mOctaveWidth = 0, mBlackHitWidth = 0, mBlackLength = 0;
    std::array<float, 12> mBoundary {};
};
