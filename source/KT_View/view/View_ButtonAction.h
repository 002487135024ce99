#pragma once
// Button actions: a control that offers operations carries a provider part
// holding named actions; a button names the providing control and the action
// in its setup script ("buttonAction" = "<control>-><action>") and performs
// every action of that name when pressed. Main thread only.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class KT_ViewMan;
class View_AbstractButtonActionProvider;
namespace KT_Menu {
class Menu;
}

/** One named operation of a provider control; owned by its provider. */
class View_ButtonAction {
public:
    /** Stores provider and flag, then names the action. [main] */
    View_ButtonAction(View_AbstractButtonActionProvider* provider, const std::string& name, bool byType);
    virtual ~View_ButtonAction();
    View_ButtonAction(const View_ButtonAction&) = delete;
    View_ButtonAction& operator=(const View_ButtonAction&) = delete;

    /** What the action does. [main] */
    virtual void perform() = 0;

    /** name := the text; id := the provider's type (by type) or name, ":" and the name. [main] */
    void setName(const std::string& name);
    const std::string& getName() const { return mName; }
    const std::string& getId() const { return mId; }
    View_AbstractButtonActionProvider* getProvider() const { return mProvider; }
    bool isByType() const { return mByType; }

private:
    View_AbstractButtonActionProvider* mProvider;
    std::string mId;
    std::string mName;
    bool mByType;
};

/** The part of a control class that offers actions; a control hands it out through
    KT_ViewControl::getButtonActionProvider. */
class View_AbstractButtonActionProvider {
public:
    View_AbstractButtonActionProvider() = default;
    /** Deletes every held action. [main] */
    virtual ~View_AbstractButtonActionProvider();
    View_AbstractButtonActionProvider(const View_AbstractButtonActionProvider&) = delete;
    View_AbstractButtonActionProvider& operator=(const View_AbstractButtonActionProvider&) = delete;

    /** Appends every held action, in creation order, without clearing the vector. [main] */
    virtual void getButtonActions(std::vector<View_ButtonAction*>& out);
    /** The providing control's name. [main] */
    virtual const char* getProviderName() = 0;
    /** The providing control's type name. [main] */
    virtual const char* getProviderType() = 0;

protected:
    /** Takes ownership of an action and returns it. [main] */
    View_ButtonAction* addAction(std::unique_ptr<View_ButtonAction> action);

    std::vector<std::unique_ptr<View_ButtonAction>> mActions;
};

/** The button side: binds to the actions a "buttonAction" property names and performs them. */
class View_ButtonActionClient {
public:
    /** Longest control or action name kept from the property. */
    static constexpr size_t kMaxNameLength = 30;

    View_ButtonActionClient() = default;
    virtual ~View_ButtonActionClient();
    View_ButtonActionClient(const View_ButtonActionClient&) = delete;
    View_ButtonActionClient& operator=(const View_ButtonActionClient&) = delete;

    /** Reads "<control>-><action>": finds the control by name from the view manager's root and binds
        every action of its provider with that name. A value without "->" or a control that is not found
        is logged and binds nothing; the value is kept either way. [main] */
    void setButtonActionProperty(KT_ViewMan* viewMan, const char* value);
    /** The owning control's name. [main] */
    virtual const char* getClientName() = 0;
    /** Binds one more action (duplicates are kept). [main] */
    virtual void addButtonAction(View_ButtonAction* action);
    /** Unbinds the first binding of the action when it is bound, else binds it at the end. [main] */
    void toggleButtonAction(View_ButtonAction* action, KT_ViewMan* viewMan);
    /** Writes one "buttonAction" line per bound action that a control of the tree still offers; an action
        or provider name holding "->" cannot be read back and is logged and left out. [main] */
    void writeButtonActions(std::FILE* file, KT_ViewMan* viewMan);
    /** The actions of every provider of the tree but the one named like this client (depth first, children
        before following siblings), each listed once, their full ids rebuilt. [main] */
    std::vector<View_ButtonAction*> listOfferedActions(KT_ViewMan* viewMan);
    /** The "Button Actions" submenu of a menu model: one checkable item per offered action (its full id),
        checked while bound; choosing one toggles it. [main] */
    void addButtonActionsMenu(KT_Menu::Menu* menu, KT_ViewMan* viewMan);
    /** The same submenu in the view manager's numbered menu 0: items with the id, the action as data,
        checkable and checked while bound. [main] */
    void addButtonActionsMenuItems(KT_ViewMan* viewMan, int itemId);
    /** Performs the bound actions in binding order; an action that no provider control of the tree hands
        out any more (its provider was deleted) is dropped with a log line instead. [main] */
    void performButtonActions(KT_ViewMan* viewMan);
    /** Forgets every bound action. [main] */
    void clearButtonActions() { mBound.clear(); }

    const std::vector<View_ButtonAction*>& getBoundButtonActions() const { return mBound; }
    /** The property as it was last set ("" when never). */
    const std::string& getButtonActionProperty() const { return mProperty; }
    const std::string& getProviderControlName() const { return mProviderName; }
    const std::string& getActionName() const { return mActionName; }

private:
    /** The bound actions a provider of the tree still offers; the rest are dropped with a log line. */
    std::vector<View_ButtonAction*> liveActions(KT_ViewMan* viewMan);
    bool isBound(const View_ButtonAction* action) const;

    std::string mProperty;
    std::string mProviderName;
    std::string mActionName;
    std::vector<View_ButtonAction*> mBound;
};
