#include "WaveTableTree.h"

#include "KT_Log.h"
#include "KT_ViewMan.h"

#include <boost/filesystem.hpp>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <locale>
#include <memory>
#include <vector>

namespace fs = boost::filesystem;

struct WaveTableTree::Visited {
    std::vector<fs::path> folders; // the folders being scanned, outermost first
};

WaveTableTree::WaveTableTree() = default;
WaveTableTree::~WaveTableTree() = default;

const char* WaveTableTree::getName() const { return parent ? name.c_str() : "Wavetables"; }

bool WaveTableTree::compareNames(const std::string& a, const std::string& b)
{
    struct Freer {
        void operator()(utf8proc_uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<utf8proc_uint8_t, Freer> na(utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(a.c_str())));
    std::unique_ptr<utf8proc_uint8_t, Freer> nb(utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(b.c_str())));
    if (!na || !nb)
        return false;
    const char* sa = reinterpret_cast<const char*>(na.get());
    const char* sb = reinterpret_cast<const char*>(nb.get());
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    return collate.compare(sa, sa + std::char_traits<char>::length(sa), sb, sb + std::char_traits<char>::length(sb)) < 0;
}

void WaveTableTree::scan(const std::string& folder, bool isRoot, int* folderCount, int* fileCount)
{
    Visited visited;
    if (isRoot) {
        name = folder;
        isFolder = true;
        if (folderCount)
            *folderCount = 0;
        if (fileCount)
            *fileCount = 0;
    } else {
        name = fs::path(folder).filename().string();
        isFolder = true;
        debugPrint("%s <- %s", name.c_str(), folder.c_str());
    }
    scanFolder(folder, folderCount, fileCount, visited);
}

void WaveTableTree::scanFolder(const std::string& folder, int* folderCount, int* fileCount, Visited& visited)
{
    boost::system::error_code ec;
    const fs::path here = fs::canonical(folder, ec);
    if (ec)
        return;
    if (std::find(visited.folders.begin(), visited.folders.end(), here) != visited.folders.end()) {
        debugPrint("WaveTableTree: %s leads back to a folder being scanned; left out", folder.c_str());
        return;
    }
    visited.folders.push_back(here);

    std::vector<std::unique_ptr<WaveTableTree>> files, folders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        boost::system::error_code statError;
        if (fs::is_directory(entry, statError)) {
            auto node = std::make_unique<WaveTableTree>();
            node->name = entry.filename().string();
            node->isFolder = true;
            debugPrint("%s <- %s", node->name.c_str(), entry.string().c_str());
            node->scanFolder(entry.string(), folderCount, fileCount, visited);
            if (node->firstChild)
                folders.push_back(std::move(node));
            continue;
        }
        const std::string extension = entry.extension().string();
        if (extension == ".wav" || extension == ".WAV" || extension == ".qzm" || extension == ".QZM") {
            auto node = std::make_unique<WaveTableTree>();
            node->name = entry.filename().string();
            node->isFolder = false;
            files.push_back(std::move(node));
        }
    }
    visited.folders.pop_back();

    // A stable merge sort stays in bounds even where the order is not strict (names that are not UTF-8).
    auto byName = [](const std::unique_ptr<WaveTableTree>& a, const std::unique_ptr<WaveTableTree>& b) {
        return compareNames(a->name, b->name);
    };
    std::stable_sort(files.begin(), files.end(), byName);
    std::stable_sort(folders.begin(), folders.end(), byName);
    for (auto& f : files)
        add(f.release());
    for (auto& f : folders)
        add(f.release());
    if (folderCount)
        *folderCount += int(folders.size());
    if (fileCount)
        *fileCount += int(files.size());
}

void WaveTableTree::addMenuItems(int menu, KT_ViewMan* viewMan, const WaveTableTree* current, bool withSiblings)
{
    for (WaveTableTree* node = this; node; node = withSiblings ? node->nextNode() : nullptr) {
        if (node->isFolder && node->firstChild) {
            const int sub = viewMan->addSubMenu(menu, node->getName(), 0, false);
            node->firstChildNode()->addMenuItems(sub, viewMan, current, true);
        } else {
            viewMan->addMenuItem(menu, kEntryKind, node->getName(), nullptr,
                                 node == current ? kCurrentEntryFlags : kEntryFlags, node);
        }
    }
}

void WaveTableTree::addFolderMenus(int menu, KT_ViewMan* viewMan, const WaveTableTree* current, bool withSiblings)
{
    for (WaveTableTree* node = this; node; node = withSiblings ? node->nextNode() : nullptr) {
        if (!node->isFolder || !node->firstChild)
            continue;
        const bool holdsCurrent = current && current->parent == node;
        viewMan->addMenuItem(menu, kEntryKind, node->getName(), nullptr,
                             holdsCurrent ? kCurrentEntryFlags : kEntryFlags, node);
        node->firstChildNode()->addFolderMenus(menu, viewMan, current, true);
    }
}

void WaveTableTree::addFileItems(int menu, KT_ViewMan* viewMan, const WaveTableTree* current, bool withSiblings)
{
    for (WaveTableTree* node = this; node; node = withSiblings ? node->nextNode() : nullptr) {
        if (!node->isFolder)
            viewMan->addMenuItem(menu, kEntryKind, node->getName(), nullptr,
                                 node == current ? kCurrentEntryFlags : kEntryFlags, node);
    }
}
