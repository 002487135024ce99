// The UI editor's menus of the stepped, recording and range controls: the control base's entries first, then
// each control's own, and the own entries still act while the editor is in edit mode.

#include "KT_View_FaderBox.h"
#include "KT_View_KnobInt.h"
#include "KT_View_RangeSlider.h"
#include "KT_View_Rec_Knob.h"

#include "ViewFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class StepEditMenus : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A loaded skin sits below the edit root, which the edit-mode switch reaches.
        viewMan->clearSetup();
    }
    template <class C>
    C* add(const KT_Rect& bounds)
    {
        auto* c = new C(viewMan.get(), &bounds);
        viewMan->getEditRoot()->addControl(c, -1, false);
        c->setVisible(true, -1, false);
        return c;
    }
    /** The texts of the control's UI editor menu in table order; the entry with the text `choose` is chosen. */
    std::vector<std::string> editMenu(KT_ViewControl* control, const char* choose = nullptr)
    {
        std::vector<std::string> texts;
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                texts.emplace_back(items[i].text ? items[i].text : "");
                if (choose && texts.back() == choose)
                    chosen = int(i);
            }
            return chosen;
        });
        control->performEditMenu({ 1, 1 }, true);
        viewMan->setMenuChooser({});
        return texts;
    }
    static int indexOf(const std::vector<std::string>& texts, const std::string& text)
    {
        const auto at = std::find(texts.begin(), texts.end(), text);
        return at == texts.end() ? -1 : int(at - texts.begin());
    }
};

TEST_F(StepEditMenus, TheBaseEntriesComeFirstThenTheControlsOwn)
{
    auto* rotary = add<KT_View_KnobInt>({ 0, 0, 28, 28 });
    auto* record = add<KT_View_Rec_Knob>({ 30, 0, 28, 28 });
    auto* box = add<KT_View_FaderBox>({ 0, 30, 161, 103 });
    auto* range = add<KT_View_RangeSlider>({ 170, 30, 24, 103 });
    viewMan->setEditMode(true);
    struct Case {
        KT_ViewControl* control;
        const char* own; // the control's first own entry; null: none
    };
    const Case cases[] = { { rotary, nullptr }, { record, "Rec Param Offset" }, { box, "vertical" },
        { range, "Range Slider Clients" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->getTypeName());
        const std::vector<std::string> texts = editMenu(c.control);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], c.control->getName());
        const int base = indexOf(texts, "LayerMask");
        EXPECT_GT(base, 0);
        if (c.own) {
            EXPECT_GT(indexOf(texts, c.own), base);
        }
    }

    // Own entries act in edit mode too.
    editMenu(record, "Param +7");
    EXPECT_EQ(record->getRecParamOffset(), 7);
    editMenu(box, "vertical");
    EXPECT_FALSE(box->isVertical());
}

} // namespace
