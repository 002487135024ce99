// The cursor names a control tree uses, for the setup writer's CURSOR lines.

#include "KT_Cursor.h"

#include "ViewFixture.h"

namespace {
class CursorUser : public TestControl, public KT_CursorProtocol {
public:
    CursorUser(KT_ViewMan* viewMan, std::vector<std::string> names)
        : TestControl(viewMan, { 0, 0, 10, 10 })
        , mNames(std::move(names))
    {
    }
    std::vector<std::string> getCursorNames() override { return mNames; }

private:
    std::vector<std::string> mNames;
};
} // namespace

class CursorNames : public ViewFixture { };

TEST_F(CursorNames, SortedWithoutDuplicatesOverTheWholeTree)
{
    TestControl* root = make({ 0, 0, 100, 100 });
    auto* a = new CursorUser(viewMan.get(), { "Hand" });
    auto* b = new CursorUser(viewMan.get(), { "Hand", "Cross" });
    root->addControl(a, -1, false);
    a->addControl(b, -1, false); // nested below another user
    // A sibling of the root is walked too.
    viewMan->addControl(new CursorUser(viewMan.get(), { "Arrow2" }), nullptr);
    EXPECT_EQ(KT_Cursor::collectCursorNames(root), (std::vector<std::string> { "Arrow2", "Cross", "Hand" }));
    EXPECT_EQ(KT_Cursor::collectCursorNames(b), (std::vector<std::string> { "Cross", "Hand" }));
    EXPECT_TRUE(KT_Cursor::collectCursorNames(nullptr).empty());
}
