#pragma once
// An invisible (or picture-only) area over a region of a background image
// that documents it: a click writes, through the log, an HTML help page for
// the image it sits on, an image map in which every hotspot of the editor is a
// positioned link with a pop-up tip. No ports. Main thread only.

#include "KT_ViewControl.h"

class KT_View_Hotspot : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Hotspot";
    /** The broadcast by which each hotspot writes its part of the page (value: 0 style, 1 link, 2 tip). */
    static constexpr int kMessageHelpPage = 105;
    /** Where the page looks for the image ("<image>.jpg") and the link picture "HotSpot.png". */
    static constexpr const char* kHelpAddress = "help/";

    KT_View_Hotspot(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "Hotspot" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The "HotSpotBackground" graphic over the bounds when set; else nothing. [main] */
    void draw(KT_Context* context) override;
    /** Writes the help page; true. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    /** Message 105 writes this hotspot's style rule, link or tip; everything else goes to the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    /** Left, top (relative to the parent, else absolute), width and height in whole pixels. [main] */
    void getRelativeArea(int& left, int& top, int& width, int& height) const;
};
