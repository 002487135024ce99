#pragma once
// Stand-in for NSSearchPathForDirectoriesInDomains: the standard folders of a
// domain, mapped to the XDG base directories (see README.md).
#include <string>
#include <vector>

namespace platform {

enum class SearchPathDirectory { Library, ApplicationSupport, Desktop, Downloads, Documentation };
// All: the user's folder, then every machine-wide one, in the order they are searched.
enum class SearchPathDomain { User, Local, Network, All };

/** The standard folders of a kind in a domain, best first; empty when the domain has none. [any] Never throws. */
std::vector<std::string> searchPathForDirectories(SearchPathDirectory directory, SearchPathDomain domain);

/** The user's home folder: $HOME, else the password database's entry; empty when neither is known. [any] */
std::string homeFolder();

} // namespace platform
