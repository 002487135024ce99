// The preset list's clipboard operations: presets put on a clipboard, and the
// analysis, copy and move of a clipboard's files into one of the list's folders
// through the clipboard commands.

#include "ModulePresetList.h"

#include "KT_ArchiveJobs.h"
#include "KT_Clipboard.h"
#include "KT_ClipboardCommand.h"
#include "KT_ClipboardPathHelper.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileArchive_Unpack.h"
#include "KT_FileMessages.h"
#include "KT_FilesystemSupport.h"
#include "KT_PresetDatabase.h"
#include "KT_ViewMan.h"
#include "PresetFolder.h"
#include "PresetListCompatibility.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace {

namespace bfs = boost::filesystem;
using KT_Clipboard_Detail::CommandItem;

/** The types whose entries the list can use: its accepted ones and folders, packed folders when asked. */
std::vector<KT_Clipboard::Type> usableTypes(const ModulePresetList& list, bool packed)
{
    // The accepted types come first and kFolder is added whatever the list accepts. The paste
    // analysis and the copy ask for packed folders as well; the move does not, so a packed folder
    // is never a source of a move.
    std::vector<KT_Clipboard::Type> types;
    for (int type : list.getAcceptedClipboardTypes())
        types.push_back(static_cast<KT_Clipboard::Type>(type));
    types.push_back(KT_Clipboard::kFolder);
    if (packed)
        types.push_back(KT_Clipboard::kFolderPacked);
    return types;
}

bool hasShortModuleType(const KT_Clipboard::Item& item)
{
    // The mere presence of an entry of this type marks the item as carrying module information;
    // its value is not read here.
    return std::any_of(item.getEntries().begin(), item.getEntries().end(),
                       [](const KT_Clipboard::Item::Entry& e) { return e.type == KT_Clipboard::kShortModuleType; });
}

bool sameFile(const bfs::path& a, const bfs::path& b)
{
    // Compares the file system objects, not the spelling, so a link to a folder equals the folder
    // itself. The error_code form does not throw, and a path that cannot be examined, such as one
    // that is gone, counts as a different file.
    boost::system::error_code error;
    return bfs::equivalent(a, b, error) && !error;
}

/** Why an item is refused, kept on the item for the report at the end. The item belongs to the caller's
    clipboard; its user data is a note about it, not its content. */
void markItem(const KT_Clipboard::Item& item, KT_Clipboard::Error error)
{
    // The clipboard reaches the paste methods as const, hence the cast. The clipboard object
    // itself must not have been defined const, since writing to it would then be undefined.
    const_cast<KT_Clipboard::Item&>(item).setUserData(KT_Clipboard::kUD_ClipboardError, error);
}

bool unpackFolder(const KT_Clipboard::Path& zip, const KT_Clipboard::Path& destination)
{
    // Given to each PathHelper in copyFromClipboard as its way to unpack a packed folder.
    return KT_FileArchive::unpackSynced(zip, destination, false);
}

} // namespace

void ModulePresetList::copyToClipboard(const std::vector<std::string>& paths, KT_Clipboard::Clipboard& clipboard)
{
    // A blocked list leaves the caller's clipboard as it was, without a message.
    if (isClipboardBlocked())
        return;
    const int listTypeOfClipboard = getClipboardType();
    for (const std::string& path : paths) {
        // Only a kPatch list lets the path decide the type, and falls back to kPatch when the path
        // gives none. Every other list type is stored unchanged.
        KT_Clipboard::Type type = static_cast<KT_Clipboard::Type>(listTypeOfClipboard);
        if (type == KT_Clipboard::kPatch)
            type = KT_Clipboard::typeForPath(path, KT_Clipboard::kPatch).value_or(KT_Clipboard::kPatch);
        // One item per path, built anew on each turn because addItem is handed it as an rvalue.
        KT_Clipboard::Item item;
        item.addFile(path, type);
        item.addModuleInfo(*this);
        clipboard.addItem(std::move(item));
    }
}

ModulePresetList::ClipboardPasteInfo ModulePresetList::getClipboardPasteInfo(PresetFolder* destination,
                                                                             const KT_Clipboard::Clipboard& clipboard)
{
    // Only counts and classifies: nothing is unpacked, resolved or marked here. A null destination
    // fails the cast just as a folder that is no file folder does, and both give the default info.
    ClipboardPasteInfo info;
    const auto* folder = dynamic_cast<const PresetFileFolder*>(destination);
    if (isClipboardBlocked() || !folder)
        return info;
    const bfs::path target(folder->getFSPath());
    const KT_Clipboard::Query query { KT_Clipboard::kFileKind, usableTypes(*this, true), std::nullopt };
    bool pathItem = false;
    bool moveRuledOut = false;
    bool copyable = false;
    for (const KT_Clipboard::Item& item : clipboard.getItems()) {
        // One matching entry stands for the whole item, so an item adds at most one to itemCount.
        const KT_Clipboard::Item::Entry* entry = item.findEntry(query);
        if (!entry)
            continue;
        // Items of another module end the analysis: what follows them is not counted.
        if (hasShortModuleType(item) && item.checkCompatibility(*this) != 0)
            break;
        ++info.itemCount;
        // A packed folder offers unpacking only. It neither makes the clipboard copyable nor rules
        // out a move of the other items.
        if (entry->type == KT_Clipboard::kFolderPacked) {
            ++info.packedFolderCount;
            continue;
        }
        copyable = true;
        // The pointer form of boost::get returns null for a value of another type instead of
        // throwing.
        const KT_Clipboard::Path* path = boost::get<KT_Clipboard::Path>(&entry->value);
        // A promised file has no path to move from yet, but it can still be copied. One such item
        // takes the move away from the whole clipboard.
        if (entry->promised || !path) {
            moveRuledOut = true;
            continue;
        }
        pathItem = true;
        boost::system::error_code error;
        // The destination folder itself is on the clipboard. It is tested before the parent
        // comparison, and moving it into itself is ruled out.
        if (bfs::is_directory(*path, error) && sameFile(*path, target)) {
            ++info.destinationFolderCount;
            moveRuledOut = true;
        } else if (sameFile(path->parent_path(), target)) {
            // Moving a file to the folder it is already in would change nothing, so this rules out
            // the move too, while a copy beside it stays possible.
            ++info.alreadyInFolderCount;
            moveRuledOut = true;
        } else if (pathsOnSameVolume(*path, target).value_or(false)) {
            // Reached only by paths from another folder. When the volumes cannot be compared, the
            // item is not counted as being on the same one.
            ++info.sameVolumeCount;
        }
    }
    if (info.itemCount == 0)
        return ClipboardPasteInfo {};
    // A set of bits: 1 unpack, 2 move, 4 copy. Two presets from another folder give 4 | 2 = 6; if
    // one of them already lies in the destination, the result is 4; a single packed folder gives
    // 1; that folder together with a preset from elsewhere gives 7.
    info.operations = (info.packedFolderCount > 0 ? 1 : 0) | (copyable ? 4 : 0) | (pathItem && !moveRuledOut ? 2 : 0);
    return info;
}

namespace {

// What differs between copying and moving, so that planning, asking and reporting are written
// once. The strings go through fillText, which looks up their translation, so they also serve as
// its keys.
struct ConflictTexts {
    bool moving;
    const char* oneMessage;
    const char* failedOne;
    const char* failedMany;
    const char* failedTitle;
    const char* reportTitleSome;
};

// The one-conflict message names the folder by {foldername} here and by {folder} for a move;
// askAboutConflicts fills in both.
const ConflictTexts kCopyTexts { false, "{type} '{filename}' already exists at '{foldername}'.", "'{path}' could not be copied.",
                                 "{count} items could not be copied.", "Can not Copy!", "Can not Copy all Files!" };
const ConflictTexts kMoveTexts { true, "{type} '{filename}' already exists at '{folder}'.", "'{path}' could not be moved.",
                                 "{count} items could not be moved.", "Can not Move!", "Can not Move all Files!" };

/** Asks how to handle the targets that exist: the conflict mode, or -1 for "Stop". */
int askAboutConflicts(const ModulePresetList& list, KT_Clipboard_Detail::Command& command, PresetFolder* destination,
                      const ConflictTexts& texts)
{
    // Without conflicts no question appears and the mode None goes straight to the command.
    const std::vector<CommandItem*> conflicts = command.getConflicts();
    if (conflicts.empty())
        return KT_Clipboard_Detail::None;
    // Whatever is not a plain file counts as a folder in the wording.
    const auto folders = std::count_if(conflicts.begin(), conflicts.end(),
                                       [](const CommandItem* c) { return c->kind != CommandItem::kFile; });
    const auto presets = static_cast<long>(conflicts.size()) - folders;
    // Two presets and one folder read "items", three presets "presets". The lower-case word
    // appears only in the message for several conflicts; titles and the message for one conflict
    // take the capital form.
    const char* lower = presets > 0 && folders > 0 ? "items" : presets == 1 ? "Preset" : presets > 1 ? "presets"
                                                           : folders == 1   ? "Folder" : "folders";
    const char* capital = presets > 0 && folders > 0 ? "Items" : presets == 1 ? "Preset" : presets > 1 ? "Presets"
                                                             : folders == 1   ? "Folder" : "Folders";
    // An item without a source path is named after its target instead.
    const CommandItem& first = *conflicts.front();
    const std::string filename
        = bfs::path(first.source.empty() ? first.target : first.source).filename().string();
    const std::string& treePath = destination->getTreePath();
    std::string title;
    std::string message;
    if (conflicts.size() == 1) {
        title = list.fillText("{type} exists error!", { { "type", capital } });
        message = list.fillText(texts.oneMessage,
                                { { "type", capital }, { "filename", filename }, { "foldername", treePath }, { "folder", treePath } });
    } else {
        title = list.fillText("{type} exist error!", { { "type", capital } });
        message = list.fillText("{count} {type} already exist at '{folder}'.",
                                { { "count", std::to_string(conflicts.size()) }, { "type", lower }, { "folder", treePath } });
    }
    // The answer comes back as the button's text and is compared with the same literals below, so
    // a label and its comparison have to change together.
    std::vector<std::string> buttons = { "Replace", "Keep Both", "Stop" };
    // "Skip" is offered only if something is left to do afterwards: with 1 conflict among 3
    // commands it appears, with 3 among 3 it does not.
    if (conflicts.size() < command.getCommands().size())
        buttons.insert(buttons.begin(), "Skip");
    const std::string answer = KT_FileArchive::showMessageBox(list.getViewManager(), title, message, buttons, 2);
    // No answer (the question was withdrawn) changes nothing, as "Stop" does.
    if (answer == "Stop" || answer.empty())
        return -1;
    if (answer == "Replace")
        return KT_Clipboard_Detail::Replace;
    if (answer == "Keep Both")
        return KT_Clipboard_Detail::KeepBoth;
    if (answer == "Skip")
        return KT_Clipboard_Detail::Skip;
    return KT_Clipboard_Detail::None;
}

/** The targets of the commands that completed and were not skipped; the failed ones reported in one box. */
std::vector<std::string> finishCommands(const ModulePresetList& list, const KT_Clipboard_Detail::Command& command,
                                        int mode, const ConflictTexts& texts)
{
    std::vector<std::string> targets;
    std::vector<const CommandItem*> failed;
    for (const CommandItem& item : command.getCommands()) {
        // Items the user chose to skip are neither results nor failures, so they must be passed
        // over before ok is read.
        if (mode == KT_Clipboard_Detail::Skip && item.conflict == CommandItem::kExists)
            continue;
        if (item.ok)
            targets.push_back(item.finalTarget);
        else
            failed.push_back(&item);
    }
    // One failure is named by its file name without extension, several are only counted, and none
    // shows no box.
    if (failed.size() == 1)
        KT_Dialog::showPlainMessageBox(list.getViewManager(), list.fillText(texts.failedTitle, {}),
                                  list.fillText(texts.failedOne, { { "path", bfs::path(failed.front()->finalTarget).stem().string() } }),
                                  KT_Dialog::kButtonOk, KT_Dialog::kStyleCritical);
    else if (failed.size() > 1)
        KT_Dialog::showPlainMessageBox(list.getViewManager(), list.fillText(texts.failedTitle, {}),
                                  list.fillText(texts.failedMany, { { "count", std::to_string(failed.size()) } }),
                                  KT_Dialog::kButtonOk, KT_Dialog::kStyleCritical);
    return targets;
}

/** Plans the sources, asks once about conflicts and runs the command; nothing when the user chose "Stop". */
std::optional<std::vector<std::string>> runCommand(KT_Clipboard_Detail::Command& command, const ModulePresetList& list,
                                                   const std::vector<bfs::path>& sources, PresetFolder* destination,
                                                   const std::string& destinationPath, const ConflictTexts& texts)
{
    // Planning has to precede the question, because the conflicts are read from the planned items.
    // The command may already hold database folders that copyFromClipboard added.
    command.addPaths(sources, destinationPath);
    const int mode = askAboutConflicts(list, command, destination, texts);
    // An empty optional means "Stop", an empty vector means that nothing succeeded. Both callers
    // rely on the difference to leave before any report.
    if (mode < 0)
        return std::nullopt;
    texts.moving ? command.move(mode) : command.copy(mode);
    return finishCommands(list, command, mode, texts);
}

} // namespace

std::vector<std::string> ModulePresetList::copyFromClipboard(PresetFolder* destination,
                                                             const KT_Clipboard::Clipboard& clipboard)
{
    const auto* folder = dynamic_cast<const PresetFileFolder*>(destination);
    if (isClipboardBlocked() || !folder)
        return {};
    // Kept under a name because the report at the end is given the same types as the query.
    const std::vector<KT_Clipboard::Type> types = usableTypes(*this, true);
    const KT_Clipboard::Query query { KT_Clipboard::kFileKind, types, std::nullopt };
    KT_Clipboard_Detail::Command command(this);
    // The resolvers keep their temporary copies until the copy is done.
    std::vector<KT_Clipboard::PathHelper> resolvers;
    std::vector<bfs::path> sources;
    for (const KT_Clipboard::Item& item : clipboard.getItems()) {
        const KT_Clipboard::Item::Entry* entry = item.findEntry(query);
        if (!entry)
            continue;
        const std::optional<std::string> dbPath = item.getString(KT_Clipboard::kFolderDBPath);
        // A promised folder of a compatible module that carries a database path is copied from the
        // database, without resolving the promise. If the tree does not hold the path, the item is
        // dropped. An incompatible one fails this test and goes on to the next branch, being
        // promised.
        if (entry->type == KT_Clipboard::kFolder && entry->promised && dbPath && item.checkCompatibility(*this) == 0) {
            if (PresetFolder* dropped = rootFolder ? rootFolder->findDBPathInPresets(*dbPath, false) : nullptr)
                command.addDatabaseFolder(dropped, folder->getFSPath());
            continue;
        }
        // These entries have no usable path yet; the resolver makes one, and only then can the
        // compatibility of the real content be checked. An item that yields no path is left out
        // without a mark.
        if (entry->type == KT_Clipboard::kFolderPacked || entry->promised) {
            resolvers.emplace_back(&item, entry->type, 1, unpackFolder);
            const std::optional<KT_Clipboard::Path> made = resolvers.back().resolve();
            if (!made)
                continue;
            if (const KT_Clipboard::Error error = KT_Parser::checkCompatibility(item, *this, made->string())) {
                markItem(item, error);
                continue;
            }
            boost::system::error_code typeError;
            if (!bfs::is_directory(*made, typeError)) {
                // A promised file stands for itself.
                sources.push_back(*made);
                continue;
            }
            // The directory made by the resolver is only a wrapper. Its contents become the
            // sources, so that the wrapper itself does not turn up in the destination.
            for (const std::string& inside : KT_FilesystemSupport::list(made->string(), 2, true, 0))
                sources.emplace_back(inside);
            continue;
        }
        const KT_Clipboard::Path* path = boost::get<KT_Clipboard::Path>(&entry->value);
        if (!path)
            continue;
        // A zero error means compatible. A refused item is only marked, and the remaining items
        // still go ahead.
        if (const KT_Clipboard::Error error = KT_Parser::checkCompatibility(item, *this, path->string()))
            markItem(item, error);
        else
            sources.push_back(*path);
    }
    const std::optional<std::vector<std::string>> targets
        = runCommand(command, *this, sources, destination, folder->getFSPath(), kCopyTexts);
    // After "Stop" nothing on disk has changed, so neither the refresh nor the report below is
    // needed.
    if (!targets)
        return {};
    // The order matters: first the database's folder cache, then the folders built from it, then
    // the requests that make the views show them.
    if (KT_Presets::Database* db = getDatabase(1))
        db->rebuildFolderCache();
    rebuildDBFolders();
    requestFolderUpdate();
    requestPresetListUpdate();
    // Comes last, when the list already shows what was copied, and gets the same clipboard whose
    // items were marked above.
    KT_Clipboard_Detail::reportIncompatibleItems(viewManager, clipboard, types, kCopyTexts.failedTitle,
                                                 kCopyTexts.reportTitleSome);
    return *targets;
}

std::vector<std::string> ModulePresetList::moveFromClipboard(PresetFolder* destination,
                                                             const KT_Clipboard::Clipboard& clipboard)
{
    const auto* folder = dynamic_cast<const PresetFileFolder*>(destination);
    if (isClipboardBlocked() || !folder)
        return {};
    const std::vector<KT_Clipboard::Type> types = usableTypes(*this, false);
    const KT_Clipboard::Query query { KT_Clipboard::kFileKind, types, std::nullopt };
    KT_Clipboard_Detail::Command command(this);
    std::vector<bfs::path> sources;
    for (const KT_Clipboard::Item& item : clipboard.getItems()) {
        // Goes through every entry, unlike the copy, which takes the first match of an item: an
        // item with two matching paths gives two sources.
        for (const KT_Clipboard::Item::Entry& entry : item.getEntries()) {
            if (!query.matches(entry))
                continue;
            // There is no file to move until a promise is kept. The entry is logged and left out,
            // while the others still move.
            if (entry.promised) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR[ModulePresetList::moveFromClipboard]: Can not move promised files.");
                continue;
            }
            const KT_Clipboard::Path* path = boost::get<KT_Clipboard::Path>(&entry.value);
            if (!path)
                continue;
            // The compatibility check applies to folders here; other entries go straight to the
            // sources.
            if (entry.type == KT_Clipboard::kFolder) {
                if (const KT_Clipboard::Error error = KT_Parser::checkCompatibility(item, *this, path->string())) {
                    markItem(item, error);
                    continue;
                }
            }
            sources.push_back(*path);
        }
    }
    const std::optional<std::vector<std::string>> targets
        = runCommand(command, *this, sources, destination, folder->getFSPath(), kMoveTexts);
    if (!targets)
        return {};
    KT_Clipboard_Detail::reportIncompatibleItems(viewManager, clipboard, types, kMoveTexts.failedTitle,
                                                 kMoveTexts.reportTitleSome);
    return *targets;
}
