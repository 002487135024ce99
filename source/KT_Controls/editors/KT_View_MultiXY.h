#pragma once
// The multi XY pad ("MultiXY"): eight handles on one pad, each moving an X and a Y parameter; a State
// port per handle may switch it off, a FocusedXY port names the focused handle, and two data ports let
// the engine supply a context menu of named commands (32-byte records) and receive the chosen command's
// 4-byte word. Main thread.

#include "KT_Commands.h"
#include "KT_ViewControl.h"

#include <functional>
#include <string>
#include <vector>

namespace KT_Menu {
class Menu;
}

class KT_View_MultiXY : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MultiXY";
    static constexpr int kNumHandles = 8;
    /** A named-command record: the word, then a zero-ended text in 28 bytes. */
    static constexpr int kRecordSize = 32;
    static constexpr int kTextSize = 28;
    enum State { kDisabled = 0, kNormal = 1, kHighlighted = 2, kAbsent = 3 };
    using CommandCallback = std::function<void(KT_Commands::Command, const std::string&)>;

    /** Binds the creator into the control registry's "MultiXY" row. [main] */
    static void registerType();
    KT_View_MultiXY(KT_ViewMan* viewMan, const KT_Rect* bounds);

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Steps the focus to the next normal handle in the wheel's direction. [main] */
    void mouseWheel(float amount, int modifiers) override;
    void draw(KT_Context* context) override;
    /** In MIDI-learn mode the pad offers its assignable parameters. */
    bool acceptsMidiLearnClick() override { return true; }

    /** Builds the context menu, opens it at the point and answers the view manager's result. [main] */
    int createAndExecContextMenu(vec2 point, int modifiers);
    /** The named commands of the menu port's data parameter; a choice goes to the command port. [main] */
    void addMenuItemsFromPort(KT_Menu::Menu& menu, int menuPort, int commandPort);
    /** Menu entries from count records of bytes (32 each); a chosen entry calls the callback. [any] */
    static void addMenusFromNamedCommands(KT_Menu::Menu& menu, const uint8_t* records, int count,
        const CommandCallback& callback);
    /** Sends the word to the port's 4-byte data parameter; refusals are logged and change nothing. [main] */
    void callCommand(int port, KT_Commands::Command command, const std::string& text);

    int handleState(int handle);
    /** Control-local centre of a handle. */
    vec2 handlePosition(int handle);
    /** The handle under an editor point, topmost first; -1 for none. */
    int findHandleAt(vec2 point);
    /** Clamps, rounds (hundredths in a fine drag, else whole units), sends and shows the values. */
    void setHandlePosition(int handle, float x, float y);
    std::vector<int> getDrawOrder();

    int xPort(int handle) const { return kNumHandles + 1 + 2 * handle; }
    int yPort(int handle) const { return kNumHandles + 2 + 2 * handle; }
    int statePort(int handle) const { return 1 + handle; }
    int getCurrentHandle() const { return mCurrentHandle; }
    bool isDragging() const { return mDragging; }
    /** The value text of display record 0 for a pair: "+100.0/+12.3". [any] */
    static std::string hintText(float x, float y);

private:
    bool bound(int port) { return getParamInfo(port) != nullptr; }
    int presentCount(int& only);
    void makeCurrent(int handle);
    int focusedHandle();
    void applyDrag(vec2 point);
    void drawHandle(KT_Context* context, int handle);

    float mHandleRadius = 10;
    float mBorderOffset = 0;
    bool mAllowDisable = false;
    int mNumHandles = kNumHandles;
    bool mFineDrag = false;
    int mDragHandle = -1;
    vec2 mDragStartHandlePos { 0, 0 };
    vec2 mDragStartMouse { 0, 0 };
    float mDragStartValue[2] {};
    bool mDragging = false;
    int mCurrentHandle = 0;
    // Built per instance from the handle count and handed to the control base.
    char mColourSlotNames[kNumHandles][32] {};
    char mGraphicSlotNames[kNumHandles + 2][32] {};
    KT_PortDescriptor mPortDescriptors[3 * kNumHandles + 3] {};
};
