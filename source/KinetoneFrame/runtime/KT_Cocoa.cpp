/*
 * Stateless conversions between system strings or URLs and the framework's UTF-8 text, plus a name
 * comparison.
 */
#include "KT_Cocoa.h"

#include "KT_Unicode.h"
#include "PlatformStringCompare.h"

#include <vector>

namespace KT_Cocoa {

std::string urlToPath(const platform::URL& url)
{
    return url.path().value_or(std::string());
}

platform::URL pathToURL(const std::string& path, std::optional<bool> isDirectory)
{
    return platform::URL::fileURLWithPath(path, isDirectory);
}

std::string toString(CFStringRef string)
{
    if (!string)
        return {};
    const CFRange all{0, CFStringGetLength(string)};
    CFIndex bytes = 0;
    // Without a buffer this call only measures; fewer converted units than asked for means part of
    // the string has no UTF-8 form.
    if (CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &bytes) != all.length)
        return {};
    // The extra byte stays zero and ends the text, because toNFC is handed a pointer without a
    // length.
    std::vector<UInt8> utf8(size_t(bytes) + 1, 0);
    CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, utf8.data(), bytes, &bytes);
    return KT_STD::toNFC(reinterpret_cast<const char*>(utf8.data()));
}

int localizedCompare(const std::string& a, const std::string& b)
{
    using namespace platform;
    return compareStrings(a, b, kCaseInsensitive | kNumeric | kWidthInsensitive | kForcedOrdering);
}

} // namespace KT_Cocoa
