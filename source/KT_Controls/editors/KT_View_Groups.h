#pragma once
// The module groups view: four named groups of modules of a modular patch as a
// row of buttons. A press makes the linked grid select a group's modules, a
// second press ends that selection; a button's context menu fills the group
// from the grid's selection, empties it or renames it. The groups live in one
// engine data parameter as CBOR (so they are saved with the patch); the view
// keeps a decoded copy and rebuilds it from every value the parameter delivers.
// Main thread only.

#include "KT_FontControl.h"
#include "KT_ViewDelegates.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KT_Layout {
class LineFlow;
}
namespace KT_StateButton {
class Control;
}

namespace KT_View_Groups {

struct Group {
    int32_t id = 0;
    std::string name;
    std::vector<std::string> elements;
    bool operator==(const Group&) const = default;
};

/** What the linked module grid does for the view. */
class Delegate {
public:
    /** The groups changed; the grid redraws. [main] */
    virtual void groupsChanged() = 0;
    /** The grid's current selection. [main] */
    virtual const std::vector<std::string>& getSelectedModules() = 0;
    /** The grid selects exactly the modules of the group at that position. [main] */
    virtual void selectGroup(int index) = 0;
    /** The grid drops the selection selectGroup made and remembers no group. [main] */
    virtual void clearGroupSelection() = 0;
    /** The group the grid has selected, if any. [main] */
    virtual std::optional<int> getSelectedGroup() = 0;

protected:
    ~Delegate() = default;
};

/** The encoded form of a group list: CBOR of the JSON array, zeros, then its length (32 bits, little endian)
    in the last four of size bytes. Empty when it does not fit. [any] */
std::vector<uint8_t> encodeGroups(const std::vector<Group>& groups, size_t size);
/** Reads a stored value of size bytes. Nothing (and no error) when the stored length is 0; an error text when
    the value does not decode: a length beyond its room, bad or trailing CBOR, tags, nesting deeper than a
    group list, missing or mistyped keys, an id that is no whole number in the int range. [any] */
struct Decoded {
    std::vector<Group> groups;
    std::string error;
    bool empty = false;
};
Decoded decodeGroups(const uint8_t* data, size_t size);

class Control : public KT_FontControl, public KT_View_MenuDelegate, public KT_View_MouseDelegate {
public:
    static constexpr const char* kTypeName = "Groups";
    static constexpr int kNumGroups = 4;
    static constexpr const char* kIdKey = "ID";
    static constexpr const char* kRenameDialog = "KT_View_Groups.rename";
    /** Broadcast once the view manager has loaded the setup. */
    static constexpr int kMessageViewInitialized = 'K';

    /** Four default groups "Group 0" … "Group 3", no buttons yet. [main] */
    Control(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "Groups" type of the registry (200 × 100, flags 0x1700). [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The font control's reader; in an edit state the buttons follow the margins at once. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** Message 75 (the setup is loaded) builds the buttons anew; then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Port 0: reads the groups back; a value that does not decode is logged and changes nothing. [main] */
    void setParameterValue(int port, const void* value) override;
    void draw(KT_Context* context) override;
    /** Lays the buttons out with the painting context before they paint. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** The view's own presses are not taken, so clicks reach the buttons. */
    bool mouseDown(vec2, int) override { return false; }

    int menuDelegate_performMenu(KT_ViewControl* control, vec2 point, int modifiers) override;
    bool mouseDelegate_doubleClick(KT_ViewControl*, vec2, int) override { return false; }
    /** A group button: selects its group, or ends the selection of the group already selected. [main] */
    bool mouseDelegate_mouseDown(KT_ViewControl* control, vec2 point, int modifiers) override;
    bool mouseDelegate_mouseDrag(KT_ViewControl*, vec2) override { return false; }
    bool mouseDelegate_mouseUp(KT_ViewControl*, vec2) override { return false; }

    /** Encodes the groups into port 0's parameter (which echoes them back here); false when there is no
        parameter or the encoding does not fit (logged). [main] */
    bool groupsToAudioMan();
    /** Removes every occurrence of the module from every group; stores when something changed. [main] */
    void removeModuleFromGroups(const std::string& name);
    /** Whether the group with that id lists the module; std::runtime_error "Group not found" for an id no
        group has. [main] */
    bool isModuleInGroup(int id, const std::string& name) const;

    void createButtons();
    void layoutButtons();
    void updateButtons();
    /** The button of a group id among the line flow's children, null when none; boost::bad_any_cast for an
        "ID" that is no int. [main] */
    static KT_StateButton::Control* findButton(KT_Layout::LineFlow* flow, int id);

    const std::vector<Group>& getGroups() const { return groups; }
    std::vector<Group>& editGroups() { return groups; }
    KT_Layout::LineFlow* getLineFlow() const;

    Delegate* delegate = nullptr;

    float buttonTextMarginH = 4;
    float buttonTextMarginV = 4;
    float lineHeight = 16;
    float buttonsSpacing = 8;
    float buttonsMarginH = 4;
    float buttonsMarginV = 4;
    int32_t buttonsAlignH = 0;
    int32_t buttonsAlignV = 1;

private:
    void styleButton(KT_StateButton::Control* button, int position);
    void logParameterError(const std::string& what) const;

    std::vector<Group> groups;
};

} // namespace KT_View_Groups
