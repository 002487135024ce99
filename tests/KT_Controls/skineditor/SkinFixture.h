#pragma once
// A headless editor with the skin editor's option on: a top pane, the root view
// the GUI reset makes in it, and helpers to place cells and read menus.

#include "KT_RootView.h"
#include "KT_SkinEditor.h"
#include "KT_View_EditMenus.h"

#include "ViewFixture.h"

#include <map>
#include <string>
#include <vector>

/** Notes the keys it is handed (and passes them on when asked) and every rectangle invalidated. */
class RecordingViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    int handleKeyEvent(int key, int modifiers) override
    {
        keys.push_back(key);
        return passKeys ? KT_Headless_ViewMan::handleKeyEvent(key, modifiers) : 1;
    }
    void invalidateRect(const KT_Rect& rect) override
    {
        ++invalidations;
        KT_Headless_ViewMan::invalidateRect(rect);
    }
    std::vector<int> keys;
    bool passKeys = true;
    int invalidations = 0;
};

/** Notes every message it hears. */
class Listener : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        heard.push_back({ message, data });
        TestControl::receiveMessage(sender, message, value, data);
    }
    int count(int message) const
    {
        int n = 0;
        for (auto& h : heard)
            n += h.first == message;
        return n;
    }
    std::vector<std::pair<int, void*>> heard;
};

/** A control holding an integer a cell may be bound to. */
class Holder : public Listener {
public:
    using Listener::Listener;
    int32_t number = 0;
};

/** One entry of a menu that popped up: its text, flags and the title of the submenu it is in ("" top). */
struct ShownItem {
    std::string text;
    int flags;
    std::string in;
};

class SkinFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_SkinEditor::registerTypes();
        ViewFixture::SetUp();
        auto* recording = new RecordingViewMan(viewInterface.get());
        viewMan.reset(recording);
        vm = recording;
        KT_ProcessDescription d = viewMan->getPluginInfo();
        d.editorEnabled = true;
        viewMan->setPluginInfo(d);
        top = make({ 0, 0, 1000, 600 });
        viewMan->clearSetup();
        root = dynamic_cast<KT_RootView*>(viewMan->getEditRoot());
        ASSERT_NE(root, nullptr);
    }
    /** A visible cell of that name in the parent (the top pane by default), out of edit mode. */
    KT_View_EditMenus* cell(const char* name = "cell", KT_ViewControl* parent = nullptr)
    {
        auto* c = place<KT_View_EditMenus>({ 10, 10, 64, 12 }, parent ? parent : top);
        c->setName(name);
        return c;
    }
    /** Every entry of the menus that pop up during the call with the submenu each sits in; the first entry
        with the text to choose (in the submenu titled so, when given) is chosen. */
    std::vector<ShownItem> shown(const std::function<void()>& open, const char* choose = nullptr,
        const char* chooseIn = nullptr)
    {
        std::vector<ShownItem> out;
        vm->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            std::map<int, std::string> titles;
            for (const KT_MenuItem& item : items)
                if (item.flags & KT_ViewMan::kFlagSubMenu)
                    titles[item.id] = item.text ? item.text : "";
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                const KT_MenuItem& item = items[i];
                if (item.flags & KT_ViewMan::kFlagSubMenu)
                    continue;
                const int menu = item.menuNumber();
                ShownItem s { item.text ? item.text : "", item.flags, menu ? titles[menu] : "" };
                if (chosen < 0 && choose && s.text == choose && (!chooseIn || s.in == chooseIn))
                    chosen = int(i);
                out.push_back(s);
            }
            return chosen;
        });
        open();
        vm->setMenuChooser({});
        return out;
    }
    static bool has(const std::vector<ShownItem>& items, const std::string& text, const std::string& in = "*")
    {
        for (const ShownItem& s : items)
            if (s.text == text && (in == "*" || s.in == in))
                return true;
        return false;
    }

    RecordingViewMan* vm = nullptr;
    KT_ViewControl* top = nullptr;
    KT_RootView* root = nullptr;
};
