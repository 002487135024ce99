#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"
#include "KT_PresetParseDelegate.h"
#include "KT_PrintToFileOrLog.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace KT_Presets {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Process-wide timings of the parse phase: one scan runs at a time and only its thread touches them.
struct Timing {
    double min = 0, max = 0, total = 0;
    void first(double v) { min = max = total = v; }
    void add(double v)
    {
        if (v < min)
            min = v;
        else if (v > max)
            max = v;
        total += v;
    }
};
struct Statistics {
    Timing scan, load, parse;
    int samples = 0;

    void add(double scanTime, double loadTime, double parseTime)
    {
        if (samples == 0) {
            scan.first(scanTime);
            load.first(loadTime);
            parse.first(parseTime);
        } else {
            scan.add(scanTime);
            load.add(loadTime);
            parse.add(parseTime);
        }
        ++samples;
    }
    void merge(const Statistics& other)
    {
        if (other.samples == 0)
            return;
        if (samples == 0) {
            *this = other;
            return;
        }
        for (auto [into, from] : { std::pair(&scan, &other.scan), std::pair(&load, &other.load),
                                   std::pair(&parse, &other.parse) }) {
            into->min = std::min(into->min, from->min);
            into->max = std::max(into->max, from->max);
            into->total += from->total;
        }
        samples += other.samples;
    }
} sStatistics;

// A first scan reads this many files at a time on as many threads; the database is touched by none of them.
unsigned readerCount(std::size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t byWork = files / 256 + 1;
    return static_cast<unsigned>(std::min<std::size_t>({ std::size_t(4), std::size_t(cores), byWork }));
}

// A row as the scan finds it, under its key (folder, name and format): the file status it was read at.
struct StoredRow {
    int64_t presetID = 0;
    int64_t format = 0;
    std::optional<int64_t> size;
    std::optional<int64_t> mtime;
    bool seen = false;
};

std::string rowKey(const std::string& dbFolder, const std::string& name, int64_t format)
{
    std::string key = dbFolder;
    key += '\0';
    key += name;
    key += '\0';
    key += std::to_string(format);
    return key;
}

// The folder and the name of a row's key.
std::pair<std::string, std::string> keyFolderAndName(const std::string& key)
{
    const std::size_t folderEnd = key.find('\0');
    const std::size_t nameEnd = key.find('\0', folderEnd + 1);
    return { key.substr(0, folderEnd), key.substr(folderEnd + 1, nameEnd - folderEnd - 1) };
}


// The modification time a row stores, in nanoseconds.
int64_t modificationTime(const struct stat& info)
{
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(info.st_mtim.tv_nsec);
}

} // namespace

bool isStoredPresetName(const std::string& path)
{
    return presetFormatFromPath(path) != 0 && isNotResourceForkFile(path) && fs::path(path).filename() != "default.z2i";
}

void takeFileStatus(PresetScanItem& item, const struct stat& info)
{
    item.modified = static_cast<int64_t>(info.st_mtime);
    item.size = static_cast<int64_t>(info.st_size);
    item.mtime = modificationTime(info);
}

// ---------------------------------------------------------------------------------------------------------------
// The whole scan

bool Database::Impl::scanDirectories(int origin, bool profile, bool slowScan, bool keepRows, bool changedOnly)
{
    if (profile) {
        printStatistics();
        debugPrint("scanning presets:");
    }
    mScanning = true;
    sStatistics = Statistics();
    mScanProgress = 0.0f;
    const auto t0 = Clock::now();

    // The walk builds a tree of its own: the main thread's trees are never touched here, and it is handed over
    // once it is stored.
    DirCache walked = DirCache::makeRoot();
    const uint64_t walkFrom = mMainFolderWalks;
    // The marks kept until now are for files that were there: this walk finds them, or they are given up.
    const int64_t keptBeforeWalk = lastKeptMark();
    mItems.clear();
    mItems.reserve(30000);
    for (const auto& [dbRoot, fsRoot] : mRoots) {
        try {
            const fs::path root = fs::absolute(fsRoot);
            if (fs::is_directory(root)) {
                scanDirectory(walked, root.string(), dbRoot, dbRoot, true, walked);
                debugPrint("%.2f:scan directory '%s' in %.4f sec.", secondsSinceOpening(),
                           fs::path(dbRoot).filename().c_str(), secondsSince(t0));
            }
        } catch (const std::exception& e) {
            printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: during directory scan '{}' - {}", fsRoot, e.what());
            debugPrint(KT_LogLevel::error, "       preset browser content might not be correct.");
            return false;
        }
        if (mAbortScan) {
            finishAborted();
            return false;
        }
    }
    // Every row insert names the columns added since the first layout: an opening that could not add them
    // (the file was held) must not leave this scan without them.
    if (!mTablesUpgraded) {
        ScanTransaction transaction(*this);
        if (!upgradeScanTables())
            return false; // the worker ends it as a failed scan
        transaction.commit();
    }
    {
        ScanTransaction transaction(*this);
        // A folder walk of the main thread since this one began (a folder made meanwhile) stored a newer tree:
        // checked under the transaction, so no main-thread store comes between the check and this one.
        if (mMainFolderWalks == walkFrom)
            DirCache::saveRows(walked, db(), profileBase(profile));
        transaction.commit();
    }
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mWalkedTree = std::move(walked);
        mWalkedTreeFrom = walkFrom;
    }
    reportStage(ScanStage::walked);
    if (mState != 5)
        mState = 3;

    const ScanWrite mode = changedOnly ? ScanWrite::changedOnly : keepRows ? ScanWrite::addOnly : ScanWrite::all;
    bool changed = true;
    const bool written = writeScanRows(mode, profile, slowScan, t0, keptBeforeWalk, changed);
    mItems.clear();
    mItems.shrink_to_fit();
    if (!written) {
        if (mAbortScan)
            finishAborted();
        return false; // else the worker ends it as a failed scan
    }
    reportStage(ScanStage::committed);
    if (mode == ScanWrite::all && origin == 0 && !mRoots.empty()) {
        // The marks are written one by one: in one transaction, whose start alone may wait for a writer.
        ScanTransaction transaction(*this);
        const fs::path first(mRoots.front().second);
        importLegacyFavourites((first / "Junk.db.txt").string(), 0, profile);
        importLegacyFavourites((first / "Favourites.db.txt").string(), 1, profile);
        transaction.commit();
    }
    debugPrint("preset scan completed in %.3f seconds.", secondsSince(t0));
    if (profile && sStatistics.samples > 0) {
        const auto line = [](const char* label, const Timing& t, bool share) {
            const double avg = t.total / sStatistics.samples;
            if (share)
                debugPrint("  %s time min %.6f avg %.6f max %.6f total %.4f(%.1f)", label, t.min, avg, t.max, t.total,
                           sStatistics.scan.total > 0 ? 100.0 * t.total / sStatistics.scan.total : 0.0);
            else
                debugPrint("  %s time min %.6f avg %.6f max %.6f total %.4f", label, t.min, avg, t.max, t.total);
        };
        line("scan  ", sStatistics.scan, false);
        line("load  ", sStatistics.load, true);
        line("parse ", sStatistics.parse, true);
    }
    writeWaitingForWriter([this] {
        KT_Sqlite::execute(db(), "UPDATE main.globals SET tagCreate = (SELECT creation FROM tagsDB.tagGlobals);");
    });
    if (changed)
        incrementChangeCounter();
    mScanProgress = 1.0f;
    mState = 6;
    writeWaitingForWriter([this] { KT_Sqlite::execute(db(), "UPDATE main.globals SET scan=0;"); });
    mScanning = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The walk

bool Database::Impl::scanDirectory(DirCache& parent, const std::string& directory, const std::string& dbPath,
                                   const std::string& dbRoot, bool collectFiles, const DirCache& loopRoot)
{
    DirCache* node = nullptr;
    try {
        const fs::path d(directory);
        const std::string canonical = fs::canonical(d).string();
        // A linked folder is walked once per target, and a link back to an ancestor ends here.
        if (fs::is_symlink(fs::symlink_status(d)) && DirCache::contains(loopRoot, canonical))
            return true;
        std::error_code ec;
        const fs::file_status status = fs::status(d, ec);
        if (ec || (status.permissions() & fs::perms::owner_read) == fs::perms::none)
            return false;
        parent.children.push_back(DirCache { directory, dbPath, canonical, {} });
        node = &parent.children.back();
        reportStage(ScanStage::walkingFolder);
        if (mAbortScan)
            return false;

        fs::directory_iterator entries(d, ec);
        for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
            const fs::directory_entry& entry = *entries;
            std::error_code typeError;
            const std::string path = entry.path().string();
            if (collectFiles && entry.is_regular_file(typeError)) {
                if (isPresetExtensionForListType(0, path) && isNotResourceForkFile(path))
                    collectPresetFile(path, dbPath);
            } else if (entry.is_directory(typeError)) {
                scanDirectory(*node, path, joinDBPath(dbPath, entry.path().filename().string()), dbRoot,
                              collectFiles, loopRoot);
            }
            if (mAbortScan)
                return false;
        }
        return true;
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: during directory scan '{}' - {}", directory, e.what());
        return false;
    }
}

void Database::Impl::collectPresetFile(const std::string& file, const std::string& dbFolder)
{
    try {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || info.st_size == 0) {
            debugPrint("scanPresetFile: skipping preset file %s with byte size 0.", file.c_str());
            return;
        }
        const int format = presetFormatFromPath(file);
        if (!isStoredPresetName(file)) {
            // "default.z2i" is passed over without a line.
            if (format == 0)
                debugPrint("skipping scanning file %s", file.c_str());
            return;
        }
        PresetScanItem item;
        item.format = format;
        item.fsPath = file;
        item.dbFolder = dbFolder;
        takeFileStatus(item, info);
        mItems.push_back(std::move(item));
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: during preset scan of '{}' - {}", file, e.what());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the meta data

void Database::Impl::scanPresetFiles(std::vector<PresetScanItem>& items, bool profile)
{
    PresetParseDelegate::clearDroppedTags();
    std::vector<PresetScanItem*> work;
    work.reserve(items.size());
    for (PresetScanItem& item : items) {
        if (!item.unchanged)
            work.push_back(&item);
    }
    // The tag names are read once, so the readers run no statement and need not share the connection.
    const KT_Sqlite::Database& connection = db();
    TagLookup lookup;
    bool lookupLoaded = true;
    try {
        lookup.load(connection);
    } catch (const std::exception& e) {
        debugPrint("preset scan: tags read one at a time (%s)", e.what());
        lookupLoaded = false;
    }
    const float total = static_cast<float>(items.size());
    std::atomic<std::size_t> next { 0 };
    std::atomic<std::size_t> done { 0 };
    std::atomic<bool> stopped { false };
    const auto read = [&](Statistics& statistics) {
        for (std::size_t index = next++; index < work.size(); index = next++) {
            PresetScanItem& item = *work[index];
            try {
                const auto start = Clock::now();
                const KT_FileView::FileMap file(item.fsPath);
                if (!file.data())
                    throw std::runtime_error("the file could not be mapped");
                const auto mapped = Clock::now();
                if (lookupLoaded) {
                    PresetParseDelegate delegate(lookup, connection, mTags, item);
                    KT_Parser::parseMetaBlock(std::string_view(file.data(), file.size()), delegate);
                } else {
                    PresetParseDelegate delegate(connection, mTags, item);
                    KT_Parser::parseMetaBlock(std::string_view(file.data(), file.size()), delegate);
                }
                const double scan = secondsSince(start);
                const double load = std::chrono::duration<double>(mapped - start).count();
                const double parse = secondsSince(mapped);
                if (profile)
                    debugPrint("%.2f:%s in %.4f sec. l:%.6f p:%.6f", secondsSinceOpening(),
                               ("scan z2i preset '" + item.fsPath + "'").c_str(), scan, load, parse);
                statistics.add(scan, load, parse);
                const std::size_t count = ++done;
                mScanProgress = total > 0 ? static_cast<float>(count) / total : 1.0f;
                reportStage(ScanStage::parsedOne);
            } catch (const std::exception& e) {
                printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: file not found during scan '{}' - {}", item.fsPath, e.what());
            } catch (...) {
                // Nothing may leave a reader thread: the file is skipped like one that could not be read.
                printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: file not found during scan '{}' - {}", item.fsPath, "unknown error");
            }
            if (mAbortScan) {
                if (!stopped.exchange(true))
                    debugPrint("terminate during scan presets detected.");
                return;
            }
        }
    };
    const unsigned readers = lookupLoaded ? readerCount(work.size()) : 1;
    std::vector<Statistics> statistics(readers);
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 1; i < readers; ++i)
            threads.emplace_back(read, std::ref(statistics[i]));
    } catch (const std::system_error& e) {
        debugPrint("preset scan: fewer readers (%s)", e.what());
    }
    read(statistics[0]);
    for (std::thread& thread : threads)
        thread.join();
    for (const Statistics& part : statistics)
        sStatistics.merge(part);
    for (const auto& [text, count] : PresetParseDelegate::droppedTags())
        debugPrint("Dropping tag '%s' %d times.\n", text.c_str(), count);
}

// ---------------------------------------------------------------------------------------------------------------
// Writing the rows

bool Database::Impl::rereadPresetFile(PresetScanItem& item, const struct stat& info)
{
    if (info.st_size == 0)
        return false;
    PresetScanItem fresh;
    fresh.format = item.format;
    fresh.fsPath = item.fsPath;
    fresh.dbFolder = item.dbFolder;
    takeFileStatus(fresh, info);
    try {
        const KT_FileView::FileMap file(fresh.fsPath);
        if (!file.data())
            return false;
        PresetParseDelegate delegate(db(), mTags, fresh);
        KT_Parser::parseMetaBlock(std::string_view(file.data(), file.size()), delegate);
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: file not found during scan '{}' - {}", fresh.fsPath, e.what());
    }
    item = std::move(fresh);
    return true;
}

bool Database::Impl::writeScanRows(ScanWrite mode, bool profile, bool slowScan, Clock::time_point scanStart,
                                   int64_t keptBeforeWalk, bool& changed)
{
    changed = false;
    const KT_Sqlite::Database& connection = db();
    const auto readRows = [&] {
        std::unordered_map<std::string, StoredRow> stored;
        KT_Sqlite::Statement rows(connection, "SELECT presetID, path, name, format, size, mtime FROM main.presets;");
        while (rows.step() == KT_Sqlite::kRow) {
            StoredRow row;
            row.presetID = rows.getInt64(0);
            if (!rows.isNull(4))
                row.size = rows.getInt64(4);
            if (!rows.isNull(5))
                row.mtime = rows.getInt64(5);
            row.format = rows.getInt64(3);
            stored.emplace(rowKey(rows.getString(1), rows.getString(2), row.format), row);
        }
        return stored;
    };
    const auto itemKey = [](const PresetScanItem& item) {
        return rowKey(item.dbFolder, fs::path(item.fsPath).stem().string(), item.format);
    };

    // What to read: decided on the rows as they are before the files are read. A full scan reads every file.
    auto start = Clock::now();
    std::size_t toRead = 0;
    std::size_t toRemove = 0;
    if (mode != ScanWrite::all) {
        try {
            std::unordered_map<std::string, StoredRow> stored = readRows();
            for (PresetScanItem& item : mItems) {
                const auto found = stored.find(itemKey(item));
                if (found != stored.end() && !found->second.seen) {
                    StoredRow& row = found->second;
                    row.seen = true;
                    const bool unchanged = row.size == item.size && row.mtime == item.mtime;
                    if (mode == ScanWrite::addOnly || (mode == ScanWrite::changedOnly && unchanged)) {
                        item.unchanged = true;
                        continue;
                    }
                }
                ++toRead;
            }
            if (mode != ScanWrite::addOnly)
                for (const auto& [key, row] : stored)
                    toRemove += row.seen ? 0 : 1;
            if (profile)
                debugPrint("%.2f:compared %d files with %d rows in %.4f sec.: %d to read, %d removed",
                           secondsSinceOpening(), static_cast<int>(mItems.size()), static_cast<int>(stored.size()),
                           secondsSince(start), static_cast<int>(toRead), static_cast<int>(toRemove));
        } catch (const std::runtime_error& e) {
            debugPrint(KT_LogLevel::error, "Database::Impl::writeScanRows - sqlite error:%s\n", e.what());
            return false;
        }
    }
    if (mode != ScanWrite::all && toRead == 0 && toRemove == 0) {
        cleanFavouritesDump(profile);
        // Nothing to write but the kept marks: a row stored meanwhile takes its mark, and a mark whose file this
        // walk did not find is given up. Those kept since wait for the scan that stores their rows.
        if (keptBeforeWalk > 0 || lastKeptMark() > 0) {
            try {
                ScanTransaction transaction(*this);
                std::vector<std::string> givenUp = settleKeptMarks(keptBeforeWalk, changed);
                transaction.commit();
                handOverMarksGivenUp(std::move(givenUp));
            } catch (const std::runtime_error& e) {
                debugPrint(KT_LogLevel::error, "Database::Impl::writeScanRows - sqlite error:%s\n", e.what());
                return false;
            }
        }
        return true;
    }
    scanPresetFiles(mItems, profile);
    if (mAbortScan)
        return false;
    if (slowScan && mode != ScanWrite::changedOnly) {
        // Sleeps in short steps that watch the abort flag, so a closing host is not held for a minute.
        const auto until = scanStart + std::chrono::seconds(60);
        while (Clock::now() < until && !mAbortScan)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (mAbortScan)
            return false;
    }

    mState = 5;
    start = Clock::now();
    // Everything or nothing: a failure rolls the whole write back, so the rows and marks of the last complete
    // scan stay, and the stored scan flag makes the next lock holder scan again.
    try {
        ScanTransaction transaction(*this);
        // The rows again, now that no other write of this process can come between: the main thread may have
        // renamed, removed or added presets while the files were read.
        std::unordered_map<std::string, StoredRow> stored = readRows();
        // New presets are numbered after every presetID there is, the ones removed now included: an ID the
        // browser still shows never comes back as another preset's.
        int64_t next = std::max<int64_t>(
            mNextPresetID, KT_Sqlite::queryInt64(connection, "SELECT COALESCE(MAX(presetID) + 1, 0) FROM main.presets;"));
        KT_Sqlite::Statement dropTags(connection, "DELETE FROM main.tagMap WHERE presetID=?;");
        KT_Sqlite::Statement dropCategoryTags(connection, "DELETE FROM main.tagMap WHERE presetID=? AND tagID >= 10000;");
        KT_Sqlite::Statement dropRow(connection, "DELETE FROM main.presets WHERE presetID=?;");
        KT_Sqlite::Statement insertTag(connection, "INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);");
        const auto run = [](KT_Sqlite::Statement& statement, int64_t presetID) {
            statement.bind(1, presetID);
            statement.stepDone();
            statement.reset();
        };
        RowComparison comparison(connection);
        std::size_t written = 0;
        for (PresetScanItem& item : mItems) {
            const std::string name = fs::path(item.fsPath).stem().string();
            const auto found = stored.find(rowKey(item.dbFolder, name, item.format));
            if (item.unchanged) {
                if (found != stored.end())
                    found->second.seen = true;
                continue;
            }
            // The disk as it is now: a file gone since the walk is not written, one changed since it was read
            // is read again.
            struct stat info {};
            if (::stat(item.fsPath.c_str(), &info) != 0)
                continue;
            if ((static_cast<int64_t>(info.st_size) != item.size || modificationTime(info) != item.mtime)
                && !rereadPresetFile(item, info))
                continue;
            // A stored preset keeps its presetID and favourite marks; its category tags come from the file again.
            // A row that holds what its file gives already is left as it is.
            int64_t presetID = next;
            if (found != stored.end() && !found->second.seen) {
                found->second.seen = true;
                presetID = found->second.presetID;
                if (comparison.matches(presetID, name, item))
                    continue;
                run(dropCategoryTags, presetID);
                run(dropRow, presetID);
            } else {
                ++next;
            }
            if (insertPresetRow(presetID, name, item) != KT_Sqlite::kDone)
                throw std::runtime_error("a preset row could not be written");
            for (int64_t tag : item.tagIDs) {
                insertTag.bind(1, presetID);
                insertTag.bind(2, tag);
                insertTag.stepDone();
                insertTag.reset();
            }
            ++written;
        }
        std::size_t removed = 0;
        if (mode != ScanWrite::addOnly) {
            for (const auto& [key, row] : stored) {
                if (row.seen)
                    continue;
                // A row whose file is there, as the walk would have taken it, was written since the walk (a save,
                // a rename): it stays.
                const auto [dbFolder, name] = keyFolderAndName(key);
                const std::string folder = dbPathToFSPath(dbFolder);
                const std::string file
                    = (fs::path(folder) / (name + presetFormatExtension(static_cast<int>(row.format)))).string();
                struct stat info {};
                if (!folder.empty() && ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
                    continue;
                run(dropTags, row.presetID);
                run(dropRow, row.presetID);
                ++removed;
            }
        }
        mNextPresetID = next;
        if (mode == ScanWrite::all) {
            // Marks the current tag definitions no longer have are dropped.
            if (!mTags.groups.empty()) {
                KT_Sqlite::Statement unknownMarks(connection, "DELETE FROM main.tagMap WHERE tagID >= ? AND tagID < 10000;");
                unknownMarks.bind(1, static_cast<int64_t>(mTags.groups.front()->tags.size()));
                unknownMarks.stepDone();
            }
            if (KT_Sqlite::tableExists(connection, "idt", "index"))
                KT_Sqlite::execute(connection, "ANALYZE idt;");
            else
                debugPrint("Performane Warning: index 'idt' does not exist. Operations might be slow.");
        }
        // Marks dumped before the tables were made again go back to their presets by path; so do the marks kept
        // for files that had no row.
        restoreFavourites(profile);
        cleanFavouritesDump(profile);
        bool marksGiven = false;
        std::vector<std::string> givenUp = settleKeptMarks(keptBeforeWalk, marksGiven);
        reportStage(ScanStage::inserting);
        transaction.commit();
        handOverMarksGivenUp(std::move(givenUp));
        // A full scan is counted whatever it wrote: other processes read its folders again.
        changed = written > 0 || removed > 0 || marksGiven || mode == ScanWrite::all;
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "Database::Impl::writeScanRows - sqlite error:%s\n", e.what());
        return false;
    }
    if (profile)
        debugPrint("%.2f:presets written in: %.6f", secondsSinceOpening(), secondsSince(start));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Library statistics

void Database::Impl::printCount(const char* prefix, const char* label, const char* sql)
{
    try {
        debugPrint("%s%s:%d", prefix, label, static_cast<int>(KT_Sqlite::queryInt64(db(), sql)));
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "counting %s failed with error:%s.", label, e.what());
    }
}

void Database::Impl::printStatistics()
{
    debugPrint("preset library stats");
    printCount("  ", "presets", "SELECT COUNT(*) FROM main.presets;");
    printCount("    ", "z2i", "SELECT COUNT(*) FROM main.presets WHERE format=1;");
    printCount("    ", "other", "SELECT COUNT(*) FROM main.presets WHERE NOT format=1;");
    printCount("  ", "tags in presets", "SELECT COUNT(*) FROM main.tagMap;");
    printCount("    ", "fav", "SELECT COUNT(*) FROM main.tagMap WHERE tagID > 0 AND tagID < 10000;");
    printCount("    ", "junk", "SELECT COUNT(*) FROM main.tagMap WHERE tagID = 0;");
    printCount("    ", "other", "SELECT COUNT(*) FROM main.tagMap WHERE tagID >= 10000;");
    printCount("  ", "search entries", "SELECT COUNT(*) FROM main.searchHistory;");
    printCount("  ", "saved searches", "SELECT COUNT(*) FROM main.savedSearches;");
    printCount("  ", "fav dump cache", "SELECT COUNT(*) FROM main.favDump;");
    printCount("  ", "soundbanks cnt", "SELECT COUNT(DISTINCT bank) FROM main.presets;");
}

} // namespace KT_Presets
