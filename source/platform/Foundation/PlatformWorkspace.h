#pragma once
// Stand-in for NSWorkspace: showing folders and opening files through the
// desktop's opener (xdg-open), started directly with an argument vector.
#include <string>

namespace platform {

class URL;

/** Shows a folder in the file manager. With a file given, its folder opens (the opener cannot select an item). [main] False when no opener can be started. */
bool selectFile(const std::string& file, const std::string& rootFolder);

/** Opens a URL with the application the desktop associates with it. [main] False when no opener can be started. */
bool openURL(const URL& url);

} // namespace platform
