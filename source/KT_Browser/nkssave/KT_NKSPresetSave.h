#pragma once
// Saving the engine's current preset as an NKS file (".nksf" for an
// instrument, ".nksfx" for an effect): the sound information from the
// preset's meta block and the tags description's NKS mapping, the controller
// pages from the engine's controller layout, the plug-in's id, and as state
// the engine's state text behind a "#pgm=" line, with the preset's folder
// values hidden while the state is taken. The preset list's NKS save calls
// this. Runs on the editor's main thread.

#include <string>

class ControllerAssignmentChunk;
class KT_View_Interface;

namespace KT_Tags {
class Description;
}

namespace KT_NKSPresetSave {

/** The NKS file extension of a plug-in: ".nksf" for an instrument, ".nksfx" for an effect. [any] */
const char* extensionFor(bool instrument);

/** The controller pages of the running plug-in (asked with 5 and 8) as an NKS controller chunk; an empty
    chunk without an engine. [main] Throws what the chunk throws for a page of more than eight parameters. */
ControllerAssignmentChunk makeControllerAssignments(KT_View_Interface& view);

/** Writes the NKS file of the engine's current state under targetPath, named presetName; tags (may be
    null: no mapped types or modes) gives the NKS kind, version and mapping. The folder values "PFold" and
    "DFold" of "PCore" are empty in the saved state and restored afterwards, also on failure. False, with
    "Saving preset failed!" and the reason logged, when the NKS layer refuses or the file cannot be
    written (an existing file then stays), and when the plug-in has no definition record. [main] */
bool saveNKSPreset(KT_View_Interface& view, const char* moduleName, const std::string& presetName,
                   const std::string& targetPath, const KT_Tags::Description* tags);

} // namespace KT_NKSPresetSave
