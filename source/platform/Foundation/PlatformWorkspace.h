#pragma once
// Stand-in for NSWorkspace: showing folders and opening files through the
// desktop's opener (xdg-open), selecting an item through the file manager's
// org.freedesktop.FileManager1 service (gdbus), and editing a text file. Every
// program is started directly with an argument vector, never through a shell.
#include <string>

namespace platform {

class URL;

/** Shows a folder in the file manager. With a file given and a session bus, the file manager's
    org.freedesktop.FileManager1.ShowItems selects it in its folder (through gdbus); where no one offers that
    service, or without gdbus, the folder opens. [main] False when nothing can be started. */
bool selectFile(const std::string& file, const std::string& rootFolder);

/** Opens a URL with the application the desktop associates with it. [main] False when no opener can be started. */
bool openURL(const URL& url);

/** Opens a text file for editing: with a desktop (DISPLAY or WAYLAND_DISPLAY) and xdg-open, the editor the
    desktop associates with it; without xdg-open, $VISUAL (else $EDITOR: a program and its options) in the
    desktop's terminal (x-terminal-emulator, else xterm). [main] False when neither can be started. */
bool openTextFileForEditing(const std::string& path);

} // namespace platform
