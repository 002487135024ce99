/*
 * Flattens a folder tree into rows of level and two paths, builds it again from them, and searches
 * the tree in memory. A node is written before its children, so level and row order alone carry
 * the structure: no row names its parent, and reading depends on that order. The canonical path is
 * not stored, so below the root a restored tree can be searched only by file-system or database
 * path.
 */
#include "KT_DirCache.h"

#include "KT_Log.h"
#include "KT_Sqlite.h"

#include <filesystem>

namespace KT_Presets {

namespace {

// A root holding A (with a child B) and C gives the levels 0, 1, 2, 1.
void saveNode(const DirCache& node, KT_Sqlite::Statement& insert, int64_t level)
{
    insert.bind(1, level);
    insert.bind(2, node.fsPath);
    insert.bind(3, node.dbPath);
    insert.step();
    // Must come before the recursion: the children bind the same statement, and SQLite refuses a
    // bind on one stepped but not reset.
    insert.reset();
    for (const DirCache& child : node.children)
        saveNode(child, insert, level + 1);
}

// "%.2f:%s in %.4f sec.": seconds since the profile base, what was done, seconds it took.
void logTiming(const ProfileBase& profile, const char* what, std::chrono::steady_clock::time_point start)
{
    if (!profile)
        return;
    const auto now = std::chrono::steady_clock::now();
    debugPrint("%.2f:%s in %.4f sec.", std::chrono::duration<double>(now - *profile).count(), what,
               std::chrono::duration<double>(now - start).count());
}

bool samePath(const std::string& a, const std::string& b)
{
    // Compares element by element without touching the disk: "/a//b" equals "/a/b", but "/a/b/"
    // does not, and links are not followed.
    return std::filesystem::path(a) == std::filesystem::path(b);
}

} // namespace

void DirCache::save(const DirCache& root, const KT_Sqlite::Database& database, ProfileBase profile)
{
    // One transaction: another process never reads half a tree, and a failure leaves the old rows. Immediate: a
    // transaction that read first would get another writer's busy error at once, without the busy handler's tries.
    KT_Sqlite::Transaction transaction(database, KT_Sqlite::Transaction::Begin::immediate);
    saveRows(root, database, profile);
    transaction.commit();
}

void DirCache::saveRows(const DirCache& root, const KT_Sqlite::Database& database, ProfileBase profile)
{
    const auto start = std::chrono::steady_clock::now();
    if (KT_Sqlite::tableExists(database, "dirCache", "table"))
        KT_Sqlite::execute(database, "DELETE FROM dirCache;");
    else
        KT_Sqlite::execute(database,
                           "CREATE TABLE main.dirCache(level INTEGER NOT NULL,fsPath TEXT NOT NULL,dbPath TEXT NOT NULL);");
    // Prepared only now, since SQLite cannot compile an insert into a table that does not exist
    // yet.
    KT_Sqlite::Statement insert(database, "INSERT INTO main.dirCache (level, fsPath, dbPath) VALUES(?, ?, ?);");
    saveNode(root, insert, 0);
    // The time leaves out the commit, which the caller does afterwards.
    logTiming(profile, "update directory cache", start);
}

bool DirCache::restore(DirCache& root, const KT_Sqlite::Database& database, ProfileBase profile)
{
    const auto start = std::chrono::steady_clock::now();
    // Outside the try, so the old children are gone even when the read then fails.
    clear(root);
    try {
        KT_Sqlite::Statement rows(database, "SELECT level, fsPath, dbPath FROM main.dirCache");
        // Rows come in the order save wrote them: each node before its children.
        std::vector<DirCache*> stack;
        DirCache* parent = &root;
        DirCache* last = &root;
        int64_t depth = 0;
        while (rows.step() == KT_Sqlite::kRow) {
            const int64_t level = rows.isNull(0) ? 0 : rows.getInt64(0);
            // Level 0 is the root's own row; the caller's root takes its place.
            if (level <= 0)
                continue;
            // For the levels 1, 2, 2, 1 the first 2 makes the last node the parent, the second
            // adds a sibling, and the final 1 pops back to the root.
            if (level > depth) {
                stack.push_back(parent);
                parent = last;
                ++depth;
            } else if (level < depth) {
                while (depth > level && !stack.empty()) {
                    parent = stack.back();
                    stack.pop_back();
                    --depth;
                }
            }
            parent->children.push_back(DirCache { rows.getString(1), rows.getString(2), {}, {} });
            // Taken anew each time, as push_back may move the siblings. The stacked ancestors stay
            // put: only the current parent's vector grows.
            last = &parent->children.back();
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return false;
    }
    logTiming(profile, "restore directory cache", start);
    return true;
}

bool DirCache::contains(const DirCache& node, const std::string& canonicalPath)
{
    // Without the check for empty, an empty argument would match every restored node.
    if (!node.canonicalPath.empty() && samePath(node.canonicalPath, canonicalPath))
        return true;
    for (const DirCache& child : node.children) {
        if (contains(child, canonicalPath))
            return true;
    }
    return false;
}

bool DirCache::containsFSPath(const DirCache& node, const std::string& fsPath)
{
    if (samePath(node.fsPath, fsPath))
        return true;
    for (const DirCache& child : node.children) {
        if (containsFSPath(child, fsPath))
            return true;
    }
    return false;
}

const DirCache* DirCache::findChildByDBPath(const DirCache& node, const std::string& name)
{
    for (const DirCache& child : node.children) {
        // Only the last element counts: "/Bass/Deep" is found by "Deep", not by "Bass/Deep".
        if (std::filesystem::path(child.dbPath).filename() == std::filesystem::path(name))
            return &child;
    }
    return nullptr;
}

} // namespace KT_Presets
