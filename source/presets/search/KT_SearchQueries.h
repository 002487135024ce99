#pragma once
// The statements of a search run inside the browser's root folder: one counts
// the matching presets, one lists them by name. The free text is tokenized and
// turned into LIKE conditions over the preset columns each time; what the user
// typed never becomes SQL text: every LIKE operand is a "?" whose pattern is
// bound, and only tag IDs (integers) are written into the statement.

#include "KT_PresetQueries.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KT_Tags {
class Description;
}

namespace KT_Presets {

struct SearchItem;

/** Column sets a field word names: 1 every text column, 2 name, 3 author, 4 bank, 5 desc, 6 use. */
enum SearchColumnSet : int {
    kSearchAllColumns = 1,
    kSearchName = 2,
    kSearchAuthor = 3,
    kSearchBank = 4,
    kSearchDescription = 5,
    kSearchUsage = 6,
};

/** The column set of a lower-case field word ("*", "any", "all", "name", "author", "bank", "desc",
    "description", "use", "usage"), or 0. [any] */
int searchColumnSet(const std::string& fieldWord);

/** The free text's tokens: words, quoted stretches (quotes kept), the keywords and brackets, field prefixes
    ending in ":" or "=". Unbalanced brackets, a prefix before a bracket and two prefixes in a row give none;
    a prefix followed by white space or the end is dropped. [any] */
std::vector<std::string> tokenizeSearchText(const std::string& text);

/** The condition of the tokens: terms joined by " AND ", the keywords NOT, AND, OR, "(" and ")" (exactly, case
    counts) written between them. Keyword sequences that would not form an expression are repaired: operators at
    either end, after "(" or another operator, or before ")" are dropped, as are a NOT with no operand, empty and
    unmatched brackets; " AND " goes between a term or ")" and a following term, "(" or NOT. [any] */
BoundQuery buildSearchCondition(const std::vector<std::string>& tokens);

/** "%", "_" and "\" each with a "\" in front, for LIKE ... ESCAPE '\'. [any] */
std::string escapeLikeText(const std::string& text);

/** The clause of one bound pattern over the set, in one form, or in both normal forms when NFC and NFD of the
    pattern differ. [any] */
BoundQuery buildNormalizedClause(int columnSet, const std::string& pattern);
/** The single form: one "LIKE ? ESCAPE '\'" per column of the set, each bound to the pattern. [any] */
BoundQuery buildSearchTermClause(int columnSet, const std::string& pattern);
/** Columns containing the text (quotes of a quoted term removed): "*" and "?" are literal. [any] */
BoundQuery buildContainsClause(int columnSet, const std::string& text);
/** Columns matching the whole text, "*" any run and "?" any one character. [any] */
BoundQuery buildPatternClause(int columnSet, const std::string& text);

/** The IDs of the presets the tags ask for, as one SELECT: the presets with any of the favourite marks, with any
    of the ordinary tags (whole categories included), with each feature tag and with the root folder's tag,
    intersected, less those with the junk mark (unless shown) or an excluded tag. Empty without tags and root tag.
    Only tag IDs (integers) are written into it. [any] */
std::string buildTagSetQuery(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                             bool rootTagGiven, bool showJunk);

/** The count statement: the presets of the tag sets (else the whole table less the exclusions) in the folder
    that match the text. [any] */
BoundQuery buildCountQuery(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                           bool rootTagGiven, const std::optional<std::string>& folderPath, bool showJunk);
/** A place in a list's order: name without case (SQLite's NOCASE), then presetID. */
struct ListKey {
    std::string name;
    int64_t presetID = 0;
};

/** Order of ListKeys as the list statements order them. [any] */
bool listKeyLess(const ListKey& a, const ListKey& b);
/** SQLite's NOCASE order of two names: ASCII letters folded, bytes compared; -1, 0 or 1. [any] */
int compareListNames(const std::string& a, const std::string& b);

/** Up to count presets of a list that come after a key (from the start without one), with their marks (a preset
    with two marks gives two rows). With a window, only the window presets of the whole table that follow the key
    are looked at, each checked on its own: cheap when the search matches much of the library, and fewer than
    count when the window holds fewer matches. */
struct ListStep {
    std::optional<ListKey> after;
    std::size_t count = 0;
    std::size_t window = 0;
};

/** The window a step of count presets looks at first: four times the step, at least 2,000 presets (a screen of a
    search that matches a tenth of the library). [any] */
std::size_t listStepWindow(std::size_t count);

/** The list statement: the record columns with each preset's mark, the same conditions, ordered by name; with a
    step, only those rows. [any] */
BoundQuery buildListQuery(const SearchItem& item, const KT_Tags::Description& tags, int64_t rootTagID,
                          bool rootTagGiven, const std::optional<std::string>& folderPath, bool showJunk,
                          const std::optional<ListStep>& step = std::nullopt);

} // namespace KT_Presets
