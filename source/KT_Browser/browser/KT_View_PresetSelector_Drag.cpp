// The preset selector in drag and drop: source of preset drags (the files, or
// one promised "Presets.zip" with Shift and Command) and drop target that
// hands files to the selected file folder.

#include "KT_View_PresetSelector.h"

#include "KT_FileArchive.h"
#include "KT_FileNames.h"
#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_PresetDatabase.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <set>

namespace {

constexpr const char* kArchiveStem = "Presets";
constexpr const char* kArchiveExtension = ".zip";

/** The file name of path, or "Name 2.ext", "Name 3.ext"... when an earlier file took it. */
std::string freeEntryName(const boost::filesystem::path& path, std::set<std::string>& taken)
{
    // The plain file name is tried first, then numbers from 2 up until one is free. With
    // "Bass.ext" and "Bass 2.ext" in taken, the next file of that name becomes "Bass 3.ext". The
    // result is added to taken, so one set has to serve the whole archive.
    std::string name = path.filename().string();
    for (int n = 2; taken.count(name); ++n)
        name = path.stem().string() + " " + std::to_string(n) + path.extension().string();
    taken.insert(name);
    return name;
}

} // namespace

void KT_View_PresetSelector::writeItems(KT_Clipboard::Clipboard* clipboard)
{
    if (!clipboard || !presetList)
        return;
    // Both keys must be down. dragModifiers holds the modifiers of the mouse press that began the
    // drag, so keys pressed later do not change what is offered.
    if ((dragModifiers & (kModShift | kModCommand)) == (kModShift | kModCommand)) {
        KT_Clipboard::Item item;
        // The archive is not built here but when the promise is called with a folder.
        // writePresetArchive then reads the selection as it is at that moment, and the selector
        // must still exist because the callback captures it.
        item.addPromisedFile([this](KT_Clipboard::Item&, const KT_Clipboard::Path& folder) {
                return writePresetArchive(folder);
            },
            KT_Clipboard::kFolderPacked);
        item.addModuleInfo(*presetList);
        item.setUserData(KT_Clipboard::kUD_DropSource, KT_Clipboard::kInternal);
        item.setUserData(KT_Clipboard::kUD_DropName, std::string(kArchiveStem) + kArchiveExtension);
        clipboard->addItem(std::move(item));
        return;
    }
    const int listType = presetList->getClipboardType();
    for (const PresetListItem* row : presetList->getSelectedPresetItems()) {
        // The list gives one type for all its rows. Only kPatch is refined by the path of each
        // file, and it stays kPatch when the path yields no type.
        KT_Clipboard::Type type = KT_Clipboard::Type(listType);
        if (type == KT_Clipboard::kPatch)
            type = KT_Clipboard::typeForPath(row->getPath(), KT_Clipboard::kPatch).value_or(KT_Clipboard::kPatch);
        KT_Clipboard::Item item;
        item.addFile(row->getPath(), type);
        item.addModuleInfo(*presetList);
        item.setUserData(KT_Clipboard::kUD_DropSource, KT_Clipboard::kInternal);
        vec2 position { 0, 0 };
        if (horizontalLayout && visibleRows > 0 && columns > 0) {
            // Rows run down a column before they go on to the next. With 10 visible rows, index 23
            // lies in column 2, row 3; half a line height is added both ways, and firstVisible
            // column widths are taken off for scrolling. The checks above keep the divisions from
            // a zero divisor.
            const int i = presetList->findPresetItemByFileName(row->getPath()).second;
            const float cw = mBounds.w / float(columns);
            position.x = mBounds.x + float(i / visibleRows) * cw + lineHeight / 2 + std::trunc(-cw * float(firstVisible));
            position.y = mBounds.y + float(i % visibleRows) * lineHeight + lineHeight / 2;
        }
        // Outside the horizontal layout the position is still the origin when it is converted, so
        // such items carry no row position of their own.
        if (mView)
            position = mView->localToGlobal(position);
        item.setUserData(KT_Clipboard::kUD_PathItemPosition, std::vector<float> { position.x, position.y });
        clipboard->addItem(std::move(item));
    }
}

std::optional<KT_Clipboard::Path> KT_View_PresetSelector::writePresetArchive(const KT_Clipboard::Path& folder)
{
    if (!presetList)
        return std::nullopt;
    // The lambda names the alternatives to "Presets.zip": n = 3 gives "Presets 3.zip".
    const std::optional<boost::filesystem::path> archive = KT_STD::uniquePath(folder.string(),
        std::string(kArchiveStem) + kArchiveExtension,
        [](int n) { return fmt::format("{} {}{}", kArchiveStem, n, kArchiveExtension); }, 1);
    if (!archive)
        return std::nullopt;
    std::unique_ptr<KT_FileArchive::Writer> writer = KT_FileArchive::createWriter(KT_FileArchive::Zip);
    if (!writer || !writer->create(*archive)) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not create zip archive at '{}'.", archive->string()).c_str());
        // The overload with an error code keeps a failed clean-up from throwing out of the promise
        // callback.
        boost::system::error_code ignored;
        boost::filesystem::remove(*archive, ignored);
        return std::nullopt;
    }
    // Favourite, tag and search folders can list files of one name from several folders: each gets an
    // entry of its own.
    std::set<std::string> taken;
    for (const std::string& path : presetList->getSelectedPresetPaths()) {
        // A file that is gone or cannot be read maps as an empty view: it is left out, not stored empty.
        boost::system::error_code error;
        // The size is asked only of a regular file, so a directory or a missing path ends up as 0
        // without a call to file_size.
        const uint64_t size = boost::filesystem::is_regular_file(path, error) ? boost::filesystem::file_size(path, error) : 0;
        const KT_FileView::FileMap view(path);
        // The size read before mapping must match the mapped size, and the file must still be
        // there afterwards. A file that is really empty passes, as 0 equals 0.
        const bool readable = !error && boost::filesystem::is_regular_file(path, error) && view.size() == size;
        // The order of the test matters: freeEntryName runs only for a readable file, so a skipped
        // one takes no name. A failure is logged and the loop goes on with the next path.
        if (!readable || !writer->addFileView(freeEntryName(path, taken), view, false))
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Could not add file '{}' to archive '{}'.", path, archive->string()).c_str());
        writer->flush();
    }
    if (!writer->close()) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not create zip archive at '{}'.", archive->string()).c_str());
        // The writer is destroyed before the file is removed, so that it has let go of the archive
        // by then.
        writer.reset();
        boost::system::error_code ignored;
        boost::filesystem::remove(*archive, ignored);
        return std::nullopt;
    }
    return KT_Clipboard::Path(*archive);
}

int KT_View_PresetSelector::getAllowedOperations()
{
    return KT_Clipboard::kOperationGeneric | KT_Clipboard::kOperationMove | KT_Clipboard::kOperationCopy
        | KT_Clipboard::kOperationPrivateA | KT_Clipboard::kOperationPrivateB;
}

void KT_View_PresetSelector::handleDragSessionEnded(const std::vector<std::string>&, int how)
{
    // The list is told of the end only when how is 0; any other value leaves it alone.
    if (how == 0 && presetList)
        presetList->handleDragSessionEnded();
}

std::string KT_View_PresetSelector::getDragLabel() { return presetList ? presetList->getShortName() : std::string(); }

KT_Clipboard::Initiator::DragLabelStyle KT_View_PresetSelector::getDragLabelStyle(const KT_Clipboard::Item&, float, float)
{
    DragLabelStyle style;
    style.fontSize = fontSize;
    return style;
}

// ---- Drop target --------------------------------------------------------------------------------

void KT_View_PresetSelector::dragEntered(KT_DragDrop::Session* session)
{
    if (session)
        session->setEntryFeedback(KT_DragDrop::DropFeedback {});
}

KT_DragDrop::DropFeedback KT_View_PresetSelector::dragUpdated(KT_DragDrop::Session* session)
{
    const KT_DragDrop::DropFeedback refused;
    if (!session || !presetList || (mView && mView->isPresetAccessBlocked()))
        return refused;
    KT_Clipboard::Clipboard& clipboard = session->getClipboard();
    // A drag that has an initiator must name the same module as this list. A drag without one
    // skips this test and is judged by its items.
    if (KT_Clipboard::Initiator* initiator = clipboard.getInitiator())
        if (initiator->getDragModuleName() != presetList->getShortName())
            return refused;
    KT_Clipboard::Query query;
    query.kind = KT_Clipboard::kFileKind;
    for (int type : presetList->getAcceptedClipboardTypes())
        query.types.push_back(KT_Clipboard::Type(type));
    query.promised = false;
    if (clipboard.countItems(query) == 0)
        return refused;
    if (presetList->isClipboardBlocked())
        return refused;
    // Only a file folder can take files. The cast also yields null when no folder is selected, so
    // that case is refused here too.
    PresetFolder* folder = presetList->getSelectedFolder();
    if (!dynamic_cast<PresetFileFolder*>(folder))
        return refused;
    return folder->getDropOperation(*session);
}

void KT_View_PresetSelector::dragExited(KT_DragDrop::Session*) { invalidate(); }

bool KT_View_PresetSelector::handleDrop(KT_DragDrop::Session* session)
{
    // The access and folder tests of dragUpdated are made again, because either may have changed
    // since the last update.
    if (!session || !presetList || (mView && mView->isPresetAccessBlocked()))
        return false;
    PresetFolder* folder = presetList->getSelectedFolder();
    if (!dynamic_cast<PresetFileFolder*>(folder))
        return false;
    // The folder returns the paths of the drop. If one of them is already in view a repaint is
    // enough, otherwise the list scrolls to the first. No paths means the drop counts as not
    // handled.
    const std::vector<std::string> paths = folder->handleDrop(*session);
    if (isAnyPresetVisible(paths))
        invalidate();
    else if (!paths.empty())
        makePresetVisible(paths.front());
    return !paths.empty();
}
