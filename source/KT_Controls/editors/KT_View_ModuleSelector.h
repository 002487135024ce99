#pragma once
// The module selector: the modules of a modular patch grouped under collapsible headers, one button per
// module, for the module grid to install into a slot (state 1: click) or to drag into it (state 2). It reads
// the grid structure and the display-group names through its two ports, builds its content once (a stack
// of headers each folding a line flow of buttons) and slides in and out of its pane. Main thread only.

#include "KT_Clipboard.h"
#include "KT_Layout_ResizePolicy.h"
#include "KT_LayoutClient.h"
#include "KT_ViewControl.h"
#include "KT_ViewDelegates.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct KT_ModuleInfo;
class KT_View_Header;
namespace KT_Layout {
class Stack;
}
namespace KT_StateButton {
class Control;
}

class KT_View_ModuleSelector : public KT_ViewControl,
                               public KT_Layout::ResizeSetable,
                               public KT_EnflateListener,
                               public KT_LayoutClient,
                               public KT_View_MouseDelegate,
                               public KT_Clipboard::Initiator {
public:
    /** Hears which module the user chose: a module index, or -1 for a click beside the buttons. */
    class Delegate {
    public:
        virtual void moduleChosen(int moduleIndex) = 0;

    protected:
        ~Delegate() = default;
    };

    static constexpr const char* kTypeName = "ModuleSelector";
    static constexpr uint32_t kGridCode = 0x47524944; // 'GRID'
    static constexpr int kGridBytes = 780;
    static constexpr int kGridRows = 16;
    static constexpr int kGridColumns = 4;
    static constexpr int kSlotBytes = 12;
    static constexpr int kSlotNameBytes = 8;
    /** A slot flag: the slot does not count as in use. */
    static constexpr int32_t kSlotFree = 2;
    static constexpr int kPendingWidth = 56;
    enum State { kHidden = 0, kInstall = 1, kDrag = 2 };
    enum ItemState { kItemInUse = 0, kItemAvailable = 1, kItemDuringDrag = 2 };
    static constexpr int kMessageLayerChanged = '.';
    static constexpr int kMessagePresetsRefresh = 'G';
    static constexpr int kMessageSetupLoaded = 'K';
    static constexpr int kMessagePresetListChanged = 127;
    static constexpr int kDropSourceOwnView = 2;

    struct Group {
        std::string name;
        KT_View_Header* header = nullptr;
        std::vector<const KT_ModuleInfo*> modules;
    };

    KT_View_ModuleSelector(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_ModuleSelector() override;
    /** Binds the creator to the "ModuleSelector" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The fifteen own records, then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0: a 'GRID' block is copied (at most 780 bytes); anything else is logged and changes nothing.
        Port 1: the group names are read again. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    /** A click beside the buttons reports -1 to the delegate; never taken. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    /** Passed to the parent, so a scroll view around the selector scrolls. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** The edit menu: the selector's name, the base's entries, a separator; shown when it is the own menu.
        [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void draw(KT_Context* context) override;
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** Ignored while the state is 0 (hidden). [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    /** The buttons, headers and layouts are never collected as visible controls. */
    void collectVisibleControls(std::vector<KT_ViewControl*>&, int) override {}

    // The layout client: builds and updates before each repaint.
    void layout() override { prepareLayout(); }
    void prepareLayout();
    // The module buttons' mouse delegate.
    bool mouseDelegate_doubleClick(KT_ViewControl*, vec2, int) override { return false; }
    /** Only available buttons react: a primary press remembers the button (and starts a drag in state 2), a
        secondary press in state 1 offers the module's presets. [main] */
    bool mouseDelegate_mouseDown(KT_ViewControl* control, vec2 point, int modifiers) override;
    bool mouseDelegate_mouseDrag(KT_ViewControl*, vec2) override { return false; }
    /** In state 1 reports the released button's module. [main] */
    bool mouseDelegate_mouseUp(KT_ViewControl* control, vec2 point) override;
    /** Passed on as the selector's own wheel turns are, so a scroll view around it scrolls. [main] */
    bool mouseDelegate_mouseWheel(KT_ViewControl*, float amount, int modifiers) override;
    void enflateStateChanged(KT_View_Header* header) override;
    // The drag source.
    void writeItems(KT_Clipboard::Clipboard* clipboard) override;
    int getAllowedOperations() override { return 5; }
    void handleDragSessionEnded(const std::vector<std::string>&, int) override { mPressed = nullptr; }
    std::string getDragLabel() override;
    DragLabelStyle getDragLabelStyle(const KT_Clipboard::Item& item, float x, float y) override;

    /** Slides in from the right of the parent pane and shows the pane. [main] */
    void showAnimated();
    /** Slides out to the right; at the end the pane is hidden and the state returns to 0. [main] */
    void hideAnimated();
    void setupFinished();
    void buildContent();
    void updateItemStates();
    /** The group names from the display-groups text (the engine's; else the one handed in) and the modules
        of the grid copy in them. [main] */
    void setDisplayGroups(const void* handed = nullptr);
    /** The module-info record of the pressed button, or null. */
    const KT_ModuleInfo* getPressedModuleInfo() const;

    const std::vector<Group>& getGroups() const { return mGroups; }
    KT_StateButton::Control* findItem(const std::string& shortName) const;
    KT_Layout::Stack* getStack() const;
    const uint8_t* getGridCopy() const { return mGrid; }

    int state = kHidden;
    Delegate* delegate = nullptr;

private:
    KT_View_Header* createGroup(const Group& group);
    KT_View_Header* createHeader(const std::string& name);
    KT_ViewControl* createLineFlow(const std::string& name);
    KT_StateButton::Control* createModuleItem(const std::string& shortName, int moduleIndex);
    void styleModuleItem(KT_StateButton::Control* button);
    /** Splits the display-groups text at commas, reading no further than its parameter's data. */
    std::vector<std::string> readGroupNames(const void* value) const;

    float mLineHeight = 16;
    float mItemSpacing = 4;
    float mItemHeight = 14;
    float mTextMarginH = 2;
    float mTextMarginV = 2;
    float mFontSize = 9;
    float mFontVOffset = -2;
    float mSeparatorLineSize = 1;
    int32_t mSeparatorLineAlign = 0;
    int32_t mHeaderAlignment = 0;
    int32_t mHeaderTrianglePosition = 0;
    float mHeaderFontSize = 10;
    float mHeaderFontVOffset = -2;
    float mHeaderLineSize = 1;
    float mContentFontSize = 10;

    bool mRebuildPending = false;
    bool mItemStatesPending = false;
    bool mLastSeenVisible = false;
    uint8_t mGrid[kGridBytes] = {};
    std::vector<Group> mGroups;
    std::map<std::string, KT_StateButton::Control*> mItems;
    KT_StateButton::Control* mPressed = nullptr;
    vec2 mPressPoint {};
};
