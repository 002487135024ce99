#pragma once
// Stand-in for NSProcessInfo and NSLocale: the process's name, the system's
// version text and the user's language.
#include <string>

namespace platform {

/** The process's name (/proc/self/comm); empty when unreadable. [any] */
std::string processName();

/** The operating system's version for people: "<PRETTY_NAME of /etc/os-release> (<kernel release>)". [any] Never empty: falls back to uname. */
std::string operatingSystemVersionString();

/** The user's language code from LC_ALL, LC_MESSAGES, LANG (first one set): "de_DE.UTF-8" gives "de", "C" and "POSIX" give "en"; empty when none is set. [any] */
std::string currentLanguageCode();

} // namespace platform
