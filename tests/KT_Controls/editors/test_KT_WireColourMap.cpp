/*
 * Checks a bounded string map by writing it to text, reading that back and feeding it damaged
 * input. toString() joins key>value entries with colons and puts a backslash before delimiters
 * inside a key or value; fromString() replaces the map's content with what it can parse and logs
 * what it refuses. Reads whose messages matter run under a LogCapture opened beforehand. The
 * constructor's number limits how many entries the map holds.
 */
#include "KT_WireColourMap.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The search resumes one character after the start of a match, so overlapping matches count: "aa"
// is found twice in "aaa".
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(WireColourMap, DelimitersInKeysAndValuesSurviveWriteAndRead)
{
    WireColourMap map(128);
    map.set("a:b", "1>2");
    map.set("x>y:z", "::");
    map.set(">lead", ":lead");
    map.set("plain", "7");
    const std::string text = map.toString();

    WireColourMap read(128);
    read.fromString(text);
    EXPECT_EQ(read.getKeys(), map.getKeys());
    for (const auto& key : map.getKeys())
        EXPECT_EQ(read.get(key), map.get(key)) << key;
    EXPECT_EQ(read.toString(), text);
}

TEST(WireColourMap, TextFormIsKeyOrderedAndEscapesGreaterThanBeforeColon)
{
    WireColourMap map(128);
    EXPECT_EQ(map.toString(), "");
    map.set("b", "2");
    map.set("B", "x:>y");
    map.set("a", "1");
    // Byte order puts "B" before "a"; ">" is escaped first, so its backslash is not doubled by ":".
    EXPECT_EQ(map.toString(), "B>x\\:\\>y:a>1:b>2");
}

// Entries must be listed in byte order of their keys, because they are compared with pairs
// collected in getKeys() order; that is why ":b" stands before "a".
struct ReadCase {
    const char* text;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* logged; // nullptr: nothing of note
};

TEST(WireColourMap, ReadsTextsAsStored)
{
    const ReadCase cases[] = {
        { "", {}, nullptr },
        { "a>1:b>2", { { "a", "1" }, { "b", "2" } }, nullptr },
        { "a>1:b>2:", { { "a", "1" }, { "b", "2" } }, nullptr },       // a final ":" changes nothing
        { "a>1::b>2", { { ":b", "2" }, { "a", "1" } }, nullptr },      // leading ":" belongs to the key
        { "k>1:k>2", { { "k", "2" } }, nullptr },                      // the last occurrence wins
        { ">x", {}, "parser error: can't find '>' in string >x" },
        { "a>", {}, "error: key or value is empty!" },
        { "noDelimiter:a>1", { { "a", "1" } }, "parser error: can't find '>' in string noDelimiter" },
        { "a\\:b>1", { { "a:b", "1" } }, nullptr },
        // A value ending in a backslash hides the separator after it: the neighbours merge.
        { "a>x\\:b>2", { { "a", "x:b>2" } }, nullptr },
        { "%s%n>%n:%s>1", { { "%s", "1" }, { "%s%n", "%n" } }, nullptr },
    };
    for (const ReadCase& c : cases) {
        LogCapture log;
        WireColourMap map(128);
        // This entry has to be gone after the read, even when the text is empty or holds no usable
        // entry.
        map.set("old", "gone");
        map.fromString(c.text);
        const std::string logged = log.take();
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& key : map.getKeys())
            got.emplace_back(key, map.get(key));
        EXPECT_EQ(got, c.entries) << c.text;
        // A null message means the log goes unchecked, so such a row does not prove that the read
        // was silent.
        if (c.logged) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << c.text << "\n" << logged;
        }
    }
}

TEST(WireColourMap, KeyEndingInBackslashDoesNotSurvive)
{
    WireColourMap map(128);
    // The key's own backslash lands directly before the delimiter, as in a\>1, and makes it read
    // as an escaped character.
    map.set("a\\", "1");
    map.set("b", "2");
    WireColourMap read(128);
    read.fromString(map.toString());
    EXPECT_FALSE(read.has("a\\"));
}

TEST(WireColourMap, FullMapRefusesNewKeysButUpdatesExistingOnes)
{
    std::string text;
    // Keys run from k1000 to k1129. The first 128 fill the map, so k1127 is the last to enter and
    // the final two are refused with one message each; the repeated k1000 then updates an entry of
    // a full map.
    for (int i = 0; i < 130; ++i)
        text += (i ? ":" : "") + std::string("k") + std::to_string(1000 + i) + ">" + std::to_string(i);
    text += ":k1000>changed";
    LogCapture log;
    WireColourMap map(128);
    map.fromString(text);
    const std::string logged = log.take();
    EXPECT_EQ(map.size(), 128);
    EXPECT_TRUE(map.has("k1127"));
    EXPECT_FALSE(map.has("k1128"));
    EXPECT_FALSE(map.has("k1129"));
    EXPECT_EQ(map.get("k1000"), "changed");
    EXPECT_EQ(countOf(logged, "can't add new entry. max size of 128 entries reached."), 2) << logged;
}

TEST(WireColourMap, LookupsByKeyAndValue)
{
    WireColourMap map(8);
    map.set("m", "3");
    map.set("c", "3");
    map.set("x", "4");
    // Both "m" and "c" hold "3"; the smaller key wins although "m" was set first.
    EXPECT_EQ(map.findKeyForValue("3"), "c");
    EXPECT_EQ(map.findKeyForValue("9"), "");
    EXPECT_TRUE(map.hasValue("4"));
    EXPECT_FALSE(map.hasValue("4 "));
    EXPECT_EQ(map.get("absent"), "");
    map.remove("c");
    map.remove("absent");
    EXPECT_EQ(map.findKeyForValue("3"), "m");
    map.clear();
    EXPECT_EQ(map.size(), 0);
    map.set("again", "1"); // the limit stays after clear
    EXPECT_EQ(map.size(), 1);
}

TEST(WireColourMap, DamagedTextsNeverBreakTheMap)
{
    // The last text needs its explicit length of 7, or the string would end at the embedded null.
    const std::string texts[] = { std::string(20000, 'x'), std::string(20000, '\\'), std::string(2001, ':'), // a thousand empty entries, each logged
        std::string(20000, '>'), "\\", "\\>\\:", ":>:>:", std::string("a>b\0c>d", 7) };
    for (const std::string& text : texts) {
        LogCapture log;
        WireColourMap map(128);
        map.fromString(text);
        log.take();
        EXPECT_LE(map.size(), 128);
        WireColourMap again(128);
        again.fromString(map.toString());
        // Rereading may lose entries, for instance a key that ends in a backslash, so equality
        // would be too strict.
        EXPECT_LE(again.size(), map.size());
    }
}

} // namespace
