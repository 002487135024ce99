// The order strip over a recording multipoint editor: selection, reorder and
// range drags, the point menu, thumbnail fetching, the highlight walk and the
// client reference.

#include "KT_View_MultiOrder.h"
#include "KT_View_Multipoint.h"

#include "LogCapture.h"
#include "ViewFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

/** Records what the strip asks of it; wave i's preview is 20 values of i / 20. */
class RecordingMultipoint : public KT_View_Multipoint {
public:
    using KT_View_Multipoint::KT_View_Multipoint;
    // The overrides record their call without passing it on, so no wave data changes. The recorded
    // words differ from the method names: setCurrentWave appears as "selectPoint" and moveWave as
    // "movePoint".
    void setCurrentWave(int index) override { log("selectPoint", index); }
    void moveWave(int from, int to) override { log("movePoint", from, to); }
    void copyWave(int from, int to) override { log("copyPoint", from, to); }
    void interpolateWaves(int a, int b) override { log("interpolatePoints", a, b); }
    // Unlike the overrides above, this one also calls the base class, because getOrderStrip is
    // checked later and needs the link to be really stored.
    void setOrderStrip(KT_View_MultiOrder* strip) override
    {
        calls.push_back(strip ? "attach" : "detach");
        KT_View_Multipoint::setOrderStrip(strip);
    }
    // One buffer serves all waves, so a returned pointer shows the values of the latest call.
    // count must not exceed the 256 floats of preview.
    const float* getWavePreview(int index, int count) override
    {
        ++summaries;
        for (int k = 0; k < count; ++k)
            preview[k] = float(index) / 20;
        return preview;
    }
    std::vector<std::string> calls;
    int summaries = 0;
    float preview[256] {};

private:
    void log(const char* what, int a, int b = -1)
    {
        // A negative second number is left out, which is how calls with one index get their
        // shorter text, such as "selectPoint 5".
        calls.push_back(std::string(what) + " " + std::to_string(a) + (b >= 0 ? " " + std::to_string(b) : ""));
    }
};

class OrderStrip : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        strip = add<KT_View_MultiOrder>({ 0, 0, 200, 16 });
        editor = add<RecordingMultipoint>({ 0, 20, 200, 100 });
        editor->setName("Points");
        // Attaching the client records a call and leads to thumbnail fetches. settle lets those
        // finish, and the record and the counter are then reset, so each test starts from nothing.
        strip->setClient(editor);
        settle();
        editor->calls.clear();
        editor->summaries = 0;
    }
    template <class C>
    C* add(const KT_Rect& bounds)
    {
        auto* c = new C(viewMan.get(), &bounds);
        viewMan->addControl(c, nullptr);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    void settle()
    {
        // Far more ticks than the sixteen that the thumbnails take at one per tick, so the gliding
        // cells come to rest as well.
        for (int i = 0; i < 200; ++i)
            strip->timer();
    }
    /** The middle of cell i at rest: cells are 10.25 wide, 12.125 apart, from 3.5. */
    static vec2 cell(int i) { return { 3.5f + 12.125f * float(i) + 5, 8 }; }

    KT_View_MultiOrder* strip = nullptr;
    RecordingMultipoint* editor = nullptr;
};

TEST_F(OrderStrip, CellsRestInSixteenthsOfTheStrip)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(strip->getPosition(i), float(i) / 16);
        // In a strip 200 wide, cell 15 starts at 3.5 + 15 * 12.125 = 185.375 and ends at 195.625.
        // That leaves a margin at both ends, and x = 1 lies in the left one and hits no cell.
        EXPECT_NEAR(strip->getCell(i).x, 3.5f + float(i) * 194 / 16, 1e-4);
        EXPECT_FLOAT_EQ(strip->getCell(i).w, 164.0f / 16);
        EXPECT_EQ(strip->cellAt(cell(i)), i);
    }
    EXPECT_EQ(strip->cellAt({ 1, 8 }), -1);
}

TEST_F(OrderStrip, AnOptionDragMovesThePointToTheDropSlot)
{
    ASSERT_TRUE(strip->mouseDown(cell(2), KT_ViewControl::kModOption));
    EXPECT_EQ(strip->getDragMode(), KT_View_MultiOrder::kDragReorder);
    // 36 pixels are 2.97 cell steps of 12.125, so the cell from slot 2 comes to lie nearest to
    // slot 5.
    strip->mouseDrag(cell(2) + vec2 { 36, 0 }, KT_ViewControl::kModOption);
    EXPECT_EQ(strip->getDropSlot(), 5);
    // The others make room: 3, 4 and 5 move one slot left, 6 stays.
    EXPECT_FLOAT_EQ(strip->getTarget(3), 2.0f / 16);
    EXPECT_FLOAT_EQ(strip->getTarget(5), 4.0f / 16);
    EXPECT_FLOAT_EQ(strip->getTarget(6), 6.0f / 16);
    // Released without the option key: the press has fixed the drag mode, so the modifiers at the
    // end do not matter. The editor hears of the move just now, not during the drag.
    strip->mouseUp(cell(5), 0);
    const std::vector<std::string> expected { "selectPoint 2", "movePoint 2 5", "selectPoint 5" };
    EXPECT_EQ(editor->calls, expected);
    EXPECT_EQ(strip->getSelectedPoint(), 5);
    settle();
    EXPECT_FLOAT_EQ(strip->getPosition(5), 5.0f / 16) << "the dropped cell glides into its slot";
}

TEST_F(OrderStrip, AnOptionClickWithoutMovingStillMovesOntoItself)
{
    strip->mouseDown(cell(7), KT_ViewControl::kModOption);
    strip->mouseUp(cell(7), 0);
    // The drop is reported even when source and target are the same, so an editor has to cope with
    // a move from 7 to 7.
    const std::vector<std::string> expected { "selectPoint 7", "movePoint 7 7", "selectPoint 7" };
    EXPECT_EQ(editor->calls, expected);
}

TEST_F(OrderStrip, ACellDraggedPastTheEdgeStopsThereInTheLastSlot)
{
    strip->mouseDown(cell(3), KT_ViewControl::kModOption);
    strip->mouseDrag({ 900, 8 }, 0);
    EXPECT_EQ(strip->getDropSlot(), 15);
    // The small excess over 200 allows for float rounding. A dragged cell may use the margins, so
    // on the left it goes down to x = 0 although slot 0 rests at 3.5.
    EXPECT_LE(strip->getCell(3).x + strip->getCell(3).w, 200.001f);
    strip->mouseDrag({ -900, 8 }, 0);
    EXPECT_EQ(strip->getDropSlot(), 0);
    EXPECT_FLOAT_EQ(strip->getCell(3).x, 0);
}

TEST_F(OrderStrip, MorphInterpolatesAndFlagsThePointsStrictlyBetween)
{
    strip->mouseDown(cell(2), 0);
    strip->mouseUp(cell(2), 0);
    editor->calls.clear();
    menuOf([&] { EXPECT_FALSE(strip->mouseDown(cell(6), KT_ViewControl::kModControl)); }, "Morph");
    // The menu's cell comes first and the selected one second. No selectPoint is recorded, so
    // opening the menu on cell 6 leaves the selection at 2.
    const std::vector<std::string> expected { "interpolatePoints 6 2" };
    EXPECT_EQ(editor->calls, expected);
    // Checked before the first tick, because ticks fetch flagged thumbnails. The end points 2 and
    // 6 keep their waves and need no new picture.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(strip->isFlagged(i), i >= 3 && i <= 5) << i;
    // The highlight walks from 6 back to the selection, slowing down at the end.
    std::vector<int> walk;
    // The first tick still shows the start, 6; the walk then goes down one cell per tick and stays
    // at the selection, 2.
    for (int tick = 0; tick < 6; ++tick) {
        strip->timer();
        walk.push_back(strip->getHighlight());
    }
    const std::vector<int> expectedWalk { 6, 5, 4, 3, 2, 2 };
    EXPECT_EQ(walk, expectedWalk);
}

TEST_F(OrderStrip, DuplicateAndExchangeActOnTheSelectedAndTheMenuPoint)
{
    const auto entries = menuOf([&] { strip->mouseDown(cell(4), KT_ViewControl::kModControl); }, "Duplicate");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "Morph");
    menuOf([&] { strip->mouseDown(cell(9), KT_ViewControl::kModControl); }, "Exchange");
    // Both actions take the selected point, still 0, as the first index and the menu's cell as the
    // second. Duplicate therefore does not select cell 4, or the second line would begin from
    // there.
    const std::vector<std::string> expected { "copyPoint 0 4", "movePoint 0 9" };
    EXPECT_EQ(editor->calls, expected);
    EXPECT_TRUE(strip->isFlagged(4));
    EXPECT_TRUE(strip->isFlagged(9));
}

TEST_F(OrderStrip, AContextClickOnTheSelectedCellOrBesideActsAsAPlainClick)
{
    const auto entries = menuOf([&] { EXPECT_TRUE(strip->mouseDown(cell(0), KT_ViewControl::kModControl)); });
    EXPECT_TRUE(entries.empty());
    // x = 199 is right of the last cell, which ends at 195.625, so there is no point that a menu
    // could act on.
    EXPECT_TRUE(menuOf([&] { strip->mouseDown({ 199, 8 }, KT_ViewControl::kModControl); }).empty());
}

TEST_F(OrderStrip, OptionWithCommandCopiesTheSelectedPointOntoTheCell)
{
    // Returns false since the copy is complete with the press and no drag follows.
    EXPECT_FALSE(strip->mouseDown(cell(11), KT_ViewControl::kModOption | KT_ViewControl::kModCommand));
    const std::vector<std::string> expected { "copyPoint 0 11" };
    EXPECT_EQ(editor->calls, expected);
    EXPECT_EQ(strip->getSelectedPoint(), 0);
}

TEST_F(OrderStrip, ACommandDragMarksARangeThatIsInterpolatedOnRelease)
{
    strip->mouseDown(cell(3), 0);
    strip->mouseUp(cell(3), 0);
    editor->calls.clear();
    // The range starts at the point selected before, 3, not at the pressed cell 4. The press and
    // the drag move the selection while the highlight keeps marking the start, and the release
    // interpolates from 3 to 7.
    ASSERT_TRUE(strip->mouseDown(cell(4), KT_ViewControl::kModCommand));
    // y = 40 is well below the strip, which is 16 high.
    strip->mouseDrag({ cell(7).x, 40 }, 0); // only x counts while dragging
    EXPECT_EQ(strip->getSelectedPoint(), 7);
    EXPECT_EQ(strip->getHighlight(), 3);
    strip->mouseUp(cell(7), 0);
    const std::vector<std::string> expected { "selectPoint 4", "selectPoint 7", "interpolatePoints 3 7" };
    EXPECT_EQ(editor->calls, expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(strip->isFlagged(i), i >= 4 && i <= 6) << i;
}

TEST_F(OrderStrip, ShownAgainItFetchesAllSixteenThumbnailsOnePerTick)
{
    // Showing a strip that is visible already starts it afresh: all thumbnails are due again and
    // the cells leave their resting places.
    strip->setVisible(true, -1, false);
    EXPECT_FLOAT_EQ(strip->getPosition(15), 8.0f / 17) << "cells spread out from the middle again";
    for (int tick = 1; tick <= 16; ++tick) {
        strip->timer();
        EXPECT_EQ(editor->summaries, tick);
    }
    strip->timer();
    EXPECT_EQ(editor->summaries, 16);
    // Wave 10 has the constant preview value 10 / 20 = 0.5, and the thumbnail stores 0.5 - 0.4 *
    // 0.5 = 0.3, so larger values lie higher up.
    EXPECT_FLOAT_EQ(strip->getThumbnail(10, 0), 0.5f - 0.4f * 0.5f);
}

TEST_F(OrderStrip, WithoutAClientClicksStillSelectAndNothingIsFetched)
{
    // Dropping the client flags the thumbnails again. With nobody to ask, even 200 ticks leave the
    // flags set, so a client attached later still gets its fetches.
    strip->setClient(nullptr);
    strip->mouseDown(cell(5), 0);
    EXPECT_EQ(strip->getSelectedPoint(), 5);
    editor->summaries = 0;
    settle();
    EXPECT_EQ(editor->summaries, 0);
    EXPECT_TRUE(strip->isFlagged(3)) << "the thumbnails wait for a client";
}

TEST_F(OrderStrip, TheClientIsNamedInTheSetupAndADeletedOneReadsAsNone)
{
    LogCapture quiet;
    // The warning for an unknown name goes to standard output, so it is captured around this one
    // call; each capture has to be ended by GetCapturedStdout.
    testing::internal::CaptureStdout();
    strip->setProperty("clientmultipoint", 1, "Nowhere");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("WOOOPS... MultiOrder"), std::string::npos);
    EXPECT_EQ(strip->getClient(), nullptr);
    EXPECT_EQ(editor->getOrderStrip(), nullptr) << "the old client was detached";

    strip->setProperty("clientmultipoint", 1, "Points");
    EXPECT_EQ(strip->getClient(), editor);
    EXPECT_EQ(editor->getOrderStrip(), strip);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    strip->outputProperties(file);
    // The stream has to be closed before text is read, as open_memstream sets pointer and size on
    // a flush or close. The buffer then belongs to the caller and is freed below.
    std::fclose(file);
    EXPECT_NE(std::string(text).find("name='clientmultipoint' id='1' value='Points'"), std::string::npos);
    std::free(text);
}

TEST_F(OrderStrip, IndicesOutsideTheSixteenCellsAreIgnored)
{
    LogCapture quiet;
    // 16 and -1 are the nearest indexes outside 0 to 15. A selection out of range is dropped, not
    // clamped: 99 leaves point 0 selected.
    strip->markPoint(16);
    strip->markPoint(-1);
    strip->setSelectedPoint(99);
    EXPECT_EQ(strip->getSelectedPoint(), 0);
    strip->setSelectedPoint(15);
    EXPECT_EQ(strip->getSelectedPoint(), 15);
}

TEST_F(OrderStrip, TheEditorsWaveSelectorMovesTheStripsSelection)
{
    const KT_Rect bounds { 0, 0, 100, 50 };
    KT_View_Multipoint plain(viewMan.get(), &bounds);
    plain.connectParameterPort(KT_View_Multipoint::kSelectPort, viewMan->getViewInterface()->findParameter("Test", "Float"));
    // Linked from the editor's side alone, so the strip's own client is still the fixture's
    // editor.
    plain.setOrderStrip(strip);
    const float far = 20; // 30 above the selector's minimum
    plain.setParameterValue(KT_View_Multipoint::kSelectPort, &far);
    EXPECT_EQ(strip->getSelectedPoint(), 15) << "the editor keeps its wave within the sixteen";
    // plain is a local and is destroyed before the strip, so the link is cut while both still
    // exist.
    plain.setOrderStrip(nullptr);
}

} // namespace
