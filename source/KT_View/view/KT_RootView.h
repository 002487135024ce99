#pragma once
// The control named "root" under which a loaded skin lives, and the in-place
// GUI editor's own tools on it: the edit background and grid, snapping of
// dragged controls to the grid, the root edit menu, the strip of tool buttons
// along its bottom edge (each stands for a key command of the view manager) and
// the grid, transform and clone-array settings it binds to cells of the tool
// windows. The view manager makes one at every GUI reset. Main thread only.

#include "KT_View_IPreferenceListener.h"
#include "KT_ViewControl.h"

#include <cstdint>
#include <vector>

/** The clone modes by index: "empty instance", "Param +1" .. "Param +16", "next Module"; a 19th cell ("eek")
    ends the table and is never offered. */
extern const char cloningModeNames[19][32];
constexpr int kNumCloningModes = 18;

class KT_RootView : public KT_ViewControl {
public:
    static constexpr int kNumButtons = 10;
    static constexpr float kStripHeight = 24;
    /** Messages: 65 toggles the grid, 75 a tool window was shown (bind the cells), 78 a click on the empty
        background (broadcast), 77 a key text for the view manager (broadcast), 110 a cell changed its int. */
    static constexpr int kMessageToggleGrid = 65;
    static constexpr int kMessageToolWindowShown = 75;
    static constexpr int kMessageKeyText = 77;
    static constexpr int kMessageBackgroundClick = 78;
    static constexpr int kMessageCellChanged = 110;
    /** The edit-state bit only the root view carries. */
    static constexpr int32_t kEditRootBit = 0x400000;
    /** Command kind of the root menu's own items. */
    static constexpr int kMenuKindControlSpecific = 5;

    KT_RootView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** None: the root view writes no CONTROL line and no script can make one. */
    const char* getTypeName() const override { return nullptr; }
    bool isNamingScope() const override { return true; }
    /** The selected controls below it, as the editor's selection counts them: one inside a selected
        control is not counted again. */
    int getEditSelectionCount() const;

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    void listenerValueChanged(int slot, const void* value) override;
    /** A button of the strip sends its key to the view manager; elsewhere the background click is
        broadcast. Never captures. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** The edit background, while the root view is in edit mode. */
    void drawOverlay(KT_Context* context) override;
    /** The grid over the controls, while in edit mode and shown. */
    void drawPostOverlay(KT_Context* context) override;

    /** While the grid shows: the offset that puts each coordinate of the point back onto the grid line
        below it (towards zero) when it lies less than 8 pixels past it; whether one was set. Otherwise
        false and the offset untouched. [main] */
    bool snapToGrid(vec2 point, vec2& offset) const;
    /** The index of the strip button at the point (edges inclusive, first match wins); -1 for none. */
    int buttonAt(vec2 point) const;

    int32_t gridSpacing = 20;
    int32_t showGrid = 0;
    int32_t cloneArrayCount = 8;
    int32_t transformX = 0;
    int32_t transformY = 0;
    int32_t transformW = 100;
    int32_t transformH = 100;
    std::vector<const char*> buttonLabels;
    std::vector<int32_t> buttonKeys;

private:
    void toggleGrid();
    void bindToolCells();
};
