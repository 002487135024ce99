/*
 * Builds the SQL that counts and lists presets from a search item, its tags, a folder and typed
 * text. Both statements go through buildQuery, which picks where the rows come from (a window of
 * the name order, a tag subquery or the whole table) and then joins the conditions with AND. Typed
 * text passes through tokenizeSearchText, piecesOf and repair before buildSearchCondition writes
 * it out. SQL and bindings grow side by side in a BoundQuery, so a part has to be appended in the
 * order its "?" marks stand in the statement. Nothing is kept between calls.
 */
#include "KT_SearchQueries.h"

#include "KT_SearchItem.h"
#include "KT_Tags.h"
#include "KT_Unicode.h"

#include <algorithm>
#include <cstring>

namespace KT_Presets {

namespace {

struct ColumnSetEntry {
    const char* word;
    int set;
};

// The words must be lower case, because piecesOf folds the typed field before looking it up.
constexpr ColumnSetEntry kSearchColumnSets[] = {
    { "*", kSearchAllColumns },  { "any", kSearchAllColumns },   { "all", kSearchAllColumns },
    { "name", kSearchName },     { "author", kSearchAuthor },    { "bank", kSearchBank },
    { "desc", kSearchDescription }, { "description", kSearchDescription }, { "use", kSearchUsage },
    { "usage", kSearchUsage },
};

constexpr const char* kSearchKeywords[] = { "NOT", "AND", "OR", "(", ")" };

constexpr const char* kAllColumns[] = { "name", "author", "desc", "use", "bank" };

// Gives null for kSearchAllColumns and for values outside the enum; the clause builders take null
// as the sign to go through kAllColumns. The names are written into the SQL unbound, so they must
// stay fixed literals.
const char* columnOf(int set)
{
    switch (set) {
    case kSearchName: return "name";
    case kSearchAuthor: return "author";
    case kSearchBank: return "bank";
    case kSearchDescription: return "desc";
    case kSearchUsage: return "use";
    default: return nullptr;
    }
}

bool isKeyword(const std::string& token)
{
    for (const char* keyword : kSearchKeywords) {
        if (token == keyword)
            return true;
    }
    return false;
}

// A quoted term without its quotes; an unterminated quote loses only its opening one.
std::string unquoted(const std::string& text)
{
    if (text.empty() || text.front() != '"')
        return text;
    // The opening quote is cut before the end is looked at, so a lone quote gives an empty text
    // and is not counted twice.
    std::string inner = text.substr(1);
    if (!inner.empty() && inner.back() == '"')
        inner.pop_back();
    return inner;
}

// ---------------------------------------------------------------------------------------------------------------
// The condition's pieces, repaired before they are written

enum class Kind { term, negation, junction, open, close };

// A term fills only clause; the other kinds fill only keyword, which is written into the SQL as it
// stands.
struct Piece {
    Kind kind;
    std::string keyword;
    BoundQuery clause;
};

// The kinds that can end an operand: a junction may follow them, and a new operand after them
// needs an " AND " in between.
bool isOperand(Kind kind) { return kind == Kind::term || kind == Kind::close; }

std::vector<Piece> piecesOf(const std::vector<std::string>& tokens)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // Quoted tokens still carry their quotes here, so a quoted "AND" does not equal the
        // keyword and is searched as text.
        if (isKeyword(token)) {
            const Kind kind = token == "NOT" ? Kind::negation
                : token == "("               ? Kind::open
                : token == ")"               ? Kind::close
                                             : Kind::junction;
            pieces.push_back({ kind, token, {} });
            continue;
        }
        const char end = token.empty() ? '\0' : token.back();
        if (end == ':' || end == '=') {
            // A field prefix takes the next token as its value; a prefix at the end writes nothing.
            if (i + 1 >= tokens.size())
                break;
            // The value is taken without a keyword test, so name:NOT looks for the word NOT in the
            // name.
            const std::string& value = tokens[++i];
            const std::string field = lowerASCII(token.substr(0, token.size() - 1));
            const int set = searchColumnSet(field);
            const bool pattern = end == '=';
            // A prefix that names no column was ordinary text, so it is put back in front:
            // http:foo looks for "http:foo" in all columns, while Name:foo looks for "foo" in the
            // name alone.
            const std::string text = set != 0 ? value : token + value;
            const int columns = set != 0 ? set : kSearchAllColumns;
            pieces.push_back({ Kind::term, {},
                               pattern ? buildPatternClause(columns, text) : buildContainsClause(columns, text) });
            continue;
        }
        pieces.push_back({ Kind::term, {}, buildContainsClause(kSearchAllColumns, token) });
    }
    return pieces;
}

// Brackets that close nothing or are never closed.
void dropUnmatchedBrackets(std::vector<Piece>& pieces)
{
    // A stack of the positions of brackets still open. A closing bracket takes the latest one;
    // what is left at the end was never closed. Pieces are only marked in the loop and removed
    // afterwards, so the stored positions stay valid.
    std::vector<std::size_t> open;
    std::vector<bool> drop(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == Kind::open) {
            open.push_back(i);
        } else if (pieces[i].kind == Kind::close) {
            if (open.empty())
                drop[i] = true;
            else
                open.pop_back();
        }
    }
    for (std::size_t i : open)
        drop[i] = true;
    std::vector<Piece> kept;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!drop[i])
            kept.push_back(std::move(pieces[i]));
    }
    pieces = std::move(kept);
}

// Drops, one at a time, whatever cannot stand where it stands, until every piece can.
void repair(std::vector<Piece>& pieces)
{
    // Done first so that each opening bracket has its partner. The loop below removes brackets
    // only as an adjacent pair, which keeps it so.
    dropUnmatchedBrackets(pieces);
    bool changed = true;
    while (changed) {
        changed = false;
        // The scan starts over after each removal, because the neighbours have changed: "( NOT )"
        // first loses the NOT, and only then are the brackets empty and go too. Each round that
        // changes something shortens the list, so the loop ends.
        for (std::size_t i = 0; i < pieces.size() && !changed; ++i) {
            const bool hasPrevious = i > 0;
            const bool hasNext = i + 1 < pieces.size();
            const Kind previous = hasPrevious ? pieces[i - 1].kind : Kind::open;
            const Kind next = hasNext ? pieces[i + 1].kind : Kind::close;
            switch (pieces[i].kind) {
            case Kind::junction:
                // Of two junctions in a row the first goes: "a AND OR b" becomes "a OR b". A NOT
                // may follow a junction, so "a AND NOT b" stays whole.
                if (!hasPrevious || !hasNext || !isOperand(previous) || next == Kind::close || next == Kind::junction) {
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                }
                break;
            case Kind::negation:
                if (!hasNext || next == Kind::close || next == Kind::junction) {
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                }
                break;
            case Kind::open:
                if (hasNext && next == Kind::close) {
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                 pieces.begin() + static_cast<std::ptrdiff_t>(i) + 2);
                    changed = true;
                }
                break;
            default: break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Statements

// The junk mark and the excluded tags, or nothing when junk is shown and nothing is excluded.
std::string excludedTagsCondition(const SearchItem& item, bool showJunk)
{
    // An empty list is handled apart, since "IN (0,)" would not parse. With tag 7 excluded and
    // junk hidden, the result below is "tm.tagID IN (0,7)".
    if (item.tagsExcluded.empty())
        return showJunk ? std::string() : std::string("tm.tagID=0");
    return std::string("tm.tagID IN (") + (showJunk ? "" : "0,") + joinTagIDs(item.tagsExcluded) + ")";
}

// Each set of tags a preset must carry one of: the favourite marks, the ordinary tags with whole categories, then
// each feature tag and the root folder's tag on its own. None without tags.
std::vector<std::vector<int64_t>> tagSetsOf(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                                            bool rootTagGiven)
{
    if (!rootTagGiven && item.tagsIncluded.empty() && item.allInGroup.empty())
        return {};
    // Without a favourites category no tag counts as a favourite mark.
    const KT_Tags::TagGroup* favourites = tags.findGroupByName(KT_Tags::kFavourites, std::strcmp);
    const KT_Tags::TagGroup* features = tags.findGroupByName(KT_Tags::kFeatures, std::strcmp);
    // Without a features category the start is 0, so the remaining tags with IDs from 0 upward are
    // each required on their own.
    const int64_t featureStart = features ? features->minTagID : 0;
    std::vector<int64_t> favouriteList, anyList, allList;
    const auto addOnce = [](std::vector<int64_t>& list, int64_t tagID) {
        if (std::find(list.begin(), list.end(), tagID) == list.end())
            list.push_back(tagID);
    };
    // The category ranges decide, favourites first. With favourites ending at 3 and features
    // starting at 100, the tags 2, 3, 40, 100 and 101 give the sets {2,3}, {40}, {100} and {101}:
    // one tag of each set is enough, but each set must be met.
    for (int64_t tagID : item.tagsIncluded) {
        if (favourites && tagID <= favourites->maxTagID)
            addOnce(favouriteList, tagID);
        else if (tagID < featureStart)
            addOnce(anyList, tagID);
        else
            addOnce(allList, tagID);
    }
    for (int64_t groupID : item.allInGroup) {
        const KT_Tags::TagGroup* group = tags.findGroup(groupID);
        // An unknown or empty category adds no set. If nothing else was asked for, the search then
        // runs as if it had no tags.
        if (!group || group->minTagID > group->maxTagID)
            continue;
        // The category's own IDs (its range without gaps), ascending.
        std::vector<int64_t> ids;
        for (const KT_Tags::Tag& tag : group->tags)
            ids.push_back(tag.tagID);
        std::sort(ids.begin(), ids.end());
        for (int64_t tagID : ids)
            addOnce(anyList, tagID);
    }
    if (rootTagGiven)
        addOnce(allList, rootTagID);
    std::vector<std::vector<int64_t>> sets;
    if (!favouriteList.empty())
        sets.push_back(favouriteList);
    if (!anyList.empty())
        sets.push_back(anyList);
    for (int64_t tagID : allList)
        sets.push_back({ tagID });
    return sets;
}

std::string tagIs(const std::vector<int64_t>& set)
{
    // The set must not be empty; tagSetsOf leaves empty sets out.
    return set.size() == 1 ? "tm.tagID=" + std::to_string(set.front()) : "tm.tagID IN (" + joinTagIDs(set) + ")";
}

// The rows after a key of the list's order (name without case, then presetID); the name is bound. The first term
// lets the case-blind name index start at the key.
BoundQuery afterKey(const std::string& alias, const ListKey& key)
{
    // The presetID decides between names equal without case. After the key ("Bass", 12), the rows
    // ("bass", 15) and ("Bell", 3) follow, but ("BASS", 9) does not. The name is bound twice, once
    // for each "?".
    return { "(" + alias + ".name >= ? COLLATE NOCASE AND (" + alias + ".name > ? COLLATE NOCASE OR " + alias
                 + ".presetID > " + std::to_string(key.presetID) + "))",
             { key.name, key.name } };
}

// Must stay the same order as in afterKey and listKeyLess, or stepping through a list would skip
// or repeat presets.
constexpr const char* kListOrder = " ORDER BY p.name COLLATE NOCASE, p.presetID";

BoundQuery buildQuery(const char* columns, const char* joins, const char* end, const SearchItem& item,
                      const KT_Tags::Description& tags, int64_t rootTagID, bool rootTagGiven,
                      const std::optional<std::string>& folderPath, bool showJunk, const ListStep* step = nullptr)
{
    const bool windowed = step && step->window > 0;
    const std::vector<std::vector<int64_t>> sets = tagSetsOf(item, tags, rootTagID, rootTagGiven);
    const std::string excluded = excludedTagsCondition(item, showJunk);
    // Left empty for a window, where the sets are tested preset by preset further down.
    const std::string tagSets = windowed ? std::string() : buildTagSetQuery(item, tags, rootTagID, rootTagGiven, showJunk);
    BoundQuery query { columns, {} };
    if (windowed) {
        // A window of the whole table in the list's order, each of its presets checked on its own: a search that
        // matches much of the library fills a screen from the first presets by name.
        query.sql += " FROM (SELECT w.presetID FROM main.presets w";
        // The key belongs inside the subquery, before its LIMIT, so that the window starts right
        // after it. Its bindings therefore come first.
        if (step->after) {
            query.sql += " WHERE ";
            append(query, afterKey("w", *step->after));
        }
        // SQLite keeps the table order of a CROSS JOIN, so the window drives the loop and each of
        // its presets is looked up by ID. The LIMIT counts presets before any other condition is
        // applied.
        query.sql += " ORDER BY w.name COLLATE NOCASE, w.presetID LIMIT " + std::to_string(step->window)
            + ") w CROSS JOIN main.presets p ON p.presetID = w.presetID";
    } else if (!tagSets.empty()) {
        // With tags the presets are reached from the tag index (one pass over each tag's rows) and only the
        // matching ones are read; without, the table is read with the exclusions as one list.
        query.sql += " FROM (" + tagSets + ") s CROSS JOIN main.presets p ON p.presetID = s.presetID";
    } else {
        query.sql += " FROM main.presets p";
    }
    query.sql += joins;
    query.sql += " WHERE";
    bool joined = false;
    // Writes one condition and puts AND before it unless it is the first. A condition with an OR
    // at its top level must come in already bracketed.
    const auto add = [&](const BoundQuery& condition) {
        if (joined)
            query.sql += " AND";
        query.sql += " ";
        append(query, condition);
        joined = true;
    };
    if (folderPath)
        add(folderPathCondition(*folderPath, "path"));
    if (windowed) {
        // One EXISTS for each set, because a tagMap row holds a single tag: a preset with tags 40
        // and 100 meets the two sets through two different rows.
        for (const std::vector<int64_t>& set : sets)
            add({ "EXISTS (SELECT 1 FROM main.tagMap tm WHERE tm.presetID = p.presetID AND " + tagIs(set) + ")", {} });
        if (!excluded.empty())
            add({ "NOT EXISTS (SELECT 1 FROM main.tagMap tm WHERE tm.presetID = p.presetID AND " + excluded + ")", {} });
    } else if (tagSets.empty() && !excluded.empty()) {
        // Needed only without tag sets; with them, the EXCEPT in buildTagSetQuery has already
        // taken these presets out.
        add({ "p.presetID NOT IN (SELECT tm.presetID FROM main.tagMap tm WHERE " + excluded + ")", {} });
    }
    if (!item.searchString.empty()) {
        const BoundQuery condition = buildSearchCondition(tokenizeSearchText(item.searchString));
        // Text that yields no usable term, such as a single bracket, sets no condition, and the
        // rest of the search decides alone.
        if (!condition.sql.empty()) {
            // Reached by tag or window, each preset's own row is at hand; else one pass over the table gives the
            // list.
            if (windowed || !tagSets.empty()) {
                // AND binds tighter than OR, so without the brackets "folder AND a OR b" would let
                // b match outside the folder.
                BoundQuery bracketed { "(", {} };
                append(bracketed, condition);
                bracketed.sql += ")";
                add(bracketed);
            } else {
                // The inner WHERE holds nothing but the text condition, so its ORs need no
                // brackets.
                BoundQuery inner { "p.presetID IN (SELECT presetID FROM main.presets WHERE ", {} };
                append(inner, condition);
                inner.sql += " )";
                add(inner);
            }
        }
    }
    // A window has already applied the key in its subquery.
    if (step && step->after && !windowed)
        add(afterKey("p", *step->after));
    // Callers always give a folder; without any condition the statement still has to be one.
    if (!joined)
        query.sql += " 1";
    query.sql += end;
    return query;
}

} // namespace

int searchColumnSet(const std::string& fieldWord)
{
    for (const ColumnSetEntry& entry : kSearchColumnSets) {
        if (fieldWord == entry.word)
            return entry.set;
    }
    // No column set has the value 0, so piecesOf can tell an unknown field by it.
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tokens and condition

std::vector<std::string> tokenizeSearchText(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    // inWord means that token holds a started word or quote; prefixPending means that a prefix was
    // emitted and still waits for its value. For example, name:"big pad" OR lead gives the four
    // tokens name: then "big pad" with its quotes, OR and lead.
    bool inQuotes = false;
    bool inWord = false;
    bool prefixPending = false;
    int depth = 0;
    const auto emit = [&] {
        // The moved-from string is cleared because its content is unspecified and the next
        // characters are appended to it.
        tokens.push_back(std::move(token));
        token.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            if (inQuotes) {
                token += c;
            } else if (inWord) {
                emit();
                inWord = false;
            } else if (prefixPending) {
                // A prefix followed by white space is no prefix.
                if (!tokens.empty())
                    tokens.pop_back();
                prefixPending = false;
            }
            continue;
        }
        if (c == '"') {
            if (!inQuotes) {
                // A quote inside a word ends the word: ab"c d" gives ab and "c d".
                if (inWord)
                    emit();
                token = "\"";
                inQuotes = true;
                inWord = true;
            } else {
                token += c;
                emit();
                inQuotes = false;
                inWord = false;
            }
            continue;
        }
        if (!inQuotes && (c == '(' || c == ')')) {
            if (inWord)
                emit();
            else if (prefixPending)
                return {};
            token = std::string(1, c);
            emit();
            depth += c == '(' ? 1 : -1;
            inWord = false;
            continue;
        }
        if (!inQuotes && (c == ':' || c == '=')) {
            token += c;
            // An empty result drops the whole text, not just the doubled prefix.
            if (prefixPending)
                return {};
            emit();
            prefixPending = true;
            inWord = false;
            continue;
        }
        token += c;
        inWord = true;
        prefixPending = false;
    }
    if (inWord && !token.empty())
        emit();
    if (prefixPending && !tokens.empty())
        tokens.pop_back();
    // Only the totals are compared, so ")a(" passes here; dropUnmatchedBrackets later removes both
    // brackets and leaves a.
    if (depth != 0)
        return {};
    return tokens;
}

BoundQuery buildSearchCondition(const std::vector<std::string>& tokens)
{
    std::vector<Piece> pieces = piecesOf(tokens);
    repair(pieces);
    BoundQuery condition;
    bool previousIsOperand = false;
    for (const Piece& piece : pieces) {
        const bool startsOperand = piece.kind == Kind::term || piece.kind == Kind::open || piece.kind == Kind::negation;
        // "a NOT b" becomes "a AND NOT b". An inserted AND binds like a typed one, so "a OR b c"
        // means a, or both b and c.
        if (startsOperand && previousIsOperand)
            condition.sql += " AND ";
        if (piece.kind == Kind::term)
            append(condition, piece.clause);
        else
            condition.sql += " " + piece.keyword + " ";
        previousIsOperand = isOperand(piece.kind);
    }
    return condition;
}

// ---------------------------------------------------------------------------------------------------------------
// Term clauses

std::string escapeLikeText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

BoundQuery buildSearchTermClause(int columnSet, const std::string& pattern)
{
    if (const char* column = columnOf(columnSet))
        return { std::string(column) + " LIKE ? ESCAPE '\\'", { pattern } };
    // The brackets keep the ORs together when a NOT or AND stands next to the clause. A size above
    // 1 means that a column already follows the opening bracket.
    BoundQuery clause { "(", {} };
    for (const char* column : kAllColumns) {
        if (clause.sql.size() > 1)
            clause.sql += " OR ";
        clause.sql += std::string(column) + " LIKE ? ESCAPE '\\'";
        clause.bindings.push_back(pattern);
    }
    clause.sql += ")";
    return clause;
}

BoundQuery buildNormalizedClause(int columnSet, const std::string& pattern)
{
    // LIKE compares code points, so an "é" stored as one character does not match an "e" with a
    // combining accent. Plain ASCII has the same form both ways and takes the shorter clause.
    const std::string nfc = KT_STD::toNFC(pattern.c_str());
    const std::string nfd = KT_STD::toNFD(pattern.c_str());
    if (nfc == nfd)
        return buildSearchTermClause(columnSet, pattern);
    if (const char* column = columnOf(columnSet)) {
        const std::string one = std::string(column) + " LIKE ? ESCAPE '\\'";
        return { "(" + one + " OR " + one + ")", { nfc, nfd } };
    }
    BoundQuery clause { "(", {} };
    for (const char* column : kAllColumns) {
        if (clause.sql.size() > 1)
            clause.sql += " OR ";
        clause.sql += std::string(column) + " LIKE ? ESCAPE '\\' OR " + column + " LIKE ?";
        // The second author operand has always been followed by two spaces.
        clause.sql += std::strcmp(column, "author") == 0 ? "  ESCAPE '\\'" : " ESCAPE '\\'";
        // The two forms alternate for each column, just as the "?" marks do: ten bindings for the
        // five columns.
        clause.bindings.push_back(nfc);
        clause.bindings.push_back(nfd);
    }
    clause.sql += ")";
    return clause;
}

BoundQuery buildContainsClause(int columnSet, const std::string& text)
{
    // Empty quotes give "%%", which matches any value that is not NULL.
    std::string pattern = "%";
    pattern += escapeLikeText(unquoted(text));
    pattern += '%';
    return buildNormalizedClause(columnSet, pattern);
}

BoundQuery buildPatternClause(int columnSet, const std::string& text)
{
    // Escaping has to come before the wildcards are put in, or they would be escaped too. Typed
    // a*_? becomes a*\_? and then a%\__, where only the last underscore stands for any character.
    std::string pattern = escapeLikeText(unquoted(text));
    for (char& c : pattern) {
        if (c == '*')
            c = '%';
        else if (c == '?')
            c = '_';
    }
    return buildNormalizedClause(columnSet, pattern);
}

// ---------------------------------------------------------------------------------------------------------------
// Tags and statements

std::string buildTagSetQuery(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                             bool rootTagGiven, bool showJunk)
{
    const std::vector<std::vector<int64_t>> sets = tagSetsOf(item, tags, rootTagID, rootTagGiven);
    if (sets.empty())
        return {}; // no tags, or only categories without tags
    const std::string excluded = excludedTagsCondition(item, showJunk);
    // A preset with two tags of the set has two rows, hence DISTINCT. The compound form needs
    // none, as INTERSECT and EXCEPT drop duplicates themselves.
    if (sets.size() == 1 && excluded.empty())
        return "SELECT DISTINCT tm.presetID FROM main.tagMap tm WHERE " + tagIs(sets.front());
    std::string compound;
    for (const std::vector<int64_t>& set : sets)
        compound += (compound.empty() ? "" : " INTERSECT ") + std::string("SELECT tm.presetID FROM main.tagMap tm WHERE ")
            + tagIs(set);
    if (!excluded.empty())
        compound += " EXCEPT SELECT tm.presetID FROM main.tagMap tm WHERE " + excluded;
    // Several sets are intersected by merging their rows in presetID order, as the tag index gives them; the
    // LIMIT keeps SQLite from dropping the order (and with it the merge) in a subquery.
    if (sets.size() > 1)
        compound += " ORDER BY 1 LIMIT -1";
    return compound;
}

BoundQuery buildCountQuery(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                           bool rootTagGiven, const std::optional<std::string>& folderPath, bool showJunk)
{
    // The marks are not joined here, so a preset with two marks still counts once.
    return buildQuery("SELECT COUNT(p.presetID)", "", ";", item, tags, rootTagID, rootTagGiven, folderPath, showJunk);
}

BoundQuery buildListQuery(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                          bool rootTagGiven, const std::optional<std::string>& folderPath, bool showJunk,
                          const std::optional<ListStep>& step)
{
    // The tagID limit belongs to the ON part: in a WHERE it would drop presets without a mark,
    // which the LEFT JOIN keeps with a NULL tagID.
    const char* const marks = " LEFT JOIN main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000";
    if (!step)
        return buildQuery("SELECT p.presetID, p.name, p.path, p.format, m.tagID", marks,
                          " ORDER BY p.name COLLATE NOCASE;", item, tags, rootTagID, rootTagGiven, folderPath, showJunk);
    // The step's presets first, their marks only then: the marks are looked up for the step's rows alone.
    const BoundQuery presets = buildQuery("SELECT p.presetID, p.name, p.path, p.format", "",
                                          (std::string(kListOrder) + " LIMIT " + std::to_string(step->count)).c_str(),
                                          item, tags, rootTagID, rootTagGiven, folderPath, showJunk, &*step);
    // The LIMIT sits in the subquery so that it counts presets, not rows doubled by marks. The
    // order is repeated outside because a join does not promise to keep it, and the alias must be
    // p for the marks and kListOrder to fit. Neither of them holds a "?", so the inner bindings
    // are enough.
    return { "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM (" + presets.sql + ") p" + marks + kListOrder
                 + ", m.tagID;",
             presets.bindings };
}

std::size_t listStepWindow(std::size_t count)
{
    // Up to 500 presets the minimum applies; 600 give a window of 2,400.
    return std::max<std::size_t>(count * 4, 2000);
}

int compareListNames(const std::string& a, const std::string& b)
{
    // SQLite's NOCASE: ASCII letters folded, bytes compared, a prefix first.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Plain char may be signed; without the cast, bytes of UTF-8 letters could sort before
        // ASCII, unlike in SQLite. Letters outside A to Z are not folded, so "É" and "é" differ.
        const unsigned char x = static_cast<unsigned char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i] >= 'A' && b[i] <= 'Z' ? b[i] - 'A' + 'a' : b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Equal names fall back to presetID, so two different presets never compare as equal.
bool listKeyLess(const ListKey& a, const ListKey& b)
{
    const int names = compareListNames(a.name, b.name);
    return names != 0 ? names < 0 : a.presetID < b.presetID;
}

} // namespace KT_Presets
