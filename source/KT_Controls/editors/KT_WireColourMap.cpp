/*
 * Holds a limited number of text pairs and converts them to and from a single line of text.
 * Writing escapes the delimiters inside each key and value before joining them; reading cuts at
 * unescaped delimiters first and unescapes the pieces afterwards. Loaded entries go through set
 * like others, so the size limit holds for them too.
 */
#include "KT_WireColourMap.h"

#include "KT_Log.h"

#include <cstring>

namespace {

// The search text must not be empty: find would then match at every position and the loop would
// not end.
void replaceAll(std::string& text, const char* search, const char* replacement)
{
    const size_t searchLength = std::strlen(search);
    const size_t replacementLength = std::strlen(replacement);
    size_t at = 0;
    while ((at = text.find(search, at, searchLength)) != std::string::npos) {
        text.replace(at, searchLength, replacement);
        at += replacementLength; // what was inserted is never scanned again
    }
}

// "a:b>c" becomes "a\:b\>c", so findDelimiter passes over both characters.
std::string escape(std::string text)
{
    replaceAll(text, ">", "\\>");
    replaceAll(text, ":", "\\:");
    return text;
}

std::string unescape(std::string text)
{
    replaceAll(text, "\\>", ">");
    replaceAll(text, "\\:", ":");
    return text;
}

// A delimiter is never the first character and never follows a backslash.
size_t findDelimiter(const std::string& text, char delimiter)
{
    // Starting at 1 keeps text[i - 1] valid. It also means that ">5" has no delimiter, and
    // parseEntry refuses it.
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == delimiter && text[i - 1] != '\\')
            return i;
    return std::string::npos;
}

// The stored texts go out only up to their first NUL, as C strings would.
std::string uptoNul(const std::string& text)
{
    const size_t nul = text.find('\0');
    return nul == std::string::npos ? text : text.substr(0, nul);
}

} // namespace

WireColourMap::WireColourMap(int maxEntries)
    : mMaxEntries(maxEntries)
{
}

bool WireColourMap::has(const std::string& key) const { return mEntries.count(key) != 0; }

// An absent key and a stored empty value look the same here; has tells them apart.
std::string WireColourMap::get(const std::string& key) const
{
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? std::string() : it->second;
}

void WireColourMap::set(const std::string& key, const std::string& value)
{
    const auto it = mEntries.find(key);
    // Looked up before the limit is tested, so a full map still accepts a new value for a key it
    // holds.
    if (it != mEntries.end()) {
        it->second = value;
        return;
    }
    if (int(mEntries.size()) >= mMaxEntries) {
        debugPrint(KT_LogLevel::warning, "can't add new entry. max size of %d entries reached.", mMaxEntries);
        return;
    }
    mEntries.emplace(key, value);
}

void WireColourMap::remove(const std::string& key) { mEntries.erase(key); }

bool WireColourMap::hasValue(const std::string& value) const
{
    for (const auto& entry : mEntries)
        if (entry.second == value)
            return true;
    return false;
}

std::string WireColourMap::findKeyForValue(const std::string& value) const
{
    for (const auto& [k, v] : mEntries)
        if (v == value)
            return k;
    return {};
}

std::vector<std::string> WireColourMap::getKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(mEntries.size());
    for (const auto& entry : mEntries)
        keys.push_back(entry.first);
    return keys;
}

std::string WireColourMap::toString() const
{
    std::string text;
    bool first = true;
    // The map iterates in key order, so equal contents give equal texts.
    for (const auto& [key, value] : mEntries) {
        if (!first)
            text += ':';
        first = false;
        text += escape(uptoNul(key));
        text += '>';
        text += escape(uptoNul(value));
    }
    return text;
}

void WireColourMap::fromString(const std::string& text)
{
    clear();
    std::string rest = text;
    while (!rest.empty()) {
        const size_t separator = findDelimiter(rest, ':');
        // The last entry has no ':' after it. A text that ends in ':' leaves rest empty instead
        // and ends the loop.
        if (separator == std::string::npos) {
            parseEntry(rest);
            return;
        }
        parseEntry(rest.substr(0, separator));
        rest.erase(0, separator + 1);
    }
}

void WireColourMap::parseEntry(const std::string& entry)
{
    // The split has to come before unescaping, after which a '>' inside the key would look like
    // the delimiter. In "a\>b>3" the key is "a>b" and the value "3".
    const size_t at = findDelimiter(entry, '>');
    if (at == std::string::npos) {
        debugPrint(KT_LogLevel::warning, "parser error: can't find '>' in string %s", entry.c_str());
        return;
    }
    std::string key = entry.substr(0, at);
    std::string value = entry.substr(at + 1);
    // "a>" is refused here. A repeated key is no error: set lets the later value replace the
    // earlier one.
    if (key.empty() || value.empty()) {
        debugPrint(KT_LogLevel::error, "error: key or value is empty!");
        return;
    }
    set(unescape(std::move(key)), unescape(std::move(value)));
}
