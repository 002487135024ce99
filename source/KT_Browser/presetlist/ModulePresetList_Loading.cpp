// Loading preset files of every supported format into the engine, the binary
// state file (".tfx", a 56-byte big-endian header before the state text), and
// writing a state to a file. Files are outside input: every offset and size is
// checked against the file, a refused file changes nothing in the engine, and
// a write replaces the old file whole or not at all.

#include "ModulePresetList.h"

#include "KT_DialogFrontEnd.h"
#include "KT_Exec.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PluginDefinition.h"
#include "KT_PresetFileState.h"
#include "KT_ProcessDescription.h"
#include "KT_TuningTable.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"
#include "KT_Dialog.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr size_t kStateFileHeader = 56;
// Packs four letters with the first in the top byte, so that the value compares directly with
// readBE32(): "ABCD" becomes 0x41424344. The array size 5 counts the ending zero, so a literal of
// another length does not compile. The casts through uint8_t keep a negative char from filling the
// upper bits.
constexpr uint32_t fourCC(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8
        | uint32_t(uint8_t(c[3]));
}
constexpr uint32_t kStateManufacturer = fourCC("ZEvA");
constexpr uint32_t kStateProduct = fourCC("yVrn");
constexpr uint32_t kStateChunkID = fourCC("y-zo");
constexpr const char* kDefaultWebAddress = "https://y-zo.example";

// The caller has to make sure that four bytes are there. The bytes 00 00 01 2C give 300. Widening
// before the shift matters, as a byte would otherwise be shifted as a signed int.
uint32_t readBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The extension from the file name's last dot; empty without one.
std::string fileExtension(const std::string& path)
{
    // Taking the file name first keeps a dot in a directory from counting: "a.b/c" has no
    // extension. Unlike the library's extension(), a file named just ".fxp" yields ".fxp".
    const std::string name = fs::path(path).filename().string();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

void logText(KT_LogLevel level, const std::string& text)
{
    // The text goes in as an argument and not as the format, since a path in it may contain a
    // percent sign.
    debugPrint(level, "%s", text.c_str());
}

// Only one outdated-preset message waits in the job list at a time.
const int kOutdatedJobTag = 0;

} // namespace

// Called by the loaders before they open a file. A missing file also has a side effect: it marks
// the folder tree for a rebuild.
bool ModulePresetList::presetFileExists(const std::string& path)
{
    std::error_code ec;
    // status() follows links, so a link with no target counts as not existing here, while
    // symlink_status() below still sees the link.
    if (fs::exists(fs::status(path, ec)))
        return true;
    // A link whose target is gone is the user's business; a missing file means the tree is out of date.
    if (!fs::is_symlink(fs::symlink_status(path, ec)))
        folderRebuildNeeded = true;
    return false;
}

// The common last step of the loaders that restore a state. It turns down what the engine call
// cannot take, so a loader may pass on an empty result without a test of its own. The bytes are
// borrowed and have to stay valid until it returns.
bool ModulePresetList::handStateToEngine(const uint8_t* bytes, size_t size, const std::string& path)
{
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return false;
    if (!bytes || size == 0) {
        logText(KT_LogLevel::error, fmt::format("ERROR: no state to load in '{}'.", path));
        return false;
    }
    // setStateInfo() takes the size as an int, so a larger value would not survive the cast below.
    if (size > size_t(INT_MAX)) {
        logText(KT_LogLevel::error, fmt::format("ERROR: state of '{}' too large.", path));
        return false;
    }
    return vi->setStateInfo(bytes, int(size), moduleName.c_str()); // a refusal the engine logged
}

// Picks the loader by extension and reports success only if the engine took the state. The
// comparison is exact, upper and lower case included, and an unknown extension returns false
// without a message.
bool ModulePresetList::loadPluginPresetFile(const std::string& path)
{
    const std::string extension = fileExtension(path);
    bool loaded = false;
    if (extension == ".z2i")
        loaded = loadZ2IFile(path);
    else if (extension == ".fxp")
        loaded = loadFXPFile(path);
    else if (extension == ".vstpreset")
        loaded = loadVSTPresetFile(path);
    else if (extension == ".nksf" || extension == ".nksfx")
        loaded = loadNKSFile(path);
    else if (extension == ".aupreset")
        loaded = loadAUPresetFile(path);
    else if (extension == ".tfx")
        loaded = loadBinaryStateFile(path);
    // Only a loaded preset names itself to the engine: the host stores the name with the state it has.
    if (loaded) {
        // For "Pad.v2.fxp" the stem is "Pad.v2" and the extension ".fxp", so only the part after
        // the last dot is cut from the name.
        const std::string stem = fs::path(path).stem().string();
        sendPresetNameToAudioMan(&stem, &extension);
        sendPresetFolderToAudioMan();
    }
    return loaded;
}

// For formats whose file is nothing but the state. The failure text is used as a printf format and
// needs exactly one %s, which receives the exception's message.
bool ModulePresetList::loadWholeFile(const std::string& path, const char* failure)
{
    if (!presetFileExists(path))
        return false;
    try {
        // The engine reads straight from this object's bytes, so it has to live until
        // handStateToEngine() returns.
        const KT_FileView::FileMap file(path);
        return handStateToEngine(file.begin(), size_t(file.size()), path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, failure, e.what());
        return false;
    }
}

bool ModulePresetList::loadZ2IFile(const std::string& path)
{
    return loadWholeFile(path, "exception while trying to load z2i file: %s");
}

bool ModulePresetList::loadFXPFile(const std::string& path)
{
    if (!presetFileExists(path))
        return false;
    try {
        const KT_FileView::FileMap file(path);
        // No result means that the file ends before the state could be located; the engine has not
        // been touched by then.
        const auto state = KT_PresetFileState::fxpState(file.begin(), size_t(file.size()));
        if (!state) {
            logText(KT_LogLevel::error, fmt::format("ERROR: '{}' is too short for a program file.", path));
            return false;
        }
        return handStateToEngine(state->data, state->size, path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "exception while trying to load VST2/fxp file: %s", e.what());
        return false;
    }
}

// Loads the component state. A controller state is mentioned in the log but not handed to the
// engine.
bool ModulePresetList::loadVSTPresetFile(const std::string& path)
{
    if (!presetFileExists(path))
        return false;
    try {
        const KT_FileView::FileMap file(path);
        const KT_PresetFileState::VstPreset preset
            = KT_PresetFileState::vstPresetState(file.begin(), size_t(file.size()));
        debugPrint("loading .vstpreset...");
        // This alone does not stop the load; whether a component chunk was found decides that
        // further down.
        if (!preset.listRead)
            debugPrint(KT_LogLevel::error, "loading failed obviously.");
        if (preset.controllerSize) {
            debugPrint("loading Steinberg::Vst::kControllerState...");
            // The value is cut to INT_MAX because %d prints an int. This affects the log and not
            // the load.
            debugPrint("size: %d", int(std::min<int64_t>(*preset.controllerSize, INT_MAX)));
        }
        if (!preset.componentChunk) {
            logText(KT_LogLevel::error, fmt::format("ERROR: no component state in '{}'.", path));
            return false;
        }
        debugPrint("loading Steinberg::Vst::kComponentState...");
        debugPrint("size: %d", int(std::min<size_t>(preset.componentChunk->size, INT_MAX)));
        // The chunk can be listed in the file and still be too small to hold a state, hence a
        // second test with its own message.
        if (!preset.componentState) {
            logText(KT_LogLevel::error, fmt::format("ERROR: component state of '{}' is shorter than its header.", path));
            return false;
        }
        return handStateToEngine(preset.componentState->data, preset.componentState->size, path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "exception while trying to load VST3/vstpreset file: %s", e.what());
        return false;
    }
}

bool ModulePresetList::loadNKSFile(const std::string& path)
{
    if (!presetFileExists(path))
        return false;
    try {
        // This reader takes the path and returns its own copy of the state, so no file map is
        // needed here. An empty vector is refused by handStateToEngine().
        const std::vector<uint8_t> state = KT_PresetFileState::nksState(path);
        return handStateToEngine(state.data(), state.size(), path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "exception while trying to load nksf: %s", e.what());
        return false;
    }
}

bool ModulePresetList::loadAUPresetFile(const std::string& path)
{
    if (!presetFileExists(path))
        return false;
    try {
        const KT_FileView::FileMap file(path);
        const KT_PresetFileState::AUPreset preset
            = KT_PresetFileState::auPresetState(file.begin(), size_t(file.size()));
        // Tells a file that could not be decoded from one that was decoded but holds no state.
        // Just kFound leaves the switch and goes on to the engine.
        switch (preset.status) {
        case KT_PresetFileState::AUPreset::kNotDecoded:
            if (preset.error.empty())
                debugPrint(KT_LogLevel::error, "ERROR: decoding AU preset failed.");
            else
                debugPrint(KT_LogLevel::error, "ERROR: decoding AU preset failed: '%s'.", preset.error.c_str());
            return false;
        case KT_PresetFileState::AUPreset::kNoState:
            debugPrint(KT_LogLevel::error, "ERROR: could not extract state data from AU preset.");
            return false;
        case KT_PresetFileState::AUPreset::kFound:
            break;
        }
        return handStateToEngine(preset.state.data(), preset.state.size(), path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: loading AU preset failed: %s", e.what());
        return false;
    }
}

// Looks up the definition of the plug-in that runs now by the name in its process description. The
// result can be null, so callers test it before use.
const KT_PluginDefinition* ModulePresetList::runningPluginDefinition() const
{
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return nullptr;
    KT_ProcessDescription description;
    vi->getProcessDescription(description);
    return findPluginDefinitionByName(description.sub);
}

// Checks the header fields against the file and the running plug-in before anything reaches the
// engine. A 300-byte file has to name 300 as its size, and the engine then gets the 244 bytes from
// offset 56 on.
bool ModulePresetList::loadBinaryStateFile(const std::string& path)
{
    if (!presetFileExists(path))
        return false;
    try {
        const KT_FileView::FileMap file(path);
        const uint8_t* bytes = file.begin();
        const size_t size = size_t(file.size());
        // Has to come before the table below, which reads the first 24 bytes. A file of exactly 56
        // bytes passes here, but its state is empty and handStateToEngine() refuses it.
        if (!bytes || size < kStateFileHeader) {
            logText(KT_LogLevel::error, fmt::format("Error reading {}: file shorter than its header. file: {} header: {}.", path, size,
                                kStateFileHeader));
            return false;
        }
        const KT_PluginDefinition* definition = runningPluginDefinition();
        const uint32_t runningCode = definition ? uint32_t(definition->pluginCode) : 0;
        struct Check {
            const char* what;
            // Wider than the header field so that a large file size is not cut: 4294967396 bytes
            // would otherwise look like 100.
            uint64_t expected;
            uint32_t header;
        };
        const Check checks[] = {
            { "filesize", size, readBE32(bytes) },
            { "version", 1, readBE32(bytes + 4) },
            { "manufacturer", kStateManufacturer, readBE32(bytes + 8) },
            { "product", kStateProduct, readBE32(bytes + 12) },
            { "pluginID", runningCode, readBE32(bytes + 16) },
            { "chunk ID", kStateChunkID, readBE32(bytes + 20) },
        };
        // The first mismatch ends the load, so the log names one field at most. The order of the
        // table is thus the order of the reports.
        for (const Check& check : checks) {
            if (check.expected == check.header)
                continue;
            // The size entry is recognised by its place in the table and has to remain the first
            // one, because its message is worded differently.
            if (&check == &checks[0])
                logText(KT_LogLevel::error, fmt::format("Error reading {}: filesize mismatch. file: {} header: {}.", path, size,
                                    check.header));
            else
                logText(KT_LogLevel::error, fmt::format("Error reading {}: {} mismatch. expected: {} header: {}.", path, check.what,
                                    check.expected, check.header));
            return false;
        }
        return handStateToEngine(bytes + kStateFileHeader, size - kStateFileHeader, path);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "exception while trying to load ProTools/tfx file: %s", e.what());
        return false;
    }
}

// Returns true only after the replacement went through. Empty input is turned down before the file
// is touched, so a failed state query cannot wipe a saved preset.
bool ModulePresetList::writeStateInfoFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) {
        logText(KT_LogLevel::error, fmt::format("ERROR: state of plugin empty on saving '{}'.", path));
        return false;
    }
    try {
        // The old file stays whole until the new bytes are on disk.
        std::string error;
        // The string is built with an explicit length, so zero bytes within the state are kept.
        const KT_FilesystemSupport::ReplaceResult result = KT_FilesystemSupport::replaceFile(
            path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
        // The two failures are logged apart; only the second message includes the error text from
        // replaceFile().
        if (result == KT_FilesystemSupport::ReplaceResult::notCreated) {
            logText(KT_LogLevel::error, fmt::format("ERROR: could not open state info file '{}' for writing.", path));
            return false;
        }
        if (result == KT_FilesystemSupport::ReplaceResult::notWritten) {
            logText(KT_LogLevel::error, fmt::format("ERROR: saving state info '{}': {}", path, error));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        logText(KT_LogLevel::error, fmt::format("ERROR: saving state info '{}': {}", path, e.what()));
        return false;
    }
}

// Loads the whole file as a state and then connects the module's parameters. It does not look at
// the extension and sends no preset name, unlike loadPluginPresetFile().
bool ModulePresetList::loadModulePresetFile(const std::string& path)
{
    if (!presetFileExists(path))
        return false;
    try {
        const KT_FileView::FileMap file(path);
        if (!handStateToEngine(file.begin(), size_t(file.size()), path))
            return false;
        // Needs no null test, as handStateToEngine() returns false without a view interface.
        KT_View_Interface* vi = viewInterface();
        // The module is looked up after the state is in, so the index belongs to what the engine
        // holds now. If it is not found, the load still counts as done.
        if (const KT_ModuleInfo* module = vi->findModule(moduleName.c_str()))
            vi->connectModuleParameters(module->moduleIndex);
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "Error while loading '%s': %s", path.c_str(), e.what());
        return false;
    }
}

// Sets a single parameter from the file's tuning table instead of replacing the engine's state, so
// it does not go through handStateToEngine().
bool ModulePresetList::loadTuningFile(const std::string& path)
{
    // The ID is dereferenced further down, so it has to be set before a tuning can load.
    if (!tuneParameterID) {
        debugPrint(KT_LogLevel::error, "Error can't load tuning: Tune Parameter ID not set.");
        return false;
    }
    if (!presetFileExists(path))
        return false;
    try {
        KT_View_Interface* vi = viewInterface();
        if (!vi)
            return false;
        const KT_FileView::FileMap file(path);
        // The table reads a terminated text: the file's bytes and no further.
        const std::string text(file.data() ? file.data() : "", size_t(file.size()));
        const KT_TuningTable table(text.c_str());
        // One pitch for each note from 0 to 127; the loop fills the whole array before it is
        // passed on. The array is local, so the pointer is good only until this method returns.
        float pitches[128];
        for (int note = 0; note < 128; ++note)
            pitches[note] = table.getPitch(note);
        vi->view_setParameter(*tuneParameterID, pitches);
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "Error while loading '%s': %s", path.c_str(), e.what());
        return false;
    }
}

// Reads a flag parameter from the engine and, if it is set, queues a message for the user. It does
// nothing if the parameter, its value or the view manager is not there.
void ModulePresetList::checkIfPresetIsOutdated()
{
    KT_View_Interface* vi = viewInterface();
    const KT_parameter* outdated = vi ? vi->findParameter("PCore", "outDtd") : nullptr;
    if (!outdated || !viewManager)
        return;
    const auto* value = static_cast<const float*>(vi->getParameterValue(outdated->ParamID));
    // Any value but 0, NaN included, means a newer version made the preset.
    if (!value || *value == 0)
        return;
    const KT_PluginDefinition* definition = runningPluginDefinition();
    // The tests run from left to right, so the address is read only if there is a definition and
    // its pointer is not null. An empty address falls back to the default as well.
    const std::string address = definition && definition->productPageAddress && *definition->productPageAddress
        ? definition->productPageAddress
        : kDefaultWebAddress;
    // The box is shown when the job runs and not here, by which time this method may have
    // returned. The lambda therefore holds its own copy of the address and uses the view it is
    // given instead of this object. The tag is passed by address, so its value does not matter.
    viewManager->getJobs().add({ [address](KT_ViewMan* view) {
                                    KT_Dialog::showPlainMessageBox(view,
                                        "Plug-In too old for Preset!",
                                        "This preset was created with a much newer software version. It may not "
                                        "sound as intended.\n\nPlease download the latest updates from "
                                            + address + "!",
                                        KT_Dialog::kButtonOk, KT_Dialog::kStyleInformational);
                                    return KT_Exec::Done;
                                },
                                 &kOutdatedJobTag, KT_Exec::kNewest });
}
