// The rows of the selected folder and the selection, kept as file paths so it
// survives a reload of the rows.

#include "ModulePresetList.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Paths are compared component by component and the disk is never asked: "/a//b" equals "/a/b",
// but "/a/x/../b" does not.
bool samePath(const std::string& a, const std::string& b)
{
    return fs::path(a) == fs::path(b);
}

} // namespace

// The result follows the order of selection, not of the rows. A path without a row is skipped but
// stays selected, so it counts again once a reload brings its row back. The pointers lead into
// rows and must not be kept across a change to it.
std::vector<const PresetListItem*> ModulePresetList::getSelectedPresetItems() const
{
    std::vector<const PresetListItem*> items;
    for (const std::string& path : selectedPresetPaths)
        if (const PresetListItem* row = findPresetItemByPath(path))
            items.push_back(row);
    return items;
}

// Null also when the path added last has no row at the moment, even if earlier ones do.
const PresetListItem* ModulePresetList::getLastSelectedPresetItem() const
{
    return selectedPresetPaths.empty() ? nullptr : findPresetItemByPath(selectedPresetPaths.back());
}

bool ModulePresetList::isPresetSelected(const PresetListItem* row) const
{
    if (!row)
        return false;
    const std::string path = row->getPath();
    return std::any_of(selectedPresetPaths.begin(), selectedPresetPaths.end(),
                       [&](const std::string& p) { return samePath(p, path); });
}

// A row already selected keeps its place and is not added twice, yet the notification still goes
// out if asked for.
void ModulePresetList::addToPresetSelection(const PresetListItem* row, bool notify)
{
    if (row && !isPresetSelected(row))
        selectedPresetPaths.push_back(row->getPath());
    if (notify)
        notifySelectionChanged();
}

// A null row returns before the notification, unlike in addToPresetSelection.
void ModulePresetList::removeFromPresetSelection(const PresetListItem* row, bool notify)
{
    if (!row)
        return;
    const std::string path = row->getPath();
    const auto at = std::find_if(selectedPresetPaths.begin(), selectedPresetPaths.end(),
                                 [&](const std::string& p) { return samePath(p, path); });
    if (at != selectedPresetPaths.end())
        selectedPresetPaths.erase(at);
    if (notify)
        notifySelectionChanged();
}

// Paths go in by row order, so the bottom row becomes the last selected one.
void ModulePresetList::selectAllPresets(bool notify)
{
    selectedPresetPaths.clear();
    for (const PresetListItem& row : rows)
        selectedPresetPaths.push_back(row.getPath());
    if (notify)
        notifySelectionChanged();
}

void ModulePresetList::clearPresetSelection(bool notify)
{
    selectedPresetPaths.clear();
    if (notify)
        notifySelectionChanged();
}

void ModulePresetList::notifySelectionChanged()
{
    postMessage(kMessageSelectionChanged, 0, this);
}

const PresetListItem* ModulePresetList::findPresetItemByPath(const std::string& path) const
{
    // The path is split to match a row's fields: "/p/Bass/Deep 1.2.z2i" gives the name "Deep 1.2",
    // the extension ".z2i" and the folder "/p/Bass". Name and extension must match exactly; the
    // folder is compared as a path.
    const fs::path p(path);
    const std::string stem = p.stem().string();
    const std::string extension = p.extension().string();
    const fs::path parent = p.parent_path();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const PresetListItem& r) {
        return r.getName() == stem && r.getExtension() == extension && fs::path(r.getFSPath()) == parent;
    });
    return row == rows.end() ? nullptr : &*row;
}
