#pragma once
// The keyboard with scales ("KeyboardV2"): drawn from skin images that also set its key sizes and key
// count. Clicks and drags (glissando) write the note, then the velocity (growing downwards) into two
// engine parameters; the release of the mouse button may end the note. A row of twelve dots on the lowest
// octave shows and toggles a 12-bit pitch-class mask shared with the engine, and a context click on a dot
// offers fifteen scales built on that pitch class. Notes outside 0 ... 127 are never sent. Main thread.

#include "KT_KeyboardPoll.h"
#include "KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <memory>

namespace KT_Menu {
class Menu;
}

class KT_View_KeyboardV2 : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "KeyboardV2";
    enum Port { kKeyMeter = 0, kVelMeter, kInternalKey, kInternalVel, kKeyPressed, kQuantizeBits, kParameterMode };
    enum Colour { kBackground = 0, kBorder, kValue, kQuantize };
    enum GraphicSlot { kKeyboardBackground = 0, kKeyboardValue, kKeyboardHandle, kKeyWhite, kKeyFirstPitch };
    static constexpr int kNumScales = 15;
    struct Scale {
        char name[32];
        char steps[32];
    };
    static const Scale kScales[kNumScales];

    /** Binds the creator into the control registry's "KeyboardV2" row. [main] */
    static void registerType();
    KT_View_KeyboardV2(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_KeyboardV2() override;

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    void connectParameterPort(int port, KT_parameter* parameter) override;
    const void* getPortValue(int port) override;
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** A scale cell toggles its pitch class (a context click opens the scale menu); else the key is played
        or released. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    /** Glissando: a new key under the pointer sounds. [main] */
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void drawLockIndicator(KT_Context* context, const KT_Rect& rect) override;
    void boundsChanged() override { updateKeyGeometry(); }
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;

    /** The scale menu at the point; the menu's result. [main] */
    int performContextMenu(vec2 point, int modifiers);
    /** The scales, "Clear" and the MIDI and lock items. [main] */
    std::unique_ptr<KT_Menu::Menu> buildScaleMenu();
    /** The note under the point; -1 when none (no images yet, or beyond note 127). */
    int keyAt(vec2 point) const;
    /** The velocity of a press at the point on that note: 0 at the top edge, 127 at the key's foot. */
    int velocityAt(vec2 point, int note) const;
    /** Key sizes from the images, black-key edges and length. [main] */
    void updateKeyGeometry();
    /** Builds the scale's mask on the selected root and sends it through "QuantizeBits". [main] */
    void applyScale(int entry);

    int getKeyCount() const { return mKeyCount; }
    float getWhiteKeyWidth() const { return mWhiteWidth; }
    float getBlackKeyWidth() const { return mBlackWidth; }
    float getOctaveWidth() const { return mOctaveWidth; }
    float getBlackKeyLength() const { return mBlackLength; }
    int getQuantizeMask() const { return mQuantizeMask; }
    int getControlMode() const { return mControlMode; }
    int getRoot() const { return mRoot; }
    float getHeldKey() const { return mHeldKey; }
    float getHeldVelocity() const { return mHeldVelocity; }
    float getNoteVelocity(int note) const { return note >= 0 && note < 128 ? mNoteVelocity[size_t(note)] : 0; }
    const KT_Rect& getScaleCell(int pitchClass) const { return mCells[size_t(pitchClass)]; }
    bool areScaleCellsActive() const { return mCellsActive; }

private:
    void send(int port, float value);
    void releaseHeld();
    void playNote(int note, float velocity, float mode);
    void toggleControlMode();
    bool isHeld(int note) const;

    float mMeterKey = 60, mMeterVelocity = 64, mHeldKey = 0, mHeldVelocity = 0;
    int32_t mQuantizeMask = 0;
    std::array<float, 128> mNoteVelocity {};
    KT_KeyboardPoll::KeyState mHeld {};
    std::array<float, 5> mBlackCentre { 0.13f, 0.30f, 0.55f, 0.71f, 0.87f };
    float mRelHeightSeparation = 0;
    int32_t mControlMode = 1;
    float mVelocityEffectOnAlpha = 0;
    float mImageScale = 1;
    int mImageWhiteKeys = 0;
    int mKeyCount = 61;
    float mWhiteWidth = 0, mBlackWidth = 0, mOctaveWidth = 0, mBlackLength = 0;
    std::array<float, 12> mEdge {};
    std::array<KT_Rect, 12> mCells {};
    bool mCellsActive = false;
    int mRoot = -1;
};
