#pragma once
// A column of on/off cells ("Radio/Buttongroup") that edits the bits of up to
// eight integer parameters: each bound parameter gives one cell per set bit of
// its maximum, in port order from the top; a click flips that bit in its
// parameter, and each cell shows the bit its click flips. Main thread only.

#include "KT_ViewControl.h"

#include <vector>

class KT_View_Radio : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Radio/Buttongroup";
    static constexpr int kNumPorts = 8;

    KT_View_Radio(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "Radio/Buttongroup" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** One more click. [main] */
    void doubleClick(vec2 point, int modifiers) override;
    /** A context click opens the MIDI and lock menu; a click on a cell flips its bit. Never keeps the
        mouse. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    /** Graphics, cells by their bits, border with cell lines, "On" / "Off" texts. [main] */
    void draw(KT_Context* context) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The number of flag cells a maximum gives: its set bits (a negative maximum: bit 0 only). [any] */
    static int countFlagBits(float maximum);
    /** The value with the (n+1)-th set bit of the maximum flipped (bit 31 counts as set for a negative
        maximum); unchanged, with a log line, when the maximum has n or fewer set bits. [any] */
    static int flipBitForMaxValue(int value, int maximum, int n);
    /** The value bit that the (n+1)-th set bit of the maximum stands for; -1 when there is none. [any] */
    static int flagBitPosition(int maximum, int n);
    /** The cells of the bound ports, recounted. [main] */
    int getCellCount();
    /** The ports' values each shifted past the flag counts of the bound ports before it. [main] */
    int getCombinedValue();

private:
    struct Cell {
        int port;
        int flag; // the cell's number among its port's flags
    };
    /** The cells from the top, from the bound ports and their maxima. */
    std::vector<Cell> cells();
    int portInt(int port);
    /** Whether the bit the cell's click flips is set. */
    bool cellOn(const Cell& cell);

    int32_t mTextAlignH = 1;
    int32_t mTextAlignV = 1;
    float mFontSize = 9;
    float mTextOffsetY = -2;
    int mCellCount = 0;
};
