#pragma once
// The scale editor ("Scale4"): two four-point scales in one 16-byte data parameter, a key scale (note to
// value) and a velocity scale (velocity to value), shown one at a time ("secondary" shows the velocity
// scale). Points are dragged, kept in ascending X, sent at once and shown in the value hint. The block is
// four 32-bit little-endian words (key X, key Y, velocity X, velocity Y), point i's 7 bits at bits
// 24 - 8i to 30 - 8i. Main thread.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>

class KT_View_Scale4 : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Scale4";
    static constexpr int kBlockBytes = 16;
    enum Port { kScale = 0, kMeter };
    enum Colour { kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kMeterColour, kFill };
    enum Word { kKeyX = 0, kKeyY, kVelocityX, kVelocityY };

    /** Binds the creator into the control registry's "Scale4" row. [main] */
    static void registerType();
    KT_View_Scale4(KT_ViewMan* viewMan, const KT_Rect* bounds);

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 takes the parameter's block when it holds at least 16 bytes (a shorter one is refused and
        logged, the block kept). [main] */
    void setParameterValue(int port, const void* value) override;
    /** Sends to the engine and shows the scale's own hint in place of the base's. [main] */
    void sendParameterValue(int port, const void* value) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float, int) override {}
    bool mouseEnter(vec2 point) override;
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    void draw(KT_Context* context) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;

    /** The pixel position of a point of the velocity scale and of the key scale. */
    virtual vec2 positionOfVelocityPoint(uint32_t xWord, uint32_t yWord, int point);
    virtual vec2 positionOfKeyPoint(uint32_t xWord, uint32_t yWord, int point);
    vec2 positionOfPoint(int point);
    /** Shows "Key Scale" or "Velocity Scale" with the point's values in display record 0. [main] */
    void showScaleHint(int port, int x, int y);
    /** The nearest point within 7 pixels, -1 for none. */
    int nearestPoint(vec2 point);

    static int lane(uint32_t word, int point) { return int(word >> (24 - 8 * point)) & 0x7F; }
    static uint32_t withLane(uint32_t word, int point, int value);
    /** The note text of the key hint: "C2" for 60, "A-2" for 21. */
    static std::string noteName(int note);

    const std::array<uint32_t, 4>& getWords() const { return mWords; }
    void setWords(const std::array<uint32_t, 4>& words) { mWords = words; }
    int getMode() const { return mMode; }
    void setMode(int mode) { mMode = mode; }
    int getDragIndex() const { return mDragIndex; }
    int getHoverIndex() const { return mHoverIndex; }
    const KT_Rect& getPlotRect() const { return mPlot; }

private:
    void updatePlot();
    void dragTo(vec2 point);
    void commitBlock();

    std::array<uint32_t, 4> mWords { 0x30405060u, 0x7F7F7F7Fu, 0x30405060u, 0x7F7F7F7Fu };
    int32_t mMode = 0;
    float mLineWidth = 1;
    float mDotSize = 5;
    int32_t mDotShape = 0;
    KT_Rect mPlot {};
    vec2 mLastMouse { 0, 0 };
    int mDragIndex = -1;
    vec2 mDragPosition { 0, 0 };
    float mDragX = 0, mDragY = 0;
    int mHoverIndex = -1;
};
