#pragma once
// Proposing and cleaning file names: a free name in a folder (by a counter in
// the name or by the caller's naming rule), folder + name + extension, and the
// characters a file name must not hold.

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace KT_STD {

/** folder/firstName when that is free, else folder/nameRule(n) for the first free n from start to 9999.
    [any] Never throws: no free name, a start above 9999 or a file-system error logs
    "ERROR[KT_STD::uniquePath(folder,firstName)]: ..." and gives nothing. */
std::optional<boost::filesystem::path> uniquePath(const std::string& folder, const std::string& firstName,
                                                const std::function<std::string(int)>& nameRule, int start);

/** The first free folder/(prefix + counter + extension), counting on from the counter that ends name after
    its last separator ("Take 007" -> "Take 008", zero padding kept) or from start when it has none
    ("My Preset" -> "My Preset 2"); the name comes back unchanged while still free. The prefix is cut from
    its end until the text is shorter than maxLength (SIZE_MAX: no limit).
    [any] Logs and returns an empty path when the counter and extension alone reach maxLength;
    throws boost::filesystem::filesystem_error when the folder cannot be examined. */
boost::filesystem::path nextFreeName(const std::string& folder, const std::string& name, size_t maxLength,
                                   const std::string& extension, char separator, int start);

/** folder/(name + "." + extension), with no second dot when the extension starts with one. [any] */
boost::filesystem::path makeFilePath(const boost::filesystem::path& folder, const std::string& name,
                                   const std::string& extension);

/** False when name holds any of  " % * / : < = > ? \ |  (an empty name is valid). [any] */
bool isValidFileName(const std::string& name);

/** Copy of name with each character that isValidFileName refuses replaced by a space. [any] */
std::string makeValidFileName(const std::string& name);

} // namespace KT_STD
