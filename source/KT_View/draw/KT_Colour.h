#pragma once
// The editor's colour: straight (not premultiplied) red, green, blue and alpha, a
// cached hue/saturation/value and a location. A colour with child colours is a
// gradient: the colour itself is element 0 and its children, in order, elements 1
// to n - 1, each placed at its location between 0 and 1. Colours of a view manager
// are named and written to the setup script; colours of none are temporary values.
// Colours are used on the main thread only.

#include "KT_GuiObject.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class KT_Colour : public KT_GuiObject {
public:
    static constexpr int32_t kFlagColour = 0x2000; // message class of the view's colours
    static constexpr int kMessageWriteSetup = 40;  // payload: the FILE* to write to

    using Bytes = std::array<uint8_t, 4>; // red, green, blue, alpha

    /** "plain colour": opaque black, temporary. [main] */
    KT_Colour();
    /** A temporary colour from a premultiplied pixel (bytes red, green, blue, alpha). [main] */
    explicit KT_Colour(const uint8_t* pixel);
    /** A named colour of the view manager, opaque black; a null name picks a free "Colour <n>" and
        "GRADIENT" a free "Gradient <n>". Temporary when viewMan is null. [main] */
    KT_Colour(KT_IViewServices* viewMan, const char* name);
    /** As above with the packed value 0xRRGGBBAA (straight); "GRADIENT" is an ordinary name here. [main] */
    KT_Colour(KT_IViewServices* viewMan, const char* name, uint32_t rgba);
    /** A copy named "Copy of <name>" with the other's elements copied alike; not registered. [main] */
    KT_Colour(const KT_Colour& other, KT_IViewServices* viewMan);
    KT_Colour(const KT_Colour&) = delete;
    KT_Colour& operator=(const KT_Colour&) = delete;
    ~KT_Colour() override;

    /** Writes the setup line on message 40 (payload FILE*) when mutable; then the base handling. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    bool isModifiable() const override { return isMutable(); }

    bool isGradient() const { return firstChild != nullptr; }
    /** Number of children + 1. */
    int getNumElements() const;
    /** 0: the colour itself; i >= 1: the i-th child, or null. */
    KT_Colour* getElement(int index) const;

    /** This colour := source evaluated at position, alpha then multiplied by alphaScale. [main] */
    void setFromColourAt(const KT_Colour& source, float position, float alphaScale);
    void setLocation(float location_) { location = location_; }
    float getLocation() const { return location; }

    /** From four premultiplied bytes: stored straight (divided by alpha; alpha 0 gives black). */
    void setRGBA8(const uint8_t* premultiplied);
    /** Reads 3, 4, 6 or 8 hexadecimal digits (straight) from the start of text; other texts leave the
        colour unchanged. Every call logs "len of <text> = <digits>". [main] */
    void setFromHexString(const char* text);
    /** 8 upper-case hexadecimal digits of the straight bytes (rounded), red first: what setFromHexString
        reads back as the same colour. */
    std::string getHexString() const;
    /** Premultiplied bytes of the colour at a gradient position. */
    Bytes getRGBA8At(float position) const;
    /** Premultiplied bytes. */
    Bytes getRGBA8() const;

    void updateHSV();
    void applyHSV();
    /** Shifts the cached hue (wrapping), saturation and value (clamped); red, green, blue stay. */
    void adjustHSV(float hueShift, float saturationShift, float valueShift);
    /** Exposure, offset and gamma on red, green, blue, then the HSV shifts; the same for every element. */
    void applyAdjustments(float exposure, float offset, float gamma, float hueShift, float saturationShift,
        float valueShift);
    /** Copies red, green, blue, alpha; withElements also matches the element count and copies the
        elements' colours (their names, locations and element flags stay). [main] */
    void copyFrom(const KT_Colour& other, bool withElements);
    /** Blends towards the tint colour scaled to this colour's length, by the tint's alpha. */
    void tint(const KT_Colour& tintColour);

    /** From 0xRRGGBBAA, straight. */
    void setRGBA(uint32_t rgba);
    /** Each channel := the low byte of its argument / 255, straight. */
    void setRGBA8(int r, int g, int b, int a);
    /** Stores the four floats unchanged. */
    void setRGBAf(float r, float g, float b, float a);
    /** Red, green, blue, alpha. */
    std::array<float, 4> getRGBA() const { return { red, green, blue, alpha }; }
    void unpremultiply();
    /** Alpha times factor, for a gradient on every element. */
    void multiplyAlpha(float factor);
    /** Writes the COLOUR or COL_ELEMENT setup line; nothing for a null file. [main] */
    void writeSetup(std::FILE* file) const;
    /** True when this colour (or, with checkNext, its next sibling), or its first child, is not opaque. */
    bool hasTransparency(bool checkNext) const;

    float getRed() const { return red; }
    float getGreen() const { return green; }
    float getBlue() const { return blue; }
    float getAlpha() const { return alpha; }

    /** True when the four channels are exactly equal. */
    static bool isSameRGBA(const KT_Colour& a, const KT_Colour& b);
    /** The process-wide counter behind automatic names. [main] */
    static int colourCounter();

    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
    float hue = 0;
    float saturation = 0;
    float value = 0;
    float location = 0;
    bool isElement = false;
    bool temporary = true;
    /** Left out of the UI editor's colour lists. */
    bool excludedFromLists = false;

private:
    void assignName(const char* name, bool gradientRule);

    // Elements that copyFrom took out of the gradient: controls and contexts may still point at
    // them, so they live as long as the colour.
    std::vector<std::unique_ptr<KT_Colour>> mRetired;
};
