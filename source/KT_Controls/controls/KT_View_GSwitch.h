#pragma once
// A small button ("GSwitch") that opens the editor's display menu: the GUI
// file (skin), the GUI size, text antialiasing and the graphics gamma. It binds
// itself to "PCore"'s "GFile" and "GScale", so the choices are kept with the
// plug-in's state; "GScSet" is left alone. Main thread only.

#include "KT_ViewControl.h"

#include <string>

class KT_View_GSwitch : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "GSwitch";
    /** Sizes offered: "50%" to "180%". */
    static constexpr int kNumSizes = 14;
    static constexpr int kCommandSize = 5;
    static constexpr int kCommandGuiFile = 27;
    static constexpr int kCommandAntialiasing = 35;
    static constexpr int kCommandGamma = 36;
    static constexpr int kMakeDefault = 999;

    /** Binds port 0 to "PCore" "GFile" and port 1 to "GScale" when the view interface has them. [main] */
    KT_View_GSwitch(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "GSwitch" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Opens the display menu; its answer. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void doubleClick(vec2, int) override {}
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void mouseWheel(float, int) override {}
    void timer() override {}
    /** Sizes (GScale and the GUI scale), GUI files, antialiasing and gamma of the display menu. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

private:
    // Menu texts the view manager borrows until the menu ends.
    std::string mSizeTexts[kNumSizes];
};
