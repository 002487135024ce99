#pragma once
// What the two parametric EQ views share ("EQ6_View" with six bands, "EQView" with four): a value block
// of set values (band frequencies, gains, S/Q values, output gain) and the meters that mirror them, an EQ
// mode choosing each band's shape, the parameter and meter curves drawn as 101-point outlines, one
// draggable handle per band and one for the output gain, Command-click taking over the meters, and a
// context menu with copy, paste, clear and the class's mode entries. Main thread.

#include "KT_ViewControl.h"

#include <array>
#include <memory>
#include <vector>

namespace KT_Menu {
class Menu;
}

class KT_EQBandView : public KT_ViewControl {
public:
    enum Shape { kNoShape = 0, kPeak, kLowShelf, kHighShelf, kLowPass, kHighPass, kBandPass };
    enum Colour { kBackground = 0, kBorder, kValue, kMeter };
    static constexpr int kPoints = 101;
    static constexpr float kInset = 10;

    /** N bands: set-value ports 0 ... 3N, meter ports V ... 2V - 1 (V = 3N + 1), the mode port 2V; the class's
        copy buffer of 3N + 1 values (shared by its instances) and whether its shape operations report
        points outside the curve. */
    KT_EQBandView(KT_ViewMan* viewMan, const KT_Rect* bounds, int bands, float* copyBuffer, bool checked);

    const void* getPortValue(int port) override;
    void setParameterValue(int port, const void* value) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float, int) override {}
    /** Hands every bound meter's current value to setParameterValue. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    virtual void addPeak(vec2* points, int n, float f, float b, float q);
    virtual void addLowShelf(vec2* points, int n, float f, float b, float q);
    virtual void addHighShelf(vec2* points, int n, float f, float b, float q);
    virtual void addLowPass(vec2* points, int n, float f, float b, float q);
    virtual void addHighPass(vec2* points, int n, float f, float b, float q);
    virtual void addBandPass(vec2* points, int n, float f, float b, float q);

    /** The context menu: "Copy", "Paste", "Clear" and, with the mode port bound, the mode entries. [main] */
    std::unique_ptr<KT_Menu::Menu> buildContextMenu();
    /** The curve of the set values (meter: the meter values) as it is drawn. [main] */
    void buildCurve(bool meter, std::array<vec2, kPoints>& points);
    /** The output handle's offset from the middle: twice the gain, held at 56 beyond 24. */
    static float outputOffset(float gain);

    int getBands() const { return mBands; }
    int getEQMode() const { return mMode; }
    int getSelected() const { return mSelected; }
    float value(int port) const { return mValues[size_t(port)]; }

protected:
    /** The shape band k takes in the mode (kNoShape: none). */
    virtual Shape shapeFor(int mode, int band) const = 0;
    /** Appends the class's mode entries to the context menu. */
    virtual void addModeEntries(KT_Menu::Menu& menu) = 0;
    void setMode(float mode);

    std::vector<float> mValues;
    int mBands;
    int mMode = 0;

private:
    void addShape(Shape shape, vec2* points, float f, float b, float q);
    bool hitsHandle(vec2 point, int band);

    float* mCopyBuffer;
    bool mChecked;
    int mSelected = -1;
    int mSecondary = 0;
    float mLastY = 0;
    std::array<vec2, kPoints> mCurve {};
};
