#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"
#include "KT_PresetParseDelegate.h"
#include "KT_PrintToFileOrLog.h"

#include <filesystem>
#include <sys/stat.h>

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
} sStatistics;


} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The whole scan

bool Database::Impl::scanDirectories(int origin, bool profile, bool slowScan, bool keepRows)
{
    std::lock_guard<std::mutex> guard(mMutex);
    if (profile) {
        printStatistics();
        debugPrint("scanning presets:");
    }
    mScanning = true;
    sStatistics.scan.min = -1;
    mScanProgress = 0.0f;
    const auto t0 = Clock::now();

    mScannedTreeValid = false;
    mItems.clear();
    mItems.reserve(30000);
    DirCache::clear(mScannedTree);
    for (const auto& [dbRoot, fsRoot] : mRoots) {
        try {
            const fs::path root = fs::absolute(fsRoot);
            if (fs::is_directory(root)) {
                scanDirectory(mScannedTree, root.string(), dbRoot, dbRoot, true, mScannedTree);
                debugPrint("%.2f:scan directory '%s' in %.4f sec.", secondsSinceOpening(),
                           fs::path(dbRoot).filename().c_str(), secondsSince(t0));
            }
        } catch (const std::exception& e) {
            printToFileOrLog(nullptr, "ERROR: during directory scan '{}' - {}", fsRoot, e.what());
            debugPrint("       preset browser content might not be correct.");
            return false;
        }
        if (mAbortScan) {
            finishAborted();
            return false;
        }
    }
    mScannedTreeValid = true;
    {
        const std::lock_guard<std::mutex> ownWrites(mTransactionMutex);
        DirCache::save(mScannedTree, mDatabase, profileBase(profile));
    }
    reportStage(ScanStage::walked);
    if (mState != 5)
        mState = 3;

    if (keepRows) {
        for (PresetScanItem& item : mItems) {
            const std::string name = fs::path(item.fsPath).stem().string();
            KT_Sqlite::Statement known(mDatabase, "SELECT presetID FROM main.presets WHERE name=? AND format=? AND path=?;");
            known.bind(1, name);
            known.bind(2, item.format);
            known.bind(3, item.dbFolder);
            if (known.step() == KT_Sqlite::kRow)
                item.format = 0;
        }
    }
    scanPresetFiles(mItems, profile);
    if (mAbortScan) {
        finishAborted();
        return false;
    }
    if (slowScan) {
        // Sleeps in short steps that watch the abort flag, so a closing host is not held for a minute.
        const double elapsed = secondsSince(t0);
        const auto until = t0 + std::chrono::seconds(60);
        if (elapsed < 60.0) {
            while (Clock::now() < until && !mAbortScan)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (mAbortScan) {
            finishAborted();
            return false;
        }
    }

    mState = 5;
    const bool inserted = insertPresets(mItems, profile, keepRows);
    mItems.clear();
    mItems.shrink_to_fit();
    if (!inserted)
        return false; // the worker ends it as a failed scan
    reportStage(ScanStage::committed);
    if (origin == 0 && !mRoots.empty()) {
        const fs::path first(mRoots.front().second);
        importLegacyFavourites((first / "Junk.db.txt").string(), 0, profile);
        importLegacyFavourites((first / "Favourites.db.txt").string(), 1, profile);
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
    KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET tagCreate = (SELECT creation FROM tagsDB.tagGlobals);");
    incrementChangeCounter();
    mScanProgress = 1.0f;
    mState = 6;
    KT_Sqlite::execute(mDatabase, "UPDATE main.globals SET scan=0;");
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
        printToFileOrLog(nullptr, "ERROR: during directory scan '{}' - {}", directory, e.what());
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
        if (fs::path(file).filename() == "default.z2i")
            return;
        const int format = presetFormatFromPath(file);
        if (format == 0) {
            debugPrint("skipping scanning file %s", file.c_str());
            return;
        }
        PresetScanItem item;
        item.format = format;
        item.fsPath = file;
        item.dbFolder = dbFolder;
        item.modified = static_cast<int64_t>(info.st_mtime);
        mItems.push_back(std::move(item));
    } catch (const std::exception& e) {
        printToFileOrLog(nullptr, "ERROR: during preset scan of '{}' - {}", file, e.what());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the meta data

void Database::Impl::scanPresetFiles(std::vector<PresetScanItem>& items, bool profile)
{
    PresetParseDelegate::clearDroppedTags();
    const float total = static_cast<float>(items.size());
    float done = 0.0f;
    for (PresetScanItem& item : items) {
        if (item.format == 0)
            continue;
        try {
            const auto start = Clock::now();
            const KT_FileView::FileMap file(item.fsPath);
            if (!file.data())
                throw std::runtime_error("the file could not be mapped");
            const auto mapped = Clock::now();
            PresetParseDelegate delegate(mDatabase, mTags, item);
            KT_Parser::parseMetaBlock(std::string_view(file.data(), file.size()), delegate);
            const double scan = secondsSince(start);
            const double load = std::chrono::duration<double>(mapped - start).count();
            const double parse = secondsSince(mapped);
            if (profile)
                debugPrint("%.2f:%s in %.4f sec. l:%.6f p:%.6f", secondsSinceOpening(),
                           ("scan z2i preset '" + item.fsPath + "'").c_str(), scan, load, parse);
            if (sStatistics.scan.min < 0) {
                sStatistics.scan.first(scan);
                sStatistics.load.first(load);
                sStatistics.parse.first(parse);
                sStatistics.samples = 1;
            } else {
                sStatistics.scan.add(scan);
                sStatistics.load.add(load);
                sStatistics.parse.add(parse);
                ++sStatistics.samples;
            }
            done += 1.0f;
            mScanProgress = total > 0 ? done / total : 1.0f;
            reportStage(ScanStage::parsedOne);
            if (mAbortScan) {
                debugPrint("terminate during scan presets detected.");
                return;
            }
        } catch (const std::exception& e) {
            printToFileOrLog(nullptr, "ERROR: file not found during scan '{}' - {}", item.fsPath, e.what());
        }
    }
    for (const auto& [text, count] : PresetParseDelegate::droppedTags())
        debugPrint("Dropping tag '%s' %d times.\n", text.c_str(), count);
}

// ---------------------------------------------------------------------------------------------------------------
// Writing the rows

bool Database::Impl::insertPresets(std::vector<PresetScanItem>& items, bool profile, bool keepRows)
{
    // Everything or nothing: a failure rolls the whole replacement back, so the rows and marks of the last
    // complete scan stay, and the stored scan flag makes the next lock holder scan again.
    try {
        const std::lock_guard<std::mutex> ownWrites(mTransactionMutex);
        KT_Sqlite::Transaction transaction(mDatabase);
        int64_t first = 0;
        if (!keepRows) {
            KT_Sqlite::execute(mDatabase, "DELETE FROM presets; DELETE FROM tagMap;");
        } else {
            first = KT_Sqlite::queryInt64(mDatabase, "SELECT MAX(presetID) FROM main.presets;") + 1;
            mNextPresetID = first;
        }
        auto start = Clock::now();
        {
            int64_t id = first;
            for (const PresetScanItem& item : items) {
                if (item.format == 0)
                    continue;
                auto insert = mInsertPreset.get();
                insert.bind(id++);
                insert.bind(fs::path(item.fsPath).stem().string());
                insert.bind(item.format);
                insert.bind(item.dbFolder);
                insert.bind(item.modified);
                insert.bind(item.author);
                insert.bind(item.description);
                insert.bind(item.usage);
                insert.bind(item.bank);
                insert->step();
            }
        }
        if (profile)
            debugPrint("%.2f:preset inserted in: %.6f", secondsSinceOpening(), secondsSince(start));
        start = Clock::now();
        if (KT_Sqlite::tableExists(mDatabase, "idt", "index"))
            KT_Sqlite::execute(mDatabase, "ANALYZE idt;");
        else
            debugPrint("Performane Warning: index 'idt' does not exist. Operations might be slow.");
        if (profile)
            debugPrint("%.2f:index analysed in: %.6f", secondsSinceOpening(), secondsSince(start));
        start = Clock::now();
        {
            KT_Sqlite::Statement insert(mDatabase, "INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);");
            int64_t id = first;
            for (const PresetScanItem& item : items) {
                if (item.format == 0)
                    continue;
                for (int64_t tag : item.tagIDs) {
                    insert.bind(1, id);
                    insert.bind(2, tag);
                    insert.step();
                    insert.reset();
                }
                ++id;
            }
        }
        if (profile)
            debugPrint("%.2f:tags inserted in: %.6f", secondsSinceOpening(), secondsSince(start));
        if (!keepRows) {
            restoreFavourites(profile);
            cleanFavouritesDump(profile);
        }
        reportStage(ScanStage::inserting);
        start = Clock::now();
        transaction.commit();
        if (profile)
            debugPrint("%.2f:transaction in: %.6f", secondsSinceOpening(), secondsSince(start));
        return true;
    } catch (const std::runtime_error& e) {
        debugPrint("Database::Impl::insertPresets - sqlite error:%s\n", e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Library statistics

void Database::Impl::printCount(const char* prefix, const char* label, const char* sql)
{
    try {
        debugPrint("%s%s:%d", prefix, label, static_cast<int>(KT_Sqlite::queryInt64(mDatabase, sql)));
    } catch (const std::exception& e) {
        debugPrint("counting %s failed with error:%s.", label, e.what());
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
