/*
 * Builds SQL text for preset lists and counts together with the values to bind to it. Conditions
 * are joined as text plus bindings, and append adds both at once, so the order of the question
 * marks matches the order of the values. Tag 0 in the tag map marks junk, which the queries with a
 * showJunk switch exclude when it is off. The list queries join the tag map, so a preset gives one
 * row per tag below 10000, or one row with a NULL tag when it has none.
 */
#include "KT_PresetQueries.h"

namespace KT_Presets {

namespace {

constexpr const char* kRecordColumns = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p ";
constexpr const char* kJunkClause = "p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=0)";

// Expects start to end in "WHERE ", because the first condition follows directly.
BoundQuery withTag(const char* start, int64_t tagID, bool showJunk, const std::optional<std::string>& folder)
{
    BoundQuery query { start, {} };
    if (folder) {
        append(query, folderPathCondition(*folder, "p.path"));
        query.sql += " AND ";
    }
    // The tag ID is an integer and can go straight into the text without a binding. The subquery
    // only selects presets, so the outer join still lists their other tags.
    query.sql += "p.presetID IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=" + std::to_string(tagID);
    query.sql += showJunk ? ");" : std::string(") AND ") + kJunkClause + ";";
    return query;
}

BoundQuery presets(const char* start, const BoundQuery& condition, bool showJunk,
                   const std::optional<std::string>& folder)
{
    // This completes the ON clause that ends start. In the WHERE clause the same test would remove
    // presets without tags, since NULL < 10000 is not true.
    BoundQuery query { std::string(start) + " AND m.tagID < 10000", {} };
    // With nothing to filter by, the query must end here, as a WHERE with no condition is a syntax
    // error.
    if (showJunk && condition.sql.empty() && !folder) {
        query.sql += ";";
        return query;
    }
    query.sql += " WHERE ";
    bool first = true;
    const auto part = [&](const BoundQuery& p) {
        if (!first)
            query.sql += " AND ";
        append(query, p);
        first = false;
    };
    // The condition is inserted without brackets, so one with an OR at its top level must bring
    // its own; AND binds tighter.
    if (!condition.sql.empty())
        part(condition);
    if (folder)
        part(folderPathCondition(*folder, "p.path"));
    if (!showJunk)
        part(BoundQuery { kJunkClause, {} });
    query.sql += ";";
    return query;
}

} // namespace

void append(BoundQuery& to, const BoundQuery& part)
{
    to.sql += part.sql;
    to.bindings.insert(to.bindings.end(), part.bindings.begin(), part.bindings.end());
}

// Puts each GLOB special character in brackets so that it matches itself: "a*[1]" becomes
// "a[*][[]1[]]".
std::string escapeGlobPattern(const std::string& text)
{
    std::string pattern;
    pattern.reserve(text.size());
    for (char c : text) {
        if (c == '[' || c == ']' || c == '*' || c == '?') {
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

BoundQuery folderPathCondition(const std::string& folder, const std::string& column)
{
    if (!folder.empty() && folder.back() == '/')
        return { column + " GLOB '/*'", {} };
    return { "(" + column + " GLOB ? OR " + column + " = ?)", { escapeGlobPattern(folder) + "/*", folder } };
}

BoundQuery presetsWithTagQuery(int64_t tagID, bool showJunk, const std::optional<std::string>& folder)
{
    return withTag("SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN main.tagMap m ON "
                   "m.presetID = p.presetID AND m.tagID < 10000 WHERE ",
                   tagID, showJunk, folder);
}

BoundQuery presetsWithTagCountQuery(int64_t tagID, bool showJunk, const std::optional<std::string>& folder)
{
    return withTag("SELECT COUNT(p.presetID) FROM main.presets p WHERE ", tagID, showJunk, folder);
}

BoundQuery presetsQuery(const BoundQuery& condition, bool showJunk, const std::optional<std::string>& folder)
{
    return presets((std::string(kRecordColumns) + "LEFT JOIN main.tagMap m ON m.presetID = p.presetID ").c_str(),
                   condition, showJunk, folder);
}

BoundQuery presetsCountQuery(const BoundQuery& condition, bool showJunk, const std::optional<std::string>& folder)
{
    return presets("SELECT COUNT(*) FROM main.presets p LEFT JOIN main.tagMap m ON m.presetID = p.presetID ", condition,
                   showJunk, folder);
}

// Counts presets, not names: three presets called "Lead" and one called "Pad" give 3.
BoundQuery doubleNamesCountQuery(const std::optional<std::string>& folder)
{
    BoundQuery query { "SELECT COUNT(p.presetID) FROM presets p WHERE p.name IN (SELECT p.name FROM presets p ", {} };
    if (folder) {
        query.sql += "WHERE ";
        append(query, folderPathCondition(*folder, "p.path"));
        query.sql += " ";
    }
    query.sql += "GROUP BY p.name HAVING COUNT(*) > 1);";
    return query;
}

BoundQuery doubleNamesQuery(const std::optional<std::string>& folder)
{
    BoundQuery query { "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM presets p LEFT JOIN tagMap m ON "
                       "m.presetID = p.presetID AND m.tagID < 10000 WHERE ",
                       {} };
    if (folder) {
        append(query, folderPathCondition(*folder, "p.path"));
        query.sql += " AND ";
    }
    // Names are grouped in a subquery without the tag join; otherwise a single preset with two
    // tags would look like a repeated name. The sort puts presets of the same name next to each
    // other.
    query.sql += "p.name IN (SELECT name FROM presets GROUP BY name HAVING COUNT(name) > 1) ORDER BY p.name COLLATE NOCASE";
    return query;
}

} // namespace KT_Presets
