#include "CFPropertyList.h"

#include "CFArray.h"
#include "CFBinaryPropertyList.h"
#include "CFDictionary.h"
#include "CFNumber.h"

#include <expat.h>
#include <utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                     "<plist version=\"1.0\">\n";
constexpr std::string_view kXmlTail = "</plist>\n";

constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What XML 1.0 text cannot hold at all (control characters other than tab, line feed and carriage return, lone
// surrogates, U+FFFE and U+FFFF) a binary list or a program may still put in a string. Such a unit is written as
// a processing instruction, which keeps the text well-formed for every XML reader and which ours reads back as
// the unit; a carriage return is written as a reference, which no reader turns into a line feed.
constexpr const char* kUnitTarget = "utf16";

bool xmlCanHold(uint32_t unit)
{
    return unit == 0x09 || unit == 0x0A || unit == 0x0D || (unit >= 0x20 && unit < 0xD800)
        || (unit >= 0xE000 && unit <= 0xFFFD);
}

bool isHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool isLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

void unitInto(std::string& out, uint32_t unit)
{
    constexpr const char* kHex = "0123456789ABCDEF";
    out += "<?";
    out += kUnitTarget;
    out += ' ';
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
    out += "?>";
}

// Numbers are written and read the same whatever the process's locale: hosts set LC_NUMERIC from the user's
// desktop, and a list written under one locale is read under another.
std::string integerText(long long value)
{
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// The shortest text that reads back to the same double; "nan", "+infinity" and "-infinity" for the others.
std::string realText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What precedes the digits: leading white space and a sign, as the readers of earlier builds skipped them. False
// when a second sign follows (from_chars would take a minus after a plus).
bool skipLead(std::string_view& text, bool& negative)
{
    while (!text.empty() && isCSpace(text.front()))
        text.remove_prefix(1);
    negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return !text.empty() && text.front() != '+' && text.front() != '-';
}

bool parseInteger(std::string_view text, long long& out)
{
    bool negative = false;
    if (!skipLead(text, negative))
        return false;
    // The digits with their minus, so the most negative value still fits.
    const char* begin = negative ? text.data() - 1 : text.data();
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A real as any build wrote it: the shortest form, "%.17g" under the C locale or under a locale whose decimal
// point is a comma ("0,5", which earlier builds wrote there), "nan" and "infinity" with a sign, in any case, and
// hexadecimal after "0x". Nothing may follow; a value beyond the range of a double is refused.
bool parseReal(std::string_view text, double& out)
{
    bool negative = false;
    if (!skipLead(text, negative))
        return false;
    auto format = std::chars_format::general;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
        if (text.front() == '+' || text.front() == '-')
            return false;
    }
    const auto whole = [&](std::string_view digits) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out, format);
        return ec == std::errc() && end == digits.data() + digits.size();
    };
    if (!whole(text)) {
        const size_t comma = text.find(',');
        if (format != std::chars_format::general || comma == std::string_view::npos
            || text.find(',', comma + 1) != std::string_view::npos || text.find('.') != std::string_view::npos)
            return false;
        std::string dotted(text);
        dotted[comma] = '.';
        if (!whole(dotted))
            return false;
    }
    if (negative)
        out = -out;
    return true;
}

// Offending text in a refusal: at most a short prefix (a damaged file may hold megabytes of it), cut between
// characters.
std::string quoted(std::string_view text)
{
    constexpr size_t kMax = 32;
    std::string out = "'";
    if (text.size() <= kMax)
        return out.append(text).append("'");
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return out.append(text.substr(0, cut)).append("...' (").append(std::to_string(text.size())).append(" bytes)");
}

void escapeInto(std::string& out, CFStringRef string)
{
    const CFIndex length = CFStringGetLength(string);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(string, CFRange { 0, length }, units.data());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (isHighSurrogate(cp) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (!xmlCanHold(cp)) {
            unitInto(out, cp);
            continue;
        }
        switch (cp) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\r': out += "&#13;"; break;
        default: utf8::unchecked::append(cp, std::back_inserter(out));
        }
    }
}

// Files of earlier builds hold such units raw, which expat refuses. In text of a single-byte-based encoding
// (UTF-8, ASCII, Latin-1) a byte below 0x20 is always that character, never part of another, so each becomes the
// processing instruction the writer now uses; text of a wider encoding is left as it is. Empty when nothing
// needs mending.
std::string mendRawUnits(const UInt8* bytes, size_t size)
{
    const bool wide = size < 2 || bytes[0] == 0 || bytes[1] == 0 || (bytes[0] == 0xFE && bytes[1] == 0xFF)
        || (bytes[0] == 0xFF && bytes[1] == 0xFE);
    const auto raw = [](UInt8 b) { return b < 0x20 && !xmlCanHold(b); };
    if (wide || std::none_of(bytes, bytes + size, raw))
        return {};
    std::string out;
    out.reserve(size + 64);
    for (size_t i = 0; i < size; ++i) {
        if (raw(bytes[i]))
            unitInto(out, bytes[i]);
        else
            out += char(bytes[i]);
    }
    return out;
}

void base64Into(std::string& out, const UInt8* bytes, CFIndex length, const std::string& indent)
{
    std::string line;
    for (CFIndex i = 0; i < length; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < length ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? bytes[i + 2] : 0;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        line += kBase64[(v >> 18) & 63];
        line += kBase64[(v >> 12) & 63];
        line += i + 1 < length ? kBase64[(v >> 6) & 63] : '=';
        line += i + 2 < length ? kBase64[v & 63] : '=';
        if (line.size() >= 68) {
            out += indent + line + "\n";
            line.clear();
        }
    }
    if (!line.empty())
        out += indent + line + "\n";
}

bool decodeBase64(const std::string& text, std::vector<UInt8>& out)
{
    uint32_t acc = 0;
    int bits = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const char* p = std::strchr(kBase64, c);
        if (!p || c == 0 || padding > 0)
            return false;
        acc = (acc << 6) | static_cast<uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<UInt8>((acc >> bits) & 0xFF));
        }
    }
    return padding <= 2;
}

std::string numberElement(CFNumberRef number)
{
    if (CFNumberIsFloatType(number)) {
        double d = 0;
        CFNumberGetValue(number, kCFNumberDoubleType, &d);
        return "<real>" + realText(d) + "</real>";
    }
    long long v = 0;
    CFNumberGetValue(number, kCFNumberLongLongType, &v);
    return "<integer>" + integerText(v) + "</integer>";
}

std::string booleanElement(CFBooleanRef boolean)
{
    return CFBooleanGetValue(boolean) ? "<true/>" : "<false/>";
}

// Throws std::runtime_error for what cannot be written, and for what no reader would take back.
void writeValue(std::string& out, CFTypeRef value, int depth)
{
    if (depth >= kPropertyListMaxDepth)
        throw std::runtime_error("nested deeper than " + std::to_string(kPropertyListMaxDepth) + " levels");
    const std::string indent(static_cast<size_t>(depth), '\t');
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFDictionaryGetTypeID()) {
        auto dict = static_cast<CFDictionaryRef>(value);
        const CFIndex count = CFDictionaryGetCount(dict);
        if (count == 0) {
            out += indent + "<dict/>\n";
            return;
        }
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
        out += indent + "<dict>\n";
        for (CFIndex i = 0; i < count; ++i) {
            if (CFGetTypeID(keys[i]) != CFStringGetTypeID())
                throw std::runtime_error("dictionary key is not a string");
            out += indent + "\t<key>";
            escapeInto(out, static_cast<CFStringRef>(keys[i]));
            out += "</key>\n";
            writeValue(out, values[i], depth + 1);
        }
        out += indent + "</dict>\n";
    } else if (type == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(value);
        if (CFArrayGetCount(array) == 0) {
            out += indent + "<array/>\n";
            return;
        }
        out += indent + "<array>\n";
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
            writeValue(out, CFArrayGetValueAtIndex(array, i), depth + 1);
        out += indent + "</array>\n";
    } else if (type == CFStringGetTypeID()) {
        out += indent + "<string>";
        escapeInto(out, static_cast<CFStringRef>(value));
        out += "</string>\n";
    } else if (type == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(value);
        out += indent + "<data>\n";
        base64Into(out, CFDataGetBytePtr(data), CFDataGetLength(data), indent);
        out += indent + "</data>\n";
    } else if (type == CFNumberGetTypeID()) {
        out += indent + numberElement(static_cast<CFNumberRef>(value)) + "\n";
    } else if (type == CFBooleanGetTypeID()) {
        out += indent + booleanElement(static_cast<CFBooleanRef>(value)) + "\n";
    } else {
        throw std::runtime_error("object of a kind a property list cannot hold");
    }
}

constexpr uint64_t len(std::string_view text)
{
    return text.size();
}

// What writeValue writes for a value: at depth d it takes base + d * lines bytes, every line it writes carrying
// d tabs more than at depth 0. Each object is measured once, however often a list shares it, so a list that
// would write gigabytes is measured in the time of its objects. Keep in step with writeValue.
class XmlMeasure {
public:
    struct Size {
        uint64_t base = 0;
        uint64_t lines = 0;
    };

    Size of(CFTypeRef value)
    {
        if (const auto known = mSizes.find(value); known != mSizes.end())
            return known->second;
        Size size;
        const CFTypeID type = CFGetTypeID(value);
        if (type == CFDictionaryGetTypeID()) {
            const auto dict = static_cast<CFDictionaryRef>(value);
            std::vector<const void*> keys(size_t(CFDictionaryGetCount(dict))), values(keys.size());
            CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
            size = keys.empty() ? Size { len("<dict/>\n"), 1 } : Size { len("<dict>\n") + len("</dict>\n"), 2 };
            for (size_t i = 0; i < keys.size(); ++i) {
                if (CFGetTypeID(keys[i]) != CFStringGetTypeID())
                    continue;
                size.base = saturatingAdd(size.base, len("\t<key>") + len("</key>\n") + escaped(keys[i]));
                size.lines = saturatingAdd(size.lines, 1);
                add(size, of(values[i]));
            }
        } else if (type == CFArrayGetTypeID()) {
            const auto array = static_cast<CFArrayRef>(value);
            const CFIndex count = CFArrayGetCount(array);
            size = count == 0 ? Size { len("<array/>\n"), 1 } : Size { len("<array>\n") + len("</array>\n"), 2 };
            for (CFIndex i = 0; i < count; ++i)
                add(size, of(CFArrayGetValueAtIndex(array, i)));
        } else if (type == CFStringGetTypeID()) {
            size = { len("<string>") + len("</string>\n") + escaped(value), 1 };
        } else if (type == CFDataGetTypeID()) {
            const auto data = static_cast<CFDataRef>(value);
            std::string text;
            base64Into(text, CFDataGetBytePtr(data), CFDataGetLength(data), "");
            size = { len("<data>\n") + len("</data>\n") + text.size(),
                     2 + uint64_t(std::count(text.begin(), text.end(), '\n')) };
        } else if (type == CFNumberGetTypeID()) {
            size = { numberElement(static_cast<CFNumberRef>(value)).size() + 1, 1 };
        } else if (type == CFBooleanGetTypeID()) {
            size = { booleanElement(static_cast<CFBooleanRef>(value)).size() + 1, 1 };
        }
        mSizes.emplace(value, size);
        return size;
    }

private:
    // A child is written one level deeper than its container: one more tab on each of its lines.
    static void add(Size& container, Size child)
    {
        container.base = saturatingAdd(container.base, saturatingAdd(child.base, child.lines));
        container.lines = saturatingAdd(container.lines, child.lines);
    }

    uint64_t escaped(CFTypeRef string)
    {
        if (const auto known = mEscaped.find(string); known != mEscaped.end())
            return known->second;
        std::string text;
        escapeInto(text, static_cast<CFStringRef>(string));
        mEscaped.emplace(string, text.size());
        return text.size();
    }

    std::unordered_map<CFTypeRef, Size> mSizes;
    std::unordered_map<CFTypeRef, uint64_t> mEscaped;
};

void setError(CFStringRef* error, const std::string& text)
{
    if (error)
        *error = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// The reader builds the tree on a stack of open containers; every finished
// value goes into the container on top (a dictionary takes it under the key
// read last).
struct Reader {
    struct Open {
        CFTypeRef container; // dictionary or array, owned here until attached
        std::vector<UniChar> pendingKey;
        bool hasKey = false;
    };
    XML_Parser parser = nullptr;
    std::vector<Open> stack;
    std::string text;           // the open text element's UTF-8 text since the last unit it holds
    std::vector<UniChar> units; // a string's or key's text before that, with its units
    bool inPlist = false;
    bool collecting = false;
    bool collectingString = false; // the text element is a string, key or date, which may hold units
    CFTypeRef root = nullptr;
    std::string failure;
    int depth = 0;

    ~Reader()
    {
        for (auto& o : stack)
            CFRelease(o.container);
        CFRelease(root);
    }

    void fail(const std::string& why)
    {
        if (failure.empty())
            failure = why;
        XML_StopParser(parser, XML_FALSE);
    }

    // Takes over one reference of value.
    void attach(CFTypeRef value)
    {
        if (!value) {
            fail("bad value");
            return;
        }
        if (stack.empty()) {
            if (root) {
                CFRelease(value);
                fail("more than one top-level value");
                return;
            }
            root = value;
            return;
        }
        Open& top = stack.back();
        if (CFGetTypeID(top.container) == CFDictionaryGetTypeID()) {
            if (!top.hasKey) {
                CFRelease(value);
                fail("dictionary value without a key");
                return;
            }
            CFStringRef key = CFStringCreateWithCharacters(nullptr, top.pendingKey.data(),
                                                           static_cast<CFIndex>(top.pendingKey.size()));
            CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(top.container)),
                                 key, value);
            CFRelease(key);
            top.hasKey = false;
        } else {
            CFArrayAppendValue(const_cast<CFMutableArrayRef>(static_cast<CFArrayRef>(top.container)), value);
        }
        CFRelease(value);
    }

    // Moves the text collected since the last unit onto units; false (and failed) when it is no UTF-8.
    bool flushText()
    {
        if (!utf8::is_valid(text.begin(), text.end())) {
            fail("text that is not UTF-8");
            return false;
        }
        utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(units));
        text.clear();
        return true;
    }

    // The whole text of the string, key or date that ends; empty after a failure.
    std::vector<UniChar> collectedUnits()
    {
        if (!flushText())
            return {};
        return std::move(units);
    }

    void unit(const char* target, const char* data)
    {
        // Other instructions, and units between elements, are no part of any value.
        if (failed() || !collecting || std::strcmp(target, kUnitTarget) != 0)
            return;
        if (!collectingString)
            return fail("a character unit in a value that is not text");
        const std::string_view digits(data);
        uint32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF)
            return fail("bad character unit " + quoted(digits));
        if (flushText())
            units.push_back(static_cast<UniChar>(value));
    }

    // After a failure expat still reports the end of an empty element whose start failed (and the
    // elements it had buffered); nothing after the first failure may touch the tree.
    bool failed() const { return !failure.empty(); }

    Open* openDictionary()
    {
        if (stack.empty() || CFGetTypeID(stack.back().container) != CFDictionaryGetTypeID())
            return nullptr;
        return &stack.back();
    }

    void start(const char* name)
    {
        ++depth;
        if (failed())
            return;
        // The plist element holds the top value: each value's level is its element's depth less one.
        if (depth - 1 > kPropertyListMaxDepth) {
            fail("nested too deeply");
            return;
        }
        const std::string n = name;
        if (collecting) {
            fail("element inside a text element");
            return;
        }
        if (n == "plist") {
            if (inPlist || root)
                fail("misplaced plist element");
            inPlist = true;
            return;
        }
        if (!inPlist) {
            fail("not a property list");
            return;
        }
        if (n == "dict") {
            stack.push_back(Open { CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr), {}, false });
        } else if (n == "array") {
            stack.push_back(Open { CFArrayCreateMutable(nullptr, 0, nullptr), {}, false });
        } else if (n == "key") {
            Open* dict = openDictionary();
            if (!dict)
                return fail("key outside a dictionary");
            if (dict->hasKey)
                return fail("key without a value");
            collecting = true;
            collectingString = true;
            text.clear();
            units.clear();
        } else if (n == "string" || n == "data" || n == "integer" || n == "real" || n == "date") {
            collecting = true;
            collectingString = n == "string" || n == "date";
            text.clear();
            units.clear();
        } else if (n == "true" || n == "false") {
            // Attached at their end.
        } else {
            fail("unknown element " + quoted(n));
        }
    }

    void end(const char* name)
    {
        --depth;
        const std::string n = name;
        collecting = false;
        if (failed())
            return;
        if (n == "plist") {
            inPlist = false;
        } else if (n == "dict" || n == "array") {
            if (stack.empty())
                return fail("unbalanced container");
            Open open = stack.back();
            stack.pop_back();
            if (open.hasKey) {
                CFRelease(open.container);
                return fail("key without a value");
            }
            attach(open.container);
        } else if (n == "key") {
            Open* dict = openDictionary();
            if (!dict)
                return fail("key outside a dictionary");
            dict->pendingKey = collectedUnits();
            dict->hasKey = true;
        } else if (n == "string" || n == "date") {
            const std::vector<UniChar> string = collectedUnits();
            if (!failed())
                attach(CFStringCreateWithCharacters(nullptr, string.data(), static_cast<CFIndex>(string.size())));
        } else if (n == "data") {
            std::vector<UInt8> bytes;
            if (!decodeBase64(text, bytes))
                return fail("bad base64 data");
            attach(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
        } else if (n == "integer") {
            long long v = 0;
            if (!parseInteger(text, v))
                return fail("bad integer " + quoted(text));
            attach(CFNumberCreate(nullptr, kCFNumberLongLongType, &v));
        } else if (n == "real") {
            double v = 0;
            if (!parseReal(text, v))
                return fail("bad real " + quoted(text));
            attach(CFNumberCreate(nullptr, kCFNumberDoubleType, &v));
        } else if (n == "true") {
            attach(CFRetain(kCFBooleanTrue));
        } else if (n == "false") {
            attach(CFRetain(kCFBooleanFalse));
        }
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char**) { static_cast<Reader*>(self)->start(name); }
    static void onEnd(void* self, const XML_Char* name) { static_cast<Reader*>(self)->end(name); }
    static void onText(void* self, const XML_Char* s, int len)
    {
        auto* r = static_cast<Reader*>(self);
        if (r->collecting)
            r->text.append(s, static_cast<size_t>(len));
    }
    static void onInstruction(void* self, const XML_Char* target, const XML_Char* data)
    {
        static_cast<Reader*>(self)->unit(target, data);
    }
    static void onEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<Reader*>(self)->fail("entity declarations are not accepted");
    }
};

} // namespace

uint64_t propertyListXmlSize(CFTypeRef plist)
{
    XmlMeasure measure;
    return saturatingAdd(len(kXmlHead) + len(kXmlTail), measure.of(plist).base);
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef plist, CFPropertyListFormat format,
                                   CFOptionFlags, CFStringRef* error)
{
    if (format != kCFPropertyListXMLFormat_v1_0 || !plist) {
        setError(error, "only XML property lists of an object can be written");
        return nullptr;
    }
    std::string out(kXmlHead);
    try {
        writeValue(out, plist, 0);
    } catch (const std::exception& e) {
        setError(error, e.what());
        return nullptr;
    }
    out += kXmlTail;
    return CFDataCreate(alloc, reinterpret_cast<const UInt8*>(out.data()), static_cast<CFIndex>(out.size()));
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFStringRef* error)
{
    if (!data || CFDataGetLength(data) == 0) {
        setError(error, "no data");
        return nullptr;
    }
    if (isBinaryPropertyList(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)))) {
        std::string why;
        CFTypeRef root = readBinaryPropertyList(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)), why);
        if (!root)
            setError(error, why);
        else if (format)
            *format = kCFPropertyListBinaryFormat_v1_0;
        return root;
    }
    Reader reader;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                                  XML_ParserFree);
    if (!parser) {
        setError(error, "out of memory");
        return nullptr;
    }
    reader.parser = parser.get();
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), Reader::onStart, Reader::onEnd);
    XML_SetCharacterDataHandler(parser.get(), Reader::onText);
    XML_SetEntityDeclHandler(parser.get(), Reader::onEntityDecl);
    XML_SetProcessingInstructionHandler(parser.get(), Reader::onInstruction);
    const std::string mended = mendRawUnits(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)));
    const auto status = mended.empty()
        ? XML_Parse(parser.get(), reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                    static_cast<int>(CFDataGetLength(data)), XML_TRUE)
        : XML_Parse(parser.get(), mended.data(), static_cast<int>(mended.size()), XML_TRUE);
    if (status != XML_STATUS_OK || !reader.failure.empty() || !reader.root || !reader.stack.empty()) {
        std::string why = reader.failure;
        if (why.empty() && status != XML_STATUS_OK)
            why = std::string("XML error at line ") + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": "
                + XML_ErrorString(XML_GetErrorCode(parser.get()));
        if (why.empty())
            why = "no property list value";
        setError(error, why);
        return nullptr;
    }
    if (format)
        *format = kCFPropertyListXMLFormat_v1_0;
    CFTypeRef root = reader.root;
    reader.root = nullptr;
    return root;
}
