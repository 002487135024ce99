#include "ViewFixture.h"

#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_ViewMan.h"

#include <string>
#include <vector>

namespace {

/** A control that takes drops and records what it hears. */
class DropTarget : public TestControl, public KT_DragDrop::Receiver {
public:
    DropTarget(KT_ViewMan* viewMan, const KT_Rect& bounds, std::vector<std::string>& log, std::string name)
        : TestControl(viewMan, bounds)
        , mLog(log)
        , mName(std::move(name))
    {
    }
    void dragEntered(KT_DragDrop::Session*) override { mLog.push_back(mName + " enter"); }
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session*) override
    {
        mLog.push_back(mName + " update");
        KT_DragDrop::DropFeedback f;
        f.text = "Drop on " + mName;
        f.operation = 4;
        return f;
    }
    void dragExited(KT_DragDrop::Session*) override { mLog.push_back(mName + " exit"); }
    bool handleDrop(KT_DragDrop::Session*) override
    {
        mLog.push_back(mName + " drop");
        return true;
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

/** Records which modules' preset lists it is asked to reread. */
class RefreshingInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    void refreshModulePresetLists(const char* name) override { refreshed.emplace_back(name); }
    std::vector<std::string> refreshed;
};

/** The source of a drag out of a module's preset list. */
class ListInitiator : public KT_Clipboard::Initiator {
public:
    explicit ListInitiator(std::string module)
        : mModule(std::move(module))
    {
    }
    void writeItems(KT_Clipboard::Clipboard*) override {}
    int getAllowedOperations() override { return 6; }
    std::string getDragLabel() override { return mModule; }

private:
    std::string mModule;
};

class DropRouting : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        viewMan.reset();
        auto refreshing = std::make_unique<RefreshingInterface>(engine.get());
        recorder = refreshing.get();
        viewInterface = std::move(refreshing);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        root = make({ 0, 0, 300, 100 });
        for (auto [name, x] : { std::pair { "a", 0.0f }, std::pair { "b", 100.0f } }) {
            auto* t = new DropTarget(viewMan.get(), KT_Rect { x, 0, 50, 50 }, log, name);
            root->addControl(t, -1, false);
            t->setVisible(true, -1, false);
            t->setEditState(0);
        }
    }
    int over(float x, float y)
    {
        session.setPoint(x, y);
        return viewMan->dragUpdated(&session);
    }

    TestControl* root = nullptr;
    RefreshingInterface* recorder = nullptr;
    std::vector<std::string> log;
    KT_DragDrop::Session session;
};

} // namespace

TEST_F(DropRouting, ReceiversHearEnterUpdateAndExit)
{
    EXPECT_EQ(over(10, 10), 4);
    EXPECT_EQ(over(12, 10), 4);
    EXPECT_EQ(session.getFeedback().text, "Drop on a");
    EXPECT_EQ(over(110, 10), 4);
    EXPECT_EQ(log, (std::vector<std::string> { "a enter", "a update", "a update", "a exit", "b enter", "b update" }));
    // Where no receiver is, the feedback says so.
    EXPECT_EQ(over(250, 80), 0);
    EXPECT_EQ(session.getFeedback().text, "Not Allowed");
    EXPECT_EQ(log.back(), "b exit");

    EXPECT_EQ(viewMan->performDrop(&session), 0);
    session.setPoint(110, 10);
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    viewMan->dragExited(&session);
    EXPECT_EQ(session.getFeedback().text, "");
}

TEST_F(DropRouting, LeavingOrEndingADragEndsTracking)
{
    // A drag that left the view while a control tracked the mouse: the next mouse-up finds nothing to end.
    vec2 press { 200, 80 };
    EXPECT_TRUE(viewMan->handleMouseDown(press, 0));
    ASSERT_TRUE(viewMan->isTracking());
    viewMan->dragExited(&session);
    EXPECT_FALSE(viewMan->isTracking());

    // A drag this view started ends over b: nothing tracks or is current, and the hover is b.
    press = { 200, 80 };
    EXPECT_TRUE(viewMan->handleMouseDown(press, 0));
    viewMan->dragSessionEnded(&session, vec2 { 110, 10 });
    EXPECT_FALSE(viewMan->isTracking());
    EXPECT_EQ(viewMan->getSelectedControl(), nullptr);
    ASSERT_NE(viewMan->getHoveredControl(), nullptr);
    EXPECT_EQ(viewMan->getHoveredControl()->getPosition()->x, 100);
}

TEST_F(DropRouting, AnEndedDragOutRefreshesTheListsOfTheDraggedModule)
{
    // A drag that did not start in a preset list (no initiator) refreshes nothing.
    viewMan->dragSessionEnded(&session, vec2 { 250, 80 });
    EXPECT_TRUE(recorder->refreshed.empty());

    // A drag out of a preset list: the lists of its module reread their presets, once.
    ListInitiator initiator("Delay");
    session.getClipboard().setInitiator(&initiator);
    viewMan->dragSessionEnded(&session, vec2 { 250, 80 });
    EXPECT_EQ(recorder->refreshed, (std::vector<std::string> { "Delay" }));
    // The end still repairs the hover and tracking first.
    EXPECT_FALSE(viewMan->isTracking());
    EXPECT_EQ(viewMan->getSelectedControl(), nullptr);
}
