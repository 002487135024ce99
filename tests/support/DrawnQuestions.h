#pragma once
// The user in front of an open editor: opens the headless view manager's host
// view (the editor counts as open), and while a message box is drawn over it
// records what the box shows and presses the button with the given label.

#include "KT_DialogBuilder.h"
#include "KT_Headless_ViewMan.h"
#include "KT_MessageBox.h"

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

} // namespace kt_test
