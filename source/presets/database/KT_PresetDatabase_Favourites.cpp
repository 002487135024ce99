#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace KT_Presets {

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr const char* kDumpSelect = "SELECT p.path, p.name, p.format, m.tagID FROM main.presets p, main.tagMap m WHERE "
                                    "m.presetID = p.presetID AND m.tagID <= 9999 ORDER BY p.name COLLATE NOCASE;";

} // namespace

bool Database::Impl::dumpFavourites(bool profile)
{
    try {
        const auto start = Clock::now();
        std::unique_ptr<KT_Sqlite::Statement> statement;
        if (KT_Sqlite::tableExists(mDatabase, "main.favDump", "table")) {
            cleanFavouritesDump(profile);
            statement = std::make_unique<KT_Sqlite::Statement>(mDatabase, std::string("INSERT INTO main.favDump ") + kDumpSelect);
            if (profile)
                debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "dump favourites", secondsSince(start));
        } else {
            statement = std::make_unique<KT_Sqlite::Statement>(mDatabase,
                                                               std::string("CREATE TABLE main.favDump AS ") + kDumpSelect);
            if (profile)
                debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "create & dump favourites", secondsSince(start));
        }
        return statement->step() == KT_Sqlite::kDone;
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return false;
    }
}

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

void Database::Impl::restoreFavourites(bool profile)
{
    const auto start = Clock::now();
    if (!KT_Sqlite::tableExists(db(), "main.favDump", "table"))
        return;
    const int64_t marks = mTags.groups.empty() ? 0 : static_cast<int64_t>(mTags.groups.front()->tags.size());
    try {
        KT_Sqlite::Statement rows(db(), "SELECT path, name, format, tagID FROM main.favDump;");
        KT_Sqlite::Statement find(db(), "SELECT presetID FROM main.presets WHERE path=? AND name=? and format=?;");
        // A preset that has a mark already keeps it: it was set since the dump.
        KT_Sqlite::Statement insert(db(), "INSERT INTO main.tagMap(presetID, tagID) SELECT ?1, ?2 WHERE NOT EXISTS "
                                          "(SELECT 1 FROM main.tagMap WHERE presetID = ?1 AND tagID < 10000);");
        while (rows.step() == KT_Sqlite::kRow) {
            const int64_t tagID = rows.isNull(3) ? 0 : rows.getInt64(3);
            // A mark the current tag definitions no longer have is dropped.
            if (tagID >= marks)
                continue;
            std::string path = rows.getString(0);
            std::replace(path.begin(), path.end(), '\\', '/');
            find.bind(1, path);
            find.bind(2, rows.getString(1));
            find.bind(3, rows.isNull(2) ? 0 : rows.getInt64(2));
            if (find.step() == KT_Sqlite::kRow) {
                insert.bind(1, find.isNull(0) ? 0 : find.getInt64(0));
                insert.bind(2, tagID);
                insert.step();
                insert.reset();
            }
            find.reset();
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    if (profile)
        debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "favourites restore", secondsSince(start));
}

bool Database::Impl::oweFavouriteMark(const std::string& fsPath, int mark)
{
    const fs::path file(fsPath);
    const std::string dbFolder = fsPathToDBPath(file.parent_path().string());
    const int format = presetFormatFromPath(fsPath);
    // What the walk would collect: a regular file that is not empty.
    std::error_code error;
    if (dbFolder.empty() || format == 0 || !fs::is_regular_file(file, error) || fs::file_size(file, error) == 0 || error)
        return false;
    // The table of the marks dumped before a rebuild: the scan gives them to the rows it stores.
    KT_Sqlite::execute(db(), "CREATE TABLE IF NOT EXISTS main.favDump(path TEXT, name TEXT, format INT, tagID INT);");
    const std::string name = file.stem().string();
    KT_Sqlite::Statement drop(db(), "DELETE FROM main.favDump WHERE path=? AND name=? AND format=?;");
    drop.bind(1, dbFolder);
    drop.bind(2, name);
    drop.bind(3, format);
    drop.stepDone();
    if (mark >= 0) {
        KT_Sqlite::Statement keep(db(), "INSERT INTO main.favDump(path, name, format, tagID) VALUES(?,?,?,?);");
        keep.bind(1, dbFolder);
        keep.bind(2, name);
        keep.bind(3, format);
        keep.bind(4, mTags.getFavouriteTagID(static_cast<std::size_t>(mark)));
        keep.stepDone();
    }
    return true;
}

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
    const auto handleLine = [&](const std::string& line) {
        if (line.front() == '/') {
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
        for (const std::string* folder : { &local, &user }) {
            find.bind(1, *folder);
            find.bind(2, name);
            find.bind(3, format);
            if (find.step() == KT_Sqlite::kRow)
                found = find.isNull(0) ? 0 : find.getInt64(0);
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
    if (!line.empty())
        handleLine(line);
    if (profile)
        debugPrint("%.2f:%s in %.4f sec.", secondsSinceOpening(), "restore old favourites", secondsSince(start));
}

} // namespace KT_Presets
