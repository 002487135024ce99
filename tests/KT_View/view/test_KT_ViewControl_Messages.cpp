/*
 * Checks how controls react to messages and to changes made on a related control: the tests build
 * small trees with make, send a message or call a mutator, then read back bounds, colours, ports
 * and menu items. Some messages go out through sendMessage and are received by other controls,
 * others are handed straight to one control with receiveMessage and a pointer to a local as
 * payload. The menu tests open a menu with beginMenu first, because the replies are collected
 * there.
 */
#include "ViewFixture.h"

#include "KT_Colour.h"

using Messages = ViewFixture;

TEST_F(Messages, FollowersTakeTheirPrototypesBoundsAndColoursWhilePropagationIsOn)
{
    TestControl* prototype = make({ 0, 0, 20, 20 });
    TestControl* follower = make({ 50, 0, 20, 20 });
    TestControl* stranger = make({ 100, 0, 20, 20 });
    follower->setPrototype(prototype);
    auto* red = new KT_Colour(viewMan.get(), "red", 0xFF0000FF);
    viewMan->addColour(red);

    // Propagation is still off here, so the prototype widens to 25 while the follower keeps its
    // 20.
    prototype->changeBounds(false, 0, 0, 5, 0);
    EXPECT_FLOAT_EQ(follower->getPosition()->w, 20);

    viewMan->setPropagation(true);
    // The follower receives the change, not the resulting size: the 2 moves its left edge out from
    // 50 to 48 and the 5 moves its right edge out, which makes the width 20 + 2 + 5 = 27. The
    // prototype itself is 32 wide by now.
    prototype->changeBounds(false, 2, 0, 5, 0);
    prototype->setColour(red, 1);
    EXPECT_EQ(*follower->getPosition(), (KT_Rect { 48, 0, 27, 20 }));
    EXPECT_EQ(follower->getColour(1), red);
    EXPECT_FLOAT_EQ(stranger->getPosition()->w, 20);
    EXPECT_EQ(stranger->getColour(1), nullptr);

    // A prototype going away hands its own prototype on.
    prototype->setPrototype(stranger);
    // The flag is raised before the message goes out and lowered after the check, since the
    // prototype is not deleted here.
    prototype->setDisposeFlag(true, false);
    prototype->sendMessage(0, KT_ViewControl::kMessageGoingAway, 0, nullptr);
    EXPECT_EQ(follower->getPrototype(), stranger);
    prototype->setDisposeFlag(false, false);
}

TEST_F(Messages, APortOffsetSwitchFollowsTheLayer)
{
    TestControl* control = make({ 0, 0, 20, 20 });
    const int base = param("Int")->ParamID;
    control->connectParameterPort(0, param("Int"));
    int offset = 1;
    control->receiveMessage(nullptr, KT_ViewControl::kMessagePortOffset, base, &offset);
    EXPECT_EQ(control->getParamInfo(0), param("Float"));
    EXPECT_TRUE(viewInterface->hasConnectedControl(param("Float")->ParamID));
    offset = 0;
    // The message still carries the id of "Int" although the port now holds "Float", so comparing
    // it with the id of the current binding alone would miss the way back.
    control->receiveMessage(nullptr, KT_ViewControl::kMessagePortOffset, base, &offset);
    EXPECT_EQ(control->getParamInfo(0), param("Int"));
    EXPECT_FLOAT_EQ(control->getValue(0), 50);
}

TEST_F(Messages, ScaleMoveToAndSiblingHits)
{
    TestControl* parent = make({ 10, 10, 40, 40 });
    TestControl* child = make({ 20, 30, 10, 10 }, parent);
    // Children scale about the parent's origin: the child sits 10, 20 from it, which becomes 20,
    // 10, so it lands at 30, 20 with its own size scaled as well.
    parent->scaleBy(false, false, 2, 0.5f);
    EXPECT_EQ(*parent->getPosition(), (KT_Rect { 10, 10, 80, 20 }));
    EXPECT_EQ(*child->getPosition(), (KT_Rect { 30, 20, 20, 5 }));

    // The 80 x 20 parent is centred in the target area: 100 + (200 - 80) / 2 = 160 and 100 + (100
    // - 20) / 2 = 140. The child travels the same distance, 150 and 130.
    parent->moveTo({ 100, 100, 200, 100 }, 21, false);
    EXPECT_EQ(*parent->getPosition(), (KT_Rect { 160, 140, 80, 20 }));
    EXPECT_EQ(*child->getPosition(), (KT_Rect { 180, 150, 20, 5 }));

    TestControl* later = make({ 0, 0, 5, 5 });
    EXPECT_EQ(later->findPreviousSiblingAt({ 170, 150 }), parent);
    EXPECT_EQ(later->findPreviousSiblingAt({ 1, 1 }), nullptr);
}

// The reconnect pushes each value through the pointer form, whose member the page check reads again for
// "PagesOn": the page control must still receive the page.
TEST_F(Messages, AReconnectDeliversThePageItselfNotThePagesSwitch)
{
    const KT_parameter* page = viewInterface->findParameter("PCore", "PAGE");
    const KT_parameter* pagesOn = viewInterface->findParameter("PCore", "PagesOn");
    ASSERT_TRUE(page && pagesOn);
    TestControl* control = make({ 0, 0, 20, 20 });
    control->connectParameterPort(0, const_cast<KT_parameter*>(page));
    // The two parameters get different values, 1 and 3, so a mix-up between them shows in the
    // control's value. They are set on the engine directly; the reconnect and the update that
    // follow carry them to the view.
    engine->setParameterValue(pagesOn->ParamID, false, 1);
    engine->setParameterValue(page->ParamID, false, 3);
    viewMan->requestReconnect();
    viewMan->update();
    EXPECT_FLOAT_EQ(control->getValue(0), 3);
    EXPECT_EQ(viewMan->getCurrentPageName(), "#page3");
}

TEST_F(Messages, OnlyUnderscoreNamedControlsOfferTheirFittingPorts)
{
    TestControl* listener = make({ 0, 0, 20, 20 });
    TestControl* provider = make({ 30, 0, 20, 20 });
    TestControl* plain = make({ 60, 0, 20, 20 });
    provider->setName("_scope");
    plain->setName("scope");
    viewMan->beginMenu(listener, { 0, 0 }, 0);
    int32_t menu = 0;
    // The listener sends and the other controls answer by adding to the open menu. The plain
    // control has the same ports as the provider but no leading underscore, so it adds nothing and
    // the count stays at three.
    listener->sendMessage(KT_ViewControl::kFlagControl, KT_ViewControl::kMessageProviderMenu, 0, &menu);
    const auto& items = viewMan->getMenuItems();
    // One submenu named after the provider, holding both of its ports (each accepts a float kind).
    ASSERT_EQ(viewMan->getSubMenuCount(), 1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(items[0].text, "_scope");
    EXPECT_EQ(items[0].flags & KT_ViewMan::kFlagSubMenu, KT_ViewMan::kFlagSubMenu);
    EXPECT_STREQ(items[1].text, "Value");
    EXPECT_EQ(items[1].id, 24);
    EXPECT_EQ(items[1].data, provider->getPort(0));
    EXPECT_STREQ(items[2].text, "Other");
    (void)plain;
}

TEST_F(Messages, ColoursOfferThemselvesToTheirSubmenuByKind)
{
    TestControl* control = make({ 0, 0, 20, 20 });
    auto* standard = new KT_Colour(viewMan.get(), "Standard", 0x000000FF);
    standard->setEditFlags(true, true, false);
    auto* mine = new KT_Colour(viewMan.get(), "Mine", 0x111111FF);
    auto* preset = new KT_Colour(viewMan.get(), "defaultBack", 0x222222FF);
    for (KT_Colour* c : { standard, mine, preset })
        viewMan->addColour(c);
    control->setColour(mine, 1);
    viewMan->beginMenu(control, { 0, 0 }, 0);
    KT_ColourMenuRequest request { 10, 0, 1 };
    // Each colour acts as the sender in turn, so the items keep this order. The request's first
    // number, 10, is the base of the submenu numbers: the three colours end up in 11, 10 and 12.
    for (KT_Colour* c : { standard, mine, preset })
        control->receiveMessage(c, KT_ViewControl::kMessageColourMenu, 0, &request);
    const auto& items = viewMan->getMenuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].menuNumber(), 11);
    EXPECT_EQ(items[1].menuNumber(), 10);
    EXPECT_EQ(items[1].flags, 0x60000 | 10);
    EXPECT_EQ(items[2].menuNumber(), 12);
    EXPECT_EQ(items[2].id, (1 << 16) | 18);
}
