#pragma once
// A host for dialog tests: holds the modal handler like a view manager, has an
// editor view of 600 x 400 that records the box shown over it, and translates
// by upper-casing.

#include "KT_DialogBuilder.h"
#include "KT_DialogHost.h"
#include "KT_FileArchive.h"

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DialogTestHost : public KT_Dialog::Host, public KT_Dialog::DialogView {
public:
    std::unique_ptr<KT_Dialog::Delegate> held;
    KT_Dialog::DrawnBox* shown = nullptr;
    bool hasView = true;
    bool translates = false;
    std::function<std::unique_ptr<KT_FileArchive::Reader>()> reader;

    ~DialogTestHost() override { held.reset(); }

    /** Every key translate was asked for, in order. */
    std::vector<std::string> asked;

    std::string translate(const char* key) override
    {
        std::string t = key ? key : "";
        asked.push_back(t);
        if (translates)
            for (char& c : t)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    }
    KT_Dialog::Delegate* setModalHandler(std::unique_ptr<KT_Dialog::Delegate> handler) override
    {
        held = std::move(handler);
        return held.get();
    }
    void releaseModalHandler() override { held.reset(); }
    std::unique_ptr<KT_FileArchive::Reader> getDialogReader() override { return reader ? reader() : nullptr; }
    KT_Dialog::DialogView* getDialogView() override { return hasView ? this : nullptr; }

    KT_Rect frame() const override { return { 0, 0, 600, 400 }; }
    void addDialogBox(KT_Dialog::DrawnBox& box) override { shown = &box; }
    void removeDialogBox(KT_Dialog::DrawnBox& box) override
    {
        if (shown == &box)
            shown = nullptr;
    }

    KT_Dialog::Impl::CocoaDelegate* builder() const { return dynamic_cast<KT_Dialog::Impl::CocoaDelegate*>(held.get()); }
    /** The shown control whose title or text is the text; null when none. */
    KT_Dialog::DrawnControl* control(const std::string& title) const
    {
        if (!shown)
            return nullptr;
        for (const auto& c : shown->subviews)
            if (c->title == title || c->stringValue() == title)
                return c.get();
        return nullptr;
    }
    /** A key to the held builder, as the view manager routes it. */
    bool key(unsigned code, unsigned modifiers = 0) { return held ? held->handleKeyEvent(code, modifiers) : false; }
};
