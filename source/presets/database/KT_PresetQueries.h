#pragma once
// The statements the preset browser's folders run against the preset
// database: presets of a tag, of a condition, in or below a database folder,
// with repeated names. Folder paths come from disk and archives, so they are
// never pasted into the text: each builder gives the statement with "?"
// placeholders and the texts to bind, in order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KT_Presets {

/** A statement and the texts bound to its parameters 1, 2, ... */
struct BoundQuery {
    std::string sql;
    std::vector<std::string> bindings;
};

/** Appends the part's text and its bindings. [any] */
void append(BoundQuery& to, const BoundQuery& part);

/** One preset as the browser lists it. */
struct PresetRecord {
    int64_t presetID = 0;
    std::string name;
    /** With its dot (".z2i"); empty for an unknown format. */
    std::string extension;
    /** The folder on disk. */
    std::string fsPath;
    /** The database folder. */
    std::string dbPath;
    /** The mark below 10000, -1 when none. */
    int favourite = -1;
};

/** A GLOB pattern that matches the text literally: "[" "]" "*" "?" each in brackets. [any] */
std::string escapeGlobPattern(const std::string& text);

/** Presets in the folder or below it; for a folder ending in "/" every path that begins with "/". [any] */
BoundQuery folderPathCondition(const std::string& folder, const std::string& column);

BoundQuery presetsWithTagQuery(int64_t tagID, bool showJunk, const std::optional<std::string>& folder);
BoundQuery presetsWithTagCountQuery(int64_t tagID, bool showJunk, const std::optional<std::string>& folder);
/** The condition is SQL over the aliases p and m written by the caller, with its own bindings. */
BoundQuery presetsQuery(const BoundQuery& condition, bool showJunk, const std::optional<std::string>& folder);
BoundQuery presetsCountQuery(const BoundQuery& condition, bool showJunk, const std::optional<std::string>& folder);
BoundQuery doubleNamesCountQuery(const std::optional<std::string>& folder);
BoundQuery doubleNamesQuery(const std::optional<std::string>& folder);

} // namespace KT_Presets
