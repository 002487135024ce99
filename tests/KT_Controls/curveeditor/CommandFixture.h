#pragma once
// An edit controller over one curve shown in a display, its tools registered,
// and the process clipboard emptied around each test.

#include "CurveFixture.h"
#include "KT_Clipboard.h"
#include "UNO_CurveControllers.h"
#include "UNO_Function_Tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<float> ys(const UnoSpline::Array& a)
{
    std::vector<float> out;
    for (int i = 0; i < a.numPoints; ++i)
        out.push_back(a.Points[i].y);
    return out;
}

inline std::vector<float> xsOf(const UnoSpline::Array& a)
{
    std::vector<float> out;
    for (int i = 0; i < a.numPoints; ++i)
        out.push_back(a.Points[i].x);
    return out;
}

class CommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KT_Clipboard::processClipboard().clear();
        controller.attach(KT_Rect{0, 0, 200, 100}, &curve, nullptr, 0, 1);
        controller.currentDisplay = &controller.curveDisplay;
        controller.setupToolChains();
    }
    void TearDown() override { KT_Clipboard::processClipboard().clear(); }

    /** Runs the command as the context menu does, for a click on the segment starting at segmentStart
        (-1: no segment under the click). */
    bool run(int code, int segmentStart = -1)
    {
        controller.contextParams = MouseParameters();
        if (segmentStart >= 0) {
            controller.contextParams.segmentStart = segmentStart;
            controller.contextParams.segmentEnd = segmentStart + 1;
        }
        return controller.handleToolCode(code, 1);
    }

    /** The clipboard's text entry (type 23). */
    static std::string clipboardText()
    {
        return KT_Clipboard::processClipboard().getString(KT_Clipboard::kText).value_or(std::string());
    }

    static void putOnClipboard(const std::string& text, int type)
    {
        KT_Clipboard::Item item;
        item.addString(text, static_cast<KT_Clipboard::Type>(type));
        KT_Clipboard::processClipboard().clear();
        KT_Clipboard::processClipboard().addItem(item);
    }

    UnoSpline::Array curve;
    UNO_Curve_EditController controller { nullptr };
};
