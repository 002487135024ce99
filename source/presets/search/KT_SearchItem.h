#pragma once
// One search of the preset browser: the free text the user typed (turned into
// SQL each time the search runs, by KT_SearchQueries.h) and the tags and whole
// tag categories its "#" parts named, resolved when the line is read. Items
// are shared: the search lists, the search folders and the browser hold them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KT_Tags {
class Description;
}

namespace KT_Presets {

struct SearchItem {
    /** The key within its list. */
    int64_t ID = 0;
    /** Seconds since 1970. */
    int64_t created = 0;
    /** The name of a saved search; empty for unnamed ones. */
    std::string name;
    /** The free text, trimmed. */
    std::string searchString;
    /** A folder path; searches made here leave it empty. */
    std::string searchPath;
    std::vector<int64_t> tagsIncluded;
    std::vector<int64_t> tagsExcluded;
    /** Categories of which any tag matches. */
    std::vector<int64_t> allInGroup;
    /** The line exactly as typed. */
    std::string userInput;

    /** Reads a search line: the tag lists (adjacent repeats dropped) are replaced, the exclusions and path
        emptied, then the line's free text and "#" parts are read into the item. [main] Never throws for a bad
        line: parts that name nothing change nothing. */
    void setFromUserInput(const std::string& text, const std::vector<int64_t>& included,
                          const std::vector<int64_t>& wholeCategories, const KT_Tags::Description& tags);
    /** The text the search field shows: the free text without its wildcard "*" outside quotes and "=" words,
        the path after "@", and in mode 1 the whole categories ("#Keys:*") and tags ("#Character:Warm"). [main] */
    std::string toSearchText(const KT_Tags::Description& tags, int mode) const;
    /** Same free text, path and tag lists (in order). */
    bool hasSameSearch(const SearchItem& other) const;
    /** No free text, no path and no tags. */
    bool isEmpty() const;
};

/** Reads the free text and the "#" parts of a search line into the item (Algorithm of setFromUserInput). [main] */
void parseSearchText(const std::string& text, SearchItem& item, const KT_Tags::Description& tags);

/** Cuts a search line into its free text (first, possibly empty) and its non-empty "#" parts. A "#" separates
    only at the start or after white space, never inside quotes, and never as the last character. [any] */
std::vector<std::string> splitSearchParts(std::string_view text);

/** Applies a "#" part already cut at "=": one tag, a tag of a category ("Character:Warm") or a whole category
    ("Keys:any", "Keys:all", "Keys:*"). [main] */
void applyTagPart(const std::vector<std::string>& pieces, SearchItem& item, const KT_Tags::Description& tags);

/** Includes the tag, taking out its pair partner, the sub-category rules and its category's whole-category
    entry. [main] */
void addIncludedTag(SearchItem& item, int64_t tagID, const KT_Tags::Description& tags);

/** The stretches between matches of the ECMAScript expression, each trimmed; empty ones kept except after the
    last match; the empty text gives none. [any] Throws std::regex_error for a bad expression. */
std::vector<std::string> tokenizeByRegex(std::string_view text, const std::string& expression);

/** The text with A to Z made lower case (keys and field words are compared so). [any] */
std::string lowerASCII(std::string text);

/** The IDs in decimal with the separator between them. [any] */
std::string joinTagIDs(const std::vector<int64_t>& tagIDs, const std::string& separator = ",");

/** The IDs of a stored list: pieces cut at ",", each read as a signed decimal (leading white space skipped,
    what follows the digits ignored). [any] Throws std::invalid_argument for a piece without digits and
    std::out_of_range for one beyond 64 bits. */
std::vector<int64_t> splitTagIDs(std::string_view text);

} // namespace KT_Presets
