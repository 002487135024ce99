#pragma once
// The preset selector over the preset list fixtures: "Presets" lists whose
// selected folder "/Local/Bass" holds n preset files "P00.z2i", "P01.z2i"...,
// a selector in the root view bound to the list, and recorded painting.

#include "KT_RecordingContext.h"
#include "KT_View_PresetSelector.h"
#include "PaneFixture.h"

#include <cstdio>
#include <regex>

namespace kt_test {

template <class Base>
class SelectorFixture : public PaneFixture<Base> {
protected:
    using PaneFixture<Base>::viewMan;
    using PaneFixture<Base>::presets;
    using PaneFixture<Base>::install;

    static std::string rowName(int i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", i);
        return name;
    }
    std::string rowPath(int i) const { return (presets / "Local/Bass" / (rowName(i) + ".z2i")).string(); }
    /** Writes the n files into "/Local/Bass", installs the list with that folder selected. */
    TestList& installRows(int n, std::unique_ptr<TestList> list)
    {
        for (int i = 0; i < n; ++i)
            PresetListTest::write(rowPath(i), "Z2I-STATE " + rowName(i));
        TestList& held = install(std::move(list));
        held.setSelectedFolder(held.getRootFolder()->findDBPathInPresets("/Local/Bass", false), false);
        EXPECT_EQ(int(held.getRows().size()), n);
        return held;
    }
    /** A selector in the root view with the bounds, scroll type and columns, bound to "Presets". */
    KT_View_PresetSelector& makeSelector(KT_Rect bounds, const char* scrollType = "vertical", int columns = 1)
    {
        auto* selector = new KT_View_PresetSelector(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(selector, -1, false);
        selector->setProperty("ScrollType", 0, scrollType);
        selector->setProperty("Columns", 0, std::to_string(columns).c_str());
        selector->receiveMessage(nullptr, KT_View_PresetSelector::kMessageControlsBuilt, 0, nullptr);
        return *selector;
    }
    static std::vector<std::string> paint(KT_View_PresetSelector& selector)
    {
        KT_RecordingContext context;
        selector.draw(&context);
        return context.calls();
    }
    /** The row texts one paint draws, in order. */
    static std::vector<std::string> paintedNames(KT_View_PresetSelector& selector)
    {
        std::vector<std::string> names;
        static const std::regex text("drawText '([^']*)'.*");
        std::smatch m;
        for (const std::string& call : paint(selector))
            if (std::regex_match(call, m, text))
                names.push_back(m[1]);
        return names;
    }
    /** The name of the row under the point ("" none). */
    static std::string nameAt(const KT_View_PresetSelector& selector, vec2 point)
    {
        const PresetListItem* row = selector.itemAt(point);
        return row ? row->getName() : std::string();
    }
    /** The middle of line `line` (counted from the top) of column `column` of a vertical selector. */
    static vec2 cellPoint(const KT_View_PresetSelector& selector, int column, int line)
    {
        const KT_Rect& b = *selector.getPosition();
        const float colWidth = std::trunc((std::trunc(b.w) - 16) / float(selector.getColumns()));
        return { b.x + colWidth * (float(column) + 0.5f), b.y + selector.lineHeight * (float(line) + 0.5f) };
    }
    /** The selected rows' names in selection order. */
    static std::vector<std::string> selectedNames(const ModulePresetList& list)
    {
        std::vector<std::string> names;
        for (const PresetListItem* row : list.getSelectedPresetItems())
            names.push_back(row->getName());
        return names;
    }
};

using SelectorTest = SelectorFixture<PresetListTest>;
using SelectorDatabaseTest = SelectorFixture<PresetListDatabase>;

} // namespace kt_test
