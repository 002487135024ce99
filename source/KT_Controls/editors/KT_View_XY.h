#pragma once
// The XY pad ("XY"): one handle whose horizontal position is the X parameter and whose vertical position
// (upwards) the Y parameter, normally an XY source pair "X_n"/"Y_n" of the core module. A click jumps the
// handle to the mouse, a drag follows it, a double click resets both; the context menu holds the MIDI and
// lock items and, in one product only, the XY wizard's entries. Main thread.

#include "KT_ViewControl.h"

#include <string>

namespace KT_Menu {
class Menu;
}

class KT_View_XY : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "XY";
    /** The only product whose pads offer the wizard. */
    static constexpr const char* kWizardProduct = "Tundrel2";
    enum Colour { kBackground = 0, kBorder, kValue };
    enum Graphic { kXYBackground = 0, kXYPuck };

    /** Binds the creator into the control registry's "XY" row. [main] */
    static void registerType();
    KT_View_XY(KT_ViewMan* viewMan, const KT_Rect* bounds);

    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 takes the X range and the pad number from a name "X_<n>"; port 1 the Y range. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void draw(KT_Context* context) override;
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;

    /** Appends a separator and the four wizard entries, only when the running product is the wizard's.
        [main] */
    void addXYWizardMenu(KT_Menu::Menu& menu);
    /** Whether the running product offers the wizard. [main] */
    bool offersWizard();
    /** Runs wizard 0 to 3; prints "NO WIZARD SELECTED" for any other number or another product. [main] */
    void runXYWizard(int wizard);

    int getPadNumber() const { return mPadNumber; }
    float getX() const { return mX; }
    float getY() const { return mY; }
    /** Where the handle is drawn, 0 ... 1 across the range (not limited); 0 for a range with equal ends.
        [any] */
    static float normalised(float value, float minimum, float maximum);

private:
    float mXMin = -100, mXMax = 100, mXDefault = 0, mX = 0;
    float mYMin = -100, mYMax = 100, mYDefault = 0, mY = 0;
    int32_t mPadNumber = -1;
    vec2 mDown { 0, 0 };
};
