#pragma once
// The direction pad: four arrows that move a coordinate through a table the
// engine supplies (one row up or down, or to the next run of different values
// to the left or right) and set an integer "Mode" parameter to the value of
// the cell reached; between the arrows the value's name in two lines and a
// value graphic. State buttons carrying a "Coord" entry drive it too. Main
// thread only.

#include "KT_FontControl.h"
#include "KT_ValueTable.h"
#include "KT_ViewDelegates.h"

#include <map>
#include <string>
#include <vector>

namespace KT_View_DPad {

class Control : public KT_FontControl, public KT_View_MouseDelegate {
public:
    static constexpr const char* kTypeName = "DPad";
    /** The user-data key of buttons that carry a table coordinate (a KT_ValueTable::Coord). */
    static constexpr const char* kCoordKey = "Coord";
    static constexpr int kMessageInitialized = 'K';
    enum Port { kMode, kCoord, kMatrix };
    enum Zone { kNone = 0, kText = 1, kValue = 2, kUp = 3, kDown = 4, kLeft = 5, kRight = 6 };
    enum Graphic { kGraphicBackground, kGraphicValue, kGraphicUp, kGraphicDown, kGraphicLeft, kGraphicRight };

    struct ValueText {
        std::string upper;
        std::string lower;
    };

    Control(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "DPad" type of the control-type registry. [main] */
    static void registerType();
    /** A value text split at its first "_": the rest (further "_" as blanks) above, the start below. */
    static ValueText splitValueText(const std::string& text);

    const char* getTypeName() const override { return kTypeName; }
    /** 'K' takes the table and lays the zones out; then the font control. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font records, "Wrap Table" and "TextVMargin". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** An integer "Mode" parameter gives the range and the value texts. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2, int) override {}
    /** The zone under the point; an arrow moves the coordinate. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2 point, int modifiers) override;
    /** Steps the mode by 1 within its range, one undo step per wheel gesture. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** Publishes the mode's parameter and value text in display record 0. [main] */
    bool mouseEnter(vec2 point) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void drawOnTop(KT_Context*) override {}
    /** Empty: the pad is never drawn on top. [main] */
    void getBounds(KT_Rect& out) const override { out = {}; }
    void copySettingsTo(KT_ViewControl* target) override;
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // A state button carrying "Coord" forwards its mouse down: the pad jumps there (false: taken).
    bool mouseDelegate_doubleClick(KT_ViewControl*, vec2, int) override { return false; }
    bool mouseDelegate_mouseDown(KT_ViewControl* control, vec2 point, int modifiers) override;
    bool mouseDelegate_mouseDrag(KT_ViewControl*, vec2) override { return false; }
    bool mouseDelegate_mouseUp(KT_ViewControl*, vec2) override { return false; }

    /** Recomputes the zones from the graphics. [main] */
    void layout();
    /** The zone's rectangle relative to the control (empty at the origin when missing). [main] */
    KT_Rect zone(int number) const;
    /** The coordinate an arrow leads to from the current one; false when it leads nowhere. [main] */
    bool findMove(int arrow, KT_ValueTable::Coord& to) const;
    /** Takes the coordinate and sends it (port 1) and its cell's value (port 0). [main] */
    using KT_ViewControl::moveTo; // the base's forms stay callable beside this one
    void moveTo(const KT_ValueTable::Coord& to);

    const KT_ValueTable::Coord& getCoord() const { return coord; }
    const std::vector<ValueText>& getValueTable() const { return valueTable; }
    int getPressedZone() const { return pressedZone; }
    /** The table of port 2's block (sized by its parameter); invalid without one. [main] */
    KT_ValueTable table() const;

    bool iterate = false;
    bool invisibleDefault = false;
    bool wrapTable = false;
    float textVMargin = 0;

private:
    /** The value text of the mode value now, upper and lower joined by a blank. [main] */
    std::string valueText() const;
    void sendMode(float value);

    int pressedZone = kNone;
    std::map<int, KT_Rect> zones;
    const void* matrix = nullptr;
    KT_ValueTable::Coord coord;
    float minValue = 0;
    float maxValue = 0;
    float defaultValue = 0;
    float modeValue = 0;
    std::vector<ValueText> valueTable;
};

} // namespace KT_View_DPad
