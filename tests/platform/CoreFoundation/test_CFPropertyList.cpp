// Property-list objects, the XML writer and reader, and the replaceable absolute clock.
#include "CFArray.h"
#include "CFBinaryPropertyList.h"
#include "CFDate.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFPropertyList.h"

#include "CollidingKeys.h"
#include "NumericLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

CFDataRef dataOf(const std::string& text)
{
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
}

std::string textOf(CFDataRef data)
{
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
}

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

} // namespace

TEST(CFPropertyList, DictionaryKeysCompareByValueAndRetainTheirObjects)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    const int32_t seven = 7;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
    CFStringRef key = CFStringCreateWithCString(nullptr, "type", kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, key, n);
    EXPECT_EQ(CFGetRetainCount(n), 2);
    CFRelease(n);
    CFRelease(key);
    int32_t out = 0;
    ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("type"))),
                                 kCFNumberSInt32Type, &out));
    EXPECT_EQ(out, 7);
    CFDictionarySetValue(dict, CFSTR("type"), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetCount(dict), 1);
    CFDictionaryRemoveValue(dict, CFSTR("type"));
    EXPECT_FALSE(CFDictionaryContainsKey(dict, CFSTR("type")));
    CFRelease(dict);
}

TEST(CFPropertyList, NumbersReportLossyConversions)
{
    const double half = 2.5;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
    int32_t i = 0;
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
    float f = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloatType, &f));
    EXPECT_EQ(f, 2.5f);
    CFRelease(n);
    const int64_t big = int64_t(1) << 40;
    CFNumberRef b = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    EXPECT_FALSE(CFNumberGetValue(b, kCFNumberSInt32Type, &i));
    CFRelease(b);
}

TEST(CFPropertyList, XmlRoundTripKeepsEveryKindAndOrder)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    const int32_t type = static_cast<int32_t>(0x61756d66);
    const double rate = 48000.5;
    const UInt8 bytes[] = { 0, 1, 2, 0xFF, '<', '&', 'x' };
    CFNumberRef t = CFNumberCreate(nullptr, kCFNumberSInt32Type, &type);
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &rate);
    CFDataRef d = CFDataCreate(nullptr, bytes, sizeof bytes);
    CFStringRef s = CFStringCreateWithCString(nullptr, "A<b>&\xC3\xA9", kCFStringEncodingUTF8);
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(a, kCFBooleanFalse);
    CFArrayAppendValue(a, s);
    CFMutableDictionaryRef inner = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    CFDictionarySetValue(dict, CFSTR("type"), t);
    CFDictionarySetValue(dict, CFSTR("rate"), r);
    CFDictionarySetValue(dict, CFSTR("KT_STATE"), d);
    CFDictionarySetValue(dict, CFSTR("name"), s);
    CFDictionarySetValue(dict, CFSTR("list"), a);
    CFDictionarySetValue(dict, CFSTR("empty"), inner);

    CFStringRef error = nullptr;
    CFDataRef xml = CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, &error);
    ASSERT_NE(xml, nullptr);
    const std::string text = textOf(xml);
    EXPECT_NE(text.find("<key>type</key>\n\t<integer>1635085670</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<string>A&lt;b&gt;&amp;\xC3\xA9</string>"), std::string::npos) << text;
    EXPECT_LT(text.find("<key>type</key>"), text.find("<key>rate</key>"));

    CFPropertyListFormat format = 0;
    CFPropertyListRef back = CFPropertyListCreateWithData(nullptr, xml, 0, &format, &error);
    ASSERT_NE(back, nullptr) << platform::toUTF8(error);
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
    EXPECT_TRUE(CFEqual(back, dict));
    auto backData = static_cast<CFDataRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(back), CFSTR("KT_STATE")));
    ASSERT_EQ(CFDataGetLength(backData), CFIndex(sizeof bytes));
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(backData), bytes, sizeof bytes), 0);

    for (CFTypeRef o : { CFTypeRef(t), CFTypeRef(r), CFTypeRef(d), CFTypeRef(s), CFTypeRef(a), CFTypeRef(inner),
                         CFTypeRef(dict), CFTypeRef(xml), back })
        CFRelease(o);
}

TEST(CFPropertyList, ReaderRefusesBadInputWithAReason)
{
    const char* cases[] = {
        "not xml at all",
        "<?xml version=\"1.0\"?><dict></dict>",                              // no plist element
        "<?xml version=\"1.0\"?><plist><dict><string>x</string></dict></plist>", // value without key
        "<?xml version=\"1.0\"?><plist><dict><key>a</key></dict></plist>",  // key without value
        "<?xml version=\"1.0\"?><plist><integer>12x</integer></plist>",
        "<?xml version=\"1.0\"?><plist><data>@@@</data></plist>",
        "<?xml version=\"1.0\"?><plist><unknown/></plist>",
        "<?xml version=\"1.0\"?><plist><string>a</string><string>b</string></plist>",
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>unclosed</dict></plist>",
    };
    for (const char* text : cases) {
        CFDataRef data = dataOf(text);
        CFStringRef error = nullptr;
        CFPropertyListRef result = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, &error);
        EXPECT_EQ(result, nullptr) << text;
        EXPECT_NE(error, nullptr) << text;
        EXPECT_FALSE(platform::toUTF8(error).empty()) << text;
        CFRelease(error);
        CFRelease(data);
    }
    CFStringRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateWithData(nullptr, nullptr, 0, nullptr, &error), nullptr);
    CFRelease(error);
}

// Elements in the wrong place, with the reason the reader gives. Empty elements matter: the parser
// still reports their end after their start has failed the read.
TEST(CFPropertyList, ReaderRefusesMisplacedElementsWithoutTouchingTheTree)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    std::string nested = "<plist>";
    for (int k = 0; k < 600; ++k)
        nested += "<array>";
    nested += "<dict/><key/><true/>";
    const Case cases[] = {
        { "<plist version=\"1.0\"><array></array><key/></plist>", "key outside a dictionary" },
        { "<plist><key/></plist>", "key outside a dictionary" },
        { "<plist><key>a</key></plist>", "key outside a dictionary" },
        { "<plist><array><key/></array></plist>", "key outside a dictionary" },
        { "<plist><array><key>k</key><string>v</string></array></plist>", "key outside a dictionary" },
        { "<plist><dict><key>a</key><key>b</key><true/></dict></plist>", "key without a value" },
        { "<plist><dict><key>a</key><key/><true/></dict></plist>", "key without a value" },
        { "<plist><string>a</string><key/></plist>", "key outside a dictionary" },
        { "<plist><true/><false/></plist>", "more than one top-level value" },
        { nested.c_str(), "nested too deeply" },
    };
    for (const Case& c : cases) {
        CFDataRef data = dataOf(c.text);
        CFStringRef error = nullptr;
        EXPECT_EQ(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, &error), nullptr) << c.text;
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(platform::toUTF8(error), c.reason) << c.text;
        CFRelease(error);
        CFRelease(data);
    }
}

TEST(CFPropertyList, ReaderTakesAPresetFileAsHostsWriteIt)
{
    CFDataRef data = dataOf(plist("\n<dict>\n\t<key>KT_STATE</key>\n\t<data>\n\taGVs\n\tbG8=\n\t</data>\n"
                                  "\t<key>name</key><string>My Preset</string>\n\t<key>on</key><true/>\n"
                                  "\t<key>r</key><real>-1.5</real>\n\t<key>list</key><array/>\n</dict>\n"));
    CFPropertyListRef p = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    auto dict = static_cast<CFDictionaryRef>(p);
    EXPECT_EQ(textOf(static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("KT_STATE")))), "hello");
    EXPECT_EQ(platform::toUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("name")))), "My Preset");
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("on")), kCFBooleanTrue);
    double r = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("r"))), kCFNumberDoubleType, &r);
    EXPECT_EQ(r, -1.5);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFDictionaryGetValue(dict, CFSTR("list")))), 0);
    CFRelease(p);
    CFRelease(data);
}

TEST(CFPropertyList, WriterRefusesWhatAPropertyListCannotHold)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    const int32_t one = 1;
    CFNumberRef key = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
    CFDictionarySetValue(dict, key, key);
    CFStringRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
    EXPECT_NE(error, nullptr);
    CFRelease(error);
    CFRelease(key);
    CFRelease(dict);
}

namespace {
CFAbsoluteTime sFixedTime = 0;
CFAbsoluteTime fixedClock()
{
    return sFixedTime;
}
} // namespace

TEST(CFDate, AbsoluteTimeCountsFrom2001AndCanBeReplaced)
{
    // 2026 lies between 25 and 27 years after 2001.
    const double now = CFAbsoluteTimeGetCurrent();
    EXPECT_GT(now, 25 * 365.0 * 86400);
    EXPECT_LT(now, 27 * 366.0 * 86400);
    sFixedTime = 1000.25;
    platform::setAbsoluteClock(&fixedClock);
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 1000.25);
    platform::setAbsoluteClock(nullptr);
    EXPECT_GT(CFAbsoluteTimeGetCurrent(), 25 * 365.0 * 86400);
}

// Binary property lists ---------------------------------------------------------------------------------------

namespace {

// The fixture: a preset dictionary written once with Python's plistlib (binary form, sorted keys).
std::string binaryPreset()
{
    const char* root = std::getenv("KT_TEST_DATA");
    std::ifstream in(std::string(root ? root : ".") + "/data/binary.aupreset", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary list of the given objects (their encoded bytes), references and offsets two bytes wide.
std::string bplist(const std::vector<std::string>& objects, uint64_t top = 0, uint64_t count = ~0ull)
{
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const uint64_t table = out.size();
    for (size_t offset : offsets) {
        out += char(offset >> 8);
        out += char(offset & 0xff);
    }
    out += std::string(6, '\0');
    out += char(2); // offset width
    out += char(2); // reference width
    auto be64 = [&](uint64_t v) {
        for (int i = 7; i >= 0; --i)
            out += char((v >> (8 * i)) & 0xff);
    };
    be64(count == ~0ull ? objects.size() : count);
    be64(top);
    be64(table);
    return out;
}

std::string ref(int index)
{
    return std::string { char(index >> 8), char(index & 0xff) };
}

CFTypeRef readBytes(const std::string& bytes, std::string& why, CFPropertyListFormat* format = nullptr)
{
    CFDataRef data = dataOf(bytes);
    CFStringRef error = nullptr;
    CFTypeRef tree = CFPropertyListCreateWithData(nullptr, data, 0, format, &error);
    CFRelease(data);
    why.clear();
    if (error) {
        const CFIndex length = CFStringGetLength(error);
        std::vector<UniChar> units(static_cast<size_t>(length));
        CFStringGetCharacters(error, CFRange { 0, length }, units.data());
        for (UniChar u : units)
            why += char(u < 128 ? u : '?');
        CFRelease(error);
    }
    return tree;
}

CFTypeRef value(CFTypeRef dict, const char* key)
{
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* v = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), k);
    CFRelease(k);
    return v;
}

} // namespace

TEST(CFPropertyList, BinaryPresetReadsAsPlistlibWroteItAndWritesAsXml)
{
    const std::string bytes = binaryPreset();
    ASSERT_GT(bytes.size(), 100u) << "fixture missing";
    std::string why;
    CFPropertyListFormat format = 0;
    CFTypeRef tree = readBytes(bytes, why, &format);
    ASSERT_NE(tree, nullptr) << why;
    EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);

    auto* state = static_cast<CFDataRef>(value(tree, "KT_STATE"));
    ASSERT_NE(state, nullptr);
    const std::string stateBytes("AU-STATE\0\1\2 binary state bytes", 30);
    EXPECT_EQ(textOf(state), stateBytes);
    CFStringRef comment = CFStringCreateWithCString(nullptr, "Echo \xE2\x80\x94 w\xC3\xA4rm \xC3\xBC" "ber Band", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(value(tree, "comment"), comment)) << "UTF-16 strings";
    CFRelease(comment);
    EXPECT_TRUE(CFEqual(value(tree, "name"), value(tree, "shared"))) << "a shared string object";
    struct Number {
        const char* key;
        double expected;
    };
    for (const Number& n : { Number { "manufacturer", 1498636911.0 }, Number { "subtype", -5 }, Number { "big", 1099511627776.0 },
             Number { "rate", 0.5 }, Number { "gain", -3.25 }, Number { "version", 0 } }) {
        double v = 0;
        ASSERT_NE(value(tree, n.key), nullptr) << n.key;
        CFNumberGetValue(static_cast<CFNumberRef>(value(tree, n.key)), kCFNumberDoubleType, &v);
        EXPECT_EQ(v, n.expected) << n.key;
    }
    EXPECT_EQ(value(tree, "bypass"), static_cast<CFTypeRef>(kCFBooleanFalse));
    EXPECT_EQ(value(tree, "linked"), static_cast<CFTypeRef>(kCFBooleanTrue));
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(value(tree, "list"))), 7);

    // The XML form holds the same tree.
    CFDataRef xml = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_NE(xml, nullptr);
    CFTypeRef again = readBytes(textOf(xml), why);
    ASSERT_NE(again, nullptr) << why;
    EXPECT_TRUE(CFEqual(again, tree));
    CFRelease(again);
    CFRelease(xml);
    CFRelease(tree);
}

TEST(CFPropertyList, BinaryReaderRefusesDamagedAndHostileListsWithAReason)
{
    const std::string arrayOfOne = std::string("\xA1") + ref(1);
    std::string deep; // 600 arrays, each holding the next
    std::vector<std::string> chain;
    for (int i = 0; i < 600; ++i)
        chain.push_back(std::string("\xA1") + ref(i + 1));
    chain.push_back("\x09");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // a part of the reason
    };
    const Case cases[] = {
        { "header only", "bplist00", "too short" },
        { "an array holding itself", bplist({ std::string("\xA1") + ref(0) }), "inside itself" },
        { "a dictionary holding itself", bplist({ std::string("\xD1") + ref(1) + ref(0), "\x51k" }), "inside itself" },
        { "a reference past the objects", bplist({ arrayOfOne }), "points nowhere" },
        { "the top object missing", bplist({ "\x09" }, 5), "top object" },
        { "more objects than the table holds", bplist({ "\x09" }, 0, 1000), "offset table" },
        { "a key that is no string", bplist({ std::string("\xD1") + ref(1) + ref(1), "\x10\x05" }), "not a string" },
        { "a date", bplist({ std::string("\x33") + std::string(8, '\0') }), "date, UID or set" },
        { "a UID", bplist({ "\x80\x01" }), "date, UID or set" },
        { "a 16-byte integer", bplist({ std::string("\x14") + std::string(16, '\1') }), "too large" },
        { "a count far beyond the bytes", bplist({ std::string("\xAF\x13") + std::string(8, '\xff') }), "past its end" },
        { "a string longer than the bytes", bplist({ "\x5F\x10\x7F" "abc" }), "damaged" },
        { "ASCII with high bytes", bplist({ "\x52\xC3\xA4" }), "ASCII" },
        { "nesting deeper than 512", bplist(chain), "too deep" },
    };
    for (const Case& c : cases) {
        std::string why;
        CFTypeRef tree = readBytes(c.bytes, why);
        EXPECT_EQ(tree, nullptr) << c.name;
        if (tree)
            CFRelease(tree);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// Every prefix of the fixture and every byte of it replaced: each read gives a tree or a reason, and none reads
// outside the bytes (the sanitizers watch).
TEST(CFPropertyList, DamagedBinaryPresetsGiveATreeOrAReason)
{
    const std::string file = binaryPreset();
    ASSERT_FALSE(file.empty());
    std::vector<std::string> damaged;
    for (size_t n = 1; n < file.size(); ++n)
        damaged.push_back(file.substr(0, n));
    for (size_t i = 0; i < file.size(); ++i)
        for (const char b : { '\x00', '\xff', '\x0f' }) {
            std::string d = file;
            d[i] = b;
            damaged.push_back(d);
        }
    int refused = 0;
    for (const std::string& d : damaged) {
        std::string why;
        CFTypeRef tree = readBytes(d, why);
        if (tree)
            CFRelease(tree);
        else
            EXPECT_FALSE(why.empty());
        refused += tree ? 0 : 1;
    }
    EXPECT_GT(refused, int(file.size())) << "every prefix at least is refused";
}


namespace {

std::vector<UniChar> unitsOf(CFTypeRef string)
{
    const auto s = static_cast<CFStringRef>(string);
    std::vector<UniChar> units(static_cast<size_t>(CFStringGetLength(s)));
    CFStringGetCharacters(s, CFRange { 0, CFStringGetLength(s) }, units.data());
    return units;
}

// A binary UTF-16 string object of the given units.
std::string utf16Object(const std::vector<UniChar>& units)
{
    std::string out(1, char(0x60 | units.size()));
    for (UniChar u : units) {
        out += char(u >> 8);
        out += char(u & 0xff);
    }
    return out;
}

} // namespace

// Strings a binary list may hold but XML 1.0 text cannot (control characters, NUL, lone surrogates, the two
// non-characters) or holds only as a reference (carriage return, which a reader turns into a line feed): each,
// as a key and as a value, is written as XML that reads back to the same units, and the text holds no raw byte
// an XML reader refuses.
TEST(CFPropertyList, StringsXmlTextCannotHoldReadBackUnchanged)
{
    const std::vector<std::vector<UniChar>> cases = {
        { 'a', 0x01, 'b' },
        { 0x1F, 0x0B, 0x0C, 0x08 },
        { 0x00, 'n', 0x00 },
        { '\t', '\n', '\r', 'x', '\r', '\n' },
        { '<', 0x02, '&', '>', 0x03 },
        { 0xD800 },
        { 'x', 0xDC00, 'y' },
        { 0xDC00, 0xD800 },
        { 0xFFFE, 0xFFFF, 0xFFFD },
        { 0xD83D, 0xDE00, 0xE9 }, // a surrogate pair and an accent, which are ordinary text
    };
    for (const std::vector<UniChar>& units : cases) {
        std::string name;
        for (UniChar u : units)
            name += std::to_string(u) + " ";
        std::string why;
        CFTypeRef tree = readBytes(bplist({ std::string("\xD1") + ref(1) + ref(2), utf16Object(units),
                                            utf16Object(units) }), why);
        ASSERT_NE(tree, nullptr) << name << why;
        ASSERT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(tree)), 1) << name;
        const void* key = nullptr;
        const void* string = nullptr;
        CFDictionaryGetKeysAndValues(static_cast<CFDictionaryRef>(tree), &key, &string);
        EXPECT_EQ(unitsOf(key), units) << name;
        EXPECT_EQ(unitsOf(string), units) << name;

        CFStringRef error = nullptr;
        CFDataRef xml = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, &error);
        ASSERT_NE(xml, nullptr) << name << (error ? platform::toUTF8(error) : "");
        const std::string text = textOf(xml);
        for (char c : text)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') << name << text;
        CFTypeRef back = readBytes(text, why);
        ASSERT_NE(back, nullptr) << name << ": " << why << "\n" << text;
        EXPECT_TRUE(CFEqual(back, tree)) << name << text;
        CFRelease(back);
        CFRelease(xml);
        CFRelease(tree);
    }
}

// Earlier builds wrote such characters raw, which an XML reader refuses: those files read again, the characters
// as they were written. Text of another encoding is left to the XML reader.
TEST(CFPropertyList, XmlWithRawControlCharactersFromEarlierBuildsReads)
{
    std::string why;
    CFTypeRef tree = readBytes(plist(std::string("<dict><key>k\x01</key><string>a\x1F\x00z</string></dict>", 47)), why);
    ASSERT_NE(tree, nullptr) << why;
    const void* key = nullptr;
    const void* string = nullptr;
    CFDictionaryGetKeysAndValues(static_cast<CFDictionaryRef>(tree), &key, &string);
    EXPECT_EQ(unitsOf(key), (std::vector<UniChar> { 'k', 0x01 }));
    EXPECT_EQ(unitsOf(string), (std::vector<UniChar> { 'a', 0x1F, 0x00, 'z' }));
    CFRelease(tree);

    // A raw control character in markup is still refused, and so is a unit that is none or stands in a number.
    for (const char* body : { "<str\x01ing>a</string>", "<string><?utf16 zz?></string>", "<string><?utf16 10000?></string>",
                              "<string><?utf16 -1?></string>", "<integer>1<?utf16 0032?></integer>" }) {
        EXPECT_EQ(readBytes(plist(body), why), nullptr) << body;
        EXPECT_FALSE(why.empty()) << body;
    }
}

// A real that is not a number writes as "nan" and reads back as one; the copy equals the list it came from,
// and still differs from every number.
TEST(CFPropertyList, NotANumberReadBackEqualsItself)
{
    std::string why;
    CFTypeRef tree = readBytes(bplist({ std::string("\xA2") + ref(1) + ref(2),
                                        std::string("\x23\x7F\xF8", 3) + std::string(6, '\0'), "\x10\x01" }),
                               why);
    ASSERT_NE(tree, nullptr) << why;
    CFDataRef xml = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_NE(xml, nullptr);
    CFTypeRef back = readBytes(textOf(xml), why);
    ASSERT_NE(back, nullptr) << why;
    EXPECT_TRUE(CFEqual(back, tree)) << textOf(xml);
    const auto array = static_cast<CFArrayRef>(tree);
    EXPECT_FALSE(CFEqual(CFArrayGetValueAtIndex(array, 0), CFArrayGetValueAtIndex(array, 1)));
    CFRelease(back);
    CFRelease(xml);
    CFRelease(tree);
}

namespace {

// Objects for bplist, numbered from first: levels - 1 arrays each holding the next, then a boolean, so the
// first object nests levels deep. The last array refers to bottom instead when it is given.
std::vector<std::string> chainObjects(int levels, int first, int bottom = -1)
{
    std::vector<std::string> objects;
    for (int i = 0; i < levels - 1; ++i)
        objects.push_back(std::string("\xA1") + ref(bottom >= 0 && i == levels - 2 ? bottom : first + i + 1));
    if (bottom < 0)
        objects.push_back("\x09");
    return objects;
}

std::string xmlChain(int levels)
{
    std::string body;
    for (int i = 0; i < levels - 1; ++i)
        body += "<array>";
    body += "<true/>";
    for (int i = 0; i < levels - 1; ++i)
        body += "</array>";
    return plist(body);
}

// [A, B]: A a chain of a levels, B b arrays whose last holds A again, so A's bottom lies a + b + 1 levels deep.
std::string sharedChain(int a, int b)
{
    std::vector<std::string> objects { std::string("\xA2") + ref(1) + ref(1 + a) };
    for (const std::string& o : chainObjects(a, 1))
        objects.push_back(o);
    for (const std::string& o : chainObjects(b + 1, 1 + a, 1))
        objects.push_back(o);
    return bplist(objects);
}

// Reads bytes, writes the tree as XML and reads that back: the copy must equal the tree.
void expectXmlCopyEquals(CFTypeRef tree, const std::string& name)
{
    CFStringRef error = nullptr;
    CFDataRef xml = CFPropertyListCreateData(nullptr, tree, kCFPropertyListXMLFormat_v1_0, 0, &error);
    ASSERT_NE(xml, nullptr) << name << ": " << (error ? platform::toUTF8(error) : "");
    std::string why;
    CFTypeRef back = readBytes(textOf(xml), why);
    EXPECT_NE(back, nullptr) << name << ": " << why;
    EXPECT_TRUE(back && CFEqual(back, tree)) << name;
    if (back)
        CFRelease(back);
    CFRelease(xml);
}

} // namespace

// Whatever nesting one reader takes the other reads back once written, and the writer writes nothing that no
// reader would take; a shared object counts as deep as the deepest place it is referenced from.
TEST(CFPropertyList, BothReadersAndTheWriterTakeTheSameNesting)
{
    for (int levels : { 511, 512, 513 }) {
        const bool fits = levels <= 512;
        std::string why;
        CFTypeRef binary = readBytes(bplist(chainObjects(levels, 0)), why);
        EXPECT_EQ(binary != nullptr, fits) << levels << " binary: " << why;
        CFTypeRef xml = readBytes(xmlChain(levels), why);
        EXPECT_EQ(xml != nullptr, fits) << levels << " XML: " << why;
        if (binary) {
            expectXmlCopyEquals(binary, std::to_string(levels));
            CFRelease(binary);
        }
        if (xml)
            CFRelease(xml);
    }

    CFTypeRef built = CFRetain(kCFBooleanTrue);
    for (int i = 0; i < 512; ++i) {
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 1, &kCFTypeArrayCallBacks);
        CFArrayAppendValue(array, built);
        CFRelease(built);
        built = array;
    }
    CFStringRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateData(nullptr, built, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(platform::toUTF8(error).find("nested deeper"), std::string::npos) << platform::toUTF8(error);
    CFRelease(error);
    CFRelease(built);

    struct Case {
        int a, b;
        bool fits;
    };
    for (const Case& c : { Case { 255, 256, true }, Case { 255, 257, false }, Case { 300, 300, false } }) {
        std::string why;
        CFTypeRef tree = readBytes(sharedChain(c.a, c.b), why);
        EXPECT_EQ(tree != nullptr, c.fits) << c.a << "+" << c.b << ": " << why;
        if (!tree) {
            EXPECT_NE(why.find("too deep"), std::string::npos) << why;
            continue;
        }
        expectXmlCopyEquals(tree, std::to_string(c.a) + "+" + std::to_string(c.b));
        CFRelease(tree);
    }
}

namespace {

// levels arrays each holding the next level twice, then a boolean: 2^levels booleans as a tree.
std::string doubling(int levels)
{
    std::vector<std::string> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back(std::string("\xA2") + ref(i + 1) + ref(i + 1));
    objects.push_back("\x08");
    return bplist(objects);
}

// An array of count references to one object.
std::string sharedLeaf(int count, const std::string& leaf)
{
    std::string array = std::string("\xAF\x11") + ref(count);
    for (int i = 0; i < count; ++i)
        array += ref(1);
    return bplist({ array, leaf });
}

// levels - 2 arrays each holding the next, then an array of count booleans, so the booleans lie levels deep:
// count references to one boolean, or count booleans of their own.
std::string deepBooleans(int levels, int count, bool shared)
{
    std::vector<std::string> objects;
    for (int i = 0; i < levels - 2; ++i)
        objects.push_back(std::string("\xA1") + ref(i + 1));
    const int first = levels - 1;
    std::string bottom = std::string("\xAF\x11") + ref(count);
    for (int i = 0; i < count; ++i)
        bottom += ref(shared ? first : first + i);
    objects.push_back(bottom);
    for (int i = 0; i < (shared ? 1 : count); ++i)
        objects.push_back("\x09");
    return bplist(objects);
}

} // namespace

// Writing and comparing walk a list as a tree, so a list whose shared objects expand it far past what its
// objects hold is refused at once; lists that share equal values, as writers of the binary form do, still read.
// Each line of XML is indented by its depth, so values deep down write far more than they hold, shared or not
// (35 KB of booleans would write megabytes of tabs): such lists are refused too, while one that nests deep but
// holds little, or holds much near the top, still reads.
TEST(CFPropertyList, BinaryListsExpandingFarPastTheirSizeAreRefused)
{
    const std::string string40 = std::string("\x5F\x10\x28") + std::string(40, 's');
    const std::string data1000 = std::string("\x4F\x11\x03\xE8", 4) + std::string(1000, 'd');
    constexpr const char* kReads = nullptr;
    constexpr const char* kShared = "shares its objects";
    constexpr const char* kXml = "bytes of XML";
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal; // what the reason says, or kReads
    };
    const Case cases[] = {
        { "8 doublings", doubling(8), kReads },
        { "24 doublings", doubling(24), kShared },
        { "60 doublings", doubling(60), kShared },
        { "a string shared 20000 times", sharedLeaf(20000, string40), kReads },
        { "1000 bytes of data shared 20000 times", sharedLeaf(20000, data1000), kShared },
        { "16000 references to a boolean 500 levels deep", deepBooleans(500, 16000, true), kXml },
        { "16000 booleans of their own 500 levels deep", deepBooleans(500, 16000, false), kXml },
        { "16000 references to a boolean 3 levels deep", deepBooleans(3, 16000, true), kReads },
        { "100 references to a boolean 500 levels deep", deepBooleans(500, 100, true), kReads },
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.bytes.size(), 100000u) << c.name;
        std::string why;
        CFTypeRef tree = readBytes(c.bytes, why);
        EXPECT_EQ(tree != nullptr, c.refusal == kReads) << c.name << ": " << why;
        if (!tree) {
            EXPECT_NE(why.find(c.refusal ? c.refusal : "?"), std::string::npos) << c.name << ": " << why;
            continue;
        }
        expectXmlCopyEquals(tree, c.name);
        CFRelease(tree);
    }
}

namespace {

CFNumberRef numberOf(long long v)
{
    return CFNumberCreate(nullptr, kCFNumberLongLongType, &v);
}

CFNumberRef realOf(double v)
{
    return CFNumberCreate(nullptr, kCFNumberDoubleType, &v);
}

long long integerIn(CFDictionaryRef dict, const std::string& key)
{
    CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
    const void* v = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    long long out = -999;
    if (v)
        CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberLongLongType, &out);
    return out;
}

} // namespace

// The XML a tree would write is measured without writing it, to the byte: every kind, escaped text, data over
// several lines, empty containers, and objects shared at several depths.
TEST(CFPropertyList, XmlSizeIsMeasuredToTheByteWithoutWriting)
{
    std::vector<CFTypeRef> trees;
    for (const std::string& bytes : { binaryPreset(), deepBooleans(5, 40, true), doubling(8) }) {
        std::string why;
        trees.push_back(readBytes(bytes, why));
        ASSERT_NE(trees.back(), nullptr) << why;
    }

    const auto append = [](CFMutableArrayRef array, CFTypeRef value) {
        CFArrayAppendValue(array, value);
        CFRelease(value);
    };
    const UniChar odd[] = { '<', '&', '>', '\r', 0x01, 0xD83D, 0xDE00, 0xDC00, 0xFFFE, 0xE9 };
    CFMutableDictionaryRef shared = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    CFDictionarySetValue(shared, CFSTR("key & <more>"), CFSTR("value"));
    CFMutableArrayRef root = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    append(root, CFStringCreateWithCharacters(nullptr, odd, CFIndex(std::size(odd))));
    for (size_t size : { 0, 1, 50, 51, 52, 200 })
        append(root, dataOf(std::string(size, 'x')));
    for (long long v : { -7LL, 0LL, 1LL << 62 })
        append(root, numberOf(v));
    for (double v : { 0.1, -2.5e300, std::nan(""), -std::numeric_limits<double>::infinity() })
        append(root, realOf(v));
    CFArrayAppendValue(root, kCFBooleanTrue);
    CFArrayAppendValue(root, kCFBooleanFalse);
    append(root, CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    append(root, CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
    CFArrayAppendValue(root, shared);
    CFMutableArrayRef deeper = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(deeper, shared);
    CFArrayAppendValue(deeper, root);
    CFRelease(shared);
    CFRelease(root);
    trees.push_back(deeper);

    for (size_t i = 0; i < trees.size(); ++i) {
        CFStringRef error = nullptr;
        CFDataRef xml = CFPropertyListCreateData(nullptr, trees[i], kCFPropertyListXMLFormat_v1_0, 0, &error);
        ASSERT_NE(xml, nullptr) << i << ": " << (error ? platform::toUTF8(error) : "");
        EXPECT_EQ(propertyListXmlSize(trees[i]), uint64_t(CFDataGetLength(xml))) << i;
        CFRelease(xml);
        CFRelease(trees[i]);
    }
}


// A dictionary of many keys finds each under its value; a repeated key keeps its first place with the last
// value, and a removal leaves every other key where it was.
TEST(CFPropertyList, LargeDictionariesFindEveryKey)
{
    constexpr int kKeys = 20000;
    std::string body = "<dict>";
    for (int i = 0; i < kKeys; ++i)
        body += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    body += "<key>k5</key><integer>-5</integer></dict>";
    std::string why;
    CFTypeRef tree = readBytes(plist(body), why);
    ASSERT_NE(tree, nullptr) << why;
    auto dict = const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(tree));
    ASSERT_EQ(CFDictionaryGetCount(dict), kKeys);
    int wrong = 0;
    for (int i = 0; i < kKeys; ++i)
        wrong += integerIn(dict, "k" + std::to_string(i)) != (i == 5 ? -5 : i);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(integerIn(dict, "k" + std::to_string(kKeys)), -999);

    CFDictionaryRemoveValue(dict, CFSTR("k0"));
    CFDictionaryRemoveValue(dict, CFSTR("k10000"));
    ASSERT_EQ(CFDictionaryGetCount(dict), kKeys - 2);
    std::vector<const void*> keys(kKeys - 2);
    CFDictionaryGetKeysAndValues(dict, keys.data(), nullptr);
    EXPECT_EQ(platform::toUTF8(static_cast<CFStringRef>(keys[4])), "k5");
    EXPECT_EQ(platform::toUTF8(static_cast<CFStringRef>(keys[9999])), "k10001");
    wrong = 0;
    for (int i = 1; i < kKeys; ++i)
        wrong += i != 10000 && integerIn(dict, "k" + std::to_string(i)) != (i == 5 ? -5 : i);
    EXPECT_EQ(wrong, 0);
    CFDictionarySetValue(dict, CFSTR("k0"), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("k0")), kCFBooleanTrue);
    EXPECT_EQ(integerIn(dict, "k19999"), 19999);
    CFRelease(tree);

    // Keys of other kinds are found by value too: a number by any number equal to it, not-a-number by another.
    CFMutableDictionaryRef numbers = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    CFNumberRef one = numberOf(1), zero = numberOf(0), nan = realOf(std::nan(""));
    CFDictionarySetValue(numbers, one, CFSTR("one"));
    CFDictionarySetValue(numbers, zero, CFSTR("zero"));
    CFDictionarySetValue(numbers, nan, CFSTR("nan"));
    CFNumberRef oneReal = realOf(1.0), minusZero = realOf(-0.0), otherNan = realOf(-std::nan(""));
    EXPECT_EQ(CFDictionaryGetValue(numbers, oneReal), CFSTR("one"));
    EXPECT_EQ(CFDictionaryGetValue(numbers, minusZero), CFSTR("zero"));
    EXPECT_EQ(CFDictionaryGetValue(numbers, otherNan), CFSTR("nan"));
    for (CFTypeRef o : { CFTypeRef(one), CFTypeRef(zero), CFTypeRef(nan), CFTypeRef(oneReal), CFTypeRef(minusZero),
                         CFTypeRef(otherNan), CFTypeRef(numbers) })
        CFRelease(o);
}

namespace {

// A dictionary of the keys, set in the given order, each key's value its place in keys.
std::string xmlDictionaryOf(const std::vector<std::string>& keys, bool reversed = false)
{
    std::string body = "<dict>";
    for (size_t n = 0; n < keys.size(); ++n) {
        const size_t i = reversed ? keys.size() - 1 - n : n;
        body += "<key>" + keys[i] + "</key><integer>" + std::to_string(i) + "</integer>";
    }
    return plist(body + "</dict>");
}

// The same dictionary as a binary list: the dictionary, the keys as ASCII strings, then the values.
std::string binaryDictionaryOf(const std::vector<std::string>& keys)
{
    const int n = int(keys.size());
    std::string dict = std::string("\xDF\x11") + ref(n);
    for (int i = 0; i < n; ++i)
        dict += ref(1 + i);
    for (int i = 0; i < n; ++i)
        dict += ref(1 + n + i);
    std::vector<std::string> objects { dict };
    for (const std::string& key : keys)
        objects.push_back(char(0x50 + key.size()) + key);
    for (int i = 0; i < n; ++i)
        objects.push_back(std::string("\x11") + ref(i));
    return bplist(objects);
}

} // namespace

// Keys aimed at one bucket of a hash index cost no more than others: reading a dictionary of them, as XML or
// binary, and comparing two of them stay within n log n key comparisons.
TEST(CFPropertyList, KeysChosenToCollideCostNoMoreComparisonsThanOthers)
{
    constexpr size_t kKeys = 1109;
    const std::vector<std::string> keys = cf_keys::collidingKeys(kKeys);
    // A lookup descends a balanced tree, at most 2 log2(n + 1) levels deep.
    const uint64_t bound = kKeys * 2 * (uint64_t(std::bit_width(kKeys)) + 1);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "XML", xmlDictionaryOf(keys) },
        { "binary", binaryDictionaryOf(keys) },
        { "XML set in reverse", xmlDictionaryOf(keys, true) },
    };
    std::vector<CFTypeRef> trees;
    for (const Case& c : cases) {
        std::string why;
        CFTypeRef tree = readBytes(c.bytes, why);
        ASSERT_NE(tree, nullptr) << c.name << ": " << why;
        trees.push_back(tree);
        const auto dict = static_cast<CFDictionaryRef>(tree);
        EXPECT_LE(platform::dictionaryKeyComparisons(dict), bound) << c.name;
        ASSERT_EQ(CFDictionaryGetCount(dict), CFIndex(kKeys)) << c.name;
        int wrong = 0;
        for (size_t i = 0; i < kKeys; ++i)
            wrong += integerIn(dict, keys[i]) != (long long)(i);
        EXPECT_EQ(wrong, 0) << c.name;
    }

    const auto comparisons = [&] {
        uint64_t sum = 0;
        for (CFTypeRef tree : trees)
            sum += platform::dictionaryKeyComparisons(static_cast<CFDictionaryRef>(tree));
        return sum;
    };
    const uint64_t before = comparisons();
    EXPECT_TRUE(CFEqual(trees[0], trees[1]));
    EXPECT_TRUE(CFEqual(trees[2], trees[0]));
    EXPECT_LE(comparisons() - before, bound);

    // One key swapped for another, or one value changed, and the dictionaries differ.
    CFMutableDictionaryRef otherKey = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(trees[0]));
    CFMutableDictionaryRef otherValue = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(trees[0]));
    CFStringRef middle = CFStringCreateWithCString(nullptr, keys[kKeys / 2].c_str(), kCFStringEncodingUTF8);
    CFDictionaryRemoveValue(otherKey, middle);
    CFDictionarySetValue(otherKey, CFSTR("ZZZZZZZZZZ"), CFDictionaryGetValue(otherValue, middle));
    CFDictionarySetValue(otherValue, middle, kCFBooleanTrue);
    EXPECT_FALSE(CFEqual(trees[1], otherKey));
    EXPECT_FALSE(CFEqual(otherValue, trees[1]));
    for (CFTypeRef o : { CFTypeRef(otherKey), CFTypeRef(otherValue), CFTypeRef(middle) })
        CFRelease(o);
    for (CFTypeRef tree : trees)
        CFRelease(tree);
}

// Keys of every kind are found by value: containers by their contents (a dictionary whatever order its keys
// were set in); values that differ anywhere stay apart.
TEST(CFPropertyList, KeysOfEveryKindAreFoundByValue)
{
    std::vector<CFTypeRef> held;
    const auto hold = [&](CFTypeRef o) {
        held.push_back(o);
        return o;
    };
    const auto string = [&](const char* text) { return hold(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)); };
    const auto data = [&](const std::string& bytes) { return hold(dataOf(bytes)); };
    const auto integer = [&](long long v) { return hold(numberOf(v)); };
    const auto real = [&](double v) { return hold(realOf(v)); };
    const auto array = [&](std::initializer_list<CFTypeRef> values) {
        CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (CFTypeRef v : values)
            CFArrayAppendValue(a, v);
        return hold(a);
    };
    const auto dictionary = [&](std::initializer_list<std::pair<const char*, CFTypeRef>> entries) {
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
        for (const auto& [key, value] : entries)
            CFDictionarySetValue(d, string(key), value);
        return hold(d);
    };

    struct Case {
        CFTypeRef key;
        CFTypeRef equal; // made apart from key
    };
    const Case cases[] = {
        { string("a"), string("a") },
        { data(std::string("\0\1", 2)), data(std::string("\0\1", 2)) },
        { integer(1), real(1.0) },
        { array({ integer(1), string("a") }), array({ real(1.0), string("a") }) },
        { dictionary({ { "a", integer(1) }, { "b", array({ kCFBooleanTrue }) } }),
          dictionary({ { "b", array({ kCFBooleanTrue }) }, { "a", integer(1) } }) },
        { kCFBooleanTrue, kCFBooleanTrue },
        { array({}), array({}) },
    };
    const CFTypeRef apart[] = {
        string("b"),
        data(std::string("\0\2", 2)),
        integer(2),
        array({ string("a"), integer(1) }),
        array({ integer(1), string("a"), kCFBooleanTrue }),
        dictionary({ { "a", integer(1) }, { "b", array({ kCFBooleanFalse }) } }),
        dictionary({ { "a", integer(2) }, { "b", array({ kCFBooleanTrue }) } }),
        dictionary({ { "a", integer(1) } }),
        kCFBooleanFalse,
        dictionary({}),
    };

    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
        CFDictionarySetValue(dict, cases[i].key, integer((long long)(i)));
    EXPECT_EQ(CFDictionaryGetCount(dict), CFIndex(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(CFEqual(cases[i].key, cases[i].equal)) << i;
        const void* found = CFDictionaryGetValue(dict, cases[i].equal);
        long long v = -1;
        EXPECT_TRUE(found && CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberLongLongType, &v)) << i;
        EXPECT_EQ(v, (long long)(i));
    }
    for (size_t i = 0; i < std::size(apart); ++i)
        EXPECT_EQ(CFDictionaryGetValue(dict, apart[i]), nullptr) << i;
    CFRelease(dict);
    for (CFTypeRef o : held)
        CFRelease(o);
}

namespace {

double realIn(CFTypeRef tree)
{
    double v = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(tree), kCFNumberDoubleType, &v);
    return v;
}

} // namespace

// Numbers as earlier builds and other writers put them: a comma for the point (earlier builds under such a
// locale), signs, white space before, the words for infinity and not-a-number, hexadecimal reals; nothing after
// the number and nothing beyond the range of its type.
TEST(CFPropertyList, NumbersReadInTheFormsWritersUse)
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    struct Real {
        const char* text;
        bool reads;
        double value;
    };
    const Real reals[] = {
        { "0.5", true, 0.5 }, { "0,5", true, 0.5 }, { "-3,25", true, -3.25 }, { "48000,5", true, 48000.5 },
        { "1,0000000000000001e-05", true, 1.0000000000000001e-05 }, { " \n0.5", true, 0.5 }, { "+0.5", true, 0.5 },
        { "1e3", true, 1000 }, { ".5", true, 0.5 }, { "-infinity", true, -inf }, { "+infinity", true, inf },
        { "INF", true, inf }, { "0x1p-1", true, 0.5 }, { "-0X1.8p1", true, -3 },
        { "4.9406564584124654e-324", true, denormal }, { "1.7976931348623157e+308", true, 1.7976931348623157e+308 },
        { "", false, 0 }, { "0,5,0", false, 0 }, { "1.5,0", false, 0 }, { "+-1", false, 0 }, { "--1", false, 0 },
        { "0.5 ", false, 0 }, { "1e400", false, 0 }, { "abc", false, 0 }, { "0x-1", false, 0 }, { "1e", false, 0 },
        { "0x1,8p1", false, 0 },
    };
    for (const Real& r : reals) {
        std::string why;
        CFTypeRef tree = readBytes(plist(std::string("<real>") + r.text + "</real>"), why);
        EXPECT_EQ(tree != nullptr, r.reads) << "'" << r.text << "': " << why;
        if (!tree) {
            EXPECT_EQ(why, std::string("bad real '") + r.text + "'");
            continue;
        }
        EXPECT_EQ(realIn(tree), r.value) << r.text;
        CFRelease(tree);
    }
    std::string why;
    CFTypeRef nan = readBytes(plist("<real>nan</real>"), why);
    ASSERT_NE(nan, nullptr) << why;
    EXPECT_TRUE(std::isnan(realIn(nan)));
    CFRelease(nan);

    struct Integer {
        const char* text;
        bool reads;
        long long value;
    };
    const Integer integers[] = {
        { "+5", true, 5 }, { " -9223372036854775808", true, std::numeric_limits<long long>::min() },
        { "9223372036854775807", true, std::numeric_limits<long long>::max() }, { "9223372036854775808", false, 0 },
        { "+-1", false, 0 }, { "-+1", false, 0 }, { "1.0", false, 0 }, { "", false, 0 }, { "0x10", false, 0 },
    };
    for (const Integer& i : integers) {
        CFTypeRef tree = readBytes(plist(std::string("<integer>") + i.text + "</integer>"), why);
        EXPECT_EQ(tree != nullptr, i.reads) << "'" << i.text << "': " << why;
        if (!tree)
            continue;
        long long v = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(tree), kCFNumberLongLongType, &v);
        EXPECT_EQ(v, i.value) << i.text;
        CFRelease(tree);
    }
}

using kt_test::kCommaLocale;
using kt_test::NumericLocale;

// Reals are written in their shortest exact form with a point, and read back to the same double, whatever the
// number locale of the writing and of the reading process.
TEST(CFPropertyList, RealsWriteShortestAndReadBackWhateverTheNumberLocale)
{
    if (!NumericLocale(kCommaLocale).set())
        GTEST_SKIP() << kCommaLocale << " is not installed";
    const double values[] = { 0.5, 48000.5, 0.1, -3.25, 1e-7, 1e21, 1.0 / 3, -0.0,
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max() };
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (double v : values) {
        CFNumberRef n = realOf(v);
        CFArrayAppendValue(array, n);
        CFRelease(n);
    }
    struct Case {
        const char* writtenUnder;
        const char* readUnder;
    };
    for (const Case& c : { Case { kCommaLocale, "C" }, Case { "C", kCommaLocale }, Case { kCommaLocale, kCommaLocale } }) {
        SCOPED_TRACE(std::string(c.writtenUnder) + " to " + c.readUnder);
        std::string text;
        {
            const NumericLocale writing(c.writtenUnder);
            CFDataRef xml = CFPropertyListCreateData(nullptr, array, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
            ASSERT_NE(xml, nullptr);
            text = textOf(xml);
            CFRelease(xml);
        }
        for (const char* shortest : { "<real>0.5</real>", "<real>48000.5</real>", "<real>0.1</real>", "<real>-0</real>" })
            EXPECT_NE(text.find(shortest), std::string::npos) << shortest << "\n" << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        const NumericLocale reading(c.readUnder);
        std::string why;
        CFTypeRef back = readBytes(text, why);
        ASSERT_NE(back, nullptr) << why;
        ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(back)), CFIndex(std::size(values)));
        for (size_t i = 0; i < std::size(values); ++i) {
            const double v = realIn(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(back), CFIndex(i)));
            EXPECT_EQ(v, values[i]) << i;
            EXPECT_EQ(std::signbit(v), std::signbit(values[i])) << i;
        }
        CFRelease(back);
        // What an earlier build wrote under the comma locale.
        CFTypeRef earlier = readBytes(plist("<real>48000,5</real>"), why);
        ASSERT_NE(earlier, nullptr) << why;
        EXPECT_EQ(realIn(earlier), 48000.5);
        CFRelease(earlier);
    }
    CFRelease(array);
}

// A refusal quotes at most a short prefix of the offending text (a damaged file may hold megabytes of it), cut
// between characters so the message stays text.
TEST(CFPropertyList, RefusalsQuoteAShortPrefixOfTheOffendingText)
{
    std::string nestedUnits;
    for (int i = 0; i < 1000; ++i)
        nestedUnits += "<?utf16 ";
    std::string umlauts;
    for (int i = 0; i < 100; ++i)
        umlauts += "\xC3\xA4";
    struct Case {
        std::string body;
        const char* start; // the reason and the start of the quote
    };
    const Case cases[] = {
        { "<integer>" + std::string(10000, '9') + "</integer>", "bad integer '9999" },
        { "<real>" + std::string(10000, 'x') + "</real>", "bad real 'xxxx" },
        { "<real>1" + umlauts + "</real>", "bad real '1\xC3\xA4" },
        { "<string>" + nestedUnits + "0001?></string>", "bad character unit '<?utf16 <?utf16" },
        { "<" + std::string(5000, 'e') + "/>", "unknown element 'eeee" },
    };
    for (const Case& c : cases) {
        std::string why;
        CFDataRef data = dataOf(plist(c.body));
        CFStringRef error = nullptr;
        EXPECT_EQ(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, &error), nullptr) << c.start;
        CFRelease(data);
        ASSERT_NE(error, nullptr) << c.start;
        const std::string message = platform::toUTF8(error);
        CFRelease(error);
        EXPECT_EQ(message.rfind(c.start, 0), 0u) << message;
        EXPECT_LT(message.size(), 100u) << message;
    }
}
