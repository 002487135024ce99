/*
 * Carries favourite marks past the loss of a preset's ID by storing them under folder, name and
 * format. dumpFavourites copies the marks into main.favDump, and restoreFavourites looks the
 * presets up again and gives the marks back. A mark for a file the database does not hold yet goes
 * into main.keptMarks through oweFavouriteMark; after a scan, settleKeptMarks gives it, gives it
 * up or lets it wait, judged against an ID from lastKeptMark. Marks given up pass through
 * mMarksGivenUp, under mMutex, to the log and the delegates. Marks from an older file format are
 * imported as well.
 */
#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"
#include "KT_PrintToFileOrLog.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace KT_Presets {

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The columns leave out presetID, since restoreFavourites finds presets by path, name and format.
// The limit on tagID covers the same whole numbers as the tagID < 10000 in MarkGiver, so the two
// have to change together.
constexpr const char* kDumpSelect = "SELECT p.path, p.name, p.format, m.tagID FROM main.presets p, main.tagMap m WHERE "
                                    "m.presetID = p.presetID AND m.tagID <= 9999 ORDER BY p.name COLLATE NOCASE;";

} // namespace

// Both branches only prepare a statement; the step at the end runs it. An sqlite error on the way
// is logged and returned as false.
bool Database::Impl::dumpFavourites(bool profile)
{
    try {
        const auto start = Clock::now();
        std::unique_ptr<KT_Sqlite::Statement> statement;
        if (KT_Sqlite::tableExists(mDatabase, "main.favDump", "table")) {
            // The table is emptied first because the INSERT appends: rows of an earlier dump would
            // otherwise stand beside the new ones and be restored too.
            cleanFavouritesDump(profile);
            statement = std::make_unique<KT_Sqlite::Statement>(mDatabase, std::string("INSERT INTO main.favDump ") + kDumpSelect);
            if (profile)
                debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "dump favourites", secondsSince(start));
        } else {
            // The new table takes its column names from the select, and restoreFavourites reads
            // them back as path, name, format and tagID.
            statement = std::make_unique<KT_Sqlite::Statement>(mDatabase,
                                                               std::string("CREATE TABLE main.favDump AS ") + kDumpSelect);
            if (profile)
                debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "create & dump favourites", secondsSince(start));
        }
        // Neither statement returns rows, so a single step runs it to the end and kDone means the
        // whole dump was written.
        return statement->step() == KT_Sqlite::kDone;
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return false;
    }
}

// Deletes the rows but keeps the table, so the next dumpFavourites takes its INSERT branch. A
// failure is logged and not passed on to the caller.
void Database::Impl::cleanFavouritesDump(bool profile)
{
    const auto start = Clock::now();
    // A new database has no dump until its first full scan: nothing to empty, and no error to report.
    if (!KT_Sqlite::tableExists(db(), "main.favDump", "table"))
        return;
    try {
        writeWaitingForWriter([this] { KT_Sqlite::execute(db(), "DELETE FROM main.favDump"); });
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    if (profile)
        debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "clean favourites", secondsSince(start));
}

namespace {

// Gives marks to the presets of a folder, name and format. A preset that has a mark already keeps it: it was set
// after the mark given here was dumped or kept.
class MarkGiver {
public:
    // Both statements are prepared once and reused for each mark, so the connection must outlive
    // this object. The insert selects its own parameters and yields no row when the preset already
    // has a tag below 10000; ?1 appears twice but is bound once.
    explicit MarkGiver(const KT_Sqlite::Database& connection)
        : mFind(connection, "SELECT presetID FROM main.presets WHERE path=? AND name=? and format=?;")
        , mInsert(connection, "INSERT INTO main.tagMap(presetID, tagID) SELECT ?1, ?2 WHERE NOT EXISTS "
                              "(SELECT 1 FROM main.tagMap WHERE presetID = ?1 AND tagID < 10000);")
    {
    }
    /** False when no preset has that folder, name and format. */
    bool give(std::string dbFolder, const std::string& name, int64_t format, int64_t tagID)
    {
        // The lookup compares folders as text with forward slashes. The folder is taken by value,
        // so the caller's string keeps its own form.
        std::replace(dbFolder.begin(), dbFolder.end(), '\\', '/');
        mFind.bind(1, dbFolder);
        mFind.bind(2, name);
        mFind.bind(3, format);
        // Found speaks of the preset, not of the insert: the result is also true when the preset
        // kept a mark it already had.
        const bool found = mFind.step() == KT_Sqlite::kRow;
        if (found) {
            mInsert.bind(1, mFind.isNull(0) ? 0 : mFind.getInt64(0));
            mInsert.bind(2, tagID);
            mInsert.step();
            // SQLite refuses new bindings on a statement that was stepped and not reset, so both
            // statements are reset before the next call.
            mInsert.reset();
        }
        mFind.reset();
        return found;
    }

private:
    KT_Sqlite::Statement mFind;
    KT_Sqlite::Statement mInsert;
};

} // namespace

// The first tag group holds the favourite marks, and callers use its size as the upper bound for a
// tagID. With 6 tags, 0 to 5 are known and 6 is dropped; with no groups the count is 0 and no mark
// passes.
int64_t Database::Impl::favouriteMarkCount() const
{
    return mTags.groups.empty() ? 0 : static_cast<int64_t>(mTags.groups.front()->tags.size());
}

// Needs the presets to be stored already, because a dumped mark whose preset is not found is
// passed over without a message. The dump itself is left as it is. An sqlite error ends the loop
// and is logged.
void Database::Impl::restoreFavourites(bool profile)
{
    const auto start = Clock::now();
    if (!KT_Sqlite::tableExists(db(), "main.favDump", "table"))
        return;
    const int64_t marks = favouriteMarkCount();
    try {
        KT_Sqlite::Statement rows(db(), "SELECT path, name, format, tagID FROM main.favDump;");
        MarkGiver giver(db());
        while (rows.step() == KT_Sqlite::kRow) {
            const int64_t tagID = rows.isNull(3) ? 0 : rows.getInt64(3);
            // A mark the current tag definitions no longer have is dropped.
            if (tagID < marks)
                giver.give(rows.getString(0), rows.getString(1), rows.isNull(2) ? 0 : rows.getInt64(2), tagID);
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    if (profile)
        debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "favourites restore", secondsSince(start));
}

// Gives the highest ID kept so far, to be read before a scan's walk begins and handed to
// settleKeptMarks as keptBeforeWalk. IDs start at 1, so 0 lies below every kept mark and makes
// none of them old enough to be given up.
int64_t Database::Impl::lastKeptMark() const
{
    try {
        if (!KT_Sqlite::tableExists(db(), "main.keptMarks", "table"))
            return 0;
        // MAX over an empty table is NULL, which COALESCE turns into 0.
        return KT_Sqlite::queryInt64(db(), "SELECT COALESCE(MAX(keptID), 0) FROM main.keptMarks;");
    } catch (const std::exception& e) {
        // None is given up by this scan: the next one decides.
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return 0;
    }
}

// Returns the file paths of the marks given up. With keptBeforeWalk 7, a mark with ID 5 whose
// preset is not found is given up, while one with ID 8 stays in the table. The flag given is only
// ever set to true, so the caller has to start it at false. Errors are not caught here.
std::vector<std::string> Database::Impl::settleKeptMarks(int64_t keptBeforeWalk, bool& given)
{
    std::vector<std::string> givenUp;
    if (!KT_Sqlite::tableExists(db(), "main.keptMarks", "table"))
        return givenUp;
    const int64_t marks = favouriteMarkCount();
    MarkGiver giver(db());
    // The IDs are collected and deleted after the block below has closed the select, so the table
    // is not changed while its rows are being read.
    std::vector<int64_t> settled;
    {
        KT_Sqlite::Statement rows(db(), "SELECT keptID, path, name, format, tagID FROM main.keptMarks ORDER BY keptID;");
        while (rows.step() == KT_Sqlite::kRow) {
            const int64_t keptID = rows.getInt64(0);
            const std::string dbFolder = rows.getString(1);
            const std::string name = rows.getString(2);
            const int64_t format = rows.getInt64(3);
            const int64_t tagID = rows.getInt64(4);
            // A tag outside the current definitions can never be given, so its mark is given up
            // whatever its ID.
            const bool known = tagID < marks;
            if (known && giver.give(dbFolder, name, format, tagID)) {
                settled.push_back(keptID);
                given = true;
                continue;
            }
            // The file was there when its mark was kept, and this scan's walk began after that: a scan that did not
            // store it (gone, emptied, in a folder the walk cannot read) gives the mark up, and the user is told.
            // A mark kept after the walk began waits for the next scan, which the keeping owed.
            if (keptID <= keptBeforeWalk || !known) {
                settled.push_back(keptID);
                const std::string folder = dbPathToFSPath(dbFolder);
                givenUp.push_back(
                    (std::filesystem::path(folder) / (name + presetFormatExtension(static_cast<int>(format)))).string());
            }
        }
    }
    KT_Sqlite::Statement drop(db(), "DELETE FROM main.keptMarks WHERE keptID=?;");
    for (int64_t keptID : settled) {
        drop.bind(1, keptID);
        drop.stepDone();
        drop.reset();
    }
    return givenUp;
}

// Appends, so the files of several scans add up until reportMarksGivenUp takes them all at once.
void Database::Impl::handOverMarksGivenUp(std::vector<std::string> files)
{
    if (files.empty())
        return;
    std::lock_guard<std::mutex> guard(mMutex);
    mMarksGivenUp.insert(mMarksGivenUp.end(), std::make_move_iterator(files.begin()),
                         std::make_move_iterator(files.end()));
}

void Database::Impl::reportMarksGivenUp()
{
    std::vector<std::string> files;
    {
        // The list is swapped out under the lock and used after it is released: printing and the
        // delegates' handlers do not hold mMutex, and each file is reported once.
        std::lock_guard<std::mutex> guard(mMutex);
        files.swap(mMarksGivenUp);
    }
    if (files.empty())
        return;
    for (const std::string& file : files)
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the favourite mark of '{}' was not given: the preset "
                                                      "scan did not store the file", file);
    // The loop runs over a copy of the list, so a delegate that is added or removed during a call
    // does not upset the iteration. The first delegate that returns true ends it.
    for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mDelegates))
        if (delegate->handleMarksNotTaken(mOwner, files))
            return;
}

// Keeps a mark for a file that has no preset row yet. False means a scan would not store the file,
// so nothing was kept. A negative mark only removes what was kept before and still returns true.
bool Database::Impl::oweFavouriteMark(const std::string& fsPath, int mark)
{
    const fs::path file(fsPath);
    const std::string dbFolder = fsPathToDBPath(file.parent_path().string());
    const int format = presetFormatFromPath(fsPath);
    // What the walk would store: a regular file that is not empty, of a name it takes.
    std::error_code error;
    // On failure file_size returns the largest possible value and not 0, so the error code has to
    // be tested as well.
    if (dbFolder.empty() || !isStoredPresetName(fsPath) || !fs::is_regular_file(file, error)
        || fs::file_size(file, error) == 0 || error)
        return false;
    // Numbered in the order kept, never reused: a scan gives up only marks kept before its walk began.
    KT_Sqlite::execute(db(), "CREATE TABLE IF NOT EXISTS main.keptMarks(keptID INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "path TEXT NOT NULL, name TEXT NOT NULL, format INT NOT NULL, tagID INT NOT NULL);");
    const std::string name = file.stem().string();
    // The old row is deleted, not updated: a file has at most one kept mark, and the new one gets
    // a higher keptID. A mark changed during a walk therefore counts as kept after that walk
    // began.
    KT_Sqlite::Statement drop(db(), "DELETE FROM main.keptMarks WHERE path=? AND name=? AND format=?;");
    drop.bind(1, dbFolder);
    drop.bind(2, name);
    drop.bind(3, format);
    drop.stepDone();
    if (mark >= 0) {
        KT_Sqlite::Statement keep(db(), "INSERT INTO main.keptMarks(path, name, format, tagID) VALUES(?,?,?,?);");
        keep.bind(1, dbFolder);
        keep.bind(2, name);
        keep.bind(3, format);
        keep.bind(4, mTags.getFavouriteTagID(static_cast<std::size_t>(mark)));
        keep.stepDone();
    }
    return true;
}

// Reads the old file as runs of printable ASCII, with any other byte as a separator. A run
// starting with a slash names a folder, which holds for the file names after it until the next
// folder.
void Database::Impl::importLegacyFavourites(const std::string& path, int mark, bool profile)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec)
        return;
    const auto start = Clock::now();
    const KT_FileView::FileMap file(path);
    if (!file.data())
        return;
    KT_Sqlite::Statement find(db(), "SELECT presetID FROM main.presets WHERE path=? AND name=? AND format=?;");
    std::string local;
    std::string user;
    // Looks at the first character, so it must not be called with an empty line; both calls below
    // check that.
    const auto handleLine = [&](const std::string& line) {
        if (line.front() == '/') {
            // Cuts the last character, the closing slash: '/Bass/' becomes '/Bass', which is then
            // joined to both the /User and the /Local root.
            const std::string folder = line.substr(0, line.size() - 1);
            if (profile)
                debugPrint("old favourite path: '%s'", folder.c_str());
            user = joinDBPath("/User", folder);
            local = joinDBPath("/Local", folder);
            return;
        }
        const std::string name = fs::path(line).stem().string();
        const int format = presetFormatFromPath(line);
        std::optional<int64_t> found;
        // The old file does not say which root a preset was in, so /Local is tried first and /User
        // only when that finds nothing.
        for (const std::string* folder : { &local, &user }) {
            find.bind(1, *folder);
            find.bind(2, name);
            find.bind(3, format);
            if (find.step() == KT_Sqlite::kRow)
                found = find.isNull(0) ? 0 : find.getInt64(0);
            // Reset before leaving the loop too, because the next line of the file binds the same
            // statement again.
            find.reset();
            if (found)
                break;
        }
        if (found)
            setFavouriteMark(*found, mark);
        if (profile)
            debugPrint("old favourite file: '%s' %s", line.c_str(), found ? "found" : "not found");
    };
    std::string line;
    for (uint64_t i = 0; i < file.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(file.data()[i]);
        if (c >= 0x20 && c <= 0x7E) {
            line += static_cast<char>(c);
        } else if (!line.empty()) {
            handleLine(line);
            line.clear();
        }
    }
    // A run that reaches the end of the file has no separator after it and would be lost without
    // this call.
    if (!line.empty())
        handleLine(line);
    if (profile)
        debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "restore old favourites", secondsSince(start));
}

} // namespace KT_Presets
