/*
 * Runs a planned set of file and folder commands on disk and keeps the preset database in step.
 * Planning records for each source its target and whether something is already there; the chosen
 * conflict mode then marks commands for a free name, sends old targets to the Trash or leaves
 * commands out. Copy and move both work in two rounds, free targets first and renamed ones after,
 * and look at the disk again just before acting, since an earlier command may have taken a name.
 * With a database, a copied folder is first broken up into single file commands so that each copy
 * can be registered; without one, it is copied whole.
 */
#include "KT_ClipboardCommand.h"

#include "KT_Clipboard.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileMessages.h"
#include "KT_FileNames.h"
#include "KT_FilesystemSupport.h"
#include "KT_PresetDatabase.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"
#include "PresetListItem.h"

#include <boost/filesystem/operations.hpp>

#include <climits>
#include <cstdint>
#include <exception>

namespace KT_Clipboard_Detail {

namespace bfs = boost::filesystem;

namespace {

// With the separator left on, filename() would not give the last name of the path: "/a/Bank/"
// becomes "/a/Bank", whose filename is "Bank". The size test keeps the root "/" as it is.
std::string withoutTrailingSeparator(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

/** Anything at the path, a dangling link included. */
bool somethingAt(const bfs::path& path)
{
    boost::system::error_code error;
    return bfs::exists(bfs::symlink_status(path, error));
}

// Compares the text of the paths only: "/a/./b" equals "/a/b", but links are not resolved and the
// disk is not touched.
bool samePath(const bfs::path& a, const bfs::path& b)
{
    return a.lexically_normal() == b.lexically_normal();
}

/** Makes one folder level; an existing folder counts as made. */
bool makeFolder(const bfs::path& path)
{
    boost::system::error_code error;
    bfs::create_directory(path, error);
    // A second error code keeps the first one intact, as its message is what gets logged.
    boost::system::error_code ignored;
    if (error && !bfs::is_directory(path, ignored)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create folder '{}' - {}", path.string(), error.message());
        return false;
    }
    return true;
}

// Only kExists can be skipped. A kSame command passes here, so callers that want to leave it out
// test for it themselves.
bool skipped(const CommandItem& command, int mode)
{
    return mode == Skip && command.conflict == CommandItem::kExists;
}

/** A folder copied or moved into its own tree would copy itself without end or lose itself. */
bool refusedIntoItself(CommandItem& command)
{
    // Looks at finalTarget, so it has to run after uniqueTarget(). Copying "/a/x" onto its own
    // place is first renamed to a free sibling and then passes, while "/a/x" into "/a/x/sub" is
    // refused.
    if (command.kind != CommandItem::kFolder || !isInsideFolder(command.finalTarget, command.source))
        return false;
    KT_STD::logMessage(KT_LogLevel::error, "ERROR: folder '{}' can not be put into itself at '{}'.", command.source, command.finalTarget);
    command.ok = false;
    return true;
}

} // namespace

CommandItem::CommandItem(std::string source, std::string target, int conflict, int kind, bool expanded, Payload payload)
    : source(withoutTrailingSeparator(std::move(source)))
    , target(withoutTrailingSeparator(std::move(target)))
    , conflict(conflict)
    , kind(kind)
    , expanded(expanded)
    , payload(std::move(payload))
{
    // The parameter named target has been moved from by now, so the member has to be read.
    finalTarget = this->target;
}

// When no name is found or the search throws, finalTarget keeps its earlier value. The caller gets
// no result to test and goes on with that path.
void CommandItem::uniqueTarget(unsigned long maxNameLength)
{
    const bfs::path planned(target);
    const std::string folder = planned.parent_path().string();
    try {
        if (kind == kDatabaseFolder) {
            const std::string name = planned.filename().string();
            const std::optional<bfs::path> free
                = KT_STD::uniquePath(folder, name, [&name](int n) { return name + " " + std::to_string(n); }, 1);
            if (free)
                finalTarget = free->string();
            return;
        }
        // A limit of 0 is no limit: no name could be made under it.
        const size_t limit = kind == kFile && maxNameLength > 0 ? size_t(maxNameLength) : SIZE_MAX;
        // Only files are split into stem and extension. A folder named "Bank 1.5" is passed whole
        // with an empty extension; splitting it would put the number between "Bank 1" and ".5".
        const bfs::path free = kind == kFile
            ? KT_STD::nextFreeName(folder, planned.stem().string(), limit, planned.extension().string(), ' ', 2)
            : KT_STD::nextFreeName(folder, planned.filename().string(), limit, "", ' ', 2);
        if (!free.empty())
            finalTarget = free.string();
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: no free name for '{}' - {}", target, e.what());
    }
}

Command::Command(ModulePresetList* list)
    : list(list)
{
}

// Without a list this gives 0, which uniqueTarget() takes as no limit.
unsigned long Command::maxNameLength() const
{
    return list ? static_cast<unsigned long>(list->getMaxNameLength()) : 0;
}

// Plans only and changes nothing on disk. The payload type has to match the kind, a bool for
// folders and an optional id for files, because the accessors throw on a mismatch. Without a list
// or database, folders count as unknown and files carry no id.
void Command::addPaths(const std::vector<bfs::path>& sources, const std::string& destinationFolder)
{
    KT_Presets::Database* db = list ? list->getDatabase(1) : nullptr;
    for (const bfs::path& given : sources) {
        const std::string source = withoutTrailingSeparator(given.string());
        boost::system::error_code error;
        // Follows links, so a link to a folder is planned as a folder command.
        const bfs::file_status status = bfs::status(source, error);
        const bfs::path target = bfs::path(destinationFolder) / bfs::path(source).filename();
        // The same-path test comes first, because a source that is its own target exists too and
        // would otherwise be reported as a conflict with itself.
        const int conflict = samePath(target, source) ? CommandItem::kSame
            : somethingAt(target)                     ? CommandItem::kExists
                                                      : CommandItem::kFree;
        if (bfs::is_directory(status)) {
            commands.emplace_back(source, target.string(), conflict, CommandItem::kFolder, false,
                                  CommandItem::Payload(db ? db->containsFolder(source) : false));
        } else {
            std::optional<int64_t> presetID;
            if (db && bfs::is_regular_file(status))
                presetID = db->findPresetIDForFile(source);
            commands.emplace_back(source, target.string(), conflict, CommandItem::kFile, false,
                                  CommandItem::Payload(presetID));
        }
    }
}

void Command::addDatabaseFolder(PresetFolder* folder, const std::string& destinationFolder)
{
    if (!folder)
        return;
    // The source stays empty: the files come from the presets the folder lists, which need not lie
    // in one place on disk.
    const bfs::path target = bfs::path(destinationFolder) / folder->getExportName();
    commands.emplace_back("", target.string(), somethingAt(target) ? CommandItem::kExists : CommandItem::kFree,
                          CommandItem::kDatabaseFolder, false, CommandItem::Payload(folder));
}

// The pointers lead into the commands vector, so adding further commands can leave them dangling.
// Commands of kind kSame are not listed, as they are handled without asking.
std::vector<CommandItem*> Command::getConflicts()
{
    std::vector<CommandItem*> conflicts;
    for (CommandItem& command : commands)
        if (command.conflict == CommandItem::kExists)
            conflicts.push_back(&command);
    return conflicts;
}

// Runs before any command and settles what the mode means for each. KeepBoth marks existing
// targets for a free name, and Replace moves them to the Trash so that the planned name becomes
// free. For Skip and None an existing target gets no mark here. Commands whose source is their own
// target are marked in each of the four modes. An unknown mode changes nothing.
void Command::prepareConflicts(int mode)
{
    if (mode != None && mode != Replace && mode != KeepBoth && mode != Skip)
        return;
    for (CommandItem& command : commands) {
        if (command.conflict == CommandItem::kSame)
            command.makeUnique = true;
        else if (command.conflict == CommandItem::kExists && mode == KeepBoth)
            command.makeUnique = true;
        else if (command.conflict == CommandItem::kExists && mode == Replace && list)
            list->moveToTrash(command.finalTarget);
    }
}

bool Command::copy(int mode)
{
    // Tested before prepareConflicts(), so a refused run has not yet moved any target to the
    // Trash.
    if (list && list->refusedWhileScanning("Pasting presets failed!"))
        return false;
    prepareConflicts(mode);
    KT_Presets::Database* db = list ? list->getDatabase(1) : nullptr;
    return db ? copyWithDatabase(mode, db) : copyWithoutDatabase(mode);
}

// First turns the commands into a flat list of file copies, making the target folders on the way,
// then copies in two rounds. The list is complete before the first copy, which keeps pointers to
// its entries valid during the second round.
bool Command::copyWithDatabase(int mode, KT_Presets::Database* db)
{
    CopyContext context { db, false };
    bool folderReached = false;
    std::vector<WorkItem> work;
    for (CommandItem& command : commands) {
        if (skipped(command, mode))
            continue;
        if (command.kind == CommandItem::kDatabaseFolder) {
            // Checked on disk rather than by the marker, so after Replace has cleared the target
            // the planned name is kept, and a target that is still there leads to a new one.
            if (somethingAt(command.finalTarget))
                command.uniqueTarget(maxNameLength());
            if (makeFolder(command.finalTarget))
                expandDatabaseFolder(work, command.databaseFolder(), command.finalTarget);
            else
                command.ok = false;
        } else if (command.kind == CommandItem::kFolder) {
            // Folders never merge into a folder that is there.
            if (command.makeUnique || somethingAt(command.finalTarget))
                command.uniqueTarget(maxNameLength());
            // The rename above has to come first, since it decides the path that is tested.
            if (refusedIntoItself(command))
                continue;
            folderReached = true;
            // The walk may already create finalTarget while making subfolders; makeFolder()
            // accepts that and makes it itself when the source has none. The database is passed on
            // only for a folder it has scanned, otherwise the files carry no id and no favourite
            // mark is copied.
            const bool expanded
                = expandFolder(work, command.source, command.finalTarget, command.folderKnown() ? db : nullptr);
            if (!expanded || !makeFolder(command.finalTarget))
                command.ok = false;
        } else {
            // The work item holds a copy of the command, and the origin pointer leads back to the
            // planned one so that the outcome can be recorded there.
            work.push_back({ command, &command });
        }
    }
    // Free targets first, so a renamed copy never takes the name a free one was planned under.
    std::vector<CommandItem*> aside;
    // Two sources named "Lead.nksf" from different folders are both planned as free at the same
    // target. The first is copied; the second then finds the name taken and is set aside for a new
    // one.
    for (WorkItem& item : work) {
        if (item.item.makeUnique || somethingAt(item.item.finalTarget))
            aside.push_back(item.origin ? item.origin : &item.item);
        else
            copyFile(context, item.item, item.origin);
    }
    for (CommandItem* item : aside) {
        // Each name is chosen directly before its copy, so the next search already sees this file.
        // For planned commands the pointer is the origin, which lets the caller read the new
        // finalTarget there.
        item->uniqueTarget(maxNameLength());
        copyFile(context, *item, item);
    }
    // The copies stay: they are the user's files. What they lack is said once.
    if (context.markRefused && list)
        list->showMarksNotCopied("Pasting presets failed!");
    return folderReached || context.fileCopied;
}

// Here a folder goes to the file system helper in one call instead of being expanded, as there are
// no copies to register. Database folders are marked as failed.
bool Command::copyWithoutDatabase(int mode)
{
    bool copied = false;
    // The test for a folder going into itself sits in here, so it sees the renamed target in the
    // second round as well.
    const auto copyOne = [&copied](CommandItem& command) {
        if (refusedIntoItself(command))
            return;
        command.ok = KT_FilesystemSupport::copy(command.source, command.finalTarget);
        copied = copied || command.ok;
    };
    std::vector<CommandItem*> aside;
    for (CommandItem& command : commands) {
        if (skipped(command, mode))
            continue;
        if (command.kind == CommandItem::kDatabaseFolder)
            command.ok = false;
        else if (command.makeUnique || somethingAt(command.finalTarget))
            aside.push_back(&command);
        else
            copyOne(command);
    }
    for (CommandItem* command : aside) {
        command->uniqueTarget(maxNameLength());
        copyOne(*command);
    }
    return copied;
}

// Moves on disk first and updates the database only when that worked. A false return leaves the
// command marked as failed; lastFolder and fileMoved tell move() which refresh is due.
bool Command::moveOne(CommandItem& command, KT_Presets::Database* db, bool renamed, CommandItem*& lastFolder,
                      bool& fileMoved)
{
    try {
        // A database folder can be copied but not moved, as it has no source path.
        if (command.kind == CommandItem::kDatabaseFolder || refusedIntoItself(command)) {
            command.ok = false;
            return false;
        }
        if (!KT_FilesystemSupport::move(command.source, command.finalTarget)) {
            command.ok = false;
            return false;
        }
        const bfs::path moved(command.finalTarget);
        // A folder the database knows keeps its entries under the new path; an unknown one has its
        // presets added from the new place.
        if (command.kind == CommandItem::kFolder) {
            lastFolder = &command;
            if (db && command.folderKnown())
                db->moveFolder(db->fsPathToDBPath(command.source), db->fsPathToDBPath(command.finalTarget), false);
            else if (db)
                db->addPresetsInFolder(command.finalTarget);
            return true;
        }
        // Set before the database work, so that the list is still refreshed if that work throws
        // after the file has moved.
        fileMoved = true;
        if (!db)
            return true;
        // A known preset keeps its id and only its path changes, plus its name when the file was
        // renamed. Without an id the file is added as a new preset.
        if (const std::optional<int64_t> presetID = command.presetID()) {
            db->setPresetPath(*presetID, db->fsPathToDBPath(moved.parent_path().string()));
            if (renamed)
                db->renamePreset(*presetID, moved.stem().string());
        } else {
            db->addPresetFile(moved.parent_path().string(), moved.stem().string(), moved.extension().string());
        }
        return true;
    } catch (const std::exception& e) {
        // A throw can come after the disk changed; the command is counted as failed either way.
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Can not move path '{}' to '{}' - {}.", command.source, command.finalTarget, e.what());
        command.ok = false;
        return false;
    }
}

bool Command::move(int mode)
{
    if (list && list->refusedWhileScanning("Moving presets failed!"))
        return false;
    prepareConflicts(mode);
    KT_Presets::Database* db = list ? list->getDatabase(1) : nullptr;
    CommandItem* lastFolder = nullptr;
    bool fileMoved = false;
    // First round: commands whose planned target is free. The disk is tested here for each command
    // in turn, so when two sources share a name the second one finds the file just moved, becomes
    // a conflict and waits for the next round; with Skip it is left out.
    for (CommandItem& command : commands) {
        // A target that appeared since planning is never overwritten.
        if (command.conflict != CommandItem::kSame && somethingAt(command.finalTarget)) {
            command.conflict = CommandItem::kExists;
            command.makeUnique = true;
        }
        // Moving something onto itself is left out in both rounds. The kSame test is needed
        // because prepareConflicts() has marked those commands for a new name, which would turn
        // the move into a rename.
        if (command.conflict == CommandItem::kSame || skipped(command, mode) || command.makeUnique)
            continue;
        moveOne(command, db, false, lastFolder, fileMoved);
    }
    // Second round: only marked commands run, so what the first round moved is not moved again.
    // The renamed flag makes moveOne() update the preset's name too.
    for (CommandItem& command : commands) {
        if (command.conflict == CommandItem::kSame || skipped(command, mode) || !command.makeUnique)
            continue;
        command.uniqueTarget(maxNameLength());
        moveOne(command, db, true, lastFolder, fileMoved);
    }
    // Covers files moved in the same run as well, so the list is updated once. When several
    // folders were moved, the last one gets selected.
    if (lastFolder) {
        if (db && list) {
            db->rebuildFolderCache();
            list->rebuildDBFolders();
            PresetFolder* root = list->getRootFolder();
            // Looked up only after the cache and the folder tree are rebuilt, because the tree has
            // to contain the new path to find it.
            PresetFolder* moved
                = root ? root->findDBPathInPresets(db->fsPathToDBPath(lastFolder->finalTarget), false) : nullptr;
            if (moved)
                list->setSelectedFolder(moved, true);
        } else if (list) {
            list->rebuildDBFolders();
        }
        if (list)
            list->requestPresetListUpdate();
        return true;
    }
    if (fileMoved) {
        if (list)
            list->requestPresetListUpdate();
        return true;
    }
    return false;
}

// Walks the tree depth first, collecting file commands for all levels in the same list. The files
// are not copied here, only the folders are created.
bool expandFolder(std::vector<Command::WorkItem>& work, const bfs::path& sourceFolder, const bfs::path& targetFolder,
                  KT_Presets::Database* database)
{
    std::vector<bfs::path> folders;
    boost::system::error_code error;
    bfs::directory_iterator it(sourceFolder, error);
    if (error) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not read folder '{}' - {}", sourceFolder.string(), error.message());
        return false;
    }
    for (const bfs::directory_iterator end; !error && it != end; it.increment(error)) {
        const bfs::path entry = it->path();
        boost::system::error_code statusError;
        // Two looks at the entry: its own status and that of what it points to. A link to a
        // regular file is taken as a file, while anything that is neither a regular file nor a
        // real folder is passed over.
        const bfs::file_status own = bfs::symlink_status(entry, statusError);
        const bfs::file_status followed = bfs::status(entry, statusError);
        if (bfs::is_regular_file(followed)) {
            std::optional<int64_t> presetID;
            if (database)
                presetID = database->findPresetIDForFile(entry.string());
            work.push_back({ CommandItem(entry.string(), (targetFolder / entry.filename()).string(), CommandItem::kFree,
                                         CommandItem::kFile, true, CommandItem::Payload(presetID)),
                             nullptr });
        } else if (bfs::is_directory(own)) {
            // Only real folders: a link to a folder could lead back up the tree and never end.
            const bfs::path target = targetFolder / entry.filename();
            folders.push_back(target);
            expandFolder(work, entry, target, database);
        }
    }
    // Folders are made after the walk of their level, empty ones included. For a source holding
    // "A/B", the inner call has already made target "A/B" with its parent; creating "A" again here
    // is no error.
    for (const bfs::path& folder : folders) {
        boost::system::error_code made;
        bfs::create_directories(folder, made);
        if (made) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create folder '{}' - {}", folder.string(), made.message());
            return false;
        }
    }
    return true;
}

// The result is flat: each preset goes directly into the target folder under its file name. Two
// presets with equal file names aim at one target, and copyWithDatabase() gives the later one a
// free name.
void expandDatabaseFolder(std::vector<Command::WorkItem>& work, PresetFolder* folder, const bfs::path& targetFolder)
{
    if (!folder)
        return;
    for (const PresetListItem& row : folder->getPresets()) {
        const bfs::path source(row.getPath());
        work.push_back({ CommandItem(source.string(), (targetFolder / source.filename()).string(), CommandItem::kFree,
                                     CommandItem::kFile, true, CommandItem::Payload(std::optional<int64_t>(row.getPresetID()))),
                         nullptr });
    }
}

// The item and the origin may be the same object, and the origin is null for files found by
// expanding a folder. A failed copy of such a file therefore leaves no mark on a command.
void copyFile(CopyContext& context, CommandItem& item, CommandItem* origin)
{
    if (!KT_FilesystemSupport::copy(item.source, item.finalTarget)) {
        if (origin)
            origin->ok = false;
        return;
    }
    context.fileCopied = true;
    if (!context.database)
        return;
    const bfs::path copied(item.finalTarget);
    const std::optional<int64_t> newID = context.database->addPresetFile(
        copied.parent_path().string(), copied.stem().string(), copied.extension().string());
    // The kind is tested first because presetID() throws for a command of another kind.
    const std::optional<int64_t> sourceID = item.kind == CommandItem::kFile ? item.presetID() : std::nullopt;
    // The mark is copied only when both ids are known; a negative new id counts as not registered.
    if (newID && *newID >= 0 && sourceID && !context.database->copyFavouriteMark(*sourceID, *newID))
        context.markRefused = true;
}

// Existing parts are resolved through links, so a target that is not there yet can be tested too.
// For source "/a/x", target "/a/x/y" gives the relative path "y" and true, while "/a/xy" gives
// "../xy" and false, where a plain text prefix test would be fooled. The source itself gives "."
// and is not inside.
bool isInsideFolder(const bfs::path& target, const bfs::path& source)
{
    boost::system::error_code error;
    const bfs::path inside = bfs::weakly_canonical(source, error);
    if (error)
        return false;
    const bfs::path candidate = bfs::weakly_canonical(target, error);
    if (error)
        return false;
    const bfs::path relative = candidate.lexically_relative(inside);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Relies on the error values already attached to the items: one without an error counts as usable.
// Other kinds of error are counted nowhere and cause no message.
void reportIncompatibleItems(KT_ViewMan* viewMan, const KT_Clipboard::Clipboard& clipboard,
                             const std::vector<KT_Clipboard::Type>& types, const std::string& titleNoneUsable,
                             const std::string& titleSomeUsable)
{
    int usable = 0;
    int product = 0;
    int module = 0;
    int file = 0;
    for (const KT_Clipboard::Item* item : clipboard.findItems({ std::nullopt, types, std::nullopt })) {
        const KT_Clipboard::Error* error = item->userValue<KT_Clipboard::Error>(KT_Clipboard::kUD_ClipboardError);
        if (!error)
            ++usable;
        else if (*error == KT_Clipboard::kIncompatibleProduct)
            ++product;
        else if (*error == KT_Clipboard::kIncompatibleModule)
            ++module;
        else if (*error == KT_Clipboard::kIncompatibleFile)
            ++file;
    }
    // One message is picked by rank: files before products and modules, which share a text when
    // both occur. With three usable items and one of an incompatible product, the box shows the
    // product message under titleSomeUsable.
    const char* message = file > 0                  ? "Contains incompatible files."
        : product > 0 && module > 0                 ? "Contains incompatible product or modules files."
        : product > 0                               ? "Contains incompatible product files."
        : module > 0                                ? "Contains incompatible module files."
                                                    : nullptr;
    if (!message)
        return;
    const std::string& title = usable > 0 ? titleSomeUsable : titleNoneUsable;
    const auto translate = [viewMan](const std::string& text) {
        return viewMan ? viewMan->translate(text.c_str()) : text;
    };
    KT_Dialog::showPlainMessageBox(viewMan, translate(title), translate(message), KT_Dialog::kButtonOk,
                              KT_Dialog::kStyleInformational);
}

} // namespace KT_Clipboard_Detail
