// Author and bank values across presets, tags and favourite marks, and the
// import of a favourites file. The database changes first, then the preset
// files' meta headers, then the engine's meta values of the current preset and
// the views.

#include "ModulePresetList.h"

#include "KT_ArchiveJobs.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FavouritesFile.h"
#include "KT_Log.h"
#include "KT_PresetFormats.h"
#include "KT_PresetMetaData.h"
#include "KT_PresetQueries.h"
#include "KT_ProcessDescription.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The SQL condition that finds presets by author (type 1) or bank (type 7). Any other type gives a
// null pointer, which the callers use as their check for a valid type. The value itself is left as
// a "?" to be bound, so quotes in a name cannot break the query.
const char* metaDataCondition(int type)
{
    return type == 1 ? "p.author=?" : type == 7 ? "p.bank=?" : nullptr;
}

// Anything but 1 is called a bank here, so a caller has to rule out other types with
// metaDataCondition() first.
const char* metaDataLabel(int type)
{
    return type == 1 ? "Author" : "Bank";
}

const char* const kMetaDataTitle = "Changing Author or Bank failed!";
const char* const kMarkTitle = "Setting the mark failed!";
const char* const kImportTitle = "Error during importing Favourites file";

int exact(const char* a, const char* b)
{
    return std::strcmp(a, b);
}

// Every regular file at or below the paths, directories walked breadth-first.
std::vector<std::string> filesBelow(const std::vector<std::string>& paths)
{
    // A path that does not exist or cannot be read is neither a directory nor a regular file, so
    // it drops out without an error. The order is by depth: for a folder holding "a.z2i" and a
    // sub-folder with "b.z2i", the first file comes before the second.
    std::vector<std::string> files;
    std::deque<std::string> queue(paths.begin(), paths.end());
    while (!queue.empty()) {
        const std::string path = queue.front();
        queue.pop_front();
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status)) {
            // The error code overloads are used so that an unreadable folder ends its own listing
            // instead of throwing. Entries queued before the error are still visited.
            for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
                queue.push_back(it->path().string());
        } else if (fs::is_regular_file(status)) {
            files.push_back(path);
        }
    }
    return files;
}

// The preset's tags that lie in the category's range.
std::vector<int64_t> tagsIn(const KT_Presets::MetaData& meta, const KT_Tags::TagGroup& group)
{
    // Membership is tested by the group's own range, not by the category key of the map, so one
    // function serves both a category and a sub-category lying inside it.
    std::vector<int64_t> tags;
    for (const auto& [category, ids] : meta.tagsByCategory)
        for (int64_t id : ids)
            if (group.containsTagID(id))
                tags.push_back(id);
    // Sorting brings equal IDs together, which std::unique needs in order to drop them. With 12,
    // 10, 12 the result is 10, 12.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

} // namespace

// Gives the preset ID for a path, or nothing when the file is not one that is scanned or the
// library does not hold it. The format test comes first and saves a database lookup for unrelated
// files.
std::optional<int64_t> ModulePresetList::knownPresetFile(KT_Presets::Database& db, const std::string& path)
{
    if (!KT_Presets::isPresetFileToScan(path))
        return std::nullopt;
    return db.findPresetIDForFile(path);
}

std::optional<std::string> ModulePresetList::displayRootFolderPath() const
{
    // An empty path and "/" both mean that the whole library is shown, so no restriction is handed
    // to the queries.
    if (displayRootPath.empty() || displayRootPath == "/")
        return std::nullopt;
    return displayRootPath;
}

// ---------------------------------------------------------------------------------------------------------------
// Authors and banks

bool ModulePresetList::renameMetaDataValue(int type, const std::string& oldValue, const std::string& newValue)
{
    // An unknown type gives a null condition and is turned away below, together with a missing
    // database, before anything is asked or changed.
    const char* condition = metaDataCondition(type);
    KT_Presets::Database* db = database.get();
    // The presets' headers are rewritten: a change of files, which waits for a running scan.
    if (!db || !condition || refusedWhileScanning(kMetaDataTitle))
        return false;
    try {
        // The test for an existing name counts within what the user sees now: the junk setting and
        // the display root both limit it. The rename itself has no such limits, see the second
        // query.
        const KT_Presets::BoundQuery existing
            = KT_Presets::presetsCountQuery({ condition, { newValue } }, showJunk(), displayRootFolderPath());
        if (db->queryCountWithBindings(existing.sql, existing.bindings) > 0) {
            const std::string label = metaDataLabel(type);
            const std::string answer = KT_FileArchive::showMessageBox(
                viewManager, "Same " + label, "There is already a " + label + " named '" + newValue + "'",
                { "Cancel", "Merge" }, 0);
            // Closing the box or choosing "Cancel" ends here with nothing changed. After "Merge"
            // the presets of both names share one value and can no longer be told apart by it.
            if (answer != "Merge")
                return false;
        }
        // Every preset whose value changes gets its header rewritten, wherever it lies.
        const KT_Presets::BoundQuery changing = KT_Presets::presetsQuery({ condition, { oldValue } }, true, std::nullopt);
        // The records are fetched before the update, because afterwards no preset matches the old
        // value any more. Searching for the new value instead would also return presets that had
        // it before a merge.
        const auto records = db->queryPresetsWithBindings(changing.sql, changing.bindings);
        // One database call changes the value for all presets. If it is refused, no header has
        // been touched yet and the rename can simply be tried again.
        if (!db->updateBankName(KT_PresetMetaDataType(type), oldValue, newValue)) {
            showLibraryBusy(kMetaDataTitle);
            return false;
        }
        // Each header is written from what the database now holds, so this loop has to follow the
        // update.
        for (const auto& record : records)
            if (record)
                rewritePresetMetaData(record->presetID);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: renaming '{}' to '{}': {}", oldValue, newValue, e.what()).c_str());
        return false;
    }
    // The remembered paths may end in the renamed value. With "Old" renamed to "New", "x/Old" has
    // its last slash at index 1, the rest equals "Old", and the path becomes "x/New". A path
    // without a slash is left alone.
    for (std::string* path : { &displayRootPath, &selectedFolderPath, &currentDBPath }) {
        const size_t slash = path->rfind('/');
        if (slash != std::string::npos && path->substr(slash + 1) == oldValue)
            *path = path->substr(0, slash + 1) + newValue;
    }
    sendBankToAudioMan();
    // Listeners are told last, when the database, the headers and the remembered paths agree on
    // the new name.
    db->notifyPresetMetaDataChanged(KT_PresetMetaDataType(type));
    return true;
}

// Sets the value on every known preset at or below the paths, so folders may be passed. It answers
// true even if no file was changed, for example for an empty folder; false means a bad type, no
// database, a running scan, a cancelled question or a refused write.
bool ModulePresetList::assignNewMetaDataValue(int type, const std::vector<std::string>& paths,
                                              const std::string& value, bool, bool askIfExists)
{
    const char* condition = metaDataCondition(type);
    KT_Presets::Database* db = database.get();
    if (!db || !condition || refusedWhileScanning(kMetaDataTitle))
        return false;
    if (askIfExists) {
        // As in the rename, the question covers the presets visible under the current junk setting
        // and display root.
        const KT_Presets::BoundQuery existing
            = KT_Presets::presetsCountQuery({ condition, { value } }, showJunk(), displayRootFolderPath());
        if (db->queryCountWithBindings(existing.sql, existing.bindings) > 0) {
            const std::string label = metaDataLabel(type);
            const std::string answer = KT_FileArchive::showMessageBox(
                viewManager, fillText("{type} already exists", { { "type", label } }),
                fillText("A {type} named '{name}' already exists", { { "type", label }, { "name", value } }),
                { "Cancel", "Add" }, 0);
            if (answer != "Add")
                return false;
        }
    }
    return setMetaDataOfFiles(*db, filesBelow(paths), type, value).has_value();
}

// Unlike assignNewMetaDataValue(), this takes the list as plain files, does not open folders and
// asks no question. It answers true only if at least one preset was changed and the library
// refused none.
bool ModulePresetList::setMetaDataForFiles(const std::vector<std::string>& paths, int type, const std::string& value)
{
    KT_Presets::Database* db = database.get();
    if (!db || refusedWhileScanning(kMetaDataTitle))
        return false;
    return setMetaDataOfFiles(*db, paths, type, value).value_or(0) > 0;
}

// The shared loop behind both ways of assigning a value. It returns the number of changed presets,
// or nothing if the library refused a write. The two differ on purpose: zero means that no file
// was known, which is not a failure. Presets handled before a refusal keep their new value.
std::optional<int> ModulePresetList::setMetaDataOfFiles(KT_Presets::Database& db, const std::vector<std::string>& files,
                                                        int type, const std::string& value)
{
    int changed = 0;
    bool refused = false;
    for (const std::string& file : files) {
        // Files that the library does not know are skipped without a message and are not counted.
        const std::optional<int64_t> id = knownPresetFile(db, file);
        if (!id)
            continue;
        if (!db.setMetaData(*id, KT_PresetMetaDataType(type), value)) {
            showLibraryBusy(kMetaDataTitle);
            refused = true;
            break;
        }
        // The header is filled from the database, so the write above has to come first. Formats
        // other than ".z2i" get no header rewrite and change in the database alone.
        rewritePresetMetaData(*id);
        ++changed;
    }
    sendBankToAudioMan();
    // This runs after a refusal too, since earlier files in the list may already have changed.
    db.notifyPresetMetaDataChanged(KT_PresetMetaDataType(type));
    return refused ? std::nullopt : std::optional<int>(changed);
}

// Passes the current preset's bank to the engine value "MetaB". Without a current preset, or
// without a meta data record for it, the engine keeps the value it has.
void ModulePresetList::sendBankToAudioMan()
{
    KT_Presets::Database* db = getDatabase(0);
    if (!db || !currentPresetIDValid)
        return;
    if (const auto meta = db->getMetaData(currentPresetID))
        setTextValue("MetaB", meta->bank);
}

// The counterpart of sendBankToAudioMan() for the author, with the same conditions.
void ModulePresetList::sendAuthorToAudioMan()
{
    KT_Presets::Database* db = getDatabase(0);
    if (!db || !currentPresetIDValid)
        return;
    if (const auto meta = db->getMetaData(currentPresetID))
        setTextValue("MetaA", meta->author);
}

// ---------------------------------------------------------------------------------------------------------------
// Tags

namespace {
const char* const kTagTitle = "Tag could not be changed!";
}

// Adds a tag after removing the tags that it excludes, then leaves the rest to addTagPlain(),
// which explains the modes. Only ".z2i" presets are accepted; for others the answer is false
// without a message.
bool ModulePresetList::addTag(int64_t presetID, int64_t tagID, int mode)
{
    // Said before the database is asked for: while a scan runs there is none to write to.
    if (mode == 2 && refusedWhileScanning(kTagTitle))
        return false;
    KT_Presets::Database* db = getDatabase(1);
    if (!db)
        return false;
    const auto record = db->getPreset(presetID);
    if (!record || record->extension != ".z2i")
        return false;
    const KT_Tags::Description& tags = db->getTagsDescription();
    // A tag that belongs to no known group skips the exclusions and goes straight to the plain
    // add.
    if (const KT_Tags::TagGroup* group = tags.findGroupForTag(tagID)) {
        if (group->mode == 1) {
            // A pair's two tags exclude each other.
            const int64_t partner = KT_Tags::TagGroup::oppositeTag(tagID);
            if (db->hasTag(presetID, partner))
                db->removeTag(presetID, partner);
        } else if (group->isSubGroup() && tags.displaysGroups && !group->tags.empty()) {
            // The first tag of a sub-category stands for all of it and excludes its other tags.
            const int64_t first = group->tags.front().tagID;
            if (const auto meta = db->getMetaData(presetID)) {
                // A copy of the tags as they are now, so the removals below do not disturb the
                // loop. With a sub-category of 10, 11 and 12, adding 10 to a preset with 11 and 12
                // removes those two. Adding 12 to a preset with 10 removes 10, and a preset with
                // 11 keeps it.
                const std::vector<int64_t> present = tagsIn(*meta, *group);
                if (tagID == first) {
                    for (int64_t t : present)
                        if (t != tagID)
                            db->removeTag(presetID, t);
                } else if (std::find(present.begin(), present.end(), first) != present.end()) {
                    db->removeTag(presetID, first);
                }
            }
        }
    }
    // The removals above changed the database alone. The header rewrite in here writes the
    // complete state, so one write covers both the removed and the added tags.
    return addTagPlain(presetID, tagID, mode);
}

// Adds one tag without looking at exclusions. Mode 0 changes the database, mode 1 also rewrites
// the file's header, and mode 2 also shows failures, updates the engine and tells the views. Loops
// over many presets use a lower mode and do the last steps once at the end.
bool ModulePresetList::addTagPlain(int64_t presetID, int64_t tagID, int mode)
{
    KT_Presets::Database* db = database.get();
    if (!db || (mode == 2 && refusedWhileScanning(kTagTitle)))
        return false;
    if (tagID == -1 || !db->addTag(presetID, tagID)) {
        // The database gives the same false for a full category and for a refused write, so the
        // category is asked about separately to choose the message.
        if (mode == 2 && tagID != -1 && !db->categoryTagsFull(presetID, tagID))
            showLibraryBusy(kTagTitle);
        else if (mode == 2)
            showFailure("Tag could not be set!", fillText("Preset exceeded maximum number of category tags.", {}));
        return false;
    }
    if (mode >= 1)
        rewritePresetMetaData(presetID);
    if (mode == 2) {
        sendTagCategoryToAudioMan(tagID);
        db->notifyPresetTagChanged();
    }
    return true;
}

// Uses the same modes as addTagPlain(), except that a refused removal is reported in every mode.
// The header is rewritten after the database change because it is filled from there.
void ModulePresetList::removeTag(int64_t presetID, int64_t tagID, int mode)
{
    KT_Presets::Database* db = database.get();
    if (!db || (mode == 2 && refusedWhileScanning(kTagTitle)))
        return;
    if (!db->removeTag(presetID, tagID)) {
        showLibraryBusy(kTagTitle);
        return;
    }
    if (mode >= 1)
        rewritePresetMetaData(presetID);
    if (mode == 2) {
        sendTagCategoryToAudioMan(tagID);
        db->notifyPresetTagChanged();
    }
}

// Tags many files with one message and one notification at the end. The result counts the files
// found in the library, including those that could not take the tag.
int ModulePresetList::addTagToPresets(const std::vector<std::string>& paths, int64_t tagID)
{
    KT_Presets::Database* db = database.get();
    if (!db || refusedWhileScanning(kTagTitle))
        return 0;
    int found = 0;
    int refused = 0;
    bool current = false;
    for (const std::string& path : paths) {
        const std::optional<int64_t> id = knownPresetFile(*db, path);
        if (!id)
            continue;
        ++found;
        // Mode 1 writes database and header but stays quiet. A false answer has several causes,
        // which the following lines sort out: the wrong format, a refused write or a full
        // category.
        if (!addTag(*id, tagID, 1)) {
            // Only ".z2i" presets carry tags; the others are passed over.
            const auto record = db->getPreset(*id);
            if (!record || record->extension != ".z2i")
                continue;
            if (!db->categoryTagsFull(*id, tagID)) {
                showLibraryBusy(kTagTitle);
                // A refused write would likely meet the next preset too, so the loop stops with
                // one message. A full category concerns one preset only and lets the loop go on.
                break;
            }
            ++refused;
        }
        current = current || (currentPresetIDValid && currentPresetID == *id);
    }
    // The engine holds values for the current preset alone, so it needs an update only if that
    // preset was in the list.
    if (current)
        sendTagCategoryToAudioMan(tagID);
    db->notifyPresetTagChanged();
    if (refused == 1)
        showFailure("Tag could not be set!", fillText("Preset exceeded maximum number of category tags.", {}));
    else if (refused > 1)
        showFailure("Tag could not be set!", fillText("Some presets exceeded maximum number of category tags.", {}));
    return found;
}

// Takes list rows, which already carry ID and extension, so no path lookup is needed. Mode 0
// changes the database alone, mode 1 adds the headers, and mode 2 adds the engine and the views.
bool ModulePresetList::removeTagFromPresets(const std::vector<const PresetListItem*>& chosen, int64_t tagID, int mode)
{
    KT_Presets::Database* db = database.get();
    if (!db || (mode != 0 && refusedWhileScanning(kTagTitle)))
        return false;
    std::vector<int64_t> ids;
    bool current = false;
    for (const PresetListItem* row : chosen) {
        if (!row || row->getExtension() != ".z2i")
            continue;
        if (!db->removeTag(row->getPresetID(), tagID)) {
            showLibraryBusy(kTagTitle);
            break;
        }
        ids.push_back(row->getPresetID());
        current = current || (currentPresetIDValid && currentPresetID == row->getPresetID());
    }
    if (mode == 0)
        return !ids.empty();
    // The headers follow after the loop and cover exactly the presets whose tag was removed. After
    // an early stop those still get their rewrite, so their files match the database.
    for (int64_t id : ids)
        rewritePresetMetaData(id);
    if (mode == 2) {
        if (current)
            sendTagCategoryToAudioMan(tagID);
        db->notifyPresetTagChanged();
    }
    return !ids.empty();
}

// Clears a range of tag IDs from known files, with the modes of removeTagFromPresets(). The result
// is the number of presets for which the database accepted the removal.
int ModulePresetList::removeTagRangeFromFiles(const std::vector<std::string>& paths, int64_t first, int64_t last,
                                              int mode)
{
    KT_Presets::Database* db = database.get();
    if (!db || (mode != 0 && refusedWhileScanning(kTagTitle)))
        return 0;
    std::vector<int64_t> ids;
    bool current = false;
    for (const std::string& path : paths) {
        if (const std::optional<int64_t> id = knownPresetFile(*db, path)) {
            if (!db->removeTagsInRange(*id, first, last)) {
                showLibraryBusy(kTagTitle);
                break;
            }
            ids.push_back(*id);
            current = current || (currentPresetIDValid && currentPresetID == *id);
        }
    }
    if (mode >= 1)
        for (int64_t id : ids)
            rewritePresetMetaData(id);
    // A range can span several categories, so all three engine values are sent instead of looking
    // up the category of a single tag.
    if (mode == 2 && current) {
        sendCategoriesToAudioMan();
        sendFeaturesToAudioMan();
        sendCharacterToAudioMan();
        db->notifyPresetTagChanged();
    }
    return int(ids.size());
}

// Counts by a database lookup per path and reads no preset file. Paths that the library does not
// know count as not tagged.
int ModulePresetList::countFilesWithTag(const std::vector<std::string>& paths, int64_t tagID)
{
    KT_Presets::Database* db = getDatabase(1);
    if (!db)
        return 0;
    int count = 0;
    for (const std::string& path : paths)
        if (const std::optional<int64_t> id = db->findPresetIDForFile(path))
            count += db->hasTag(*id, tagID) ? 1 : 0;
    return count;
}

void ModulePresetList::sendTagCategoryToAudioMan(int64_t tagID)
{
    KT_Presets::Database* db = getDatabase(0);
    if (!db || !currentPresetIDValid)
        return;
    const KT_Tags::Description& tags = db->getTagsDescription();
    const KT_Tags::TagGroup* group = tags.findGroupForTag(tagID);
    // The engine values belong to main categories, so a tag in a sub-category is first traced to
    // its parent.
    if (group && group->isSubGroup())
        group = tags.findGroup(group->parentID);
    if (!group)
        return;
    // The names are compared exactly with those in the tags description. Tags of other categories
    // have no engine value, and nothing is sent for them.
    if (group->name == "Categories")
        sendCategoriesToAudioMan();
    else if (group->name == "Features")
        sendFeaturesToAudioMan();
    else if (group->name == "Character")
        sendCharacterToAudioMan();
}

void ModulePresetList::sendCategoryValue(const char* category, const char* parameter, bool bySubCategory)
{
    KT_Presets::Database* db = getDatabase(0);
    if (!db || !currentPresetIDValid)
        return;
    const KT_Tags::Description& tags = db->getTagsDescription();
    const KT_Tags::TagGroup* group = tags.findGroupByName(category, exact);
    // A missing category leaves the meta data null as well, so the one test below covers both
    // cases.
    const auto meta = group ? db->getMetaData(currentPresetID) : nullptr;
    if (!meta)
        return;
    std::vector<int64_t> ids;
    // By sub-category, the names come in the order of the sub-categories and by ID within each
    // one. A tag that lies in the category but in none of its sub-categories is left out. Without
    // the flag, all tags in the category's range are sent in order of their IDs.
    if (bySubCategory) {
        for (const KT_Tags::TagGroup* sub : tags.getSubGroups(*group))
            for (int64_t id : tagsIn(*meta, *sub))
                ids.push_back(id);
    } else {
        ids = tagsIn(*meta, *group);
    }
    // A preset without matching tags still sends a value, so the tags of the previous preset do
    // not stay in the engine.
    setTextValue(parameter, tags.joinTagNames(ids));
}

void ModulePresetList::sendCategoriesToAudioMan()
{
    sendCategoryValue("Categories", "MetaCat", true);
}

void ModulePresetList::sendFeaturesToAudioMan()
{
    sendCategoryValue("Features", "MetaF", false);
}

void ModulePresetList::sendCharacterToAudioMan()
{
    sendCategoryValue("Character", "MetaCha", false);
}

// ---------------------------------------------------------------------------------------------------------------
// Favourite marks

bool ModulePresetList::canTakeMarks() const
{
    // Marks touch no file, and a scan keeps what the main thread wrote outside its own transaction (a write
    // that comes while it writes is refused, and that answer is reported): they are taken while a scan runs.
    return database && database->getState() >= 2;
}

// Gives the database if it can take marks, otherwise null. The title heads the message shown when
// a scan is the reason; the answer of that check is dropped because the result is null either way.
KT_Presets::Database* ModulePresetList::databaseForMarks(const char* title) const
{
    if (!database)
        return nullptr;
    if (canTakeMarks())
        return database.get();
    refusedWhileScanning(title);
    return nullptr;
}

void ModulePresetList::setFavouriteMarks(const std::vector<const PresetListItem*>& chosen, int mark)
{
    KT_Presets::Database* db = databaseForMarks(kMarkTitle);
    if (!db)
        return;
    for (const PresetListItem* row : chosen) {
        if (!row)
            continue;
        if (!db->setFavouriteMark(row->getPresetID(), mark)) {
            showLibraryBusy(kMarkTitle);
            break;
        }
        // The rows keep their own copy of the mark, so it is updated in place and the list needs
        // no new query. The vector is not resized, which keeps pointers in "chosen" valid if they
        // point into it.
        for (PresetListItem& shown : rows)
            if (shown.getPresetID() == row->getPresetID())
                shown.setFavouriteMark(mark);
    }
    // Sent after an early stop too, because the marks set before it remain.
    db->notifyPresetTagChanged();
}

bool ModulePresetList::setFavouriteMarkForFiles(const std::vector<std::string>& paths, int mark)
{
    KT_Presets::Database* db = databaseForMarks(kMarkTitle);
    if (!db)
        return false;
    std::vector<std::string> files = filesBelow(paths);
    // Files in no known preset format are dropped first, so that they do not turn up later as
    // presets that could not be marked.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& file) { return KT_Presets::presetFormatFromPath(file) == 0; }),
                files.end());
    // A folder lists none while a scan has stored none of it yet: said, not dropped in silence.
    if (files.empty()) {
        refusedWhileScanning(kMarkTitle);
        return false;
    }
    // One change for all files: the presets a running scan has not stored yet take the mark when it stores them.
    const KT_Presets::FileMarks done = db->setFavouriteMarkForFiles(files, mark);
    if (done.refused) {
        showLibraryBusy(kMarkTitle);
        return false;
    }
    for (int64_t id : done.marked)
        for (PresetListItem& shown : rows)
            if (shown.getPresetID() == id)
                shown.setFavouriteMark(mark);
    if (!done.notMarked.empty())
        showNotMarked(kMarkTitle, done.notMarked);
    // Marks still owed to presets that a scan has yet to store count as a change, although no row
    // can show them yet.
    const bool changed = !done.marked.empty() || !done.owed.empty();
    if (changed)
        db->notifyPresetTagChanged();
    return changed;
}

// The return value says whether the files were reported. Without a view manager there is nothing
// to show a box on, so the answer is false.
bool ModulePresetList::handleMarksNotTaken(KT_Presets::Database*, const std::vector<std::string>& files)
{
    // Marks the browser reported as taken, which no scan could give: the same box as for files not in the library.
    if (!viewManager)
        return false;
    showNotMarked(kMarkTitle, files);
    return true;
}

void ModulePresetList::showNotMarked(const char* title, const std::vector<std::string>& files) const
{
    // Limits the height of the box. With 12 files the first 10 names are listed, followed by "and
    // 2 more"; with exactly 10 there is no such line.
    constexpr size_t kListed = 10;
    std::string names;
    for (size_t i = 0; i < files.size() && i < kListed; ++i)
        names.append("\n").append(fs::path(files[i]).filename().string());
    if (files.size() > kListed)
        names.append("\n").append(
            fillText("and {count} more", { { "count", std::to_string(files.size() - kListed) } }));
    showFailure(title, fillText("These presets were not marked: they are not in the preset library.", {}) + names);
}

void ModulePresetList::importFavourites(const std::string& path, bool replace, std::optional<int> sourceMark,
                                        std::optional<int> targetMark)
{
    // The view interface is needed to learn which product is running, so without it the import
    // ends before the database is asked for.
    KT_View_Interface* vi = viewInterface();
    KT_Presets::Database* db = vi ? databaseForMarks(kImportTitle) : nullptr;
    if (!db)
        return;
    KT_ProcessDescription description {};
    vi->getProcessDescription(description);
    // The description holds fixed-size character arrays. strnlen() stops at the end of the array,
    // so a name that fills it without a closing zero is still read correctly.
    const std::string manufacturer(description.manufacturer, strnlen(description.manufacturer, sizeof description.manufacturer));
    const std::string main(description.main, strnlen(description.main, sizeof description.main));
    const std::string sub(description.sub, strnlen(description.sub, sizeof description.sub));
    std::optional<std::string> error;
    // The file is read and checked before any mark is cleared: a wrong file leaves the user's marks.
    const KT_Presets::FavouritesFileHeader header = KT_Presets::readFavouritesFileHeader(path);
    if (header.error)
        error = header.error;
    else if (header.manufacturer != manufacturer || header.mainProduct != main || header.subProduct != sub)
        error = fmt::format("The favourites file was made for {} {} {}.", header.manufacturer, header.mainProduct,
                            header.subProduct);
    if (!error) {
        // Clearing and marking are one change: a replace the library does not take leaves the marks as they were.
        // The source mark counts only with a target mark to put it on.
        const KT_Presets::FavouritesImport done = db->readFavouritesFile(
            path, manufacturer, main, sub, targetMark ? sourceMark : std::nullopt, targetMark, replace);
        // A refusal has its own message and returns early, since no mark has changed and the views
        // have nothing to update.
        if (done.refused) {
            showLibraryBusy(kImportTitle);
            return;
        }
        error = done.error;
    }
    if (error)
        KT_Dialog::showPlainMessageBox(viewManager, kImportTitle, *error, KT_Dialog::kButtonOk,
                                       KT_Dialog::kStyleInformational);
    db->notifyPresetTagChanged();
    db->notifyPresetsChanged(this);
    db->notifyPresetListChanged(this);
}
