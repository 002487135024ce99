#pragma once
// A parameter's current value as text: a number with a chosen count of
// decimals, the parameter's own value text, its text in one of the
// parameter's alternative units, or a time in seconds or milliseconds; or,
// with a "DisplayValue" graphic, that graphic at the value. It polls its
// parameter on the editor timer, so it also follows meters. Main thread only.

#include "KT_FontControl.h"

#include <string>

class KT_View_ValueDisplay : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "ValueDisplay";
    static constexpr int kDefaultWidth = 64;
    static constexpr int kDefaultHeight = 12;
    enum TextFormat : int32_t { kFormatNone = 0, kFormatGeneric = 1, kFormatAlternative = 2, kFormatSeconds = 3 };
    /** The command of the "Alt. Format" items of the UI editor's menu (the item's data: the unit code). */
    static constexpr int kMenuAltFormat = 40;

    KT_View_ValueDisplay(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** The registry's creator. [main] */
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "ValueDisplay" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The font control's records, then "Decimal Places" and "Text Format". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Takes range and default, becomes a timer client and picks the alternative unit (a text parameter
        switches to the parameter's own text), then binds the port. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Polls the engine value while visible and redraws when it changed. [main] */
    void timer() override;
    void draw(KT_Context* context) override;
    /** Writes the selected alternative unit ("Alt Format"), then the font control's lines. [main] */
    void outputProperties(std::FILE* file) override;
    /** The font control's handling, the older font names, "Decimal Places", "Alt Format", "Text Format". */
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    bool acceptsMidiLearnClick() override { return true; }
    void notifyPreferenceChanged(const char* name, const char* value) override;
    bool isListeningTo(const char*) override { return true; }

    /** The text drawn for the current value; empty without a parameter. [main] */
    std::string getValueText();
    float getShownValue() const { return mShownValue; }
    int getTextFormat() const { return mTextFormat; }
    int getDecimalPlaces() const { return mDecimalPlaces; }
    bool hasAlternative() const { return mHasAlternative; }
    int getAlternativeUnit() const { return mAlternativeUnit; }

    /** The number in fixed notation with the decimals; format 3 as milliseconds below 1 ("250.00ms"),
        else seconds ("1.50s"). Decimals are held to 0..10. [any] */
    static std::string formatNumber(float value, int decimals, bool seconds);

private:
    void selectAlternative();

    float mMinimum = 0;
    float mMaximum = 0;
    float mDefault = 0;
    float mShownValue = 0;
    int32_t mDecimalPlaces = 0;
    int32_t mTextFormat = kFormatNone;
    bool mHasAlternative = false;
    int32_t mAlternativeUnit = 0;
};
