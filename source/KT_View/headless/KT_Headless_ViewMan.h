#pragma once
// A view manager without a window, for tests and tools: menus are answered by a
// scripted chooser.

#include "KT_ViewMan.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class KT_Headless_ViewMan : public KT_ViewMan {
public:
    /** Over the view interface (not owned); the registry holds the built-in control types. [main] */
    explicit KT_Headless_ViewMan(KT_View_Interface* viewInterface);
    ~KT_Headless_ViewMan() override;

    /** Picks an entry of the menu being popped up: its entry number, or -1 for none. */
    using MenuChooser = std::function<int(const std::vector<MenuItem>& items)>;
    /** Answers every menu that pops up from now on (empty: nothing is chosen). [main] */
    void setMenuChooser(MenuChooser chooser) { mMenuChooser = std::move(chooser); }
    /** Asks the chooser and hands its choice to performMenu, logging a choice nobody handled. [main] */
    int popUpMenu() override;
    /** Records the InterCom messages addressed to the view manager. [main] */
    void receiveCom(const char* subject, const char* text) override
    {
        receivedComs.emplace_back(subject ? subject : "", text ? text : "");
    }
    std::vector<std::pair<std::string, std::string>> receivedComs;

    /** How many menus popped up so far. */
    int getPopUpCount() const { return mPopUpCount; }

private:
    MenuChooser mMenuChooser;
    int mPopUpCount = 0;
};
