#pragma once
// Conversions between the framework's types and the system's strings and
// URLs. (The image made from a framework graphic belongs to the drawing layer.)
#include "CFString.h"
#include "PlatformURL.h"

#include <optional>
#include <string>

namespace KT_Cocoa {

/** The path of a file URL with its percent escapes removed (folder URLs keep their trailing "/"). [main] Empty for a URL that is not a file URL. */
std::string urlToPath(const platform::URL& url);

/** A file URL for a path; with isDirectory absent the file system decides whether it names a folder. [main] Empty URL for an empty path. */
platform::URL pathToURL(const std::string& path, std::optional<bool> isDirectory = std::nullopt);

/** A system string as UTF-8 in normalisation form C. [main] Empty for null or when it gives no UTF-8. */
std::string toString(CFStringRef string);

/** Compares two UTF-8 texts the way the Finder orders names (case-insensitive, digit runs by value, width-insensitive, forced ordering): negative, 0 or positive. [any] */
int localizedCompare(const std::string& a, const std::string& b);

} // namespace KT_Cocoa
