#pragma once
// The MIDI assignment pane ("MidiAssignMenu"): a table of the plug-in's MIDI
// controller assignments (the editor's MidiAssignMap) with parameter, channel,
// controller, mode and type columns and a delete cell, plus a pending new row.
// It never writes the assignment file: every change goes as an InterCom text
// to "Preferences", and the engine's "MIDI_ASSIGN_MAP_CHANGED" announcement (or
// the file-version poll) reloads the map. Main thread only.

#include "KT_MIDIAssign.h"
#include "KT_View_AbstractTableControl.h"

#include <string>
#include <vector>

struct KT_parameter;

class KT_View_MidiAssignMenu : public KT_View_AbstractTableControl {
public:
    static constexpr const char* kTypeName = "MidiAssignMenu";
    enum Column : int { kColParameter = 0, kColChannel, kColController, kColMode, kColType, kColDelete };
    static constexpr int kPollTicks = 25;

    KT_View_MidiAssignMenu(KT_ViewMan* viewMan, const KT_Rect* bounds, std::vector<AbstractTableColumn*> columns,
        std::vector<TableToolbarButton*> buttons);
    /** The registry's creator: the six columns, "Add" and "Delete All", the "Control A/B make default"
        action. */
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "MIDI_ASSIGN_MAP_CHANGED" with a new version reloads the map. */
    void receiveCom(const char* subject, const char* text) override;
    void mouseDrag(vec2 point, int modifiers) override;
    /** A drag that changed an existing row is reported here, once. */
    void mouseUp(vec2 point, int modifiers) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void setVisible(bool visible, int layers, bool withSiblings) override;
    void copySettingsTo(KT_ViewControl*) override {}
    /** A "Last Clicked" mode of the template goes back to "normal" first. */
    void setNewRowVisible(bool show) override;
    int getNumRows() override;
    void updateRows() override {}

    /** Shows the skin's delete-all pane (when hidden and there are rows); else logs. */
    void deleteAllMidiAssigns();
    void saveCurrentControlAB_asDefault();

    /** The editor's map; null without a preference store. */
    MidiAssignMap* getMap();
    /** Row r: map entry r, the template for r = number of entries, else null. */
    MidiAssignMap::Assign* rowRecord(int row);
    MidiAssignMap::Assign& getNewRowTemplate() { return mNewRowTemplate; }
    /** The parameter cell's text of the row. */
    std::string parameterText(int row);
    /** The cell text of an enumerated column (channel, controller, mode, type) of the row. */
    std::string cellText(int column, int row);
    using KT_ViewControl::getAssignableParameters; // the base's forms stay callable beside this one
    const std::vector<KT_parameter*>& getAssignableParameters() const { return mAssignable; }
    const std::vector<std::string>& getModuleNames() const { return mModuleNames; }
    int getModeLast() const { return mModeLast; }
    int getLastFileVersion() const { return mLastFileVersion; }

    /** An announced file version: a whole decimal number, blanks after it allowed; false otherwise. */
    static bool readVersion(const char* text, int& version);

    // Used by the columns' interactions.
    void openParameterMenu(vec2 point, int row);
    void openEnumMenu(vec2 point, int column, int row);
    void deleteRow(int row);
    /** "%d->line" of the row to "Preferences". */
    void sendRowChanged(int row);

private:
    void buildParameterLists();
    void send(const char* subject, const std::string& text);
    void reload(int version);

    bool mDragChanged = false;
    MidiAssignMap::Assign mNewRowTemplate {};
    int mTypeFirst = 0, mTypeLast = 3;
    int mModeFirst = 1, mModeLast = 3;
    int mTimerCount = 0;
    int mLastFileVersion = -1;
    std::vector<KT_parameter*> mAssignable;
    std::vector<std::string> mModuleNames;
    std::vector<std::string> mFlatModuleNames;
    uint8_t mOverlayMemory[3] = {};
};
