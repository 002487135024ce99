#pragma once
// The editor's general button ("Button On-Off"): a two-state switch of an
// integer parameter (on value, else the parameter's minimum), a push button that
// stays on for at least three ticks, a slave of a master button over one
// parameter (radio behaviour), the opener of a client pane, a command button
// whose four-character action code goes to the view manager ('_lnk' opens the
// on text as a link, '_web' the help menu), and the trigger of the named actions
// other controls offer. The roles combine freely. Masters and client panes are
// held as references that read as none once that control is gone. Main thread
// only.

#include "KT_ViewControl.h"
#include "View_ButtonAction.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KT_View_MenuDelegate;
class KT_View_Pane;
struct KT_ProcessDescription;

class KT_View_Button : public KT_ViewControl, public View_ButtonActionClient {
public:
    static constexpr const char* kTypeName = "Button On-Off";
    static constexpr int32_t kActionLink = 0x5F6C6E6B; // '_lnk'
    static constexpr int32_t kActionWeb = 0x5F776562;  // '_web'
    static constexpr int kMessageMasterValue = 47;
    static constexpr int kTextCell = 128;
    /** Ticks a push button stays on at least. */
    static constexpr int kPushTicks = 3;
    /** Indices of the state values (setState). */
    enum State : int { kOff = 0, kMaximum, kDefault, kValue, kOnValue };
    /** UI-editor menu ids of the numbered form: command 5 with the setting's number, command 16 attaches. */
    static constexpr int kMenuActionCode = 0x10005;
    static constexpr int kMenuButtonAction = 0x20005;
    static constexpr int kMenuPushOnly = 0x640005;
    static constexpr int kMenuValueToString = 0x10010;

    KT_View_Button(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Leaves the timer chain. [main] */
    ~KT_View_Button() override;
    /** Binds the creator to the "Button On-Off" row of the control-type registry. [main] */
    static void registerType();

    /** 75: a bound button with a client pane shows or hides it from the value; 47 from its own master: the
        master's value. Then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** "isMaster" and "onValue" (within the master's range, else its own). [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 takes the parameter's range and default and its value names (unless a named converter is
        set); port 1 takes port 0's converter; then the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0 only: the shown value; a master tells its slaves, a client pane follows. [main] */
    void setParameterValue(int port, const void* value) override;
    /** Port 0: the button's own value hint. [main] */
    void showValueHint(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    /** Push timing and the reset of a button whose client pane went away or was hidden. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The copy of a master is a slave of it. [main] */
    KT_ViewControl* clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy) override;
    void copySettingsTo(KT_ViewControl* target) override;
    /** The base's lines, then "clientpane", "master", "ActionID", "PushOnly" and the button actions. */
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool acceptsMidiLearnClick() override { return true; }
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;
    const char* getClientName() override { return getName(); }

    /** Both texts, push mode and action code, for buttons made in code; the action list stays. Texts are
        cut to 127 bytes at a character boundary. [main] */
    void setButtonAction(int32_t actionCode, const char* text, bool pushOnly);
    /** value := state value of the index (0 off ... 4 on value), then the value hint; other indices do
        nothing. [main] */
    void setState(int index);
    /** Publishes the port-0 parameter and its value name as display record 0. [main] */
    void showValueHint();
    /** The help menu (empty for now); the pop-up's answer. [main] */
    int performContextMenu(vec2 point, int modifiers);
    /** The product's user guide: "<sub name> user guide.pdf" in the documentation folder, else the folder's
        only entry whose path holds "user guide.pdf"; none without the folder or with several. [main] */
    std::optional<std::string> findUserGuide() const;
    /** "product: <main> plugin: <sub> version: a.b.c branch: <branch> hash: <10 hex> (<40 hex>)". [any] */
    static std::string buildInformation(const KT_ProcessDescription& description);
    /** One action per entry of the view manager's action table; a choice sets the action code. [main] */
    void addOldActionsEditMenu(KT_Menu::Menu* menu);
    void setMenuDelegate(KT_View_MenuDelegate* delegate) { mMenuDelegate = delegate; }

    bool isOn() const { return mStateValues[kValue] == mStateValues[kOnValue]; }
    float getStateValue(int index) const { return mStateValues[size_t(index)]; }
    void setOnValue(float value) { mStateValues[kOnValue] = value; }
    bool isPushOnly() const { return mPushOnly != 0; }
    int32_t getActionCode() const { return mActionCode; }
    bool isMaster() const { return mIsMaster; }
    void setMaster(KT_View_Button* master) { mMaster.reset(master); }
    KT_View_Button* getMaster() const { return mMaster.get(); }
    void setMasterFlag(bool on) { mIsMaster = on; }
    KT_View_Pane* getClientPane() const;
    void setClientPane(KT_View_Pane* pane);
    const char* getOnText() const { return mOnText; }
    const char* getOffText() const { return mOffText; }
    using KT_ViewControl::getValueNames; // the base's forms stay callable beside this one
    const std::vector<std::string>& getValueNames() const { return mValueNames; }
    int getPushCountdown() const { return mPushCountdown; }

private:
    /** Shows or hides the client pane from the value (a shown pane with a z-order is listed again). */
    void followValueWithPane();
    void sendOff();

    std::array<float, 5> mStateValues { 0, 1, 0, 0, 1 };
    char mOffText[kTextCell] = "Off";
    char mOnText[kTextCell] = "On";
    int32_t mTextAlignH = 1;
    int32_t mTextAlignV = 1;
    static constexpr float kDefaultFontSize = 9;
    float mFontSize = kDefaultFontSize;
    float mTextOffsetY = -2;
    int32_t mPushOnly = 0;
    int32_t mActionCode = 0;
    KT_ControlRef<KT_View_Pane> mClientPane;
    bool mIsMaster = false;
    KT_ControlRef<KT_View_Button> mMaster;
    int mPushCountdown = 0;
    bool mPaneShown = false;
    std::vector<std::string> mValueNames;
    KT_View_MenuDelegate* mMenuDelegate = nullptr;
};
