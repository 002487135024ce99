/*
 * Checks the rectangles that Layout::layoutDialog writes into a parsed dialog description, and the
 * messages it logs on the way. Small helpers build the JSON, and most tests pass it to layout(),
 * which parses it, lays it out against a recording delegate and returns the description with the
 * layout's log. The expected numbers rest on that delegate's measures: 10 per character and 20 per
 * line for labels and buttons, 50 for a text input, before the default padding of 2 on each side.
 * A change to those measures moves nearly every expected rectangle.
 */
#include "KT_DialogRecordingDelegate.h"
#include "KT_DialogLayout.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace KT_Dialog;
using json = nlohmann::json;

namespace {

using FakeDelegate = RecordingDelegate;

struct Laid {
    Description description;
    std::string log;
};

// Host area and metrics travel in the delegate, because layoutDialog takes nothing but the
// description and the delegate. The description is changed in place, so the returned copy carries
// the results.
Laid layout(const json& document, KT_Rect host = { 0, 0, 1000, 600 }, const Metrics& metrics = {})
{
    FakeDelegate delegate;
    delegate.hostArea = host;
    delegate.metrics = metrics;
    LogCapture capture;
    Laid l;
    l.description = parseDescription(document, "Test", {}, {});
    // Takes the parser's messages and drops them, so that l.log holds the layout's lines alone and
    // a test can require it to be empty.
    capture.take();
    LogCapture layoutCapture;
    Layout::layoutDialog(l.description, delegate);
    l.log = layoutCapture.take();
    return l;
}

// A size that is not given is left out of the JSON instead of being written as 0, because a
// missing size is a case of its own: the frame then depends on the root or the host. The root may
// be a single object; Controls is given both as one object and as an array in these tests.
json dialog(json root, std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt)
{
    json d { { "Type", "Dialog" }, { "Controls", std::move(root) } };
    if (width)
        d["Width"] = *width;
    if (height)
        d["Height"] = *height;
    return d;
}

json label(const char* text) { return json { { "Type", "Label" }, { "Text", text } }; }
json button(const char* text) { return json { { "Type", "Button" }, { "Text", text } }; }
json input(const char* tag) { return json { { "Type", "TextInput" }, { "Tag", tag } }; }
// For stacks whose expected positions count from 0; a root without this entry is padded by 16.
json noPadding() { return 0; }

} // namespace

// The frame is centred in the host: with width 400 alone, x is (1000 - 400) / 2 = 300 and y is
// (600 - 56) / 2 = 272. A single given size leaves the other to the root; the 80 % rule applies
// when both are missing. The unit scale multiplies given sizes before centring, so 400 x 100 at
// 1.5 becomes 600 x 150 at (200, 225). For 401 x 101 the halves 299.5 and 249.5 become 300 and
// 250.
TEST(DialogLayout, FrameSizes)
{
    struct Case {
        const char* what;
        std::optional<int> width, height;
        KT_Rect host;
        float unitScale;
        KT_Rect frame;
    };
    // The root: a VStack with one 30 x 20 label padded 2 all round, root padding 16: 66 x 56.
    const Case cases[] = {
        { "no sizes: 80 % of the host", std::nullopt, std::nullopt, { 0, 0, 1000, 600 }, 1, { 100, 60, 800, 480 } },
        { "host origin added", std::nullopt, std::nullopt, { 10, 20, 1000, 600 }, 1, { 110, 80, 800, 480 } },
        { "width only takes the root's height", 400, std::nullopt, { 0, 0, 1000, 600 }, 1, { 300, 272, 400, 56 } },
        { "height only takes the root's width", std::nullopt, 100, { 0, 0, 1000, 600 }, 1, { 467, 250, 66, 100 } },
        { "both scaled", 400, 100, { 0, 0, 1000, 600 }, 1.5f, { 200, 225, 600, 150 } },
        { "odd remainder rounds away from zero", 401, 101, { 0, 0, 1000, 600 }, 1, { 300, 250, 401, 101 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Metrics metrics;
        metrics.unitScale = c.unitScale;
        const Laid l = layout(dialog(json { { "Type", "VStack" }, { "Controls", label("abc") } }, c.width, c.height),
            c.host, metrics);
        EXPECT_EQ(l.description.frame, c.frame);
    }
}

// A root that is no stack is reported and keeps an empty rectangle, yet the frame is still
// computed from the given 200 x 100, so a faulty description does not stop the layout.
TEST(DialogLayout, RootMustBeAStack)
{
    const Laid l = layout(dialog(label("abc"), 200, 100));
    EXPECT_NE(l.log.find("ERROR(dialog): dialog needs exactly one root element of type VStack or HStack"),
        std::string::npos);
    EXPECT_EQ(l.description.root.rect, KT_Rect {});
    EXPECT_EQ(l.description.frame, (KT_Rect { 400, 250, 200, 100 }));
    // With no size and no root at all the frame is 0 x 0 at the host's centre, not 80 % of the
    // host.
    const Laid empty = layout(json { { "Type", "Alert" } });
    EXPECT_EQ(empty.description.frame, (KT_Rect { 500, 300, 0, 0 }));
}

// An explicit size is final and takes no padding on top: the second label is 70 wide, not 74. It
// replaces its own axis only, so that label still adds a padded height of 24 to the sum.
TEST(DialogLayout, MeasuringAndPadding)
{
    // Root padding 16 unless given; children default 2; an explicit size replaces the padded one.
    const Laid l = layout(dialog(json { { "Type", "VStack" },
                                     { "Controls",
                                         json::array({ label("ab"), json { { "Type", "Label" }, { "Text", "ab" }, { "Width", 70 } },
                                             json { { "Type", "Spacer" }, { "Height", 5 } }, input("N") }) } },
        400));
    const Control& root = l.description.root;
    EXPECT_EQ(root.effectivePadding, (Padding { 16, 16, 16, 16 }));
    // Stops the test on a wrong count, since the lines below index the children without a check.
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[0].rect.w, 24);
    EXPECT_EQ(root.children[0].rect.h, 24);
    EXPECT_EQ(root.children[1].rect.w, 70);
    EXPECT_EQ(root.children[2].rect.h, 5) << "a spacer gets no padding";
    // 24 + 24 + 5 + 24 and 16 + 16.
    EXPECT_EQ(l.description.frame.h, 109);
}

// Tab and newline are removed before the text is measured, and an input without text is measured
// as three blanks. The whole list is compared, so it also fixes that each input is measured once
// and in document order. The steps of layout() are repeated here because the delegate itself must
// be inspected afterwards.
TEST(DialogLayout, TextInputsAreMeasuredWithoutControlCharacters)
{
    FakeDelegate delegate;
    delegate.hostArea = { 0, 0, 1000, 600 };
    LogCapture capture;
    Description d = parseDescription(
        dialog(json { { "Type", "VStack" },
            { "Controls",
                json::array({ json { { "Type", "TextInput" }, { "Tag", "A" }, { "Text", "a\tb\nc" } }, input("B") }) } }),
        "Test", {}, {});
    Layout::layoutDialog(d, delegate);
    EXPECT_EQ(delegate.measuredInputs, (std::vector<std::string> { "abc", "   " }));
}

// Free space is the stack's width less the children's padded widths, divided by the sum of the
// weights. For weights 1 and 3 in 208 that is 208 - 108 = 100, or 25 per unit, which gives 54 + 25
// = 79 and 54 + 75 = 129. Inputs without HWeight share equally. In each case the widths add up to
// the dialog's width, because the remainder of the division is handed out too.
TEST(DialogLayout, GrowModeSharesFreeSpaceByWeight)
{
    struct Case {
        const char* what;
        std::optional<int> weightA, weightB, weightC;
        int width; // the dialog's; the stack has no padding, inputs measure 50 + 4
        std::vector<float> widths;
    };
    // When shrinking, the share is rounded down, not towards zero: -10 over 3 gives -4 each, which
    // takes 2 too much, and the first input gets those 2 back. Hence 52, 50, 50 and not 50, 51,
    // 51.
    const Case cases[] = {
        // 2 x 54 used, 101 free: per 50, remainder 1 to the first.
        { "odd remainder to the first", std::nullopt, std::nullopt, -1, 209, { 105, 104 } },
        { "weights 1 and 3", 1, 3, -1, 208, { 79, 129 } },
        // Three inputs of 54 in 152: free -10 over 3, per -4, remainder 2 (the first takes it in steps).
        { "shrinking", std::nullopt, std::nullopt, std::nullopt, 152, { 52, 50, 50 } },
        { "weight 0 is inflexible", 0, std::nullopt, -1, 209, { 54, 155 } },
        { "negative weight counts as 0", -5, std::nullopt, -1, 209, { 54, 155 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json children = json::array();
        const std::optional<int> weights[] = { c.weightA, c.weightB, c.weightC };
        // The number of expected widths decides how many inputs are built, so the third weight of
        // -1 in the rows with two widths is not used.
        for (size_t i = 0; i < c.widths.size(); ++i) {
            json in = input("T");
            if (weights[i])
                in["HWeight"] = *weights[i];
            children.push_back(in);
        }
        const Laid l = layout(dialog(json { { "Type", "HStack" }, { "Padding", noPadding() }, { "Controls", children } }, c.width, 40));
        const auto& kids = l.description.root.children;
        ASSERT_EQ(kids.size(), c.widths.size());
        // Running sum of the widths: each input must start exactly where the one before it ends.
        float x = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_EQ(kids[i].rect.w, c.widths[i]) << i;
            EXPECT_EQ(kids[i].rect.x, x) << i;
            x += kids[i].rect.w;
        }
    }
}

// The buttons keep their measured size and only the spacer is flexible, so it takes all 242 free
// units. The buttons sit at the lower edge through VAlign, 60 - 24 = 36.
TEST(DialogLayout, SpacerBetweenButtonsTakesTheFreeWidth)
{
    const Laid l = layout(dialog(json { { "Type", "HStack" }, { "Padding", noPadding() }, { "VAlign", "Trailing" },
                                     { "Controls", json::array({ button("No"), json { { "Type", "Spacer" } }, button("Yes") }) } },
        300, 60));
    const auto& kids = l.description.root.children;
    ASSERT_EQ(kids.size(), 3u);
    // Buttons 24 x 24 and 34 x 24; the spacer grows by 300 - 58.
    EXPECT_EQ(kids[0].rect, (KT_Rect { 0, 36, 24, 24 }));
    EXPECT_EQ(kids[1].rect, (KT_Rect { 24, 0, 242, 60 })) << "a spacer fills the stack's height too";
    EXPECT_EQ(kids[2].rect, (KT_Rect { 266, 36, 34, 24 }));
}

// Without a flexible child the free space is not shared out but shifts the whole run. The labels
// are 14 and 24 wide, 38 together, so 162 stays free in 200: Trailing starts at 162, Center at 81,
// and None behaves like Leading.
TEST(DialogLayout, AlignModeRuns)
{
    struct Case {
        const char* align;
        float firstX;
    };
    // Content box 200 wide, two labels of 24 and 34.
    const Case cases[] = { { "Trailing", 162 }, { "Leading", 0 }, { "Center", 81 }, { "None", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        const Laid l = layout(dialog(json { { "Type", "HStack" }, { "Padding", noPadding() }, { "HAlign", c.align },
                                         { "Controls", json::array({ label("a"), label("ab") }) } },
            200, 30));
        const auto& kids = l.description.root.children;
        EXPECT_EQ(kids[0].rect.x, c.firstX);
        EXPECT_EQ(kids[1].rect.x, c.firstX + 14);
        EXPECT_EQ(kids[0].rect.y, 3) << "centred vertically by the stack's default";
    }
}

// The stack's Leading wins over the child's own Trailing; if the child's value counted, x would be
// 200 - 24 = 176.
TEST(DialogLayout, ChildAlignmentDoesNotPlaceItInItsStack)
{
    json child = label("ab");
    child["HAlign"] = "Trailing";
    const Laid l = layout(dialog(json { { "Type", "VStack" }, { "Padding", noPadding() }, { "HAlign", "Leading" },
                                     { "Controls", json::array({ child }) } },
        200, 30));
    EXPECT_EQ(l.description.root.children[0].rect.x, 0);
}

// The root's padding of 16 leaves 268 of 300 for each row. The rows are stacks too, but get the
// default padding of 2, not 16, so their content starts at 18 and is 264 wide. The button ends at
// the content's right edge: 16 + 268 - 2 - 24 = 258. The empty log confirms that an HStack inside
// a VStack is a permitted nesting.
TEST(DialogLayout, NestedStacks)
{
    // A VStack with a label row and a button row; the rows fill the VStack's width, their content aligned.
    const json rows = json::array({ json { { "Type", "HStack" }, { "Controls", json::array({ label("Name"), input("N") }) } },
        json { { "Type", "HStack" }, { "HAlign", "Trailing" }, { "Controls", json::array({ button("OK") }) } } });
    const Laid l = layout(dialog(json { { "Type", "VStack" }, { "Controls", rows } }, 300));
    const Control& root = l.description.root;
    const Control& top = root.children[0];
    const Control& bottom = root.children[1];
    EXPECT_EQ(top.rect.x, 16);
    EXPECT_EQ(top.rect.w, 268) << "the input makes the row flexible across the VStack";
    // Row content box 264: label 44 + input 54 grows by 166.
    EXPECT_EQ(top.children[1].rect.w, 220);
    EXPECT_EQ(top.children[1].rect.x, 18 + 44);
    EXPECT_EQ(bottom.rect.w, 268) << "a nested stack fills its cell";
    EXPECT_EQ(bottom.children[0].rect.x, 16 + 268 - 2 - 24);
    EXPECT_EQ(l.log, "");
}

// The expected texts are searched as exact parts of the log, so rewording a message in the layout
// code means changing it here as well.
TEST(DialogLayout, FaultsAreLoggedAndLayoutGoesOn)
{
    struct Case {
        const char* what;
        json root;
        const char* line;
    };
    const Case cases[] = {
        { "HStack in HStack", json { { "Type", "HStack" }, { "Controls", json { { "Type", "HStack" } } } },
            "ERROR(dialog): HStack inside of another HStack is not allowed. Layout will fail." },
        { "VStack in VStack", json { { "Type", "VStack" }, { "Controls", json { { "Type", "VStack" } } } },
            "ERROR(dialog): VStack inside of another VStack is not allowed. Layout will fail." },
        { "Fixed without size", json { { "Type", "VStack" }, { "Controls", json { { "Type", "Fixed" }, { "Width", 5 } } } },
            "ERROR[KT_Dialog_Layoue]: Fixed requires width and height." },
        { "label taller than its row",
            json { { "Type", "HStack" }, { "Height", 10 }, { "Padding", noPadding() }, { "Controls", label("ab") } },
            "ERROR(dialog): control height Label:'ab' doesn't fit in rect" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Laid l = layout(dialog(c.root, 200));
        EXPECT_NE(l.log.find(c.line), std::string::npos) << l.log;
    }
    // A child too tall for its row is reported but not cut: the label stays 24 high in a row of
    // 10.
    const Laid tall = layout(dialog(json { { "Type", "HStack" }, { "Height", 10 }, { "Padding", noPadding() }, { "Controls", label("ab") } }, 200));
    EXPECT_EQ(tall.description.root.children[0].rect.h, 24) << "keeps its height";
}

// Children of a Fixed container are not run along an axis but put at PosX and PosY with their own
// sizes. A child that lacks one of the four values is reported and still placed, with 0 for the
// missing PosY.
TEST(DialogLayout, FixedContainerPlacesChildrenAtTheirPositions)
{
    const json children = json::array({ json { { "Type", "Label" }, { "Text", "a" }, { "PosX", 5 }, { "PosY", 7 }, { "Width", 30 }, { "Height", 10 } },
        json { { "Type", "Button" }, { "Text", "b" }, { "PosX", 40 }, { "Width", 20 }, { "Height", 12 } } });
    const json root { { "Type", "HStack" }, { "Padding", noPadding() }, { "HAlign", "Leading" },
        { "Controls", json { { "Type", "Fixed" }, { "Width", 100 }, { "Height", 50 }, { "Padding", 9 }, { "Controls", children } } } };
    const Laid l = layout(dialog(root, 200, 120));
    const Control& fixed = l.description.root.children[0];
    // The given width of 100 is kept, but across the row the container is stretched to the stack's
    // 120 despite its Height of 50.
    EXPECT_EQ(fixed.rect, (KT_Rect { 0, 0, 100, 120 }));
    EXPECT_EQ(fixed.children[0].rect, (KT_Rect { 5, 7, 30, 10 })) << "the container's padding does not shift children";
    EXPECT_EQ(fixed.children[1].rect, (KT_Rect { 40, 0, 20, 12 })) << "a missing PosY places it at the top edge";
    EXPECT_NE(l.log.find("ERROR: control Button:'b' in container Fixed required PosX, PosY, Width and Height."),
        std::string::npos)
        << l.log;
}
