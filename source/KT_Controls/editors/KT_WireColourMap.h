#pragma once
// A small bounded dictionary of texts with a one-line text form. The wire boss keeps
// the colour of every patch cable in one (wire identifier -> colour number) and stores
// its text form in a parameter, so that form is a stored format:
//   key>value:key>value   (keys in byte order; ">" then ":" escaped with a backslash)
// Refusals are log lines; the map keeps what it held before the refused step. [main]

#include <map>
#include <string>
#include <vector>

class WireColourMap {
public:
    explicit WireColourMap(int maxEntries);

    bool has(const std::string& key) const;
    /** The value under key; empty when the key is absent. */
    std::string get(const std::string& key) const;
    /** Stores or replaces; a new key is refused (logged) when the map already holds the maximum. */
    void set(const std::string& key, const std::string& value);
    void remove(const std::string& key);
    void clear() { mEntries.clear(); }
    bool hasValue(const std::string& value) const;
    /** The first key in byte order holding value; empty when none does. */
    std::string findKeyForValue(const std::string& value) const;
    std::vector<std::string> getKeys() const;
    int size() const { return int(mEntries.size()); }

    std::string toString() const;
    /** Clears the map, then reads every entry of text (bad entries are logged and skipped). */
    void fromString(const std::string& text);
    /** Reads one "key>value" entry and stores it through set. */
    void parseEntry(const std::string& entry);

private:
    std::map<std::string, std::string> mEntries; // std::less<std::string>: plain byte order
    int mMaxEntries;
};
