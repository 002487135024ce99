// The platform view manager: refresh rate and view timer, redraw requests cut
// around the excluded area, the update strategy, the colour-space switch and
// the image-folder scan.

#include "CocoaFixture.h"

#include "KT_CG_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewControl.h"
#include "PlatformRunLoop.h"
#include "PlatformURL.h"

#include <cmath>
#include <cstdlib>
#include <thread>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Counts the places where piece starts in text. The search resumes one character after each hit,
// so overlapping hits count too: "aa" is found twice in "aaa".
int countOf(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}
} // namespace

// Covers the pure conversion from a display description to whole frames per second, with no view
// manager or display involved. A usable rate wins, otherwise the nominal period is inverted, and
// the result is kept within 12 to 120.
TEST(CocoaRefreshRate, FramesPerSecondFromTheDisplay)
{
    struct Case {
        double rate;
        bool hasPeriod;
        // The period is value / scale in seconds, so 1001 / 60000 is about 0.01668 s, or 59.94
        // frames per second, which truncates to 59 just as the plain rate 59.94 does.
        int64_t value;
        int32_t scale;
        bool indefinite;
        int fps;
    };
    const Case cases[] = {
        { 60, false, 0, 0, false, 60 },
        { 59.94, false, 0, 0, false, 59 },  // truncated
        { 144, false, 0, 0, false, 120 },   // bounded above
        { 5, false, 0, 0, false, 12 },      // and below
        { 0, true, 1, 60, false, 60 },      // no rate: the nominal period
        { 0, true, 1001, 60000, false, 59 },
        { 0, true, 1, 60, true, 12 },       // an indefinite period gives nothing
        { 0, true, 0, 60, false, 12 },      // a period of zero length gives nothing
        { 0, false, 0, 0, false, 12 },
        { std::nan(""), false, 0, 0, false, 12 },
    };
    for (const Case& c : cases) {
        KT_DisplayRefresh r;
        r.rate = c.rate;
        r.hasNominalPeriod = c.hasPeriod;
        r.periodValue = c.value;
        r.periodScale = c.scale;
        r.periodIndefinite = c.indefinite;
        EXPECT_EQ(KT_Cocoa_ViewMan::framesPerSecond(r), c.fps) << c.rate << " " << c.value << "/" << c.scale;
    }
}

class CocoaViewMan : public CocoaFixture { };

// Replaces xdg-open with a script that records its first argument, then compares that argument
// with the URL of the setup script. PATH and DISPLAY belong to the whole process, so both are put
// back at the end.
TEST_F(CocoaViewMan, EditScriptOpensTheSetupScriptInTheDesktopsEditor)
{
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(home.path()) / "bin", out = fs::path(home.path()) / "opened.txt";
    fs::create_directories(bin);
    // The argument goes to a .tmp file that is then renamed, so the polling loop below can't see
    // opened.txt half written. mv is named by its full path because PATH holds only the bin folder
    // while the script runs; printf is built into the shell.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << out.string() << ".tmp\"\n/bin/mv \"" << out.string()
                                    << ".tmp\" \"" << out.string() << "\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The old values are copied into strings because setenv may invalidate what getenv returned.
    // Later on oldDisplay serves only to tell an unset variable from a set one.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string display = oldDisplay ? oldDisplay : "";
    setenv("PATH", bin.c_str(), 1);
    setenv("DISPLAY", ":9", 1);

    // Without a setup path the call only logs, so this part has to come before setSetupPath.
    LogCapture log;
    viewMan->openTextEditor();
    EXPECT_NE(log.take().find("no setup script to edit"), std::string::npos);

    const fs::path script = fs::path(home.path()) / "Scripts" / "Brindle skin.txt";
    viewMan->setSetupPath(script.string());
    viewMan->openTextEditor();
    // The opener runs as a process of its own, so the test polls for its file, for at least 6000 *
    // 10 ms = 60 s before it gives up. If the file never comes, opened stays empty and the
    // comparison below fails.
    for (int i = 0; i < 6000 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(opened, platform::URL::fileURLWithPath(script.string(), false).absoluteString());

    setenv("PATH", oldPath.c_str(), 1);
    if (oldDisplay)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// setUpGUI is what starts the timer: the first tick comes 0.3 s later and the following ones at
// the display's rate, bounded to 120, so a 144 Hz display gives an interval of 1/120 s.
TEST_F(CocoaViewMan, ViewTimerStartsAfterSetUpAndTicksAtTheRate)
{
    for (const auto& [rate, interval] : { std::pair { 60.0, 1.0f / 60 }, std::pair { 144.0, 1.0f / 120 } }) {
        useRefreshRate(rate);
        auto* other = new KT_Cocoa_ViewMan(viewInterface.get(), 0, view.get(), nullptr);
        KT_Rect bounds;
        LogCapture log;
        // The clock is read on both sides of setUpGUI, so the first fire time can be bounded
        // without knowing the exact moment the timer was made.
        const double before = platform::RunLoop::now();
        other->setUpGUI(KT_ProcessDescription {}, bounds);
        const double after = platform::RunLoop::now();
        const std::string text = log.take();
        platform::RunLoopTimer* timer = other->getViewTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_GE(timer->nextFire(), before + static_cast<double>(0.3f));
        // The delay and the interval are float values widened to double. 0.3f widens to slightly
        // more than 0.3, so the expected values take the same route for the comparisons to hold
        // exactly.
        EXPECT_LE(timer->nextFire(), after + static_cast<double>(0.3f));
        EXPECT_EQ(timer->interval(), static_cast<double>(interval));
        // The timer is registered for the default mode alone, so it does not fire while the run
        // loop runs in event tracking mode.
        EXPECT_TRUE(platform::RunLoop::current().containsTimer(*timer, platform::RunLoopMode::Default));
        EXPECT_FALSE(platform::RunLoop::current().containsTimer(*timer, platform::RunLoopMode::EventTracking));
        EXPECT_NE(text.find("ViewTimer started (" + std::to_string(static_cast<int>(std::lround(1 / interval)))
                      + " FPS)."),
            std::string::npos)
            << text;
        LogCapture removal;
        // As the editor windows do: the preset lists it made for the interface go before it.
        viewInterface->releaseModulePresetLists();
        other->beforeDelete();
        delete other;
        EXPECT_NE(removal.take().find("ViewTimer removed!"), std::string::npos);
    }
}

// The timer callback gets a bare pointer that can outlive its view manager, so it has to check the
// live count before it uses the pointer. The two late calls together leave a single log line.
TEST_F(CocoaViewMan, TimerAfterEveryViewManagerIsGoneOnlyLogs)
{
    EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), 1);
    // The view lets go of the manager before it is deleted, so it keeps no pointer to freed
    // memory.
    view->setViewMan(nullptr, false);
    viewMan->beforeDelete();
    delete viewMan;
    viewMan = nullptr;
    EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), 0);
    int stale = 0; // the view manager the timer was made for is gone; its pointer is not followed
    LogCapture log;
    KT_Cocoa_ViewMan::viewTimerFired(&stale);
    KT_Cocoa_ViewMan::viewTimerFired(nullptr);
    EXPECT_EQ(countOf(log.take(), "BAD TIMER AFTER ALL VIEWS CLOSED"), 1);
    // The fixture's member points to a live manager again when the test ends.
    viewMan = new RecordingViewMan(viewInterface.get(), 0, view.get(), view.get());
}

// The rectangle is scaled to device units, grown by one unit on each side and then clipped to the
// scaled root. { 10.5, 10.5, 5, 5 } at scale 2 becomes { 21, 21, 10, 10 } and, once grown, { 20,
// 20, 12, 12 }.
TEST(CocoaHostRegion, GrownByOneDeviceUnitAndClippedToTheRoot)
{
    const KT_Rect root { 0, 0, 100, 100 };
    EXPECT_EQ(KT_Cocoa_ViewMan::hostRegionFor({ 10.5f, 10.5f, 5, 5 }, 2, root), (KT_Rect { 20, 20, 12, 12 }));
    EXPECT_EQ(KT_Cocoa_ViewMan::hostRegionFor({ 0, 0, 10, 10 }, 1, root), (KT_Rect { 0, 0, 11, 11 }));
    // Far edges stop at the scaled root.
    EXPECT_EQ(KT_Cocoa_ViewMan::hostRegionFor({ 90, 95, 10, 5 }, 2, root), (KT_Rect { 179, 189, 21, 11 }));
}

TEST_F(CocoaViewMan, PaintCutsAroundTheExcludedArea)
{
    viewMan->forwardInvalidations = false;
    const KT_Rect whole { 0, 0, 100, 100 };
    // Spans x 10 to 60 and y 50 to 150, past the bottom of the painted area. That leaves a strip
    // above, one to the left and one to the right, but none below.
    const KT_Rect excluded { 10, 50, 50, 100 };
    viewMan->setExcludedRect(&excluded);
    viewMan->paint(&whole);
    EXPECT_EQ(viewMan->requested,
        (std::vector<KT_Rect> { { 0, 0, 100, 50 }, { 0, 50, 10, 50 }, { 60, 50, 40, 50 } }));

    viewMan->requested.clear();
    // Lies wholly within the excluded area, so no piece is left to request.
    const KT_Rect inside { 20, 60, 10, 10 };
    viewMan->paint(&inside);
    EXPECT_TRUE(viewMan->requested.empty());

    // An excluded area of zero width cuts nothing, even though its position lies inside the
    // painted one: the request stays in one piece.
    const KT_Rect none { 10, 50, 0, 100 };
    viewMan->setExcludedRect(&none);
    viewMan->paint(&whole);
    EXPECT_EQ(viewMan->requested, (std::vector<KT_Rect> { whole }));
}

// With a null rectangle, paint empties the ring of stored rectangles. It begins from the ring
// index and wraps around: from 5 it meets slot 6, then 0, then 2, and the index ends on 2, the
// last slot it requested.
TEST_F(CocoaViewMan, PaintDrainsTheWholeRingInRingOrder)
{
    viewMan->forwardInvalidations = false;
    viewMan->storeDirtyRect(1, { 0, 0, 1, 1 }); // one unit of area: dropped
    viewMan->storeDirtyRect(2, { 1, 1, 5, 5 });
    viewMan->storeDirtyRect(6, { 2, 2, 5, 5 });
    viewMan->storeDirtyRect(0, { 3, 3, 5, 5 });
    viewMan->setPaintRingIndex(5);
    viewMan->paint(nullptr);
    EXPECT_EQ(viewMan->requested, (std::vector<KT_Rect> { { 2, 2, 5, 5 }, { 3, 3, 5, 5 }, { 1, 1, 5, 5 } }));
    EXPECT_EQ(viewMan->getPaintRingIndex(), 2);
    // Every slot is cleared, including slot 1, whose rectangle was too small to be requested.
    for (int slot = 0; slot < KT_ViewMan::kNumDirtyRects; ++slot)
        EXPECT_EQ(viewMan->getDirtyRect(slot), KT_Rect {});

    viewMan->requested.clear();
    viewMan->storeDirtyRect(4, { 0, 0, 1, 1 });
    viewMan->paint(nullptr);
    EXPECT_TRUE(viewMan->requested.empty());
    EXPECT_EQ(viewMan->getPaintRingIndex(), 2); // unchanged without a rectangle handled
}

// The preference is read on one call in 600 and the answer is kept in between. True means Cocoa
// draws optimized, false that it schedules the rectangles itself.
TEST_F(CocoaViewMan, UpdateStrategyFollowsThePreferenceEvery600Calls)
{
    // Makes the given number of calls and returns what they logged; last receives the answer of
    // the final call.
    auto answers = [&](int calls, bool& last) {
        LogCapture log;
        for (int i = 0; i < calls; ++i)
            last = viewMan->getViewUpdateStrategy();
        return log.take();
    };
    bool last = false;
    EXPECT_EQ(answers(1, last).find("Cocoa"), std::string::npos) << "ECO is the default";
    EXPECT_FALSE(last);

    // Counted from here, the preference is read on calls 1, 601 and 1201. The 600 calls below
    // therefore hold one reading, and so one log line.
    setStrategy("SMOOTH");
    std::string text = answers(600, last);
    EXPECT_TRUE(last);
    EXPECT_EQ(countOf(text, "Cocoa draws optimized (artifacts? issues?)"), 1);

    viewMan->setPreference("AllViews", "Cocoa View Updates", "fast", 0, 0, false);
    text = answers(1, last); // the 601st call reads again
    EXPECT_TRUE(last) << "an unknown value keeps the answer";
    EXPECT_EQ(countOf(text, "Unknown COCOA_VIEW_UPDATE_STRATEGY: fast"), 1);

    viewMan->setPreference("AllViews", "Cocoa View Updates", "AUTO", 0, 0, false);
    // Calls 602 to 1200 still give the old answer; the next one is call 1201 and picks up AUTO.
    text = answers(599, last);
    EXPECT_TRUE(last) << "not read again before 600 calls";
    text = answers(1, last);
    EXPECT_FALSE(last);
    EXPECT_EQ(countOf(text, "Cocoa schedules rectangles itself"), 1);
}

// A changed colour space of the window's screen has to reach the drawing context and ask for the
// images again, once per change. The request is forgotten before each step, so that an earlier one
// can't satisfy a later check.
TEST_F(CocoaViewMan, ColourSpaceSwitchAsksForOneReload)
{
    viewMan->forgetImageRequest();
    {
        LogCapture log;
        viewMan->update();
        EXPECT_EQ(log.take().find("Switching"), std::string::npos) << "no window: no colour space";
    }
    EXPECT_FALSE(viewMan->imageReloadAsked());

    ASSERT_TRUE(port().attachToParent(0));
    LogCapture log;
    viewMan->updateColorSpace();
    EXPECT_NE(log.take().find("Switching to ColorSpace sRGB "), std::string::npos);
    EXPECT_TRUE(viewMan->imageReloadAsked());
    EXPECT_EQ(KT_CG_Context::screenColourSpace(), platform::sRGBColorSpace());
    viewMan->updateColorSpace();
    EXPECT_EQ(viewMan->profileUpdates(), 1) << "an unchanged space asks for nothing";

    // Static because the screen is handed its address, not a copy, so the object has to outlive
    // the block that uses it.
    static const cg::ColorSpace wide { "Display P3" };
    port().fakeScreen().colorSpace = &wide;
    viewMan->forgetImageRequest();
    LogCapture swap;
    viewMan->updateColorSpace();
    viewMan->updateColorSpace();
    const std::string text = swap.take();
    EXPECT_EQ(countOf(text, "Switching to ColorSpace Display P3 "), 1);
    EXPECT_TRUE(viewMan->imageReloadAsked());
    EXPECT_EQ(viewMan->profileUpdates(), 2);

    // A space without a name is logged as a switch but asks for no image reload.
    static const cg::ColorSpace unnamed { "" };
    port().fakeScreen().colorSpace = &unnamed;
    viewMan->forgetImageRequest();
    LogCapture quiet;
    viewMan->updateColorSpace();
    EXPECT_NE(quiet.take().find("Switching to unnamed ColorSpace"), std::string::npos);
    EXPECT_FALSE(viewMan->imageReloadAsked());
    // The context's screen colour space is static and would carry over into later tests, so it is
    // cleared once the screen has its sRGB space back.
    port().fakeScreen().colorSpace = platform::sRGBColorSpace();
    KT_CG_Context::setScreenColourSpace(nullptr);
}

namespace {
// Makes a file together with its missing parent folders. The content is a single letter and no
// image, so the scan tests rest on names and folders, not on decoding.
void touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A copy of one graphic's name and path index with those of its direct children, in a form that
// can be compared with expected lists.
struct Found {
    std::string name;
    int pathIndex;
    std::vector<std::pair<std::string, int>> children;
};

// Walks the top-level graphics along next and, for each, one level of children from firstChild.
// The casts are needed because the links are not typed as KT_Graphic; deeper levels are not
// visited.
std::vector<Found> graphicsOf(KT_ViewMan& viewMan)
{
    std::vector<Found> found;
    for (auto* g = viewMan.getGraphics(); g; g = static_cast<KT_Graphic*>(g->next)) {
        Found f { g->getName(), g->getPathIndex(), {} };
        for (auto* c = static_cast<KT_Graphic*>(g->firstChild); c; c = static_cast<KT_Graphic*>(c->next))
            f.children.emplace_back(c->getName(), c->getPathIndex());
        found.push_back(std::move(f));
    }
    return found;
}
} // namespace

// Runs a whole tree through the scan: text files, over-long names and another product's folder
// drop out, .png is cut from a graphic's name while .svg stays, and the path index gives the
// category.
TEST_F(CocoaViewMan, ImageFoldersBecomeGraphicsByCategory)
{
    const fs::path images = fs::path(home.path()) / "Images";
    // Three spellings of one name, of which two become graphics. They are separate files only on a
    // case-sensitive file system.
    touch(images / "Controls" / "Knob.png");
    touch(images / "Controls" / "Knob.PNG");
    touch(images / "Controls" / "Knob.Png");
    touch(images / "Controls" / "notes.txt");
    touch(images / "Controls" / (std::string(66, 'k') + ".png")); // a 70-byte name
    touch(images / "Controls" / "Other-Product" / "Skipped.png");
    touch(images / "Controls" / "Brindle" / "Own.png");
    touch(images / "Panes" / "Animations" / "f1.png");
    touch(images / "Panes" / "Animations" / "f2.png");
    touch(images / "Panes" / "Zoom.svg");

    LogCapture log;
    viewMan->loadImages(images.string(), 0);
    EXPECT_NE(log.take().find("omitting dir " + (images / "Controls" / "Other-Product").string()),
        std::string::npos);

    const std::vector<Found> found = graphicsOf(*viewMan);
    std::vector<std::pair<std::string, int>> flat;
    for (const Found& f : found)
        flat.emplace_back(f.name, f.pathIndex);
    // Entries in name order: "Brindle" (the sub-product's folder, no category) comes before the files of
    // Controls and leaves its category to them; Animations groups its frames in the category of Panes.
    EXPECT_EQ(flat,
        (std::vector<std::pair<std::string, int>> {
            { "Own", 0 }, { "Knob", 0 }, { "Knob", 0 }, { "Animations", 4 }, { "Zoom.svg", 3 } }));
    // Asserted, not just expected, because found[3] below would be out of range in a shorter list.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[3].children, (std::vector<std::pair<std::string, int>> { { "f1", 3 }, { "f2", 3 } }));
}

// The counterpart to the test above: with no sub-product folder scanned first, the same files in
// Controls get path index 2 instead of 0.
TEST_F(CocoaViewMan, ControlsFilesTakeTheirFolderCategory)
{
    const fs::path images = fs::path(home.path()) / "Images";
    touch(images / "Controls" / "Knob.png");
    touch(images / "Controls" / "Knob.PNG");
    touch(images / "Controls" / "Knob.Png");
    viewMan->loadImages(images.string(), 0);
    EXPECT_EQ(graphicsOf(*viewMan).size(), 2u);
    for (const Found& f : graphicsOf(*viewMan))
        EXPECT_EQ(f.pathIndex, 2) << f.name;
    viewMan->loadImages("", 0); // nothing
    EXPECT_EQ(graphicsOf(*viewMan).size(), 2u);
}

// The limit applies to the name with its extension: 59 letters and the 4 characters of ".png" make
// 63 and pass, one more letter fails. A name that Mac OS Roman can't express, or a URL that is no
// file URL, gives null.
TEST_F(CocoaViewMan, CreateGraphicRefusesNamesBeyond63MacRomanBytes)
{
    auto make = [&](const std::string& name) {
        // The caller owns the new graphic, so the unique_ptr frees it after each try.
        std::unique_ptr<KT_Graphic> g(viewMan->createGraphic(
            platform::URL::fileURLWithPath("/tmp/" + name, false), 0));
        return g != nullptr;
    };
    EXPECT_TRUE(make(std::string(59, 'a') + ".png"));  // 63 bytes
    EXPECT_FALSE(make(std::string(60, 'a') + ".png")); // 64
    EXPECT_TRUE(make("Caf\xC3\xA9.png"));               // é is one Mac OS Roman byte
    EXPECT_FALSE(make("\xD0\x96.png"));                 // a Cyrillic letter is not in Mac OS Roman
    EXPECT_FALSE(viewMan->createGraphic(platform::URL("http://example.invalid/a.png"), 0));
}

TEST_F(CocoaViewMan, RefreshRateOfTheMainDisplayThroughTheHostView)
{
    useRefreshRate(0);
    struct Case {
        double rate;
        platform::NominalPeriod period;
        int fps;
    };
    // The rate comes first and the period is only a fallback: 144 beside a period of 1/60 s gives
    // 120, not 60. With neither a rate nor a definite period the result is the lower bound, 12.
    const Case cases[] = {
        { 60, { 1, 60, false }, 60 },
        { 144, { 1, 60, false }, 120 },
        { 0, { 1, 60, false }, 60 },
        { 0, { 1, 60, true }, 12 },
    };
    for (const Case& c : cases) {
        platform::MainDisplay::setOverride(c.rate, c.period);
        EXPECT_EQ(viewMan->getDisplayRefreshRate(), c.fps) << c.rate;
    }
    // The override is static state, so it is removed before other tests ask for the main display.
    platform::MainDisplay::clearOverride();
}
