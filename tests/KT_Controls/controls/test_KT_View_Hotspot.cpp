/*
 * Tests a control that, when clicked, writes an HTML help page to the log: an image map with a
 * style rule, a link and a tip for the hotspots on the same parent. Each test places hotspots,
 * captures the log around one click and compares the text. Size and origin of the page come from
 * the parent, and the image name from the parent's graphic; where one of these is lacking, the
 * clicked hotspot supplies its own. Names appear in an address, in ids and in visible text, and
 * each place has its own way of writing special characters.
 */
#include "KT_MultiFrameGraphic.h"
#include "KT_View_Hotspot.h"

#include "ViewFixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

class Hotspots : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_Hotspot::registerType();
        ViewFixture::SetUp();
    }
    // Builds a named hotspot and hands it to the parent, or to the view manager when parent is
    // null. The name matters because it ends up in the ids, the tip and, without a parent graphic,
    // the image file. Edit state is switched off so that a click triggers the page.
    KT_View_Hotspot* hotspot(const char* name, const KT_Rect& bounds, KT_ViewControl* parent)
    {
        auto* h = new KT_View_Hotspot(viewMan.get(), &bounds);
        h->setName(name);
        if (parent)
            parent->addControl(h, -1, false);
        else
            viewMan->addControl(h, nullptr);
        h->setVisible(true, -1, false);
        h->setEditState(0);
        return h;
    }
    // The page's lines, without the log's own prefix.
    static std::vector<std::string> pageLines(const std::string& log)
    {
        // Lines before the page's opening tag are dropped. Later ones are kept whole, with
        // whatever the log puts in front, which is why the tests compare line ends. If the tag
        // never comes the list stays empty and the size checks fail.
        std::vector<std::string> lines;
        std::istringstream in(log);
        bool inPage = false;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("<HTML>");
            if (at != std::string::npos)
                inPage = true;
            if (inPage)
                lines.push_back(line);
        }
        return lines;
    }
    // The length is checked first: for a line shorter than the tail the unsigned subtraction would
    // wrap round and compare would throw.
    static bool endsWith(const std::string& line, const std::string& tail)
    {
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(Hotspots, OneClickWritesEveryHotspotsRuleLinkAndTipInRegistryOrder)
{
    // The panel does not start at 0, 0, so the page must subtract its origin: the hotspot at 110,
    // 60 is written at 10, 10 and the one at 300, 250 at 200, 200.
    TestControl* panel = make({ 100, 50, 400, 300 });
    auto* image = new KT_MultiFrameGraphic(viewMan.get(), 0);
    image->setName("MainPanel");
    viewMan->addGraphic(image);
    panel->setGraphic(image, 0);
    KT_View_Hotspot* first = hotspot("Delay", { 110, 60, 30, 20 }, panel);
    hotspot("Colour", { 300, 250, 24, 24 }, panel);

    LogCapture log;
    // Only the first hotspot is clicked, yet the page must contain both, in the order in which
    // they were added.
    EXPECT_TRUE(first->mouseDown({ 115, 65 }, 0));
    const std::vector<std::string> lines = pageLines(log.take());
    const std::vector<std::string> expected = {
        "<HTML><HEAD></HEAD><BODY>",
        "<style type=\"text/css\">",
        "DIV.image_map { display:block; width:400px; height:300px; background:url(help/MainPanel.jpg); "
        "position:relative; margin:2px auto 2px auto;}",
        "a.HotSpot { display:block; width:24px; height:24px; background:url(help/HotSpot.png); padding-top:2px; "
        "overflow:visible;}",
        "#hotspot_Delay { display:block; left: 10px; top: 10px; width: 30px; height: 20px; padding-top:2px; "
        "overflow:hidden; position:absolute;}",
        "#hotspot_Colour { display:block; left: 200px; top: 200px; width: 24px; height: 24px; padding-top:2px; "
        "overflow:hidden; position:absolute;}",
        "</style>",
        "<DIV class=\"image_map\">",
        "\t<DIV id=\"hotspot_Delay\"><a class=\"HotSpot\" rel=\"{content:'tipContainer_Delay',position:-1}\"></a></DIV>",
        "\t<DIV id=\"hotspot_Colour\"><a class=\"HotSpot\" rel=\"{content:'tipContainer_Colour',position:-1}\"></a></DIV>",
        "</DIV>",
        "\t<DIV id=\"tipContainer_Delay\" class=\"tipContainer\">",
        "\t\t<H3>Delay</H3>",
        "\t\tsome text about Delay",
        "\t</DIV>",
        "\t<DIV id=\"tipContainer_Colour\" class=\"tipContainer\">",
        "\t\t<H3>Colour</H3>",
        "\t\tsome text about Colour",
        "\t</DIV>",
    };
    // Fatal, because the loop below indexes lines by the expected count.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(endsWith(lines[i], expected[i])) << i << ": " << lines[i];
}

TEST_F(Hotspots, WithoutAParentGraphicTheHotspotNamesTheImage)
{
    TestControl* panel = make({ 0, 0, 200, 100 });
    KT_View_Hotspot* spot = hotspot("Feedback", { 20, 30, 24, 24 }, panel);
    LogCapture log;
    spot->mouseDown({ 25, 35 }, 0);
    const std::string text = log.take();
    // Only the image name falls back to the hotspot; the page keeps the panel's size of 200 by
    // 100, not the hotspot's 24 by 24.
    EXPECT_NE(text.find("width:200px; height:100px; background:url(help/Feedback.jpg)"), std::string::npos);
    EXPECT_NE(text.find("#hotspot_Feedback { display:block; left: 20px; top: 30px;"), std::string::npos);
}

TEST_F(Hotspots, AHotspotWithoutAParentWritesItsOwnPartsAtItsOwnPlace)
{
    KT_View_Hotspot* spot = hotspot("Alone", { 12, 14, 40, 16 }, nullptr);
    LogCapture log;
    spot->mouseDown({ 13, 15 }, 0);
    const std::string text = log.take();
    EXPECT_NE(text.find("width:40px; height:16px; background:url(help/Alone.jpg)"), std::string::npos);
    // With no parent origin to subtract, the position is written as it stands.
    EXPECT_NE(text.find("#hotspot_Alone { display:block; left: 12px; top: 14px; width: 40px; height: 16px;"),
        std::string::npos);
    EXPECT_NE(text.find("some text about Alone"), std::string::npos);
}

TEST_F(Hotspots, NamesCannotAddMarkupStyleOrScriptToThePage)
{
    TestControl* panel = make({ 0, 0, 200, 100 });
    // Holds characters that would end a tag, an attribute, a quoted string or a style rule if they
    // were copied unchanged, plus a space, which would split an id.
    const char* name = "a<b>\"'&c} x{";
    KT_View_Hotspot* spot = hotspot(name, { 20, 30, 24, 24 }, panel);
    LogCapture log;
    spot->mouseDown({ 25, 35 }, 0);
    const std::vector<std::string> lines = pageLines(log.take());
    // The same name is written in three ways. In the image address a special character becomes a
    // percent sign and its hex code, so the opening angle bracket is %3C. In ids an underscore
    // replaces the percent sign, giving _3C, and the rule, the link and the tip must agree on it
    // or they no longer find each other. In visible text it becomes an HTML entity, while braces
    // stay because they mean nothing there.
    const std::vector<std::string> expected = {
        "<HTML><HEAD></HEAD><BODY>",
        "<style type=\"text/css\">",
        "DIV.image_map { display:block; width:200px; height:100px; background:url(help/a%3Cb%3E%22%27%26c%7D%20x%7B.jpg); "
        "position:relative; margin:2px auto 2px auto;}",
        "a.HotSpot { display:block; width:24px; height:24px; background:url(help/HotSpot.png); padding-top:2px; "
        "overflow:visible;}",
        "#hotspot_a_3Cb_3E_22_27_26c_7D_20x_7B { display:block; left: 20px; top: 30px; width: 24px; height: 24px; "
        "padding-top:2px; overflow:hidden; position:absolute;}",
        "</style>",
        "<DIV class=\"image_map\">",
        "\t<DIV id=\"hotspot_a_3Cb_3E_22_27_26c_7D_20x_7B\"><a class=\"HotSpot\" "
        "rel=\"{content:'tipContainer_a_3Cb_3E_22_27_26c_7D_20x_7B',position:-1}\"></a></DIV>",
        "</DIV>",
        "\t<DIV id=\"tipContainer_a_3Cb_3E_22_27_26c_7D_20x_7B\" class=\"tipContainer\">",
        "\t\t<H3>a&lt;b&gt;&quot;&#39;&amp;c} x{</H3>",
        "\t\tsome text about a&lt;b&gt;&quot;&#39;&amp;c} x{",
        "\t</DIV>",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(endsWith(lines[i], expected[i])) << i << ": " << lines[i];
}

TEST_F(Hotspots, TheRegistryMakesHotspotsAtTheirDefaultSize)
{
    KT_ViewControl* control = viewMan->createControl("Hotspot", nullptr);
    // The cast gives null both for a missing control and for one of another type, so the size
    // checks below cannot run on a null pointer.
    ASSERT_NE(dynamic_cast<KT_View_Hotspot*>(control), nullptr);
    EXPECT_EQ(control->getPosition()->w, 24);
    EXPECT_EQ(control->getPosition()->h, 24);
    // The control was never added to a parent or to the view manager, so the test has to delete it
    // itself.
    delete control;
}

} // namespace
