#pragma once
// Copying and moving preset files and folders into a folder of the preset
// browser, the engine behind paste and drop: the commands are planned from the
// source paths (and dropped database folders), their conflicts counted, the
// user asked, then the whole set run once as a copy or a move with the chosen
// way of handling targets that exist. The preset database follows what
// happened on disk. Nothing is ever overwritten: an existing target goes to
// the Trash (replace), the new file takes a free name (keep both) or the
// command is left out (skip). Main thread only.

#include "KT_ClipboardTypes.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class KT_ViewMan;
class ModulePresetList;
class PresetFolder;
namespace KT_Clipboard {
class Clipboard;
} // namespace KT_Clipboard
namespace KT_Presets {
class Database;
} // namespace KT_Presets

namespace KT_Clipboard_Detail {

/** What to do with targets that exist. Other values leave the planned markers alone. */
enum ConflictMode : int { None = 0, Replace = 2, KeepBoth = 3, Skip = 4 };

/** One planned copy or move. */
struct CommandItem {
    enum Conflict : int { kFree = 0, kExists = 1, kSame = 2 };
    enum Kind : int { kFile = 0, kFolder = 1, kDatabaseFolder = 2 };
    /** kFile: the source's presetID; kFolder: whether the database scanned the source folder; kDatabaseFolder:
        the folder whose presets are copied. */
    using Payload = std::variant<std::optional<int64_t>, bool, PresetFolder*>;

    /** Both paths lose one trailing separator; finalTarget starts as target. */
    CommandItem(std::string source, std::string target, int conflict, int kind, bool expanded, Payload payload);

    /** finalTarget := a free name beside target, counted from target (never from an earlier finalTarget).
        Files count on a trailing number and keep under maxNameLength (0: no limit); folders count the same
        way without a limit; database folders take "<name> 1", "<name> 2", ... [main] */
    void uniqueTarget(unsigned long maxNameLength);

    /** The payload of its kind; the wrong kind throws std::bad_variant_access. */
    std::optional<int64_t> presetID() const { return std::get<std::optional<int64_t>>(payload); }
    bool folderKnown() const { return std::get<bool>(payload); }
    PresetFolder* databaseFolder() const { return std::get<PresetFolder*>(payload); }

    std::string source;
    std::string target;
    std::string finalTarget;
    int conflict = kFree;
    bool ok = true;
    int kind = kFile;
    bool makeUnique = false;
    bool expanded = false;
    Payload payload;
};

/** The commands of one paste or drop, run once as a copy or a move for the list's database and Trash. */
class Command {
public:
    /** A command of a copy run, and the planned command it came from (null for expanded ones). */
    struct WorkItem {
        CommandItem item;
        CommandItem* origin = nullptr;
    };

    explicit Command(ModulePresetList* list);

    /** One command per source, in order, targeted into the destination folder. [main] */
    void addPaths(const std::vector<boost::filesystem::path>& sources, const std::string& destinationFolder);
    /** One command copying a database folder's presets into a folder named after its export name. [main] */
    void addDatabaseFolder(PresetFolder* folder, const std::string& destinationFolder);
    /** The commands whose target exists, in order. */
    std::vector<CommandItem*> getConflicts();
    /** Copies every command (ok and finalTarget tell each outcome); true when some folder or file was copied.
        [main] */
    bool copy(int mode);
    /** Moves every command; true when some folder or file was moved. [main] */
    bool move(int mode);

    std::vector<CommandItem>& getCommands() { return commands; }
    const std::vector<CommandItem>& getCommands() const { return commands; }

private:
    void prepareConflicts(int mode);
    bool copyWithDatabase(int mode, KT_Presets::Database* db);
    bool copyWithoutDatabase(int mode);
    bool moveOne(CommandItem& command, KT_Presets::Database* db, bool renamed, CommandItem*& lastFolder,
                 bool& fileMoved);
    unsigned long maxNameLength() const;

    std::vector<CommandItem> commands;
    ModulePresetList* list;
};

/** The database and the outcome of one copy run. */
struct CopyContext {
    KT_Presets::Database* database = nullptr;
    bool fileCopied = false;
    /** A copy whose favourite mark the library did not take (refused or failed). */
    bool markRefused = false;
};

/** Adds a file command per file in the source folder's tree (targets below targetFolder) and makes the
    folders of its top level; folders reached through links are passed over, so a link cannot make the walk
    endless. False when a folder of the top level could not be made. [main] */
bool expandFolder(std::vector<Command::WorkItem>& work, const boost::filesystem::path& sourceFolder,
                  const boost::filesystem::path& targetFolder, KT_Presets::Database* database);
/** Adds a file command per preset the database folder lists. [main] */
void expandDatabaseFolder(std::vector<Command::WorkItem>& work, PresetFolder* folder,
                          const boost::filesystem::path& targetFolder);
/** Copies one file command without overwriting and registers the copy (with its source's favourite mark); a
    failure marks the origin, when there is one, and a mark the library did not take the context. [main] */
void copyFile(CopyContext& context, CommandItem& item, CommandItem* origin);
/** Whether target lies in source or below it (both existing parts resolved). [main] */
bool isInsideFolder(const boost::filesystem::path& target, const boost::filesystem::path& source);
/** At most one message box about the clipboard items of the types that were refused as incompatible. [main] */
void reportIncompatibleItems(KT_ViewMan* viewMan, const KT_Clipboard::Clipboard& clipboard,
                             const std::vector<KT_Clipboard::Type>& types, const std::string& titleNoneUsable,
                             const std::string& titleSomeUsable);

} // namespace KT_Clipboard_Detail
