#pragma once
// The user in front of an open editor: opens the headless view manager's host
// view (the editor counts as open), and while a message box is drawn over it
// records what the box shows and presses the button with the given label.

#include "KT_DialogBuilder.h"
#include "KT_Headless_ViewMan.h"
#include "KT_MessageBox.h"
#include "PlatformRunLoop.h"

#include <string>
#include <vector>

namespace kt_test {

class DrawnQuestions {
public:
    /** What one drawn box showed: its title, its labels' lines and its buttons in the caller's order. */
    struct Box {
        std::string title;
        std::vector<std::string> lines;
        std::vector<std::string> buttons;
        /** The text's lines after the title, joined by spaces (the box breaks long lines at spaces). */
        std::string text() const
        {
            std::string all;
            for (size_t i = 1; i < lines.size(); ++i)
                all += (i > 1 ? " " : "") + lines[i];
            return all;
        }
    };

    explicit DrawnQuestions(KT_Headless_ViewMan& viewMan)
        : mViewMan(viewMan)
    {
        mViewMan.openHostView();
        KT_Dialog::setAlertAnswerer([this](const KT_Dialog::Alert&) { return pressOnDrawnBox(); });
    }
    ~DrawnQuestions()
    {
        KT_Dialog::setAlertAnswerer(nullptr);
        mViewMan.closeHostView();
    }
    DrawnQuestions(const DrawnQuestions&) = delete;
    DrawnQuestions& operator=(const DrawnQuestions&) = delete;

    /** The label of the button pressed on every box from now on ("" presses nothing). */
    std::string press;
    std::vector<Box> boxes;

private:
    int pressOnDrawnBox()
    {
        const KT_Dialog::DrawnBox* drawn = mViewMan.getDialogBox();
        if (!drawn)
            return -1; // nothing over the editor: the box was not drawn, nobody can press
        Box box { drawn->title, {}, {} };
        // The buttons sit in a row with the first at the trailing edge.
        for (const auto& control : drawn->subviews) {
            if (control->kind == KT_Dialog::DrawnControl::Kind::Label)
                box.lines.push_back(control->title);
            else if (control->kind == KT_Dialog::DrawnControl::Kind::PushButton)
                box.buttons.insert(box.buttons.begin(), control->title);
        }
        boxes.push_back(box);
        for (size_t i = 0; i < box.buttons.size(); ++i)
            if (box.buttons[i] == press)
                return static_cast<int>(i);
        return -1;
    }

    KT_Headless_ViewMan& mViewMan;
};

/** Presses the button with the label on the box drawn over the view manager's host view; false when no box is
    up or it has no such button. */
inline bool pressOnBox(KT_Headless_ViewMan& viewMan, const std::string& label)
{
    const KT_Dialog::DrawnBox* box = viewMan.getDialogBox();
    if (!box)
        return false;
    for (const auto& control : box->subviews)
        if (control->kind == KT_Dialog::DrawnControl::Kind::PushButton && control->title == label && control->action) {
            control->action(*control); // ends the box: nothing of it is touched afterwards
            return true;
        }
    return false;
}

/** The user in front of an editor with no answerer standing in: whenever a nested loop waits (for a box, or
    for the box before it to go), the title of the box up is recorded and its button with the label pressed
    ("OK" when it has none such, as a note has). Boxes that stay up without a nested loop are seen only once
    something waits behind them. */
class NestedLoopUser {
public:
    explicit NestedLoopUser(KT_Headless_ViewMan& viewMan)
        : mViewMan(viewMan)
        , mObserver([this] { look(); })
    {
        platform::RunLoop::current().addObserver(mObserver, platform::RunLoopMode::EventTracking);
    }
    ~NestedLoopUser() { mObserver.invalidate(); }
    NestedLoopUser(const NestedLoopUser&) = delete;
    NestedLoopUser& operator=(const NestedLoopUser&) = delete;

    std::string press = "OK";
    std::vector<std::string> titles;

private:
    void look()
    {
        const KT_Dialog::DrawnBox* box = mViewMan.getDialogBox();
        if (!box)
            return;
        titles.push_back(box->title);
        if (!pressOnBox(mViewMan, press))
            pressOnBox(mViewMan, "OK");
    }

    KT_Headless_ViewMan& mViewMan;
    platform::RunLoopObserver mObserver;
};

} // namespace kt_test
