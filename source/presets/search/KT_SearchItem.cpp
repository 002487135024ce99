/*
 * Turns a typed search line into an item's free text and tag lists, and an item back into search
 * field text. setFromUserInput hands the line to parseSearchText, where splitSearchParts cuts it
 * at its "#" signs; a part is then cut at "=", and a handler chosen by its key resolves it against
 * the tag description and edits the item. Parts apply from left to right on top of the lists the
 * caller passed, so a later tag can push out an earlier one. joinTagIDs and splitTagIDs convert ID
 * lists to and from comma-separated text.
 */
#include "KT_SearchItem.h"

#include "KT_Tags.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <strings.h>

namespace KT_Presets {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Collects the trimmed text before each match, then what follows the last one. Cut at ",", "a,,b"
// gives "a", "" and "b", while "a," gives just "a". The pointers refer to the caller's text; the
// returned pieces are copies.
std::vector<std::string> tokenize(std::string_view text, const std::regex& expression)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* pieceStart = begin;
    const char* searchFrom = begin;
    std::cmatch match;
    while (searchFrom < end) {
        // Without match_prev_avail a later search would take its first character for the start of
        // the text, which matters to "^" and "\b".
        const auto flags = searchFrom == begin ? std::regex_constants::match_default
                                               : std::regex_constants::match_prev_avail;
        if (!std::regex_search(searchFrom, end, match, expression, flags))
            break;
        // Stepping on keeps the loop from finding the same empty match for ever; pieceStart stays,
        // so the character passed over remains in its piece.
        if (match[0].first == match[0].second) {
            // An empty match separates nothing; look on from the next character.
            searchFrom = match[0].first + 1;
            continue;
        }
        pieces.push_back(trimmed(std::string_view(pieceStart, static_cast<std::size_t>(match[0].first - pieceStart))));
        pieceStart = searchFrom = match[0].second;
    }
    // The stretch after the last match counts only when it holds something.
    if (pieceStart < end)
        pieces.push_back(trimmed(std::string_view(pieceStart, static_cast<std::size_t>(end - pieceStart))));
    return pieces;
}

const std::regex& equalsExpression()
{
    static const std::regex expression("[=]", std::regex::ECMAScript);
    return expression;
}

const std::regex& colonExpression()
{
    static const std::regex expression("[:]", std::regex::ECMAScript);
    return expression;
}

const std::regex& commaExpression()
{
    static const std::regex expression("[,]", std::regex::ECMAScript);
    return expression;
}

using PartHandler = void (*)(const std::vector<std::string>&, SearchItem&, const KT_Tags::Description&);

// The key must be lower case, since parseSearchText lowers a part's key before the lookup.
struct PartHandlerEntry {
    const char* key;
    PartHandler handler;
};

// The keys a "#" part may start with; a key not listed goes to the tag handler too.
constexpr PartHandlerEntry kSearchPartHandlers[] = { { "tag", &applyTagPart } };

// A part without "=" is its own key: "#Character:Warm" looks for "character:warm", finds no entry
// and gets the fallback. The fallback is the table's first entry, so the tag handler has to stay
// first.
PartHandler findPartHandler(const std::string& key)
{
    for (const PartHandlerEntry& entry : kSearchPartHandlers) {
        if (key == entry.key)
            return entry.handler;
    }
    return kSearchPartHandlers[0].handler;
}

void eraseFirst(std::vector<int64_t>& list, int64_t value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end())
        list.erase(found);
}

void eraseRange(std::vector<int64_t>& list, int64_t first, int64_t last)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](int64_t id) { return id >= first && id <= last; }),
               list.end());
}

bool contains(const std::vector<int64_t>& list, int64_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Only neighbours are compared: 5,5,7,5 becomes 5,7,5.
std::vector<int64_t> withoutAdjacentRepeats(std::vector<int64_t> list)
{
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// The space lets the text be read back: splitSearchParts does not separate at a "#" that directly
// follows a printable character.
void appendTagText(std::string& text, const std::string& part)
{
    text += text.empty() ? "#" : " #";
    text += part;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Texts and lists

std::string lowerASCII(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> tokenizeByRegex(std::string_view text, const std::string& expression)
{
    return tokenize(text, std::regex(expression, std::regex::ECMAScript));
}

std::string joinTagIDs(const std::vector<int64_t>& tagIDs, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < tagIDs.size(); ++i) {
        if (i > 0)
            text += separator;
        text += std::to_string(tagIDs[i]);
    }
    return text;
}

// An empty piece, as in "3,,17", has no digits and throws, so no partly read list is returned.
std::vector<int64_t> splitTagIDs(std::string_view text)
{
    std::vector<int64_t> ids;
    for (const std::string& piece : tokenize(text, commaExpression())) {
        // std::stoll skips leading white space, ignores what follows the digits and throws without digits.
        ids.push_back(static_cast<int64_t>(std::stoll(piece)));
    }
    return ids;
}

// Collects a segment until a separating "#" or the last character closes it. "warm #Keys:*" gives
// "warm" and "Keys:*"; "#Keys:*" closes an empty segment first and gives "" and "Keys:*".
std::vector<std::string> splitSearchParts(std::string_view text)
{
    std::vector<std::string> parts;
    std::string segment;
    bool inQuotes = false;
    bool freeTextTaken = false;
    bool printableBefore = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool last = i + 1 == text.size();
        // printableBefore became true at the opening quote and is not touched in here, so a "#"
        // right after the closing quote does not separate.
        if (inQuotes && !last) {
            segment += c;
            if (c == '"')
                inQuotes = false;
            continue;
        }
        if (last || (c == '#' && !inQuotes && !printableBefore)) {
            if (last)
                segment += c;
            std::string closed = trimmed(segment);
            segment.clear();
            // The first segment is kept even when empty, because parseSearchText takes entry 0 as
            // the free text.
            if (!freeTextTaken) {
                parts.push_back(std::move(closed));
                freeTextTaken = true;
            } else if (!closed.empty()) {
                parts.push_back(std::move(closed));
            }
            continue;
        }
        segment += c;
        if (c == '"')
            inQuotes = true;
        // Where char is signed, the bytes of a UTF-8 letter are negative; without the cast they
        // would count as white space before a "#".
        const unsigned char byte = static_cast<unsigned char>(c);
        printableBefore = byte > 0x20 && byte != 0x7f;
    }
    return parts;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading a search line

void addIncludedTag(SearchItem& item, int64_t tagID, const KT_Tags::Description& tags)
{
    if (contains(item.tagsIncluded, tagID) || contains(item.tagsExcluded, tagID))
        return;
    const KT_Tags::TagGroup* group = tags.findGroupForTag(tagID);
    if (group) {
        // In a mode 1 category the tag replaces its partner, looked for among the excluded tags
        // only when it is not an included one.
        if (group->mode == 1) {
            const int64_t partner = KT_Tags::TagGroup::oppositeTag(tagID);
            if (contains(item.tagsIncluded, partner))
                eraseFirst(item.tagsIncluded, partner);
            else
                eraseFirst(item.tagsExcluded, partner);
        } else if (group->isSubGroup()) {
            // A sub-category's first tag stands for the whole sub-category: it and the others exclude each other.
            if (tagID == group->minTagID) {
                // With a range of 40 to 45, including 40 takes out 40 to 45, while including 43
                // takes out 40 alone and leaves the others.
                eraseRange(item.tagsIncluded, group->minTagID, group->maxTagID);
                eraseRange(item.tagsExcluded, group->minTagID, group->maxTagID);
            } else {
                eraseFirst(item.tagsIncluded, group->minTagID);
                eraseFirst(item.tagsExcluded, group->minTagID);
            }
        }
        // A single tag narrows the search, so its whole category's entry goes; applyTagPart does
        // the reverse.
        eraseFirst(item.allInGroup, group->tagGroupID);
    }
    item.tagsIncluded.push_back(tagID);
}

// Tries the value as a tag first, then as a whole category. The value is the last piece, so
// "#Character:Warm" and "#tag=Character:Warm" are read alike.
void applyTagPart(const std::vector<std::string>& pieces, SearchItem& item, const KT_Tags::Description& tags)
{
    if (pieces.empty() || pieces.size() > 2)
        return;
    const std::string& value = pieces.back();
    const std::vector<int64_t> found = tags.findTagsByPath(value, strcasecmp);
    if (found.size() == 1) {
        addIncludedTag(item, found.front(), tags);
        return;
    }
    // When several tags answer to the path, the last one is taken if its ID is at least 12000;
    // otherwise the value goes on to the category reading.
    if (found.size() > 1 && found.back() >= 12000) {
        addIncludedTag(item, found.back(), tags);
        return;
    }
    const std::vector<std::string> names = tokenize(value, colonExpression());
    if (names.size() != 2)
        return;
    const std::string& which = names[1];
    // The empty check guards front(): "Keys::" is cut into "Keys" and "", two names of which the
    // second has no first character.
    const bool wholeCategory = strcasecmp(which.c_str(), "any") == 0 || strcasecmp(which.c_str(), "all") == 0
        || (!which.empty() && which.front() == '*');
    if (!wholeCategory)
        return;
    const KT_Tags::TagGroup* group = tags.findGroupByName(names[0].c_str(), strcasecmp);
    if (!group)
        return;
    item.allInGroup.push_back(group->tagGroupID);
    eraseRange(item.tagsIncluded, group->minTagID, group->maxTagID);
    eraseRange(item.tagsExcluded, group->minTagID, group->maxTagID);
}

void parseSearchText(const std::string& text, SearchItem& item, const KT_Tags::Description& tags)
{
    const std::vector<std::string> parts = splitSearchParts(text);
    item.searchString = parts.empty() ? std::string() : parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string> pieces = tokenize(parts[i], equalsExpression());
        if (pieces.empty() || pieces.size() > 3)
            continue;
        findPartHandler(lowerASCII(pieces.front()))(pieces, item, tags);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The item

void SearchItem::setFromUserInput(const std::string& text, const std::vector<int64_t>& included,
                                  const std::vector<int64_t>& wholeCategories, const KT_Tags::Description& tags)
{
    userInput = text;
    // The passed lists go in before the line is read, because the "#" parts add to them and take
    // out what conflicts. With an empty text they are the whole search.
    tagsIncluded = withoutAdjacentRepeats(included);
    allInGroup = withoutAdjacentRepeats(wholeCategories);
    tagsExcluded.clear();
    searchPath.clear();
    if (text.empty()) {
        searchString.clear();
        return;
    }
    parseSearchText(text, *this, tags);
}

// In "warm* key=C*" the first "*" is dropped and the second kept, as no space has come since the
// "=".
std::string SearchItem::toSearchText(const KT_Tags::Description& tags, int mode) const
{
    std::string text;
    bool inQuotes = false;
    bool afterEquals = false;
    for (char c : searchString) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (c == ' ')
            afterEquals = false;
        else if (c == '=')
            afterEquals = true;
        else if (c == '*' && !inQuotes && !afterEquals)
            continue;
        text += c;
    }
    if (!searchPath.empty()) {
        text += text.empty() ? "@" : " @";
        text += searchPath;
    }
    if (mode != 1)
        return text;
    for (int64_t groupID : allInGroup) {
        if (const KT_Tags::TagGroup* group = tags.findGroup(groupID))
            appendTagText(text, group->name + ":*");
    }
    for (int64_t tagID : tagsIncluded)
        appendTagText(text, tags.getTagName(tagID, KT_Tags::Description::Qualified));
    return text;
}

// ID, time, name and typed line play no part, so "warm" and " warm " are the same search. The same
// tags in another order are not.
bool SearchItem::hasSameSearch(const SearchItem& other) const
{
    return searchString == other.searchString && searchPath == other.searchPath && tagsIncluded == other.tagsIncluded
        && tagsExcluded == other.tagsExcluded && allInGroup == other.allInGroup;
}

// The typed line is not looked at: a line whose one "#" part names no tag or category fills
// userInput and still leaves an empty search.
bool SearchItem::isEmpty() const
{
    return searchString.empty() && searchPath.empty() && tagsIncluded.empty() && tagsExcluded.empty()
        && allInGroup.empty();
}

} // namespace KT_Presets
