// The image-folder scan: PNG and SVG files into graphics, folders into
// categories and multi-frame groups.

#include "KT_Cocoa_ViewMan.h"

#include "CFString.h"
#include "KT_CG_Graphic.h"
#include "KT_DataFolders.h"
#include "KT_Log.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_View_SVG.h"
#include "PlatformURL.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The scan state belongs to the whole scan: entering a folder replaces the category and group, leaving it
// does not restore them.
struct ScanState {
    int theme = 0;
    int category = 0;
    KT_MultiFrameGraphic* group = nullptr;
};

/** The folder's entries sorted by name (file systems list them in no fixed order). */
std::vector<fs::path> sortedEntries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    // The error_code overloads keep file system failures from throwing: a folder that cannot be
    // opened gives an empty list, and a failed step ends the loop with the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // Names compare character by character, so "f10.png" comes before "f2.png". The scan adds
    // frames to a group in this order.
    std::sort(entries.begin(), entries.end(),
        [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return entries;
}
} // namespace

// Walks the tree depth first with one ScanState shared by all levels, so the order of the entries
// decides which group and category a file gets.
void KT_Cocoa_ViewMan::loadImages(const std::string& folder, int themeIndex)
{
    ScanState state;
    state.theme = themeIndex;
    if (folder.empty())
        return;
    const std::string subProduct = KT_DataFolders::nameCell(getPluginInfo().sub);

    auto attach = [&](KT_Graphic* graphic, int depth) {
        // A graphic becomes a frame only at depth 3, as in folder/Buttons/Animations/a.png:
        // Buttons is listed at depth 1, Animations at 2, its files at 3. Any other graphic is
        // added singly and ends the group, so later files cannot join it.
        if (depth == 3 && state.group) {
            state.group->add(graphic);
        } else {
            addGraphic(graphic);
            state.group = nullptr;
        }
        graphic->setPathIndex(state.category);
    };

    // Depth of the folder's own entries is 1. Nesting is bounded so that a link loop ends.
    auto scan = [&](auto& self, const fs::path& dir, int depth) -> void {
        if (depth > 16)
            return;
        for (const fs::path& entry : sortedEntries(dir)) {
            std::error_code error;
            const std::string name = entry.filename().string();
            if (fs::is_directory(entry, error)) {
                // Tested before the depth 2 filter, so these two names are entered there whatever
                // the sub-product is. state.category is left alone: the frames keep the enclosing
                // folder's category, while the group gets the path of its own name.
                if (name == "Animations" || name == "Stickers") {
                    auto* group = new KT_MultiFrameGraphic(this, state.theme);
                    state.group = group;
                    addGraphic(group);
                    group->setName(name.c_str());
                    group->setPathIndex(findPath(name.c_str()));
                    self(self, entry, depth + 1);
                } else if (depth == 2 && name != subProduct) {
                    // At depth 2 an ordinary folder is entered only if it bears the sub-product's
                    // name; others are skipped with all they contain.
                    debugPrint("omitting dir %s", entry.string().c_str());
                } else {
                    state.group = nullptr;
                    state.category = findPath(name.c_str());
                    self(self, entry, depth + 1);
                }
                continue;
            }
            const std::string extension = entry.extension().string();
            if (extension == ".svg" || extension == ".SVG") {
                attach(new KT_View_SVG(this, state.theme, entry.string().c_str()), depth);
            } else if (extension == ".png" || extension == ".PNG") {
                if (KT_Graphic* graphic = createGraphic(platform::URL::fileURLWithPath(entry.string(), false),
                        state.theme))
                    attach(graphic, depth);
            }
        }
    };
    scan(scan, fs::path(folder), 1);
}

// Returns null, which the scan skips, when the URL has no path or file name, or when the name
// fails the Mac Roman conversion.
KT_Graphic* KT_Cocoa_ViewMan::createGraphic(const platform::URL& url, int themeIndex)
{
    const std::optional<std::string> path = url.path();
    if (!path)
        return nullptr;
    const std::string component = fs::path(*path).filename().string();
    if (component.empty())
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(nullptr, component.c_str(), kCFStringEncodingUTF8);
    if (!text)
        return nullptr;
    // The converted name is not used afterwards; the conversion only tests that the name exists in
    // Mac Roman and fits the buffer. SVG files do not pass through this test.
    char buffer[kMaxFileNameBytes + 1];
    const bool converted = CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingMacRoman);
    CFRelease(text);
    if (!converted)
        return nullptr;
    return new KT_CG_Graphic(this, url, themeIndex);
}
