#pragma once
// What the colour view asks of the edit mode's channel sliders: bind a slider
// to one channel of one colour (or unbind it). The colour view finds sliders by
// name in the control tree and talks to them through this interface only.
// Main thread only.

class KT_Colour;
class KT_ViewControl;

class iColourChannelSlider {
public:
    enum Channel { kRed = 0, kGreen, kBlue, kAlpha, kLocation, kHue, kSaturation, kValue };

    /** Binds the slider to the channel of the colour on behalf of the owner control; a null colour
        leaves it unbound. The slider redraws. [main] */
    virtual void setColourChannel(KT_ViewControl* owner, KT_Colour* colour, int channel) = 0;

protected:
    ~iColourChannelSlider() = default;
};
