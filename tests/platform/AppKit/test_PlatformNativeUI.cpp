/*
 * Turns lists of panel records into control layouts, and plays queued answers through a scripted
 * port in place of a person at a menu, field or panel. Records measure y downwards from the top of
 * the box, while the resulting frames measure upwards from its bottom, so the expected values are
 * flipped. The port takes its answers in order and reports them by return value or callback, using
 * an offscreen view.
 */
#include "PlatformHostView.h"
#include "PlatformNativeUI.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Each record holds a kind, x, y, width, height, title and tag. Kind 1 gives the box and its
// title, and kind 0 ends the list.
std::vector<PanelItem> singleLine()
{
    return {
        { 1, 0, 0, 300, 104, "text input", 0 },
        { 4, 12, 36, 276, 24, "text input", 2 },
        { 2, 192, 72, 96, 24, "Apply", 2 },
        { 3, 96, 72, 96, 24, "Cancel", 1 },
        { 0, 0, 0, 0, 0, "eol", 0 },
    };
}

void expectRect(const cg::Rect& r, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_DOUBLE_EQ(r.w, w);
    EXPECT_DOUBLE_EQ(r.h, h);
}

} // namespace

TEST(PanelLayout, SingleLinePanelBoxFramesLabelAndKeyLoop)
{
    const std::optional<PanelLayout> layout = layoutPanel(singleLine(), 600, 400);
    ASSERT_TRUE(layout);
    // The 300 by 104 box is centred at 150, 148 and then moved and enlarged, which gives 141, 161,
    // 318 and 130.
    expectRect(layout->box, (600 - 300) / 2.0 - 9, (400 - 104) / 2.0 + 13, 318, 130);
    EXPECT_EQ(layout->title, "text input");
    ASSERT_EQ(layout->controls.size(), 4u);
    const PanelControl& field = layout->controls[0];
    EXPECT_EQ(field.kind, PanelControl::Kind::Field);
    // The flip is box height less y less height: 104 - 36 - 24 = 44.
    expectRect(field.frame, 12, 104 - 36 - 24, 276, 24);
    EXPECT_EQ(field.tag, 2);
    const PanelControl& label = layout->controls[1];
    EXPECT_EQ(label.kind, PanelControl::Kind::Label);
    // No record describes this label; the layout adds it with its lower edge 4 above the top of
    // the field, at 44 + 24 + 4 = 72. Hence four controls from three control records.
    expectRect(label.frame, 12, 44 + 24 + 4, 276, 20);
    expectRect(layout->controls[2].frame, 192, 8, 96, 24);
    EXPECT_EQ(layout->controls[3].title, "Cancel");
    EXPECT_EQ(layout->controls[3].tag, 1);
    // field -> Apply -> Cancel -> field
    EXPECT_EQ(layout->firstKeyView, 0);
    EXPECT_EQ(layout->nextKeyView[0], 2);
    EXPECT_EQ(layout->nextKeyView[2], 3);
    EXPECT_EQ(layout->nextKeyView[3], 0) << "the key-view chain is a loop";
    EXPECT_EQ(layout->nextKeyView[1], -1) << "labels take no key focus";
}

TEST(PanelLayout, MultiLineSkippedRecordsAndNoBox)
{
    // The record before the box, the one of unknown kind and the one after the end are dropped.
    // The single text record left still yields two controls.
    std::vector<PanelItem> items {
        { 4, 1, 1, 1, 1, "before the box", 0 },
        { 1, 0, 0, 300, 200, "text input", 0 },
        { 5, 12, 36, 276, 112, "text input", 0 },
        { 12, 0, 0, 10, 10, "unknown", 0 },
        { 0, 0, 0, 0, 0, "eol", 0 },
        { 2, 0, 0, 10, 10, "after the end", 0 },
    };
    const std::optional<PanelLayout> layout = layoutPanel(items, 300, 200);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->controls.size(), 2u);
    EXPECT_EQ(layout->controls[0].kind, PanelControl::Kind::TextView);
    // The flip uses this box's height: 200 - 36 - 112 = 52.
    expectRect(layout->controls[0].frame, 12, 52, 276, 112);
    EXPECT_EQ(layout->nextKeyView[0], -1) << "one control: no loop onto itself";
    // A list without a box record gives no layout at all.
    EXPECT_FALSE(layoutPanel({ { 2, 0, 0, 1, 1, "button", 0 } }, 100, 100));
}

TEST(ScriptedNativeUI, AnswersMenusFieldsAndPanels)
{
    auto view = HostView::create(HostView::Backend::Offscreen, 200, 100);
    ASSERT_TRUE(view);
    ScriptedNativeUI port;

    // A menu answered with an entry; a hidden entry cannot be chosen.
    std::vector<MenuTableEntry> table { {}, { "One", 0, 0, nullptr }, { "Two", 0, 0, nullptr },
        { "Expert", kMenuOptionOnly, 0, nullptr } };
    BuiltMenu built = buildMenuFromTable(table, 0);
    MenuDelegate delegate(table, [] { return false; });
    // The first call takes 2 and returns it. The second takes 3, the entry hidden while Option is
    // up, and returns 0. The third finds the queue empty.
    port.menuAnswers = { 2, 3 };
    EXPECT_EQ(port.popUpMenu(*view, built.root, &delegate, nullptr, {}), 2);
    // The record of a shown menu joins the visible titles, so "Expert" is missing from it.
    EXPECT_EQ(port.shownMenus.back(), "One|Two");
    EXPECT_FALSE(delegate.isObserving()) << "closed";
    EXPECT_EQ(port.popUpMenu(*view, built.root, &delegate, nullptr, {}), 0);
    EXPECT_EQ(port.popUpMenu(*view, built.root, &delegate, nullptr, {}), 0) << "no answer: dismissed";

    // A field with a text and a key; the field's filter still applies.
    TextField field;
    field.setMaxLength(31);
    std::vector<int> actions;
    port.fieldAnswers = { { "renamed", kKeyCodeReturn }, { "line\nbreak", kKeyCodeTab }, { "x", kKeyCodeEscape } };
    port.showTextField(*view, field, { 1, 2, 3, 4 }, {}, [&](int tag) { actions.push_back(tag); });
    EXPECT_EQ(field.text(), "renamed");
    // The line break makes the field refuse the text, yet the Tab key still ends the edit and
    // reports a commit.
    port.showTextField(*view, field, { 1, 2, 3, 4 }, {}, [&](int tag) { actions.push_back(tag); });
    EXPECT_EQ(field.text(), "renamed") << "a refused text leaves the field";
    port.showTextField(*view, field, { 1, 2, 3, 4 }, {}, [&](int tag) { actions.push_back(tag); });
    EXPECT_EQ(actions, (std::vector<int> { kNativeActionCommit, kNativeActionCommit, kNativeActionCancel }));

    // A panel with a button.
    TextView text;
    port.panelAnswers = { { "two\nlines", kNativeActionCancel } };
    int pressed = 0;
    // The callback runs before showPanel returns, so the result can be checked at once. The
    // answer's text reaches the text view even though the button is Cancel.
    port.showPanel(*view, *layoutPanel(singleLine(), 200, 100), &text, [&](int tag) { pressed = tag; });
    EXPECT_EQ(pressed, kNativeActionCancel);
    EXPECT_EQ(text.text(), "two\nlines");
    EXPECT_EQ(port.panels.size(), 1u);
}
