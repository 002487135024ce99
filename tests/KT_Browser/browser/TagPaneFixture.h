#pragma once
// The tag panes over a scanned preset database whose tags are made from a
// small definition: "Categories" with the sub-categories Bass (20000 Bass,
// 20001 Synth Bass, 20002 Sub Bass) and Lead (30000 Lead, 30001 Mono,
// 30002 Poly), "Features" (40000 Arp, 40001 Gate), the pair category
// "Character" (50000 Warm, 50001 Cold, 50002 Bright, 50003 Dark) and four
// favourite marks (0 junk, 1 to 3). A recording context stands in for the
// editor's drawing context.

#include "KT_RecordingContext.h"
#include "KT_StateButton.h"
#include "PaneFixture.h"

namespace kt_test {

namespace tag {
constexpr int64_t bass = 20000, synthBass = 20001, subBass = 20002;
constexpr int64_t lead = 30000, mono = 30001, poly = 30002;
constexpr int64_t arp = 40000, gate = 40001;
constexpr int64_t warm = 50000, cold = 50001, bright = 50002, dark = 50003;
constexpr int64_t bassGroup = 2, leadGroup = 3;
}

class TagPaneTest : public PaneDatabaseTest {
protected:
    KT_RecordingContext context;
    TestList* presets = nullptr;
    /** "Categories" shown as groups; false: the definition says "CategoriesHidden". */
    virtual bool groups() const { return true; }

    std::string tagDefinitions() const override
    {
        return std::string("Favourites: 4\n") + (groups() ? "Categories:\n" : "CategoriesHidden:\n")
            + "'Bass: Synth Bass, Sub Bass, Lead: Mono, Poly'\nFeatures:\n'Arp, Gate'\n"
              "Character:\n'Warm, Cold, Bright, Dark'\n";
    }
    void SetUp() override
    {
        PaneDatabaseTest::SetUp();
        makeList();
        presets = &install(std::move(list));
        viewMan->setContext(&context);
    }
    void TearDown() override
    {
        viewMan->setContext(nullptr);
        PaneDatabaseTest::TearDown();
    }
    /** The state buttons directly inside the control, in order. */
    static std::vector<KT_StateButton::Control*> buttonsIn(KT_ViewControl* row)
    {
        std::vector<KT_StateButton::Control*> out;
        for (KT_ViewControl* c = row ? row->firstChildControl() : nullptr; c; c = c->nextControl())
            if (auto* b = dynamic_cast<KT_StateButton::Control*>(c))
                out.push_back(b);
        return out;
    }
    static int64_t idOf(const KT_StateButton::Control* b, const char* key)
    {
        const int64_t* id = b->userValue<int64_t>(key);
        return id ? *id : -1;
    }
};

} // namespace kt_test
