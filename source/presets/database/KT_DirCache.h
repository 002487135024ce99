#pragma once
// The folder structure of the preset roots: one tree of DirCache nodes per
// walk, stored in the table main.dirCache (one row per node, depth first) so
// every process that opens the database shows the same folders.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace KT_Sqlite {
class Database;
}

namespace KT_Presets {

/** When given, a save or restore logs how long it took, stamped with the seconds since this moment. */
using ProfileBase = std::optional<std::chrono::steady_clock::time_point>;

struct DirCache {
    std::string fsPath;
    std::string dbPath;
    /** Links resolved; set by the walk, empty in a tree read back from the table. */
    std::string canonicalPath;
    std::vector<DirCache> children;

    /** A root node: all three texts "/". */
    static DirCache makeRoot() { return DirCache { "/", "/", "/", {} }; }

    /** Replaces the table's rows with the tree under root, in one transaction that is rolled back on failure.
        [any] SQLite failures throw. */
    static void save(const DirCache& root, const KT_Sqlite::Database& database, ProfileBase profile = {});
    /** The same inside a transaction the caller holds (and commits). [any] SQLite failures throw. */
    static void saveRows(const DirCache& root, const KT_Sqlite::Database& database, ProfileBase profile = {});
    /** Rebuilds root's children from the table's rows. [any] False after an SQLite error ("sqlite error:%s"
        logged); the nodes read until then stay. */
    static bool restore(DirCache& root, const KT_Sqlite::Database& database, ProfileBase profile = {});
    /** Removes every child (recursively); the node's own texts stay. */
    static void clear(DirCache& node) { node.children.clear(); }
    /** Whether the node or one below it has the canonical path (compared as paths). */
    static bool contains(const DirCache& node, const std::string& canonicalPath);
    /** Whether the node or one below it has the file-system path (compared as paths). */
    static bool containsFSPath(const DirCache& node, const std::string& fsPath);
    /** The first direct child whose database path ends in the name (compared as a path element), or null. */
    static const DirCache* findChildByDBPath(const DirCache& node, const std::string& name);
};

} // namespace KT_Presets
