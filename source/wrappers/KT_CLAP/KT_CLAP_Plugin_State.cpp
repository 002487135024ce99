// The CLAP plug-in's saved state (the host state envelope: a program line,
// then the engine's state text) and the host's preset loads.
#include "KT_CLAP_Plugin.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_StateEnvelope.h"

#include "ClapStreams.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kReadPiece = 4096;

} // namespace

bool KT_CLAP_Plugin::stateSave(const clap_ostream_t* stream)
{
    if (!audioMan) {
        reportFailure("KT_CLAP_Plugin::stateSave failed because AudioMan is NULL");
        return false;
    }
    // The editor's edits still on their way belong to the state the user saves.
    settleGuiEdits();
    try {
        // The program line names the program whose values follow: it comes from the text's own view, whatever
        // program changes the audio thread applies meanwhile.
        int length = 0;
        const char* text = audioMan->getStateInfo(length, true, [](const KT_AudioMan::ViewedProgram& program) {
            return std::string(KT_StateEnvelope::kProgramTag) + program.presetFileName;
        });
        if (!text || length <= 0) {
            // The engine answers no text when it could not write it (memory ran out): the host keeps what it had.
            debugPrint(KT_LogLevel::error, "KT_CLAP_Plugin::stateSave: the engine gave no state; nothing is saved");
            return false;
        }
        return clap::helpers::writeAll(stream, text, uint64_t(length));
    } catch (const std::exception& e) {
        debugPrint("KT_CLAP_Plugin::stateSave: %s", e.what());
        return false;
    }
}

bool KT_CLAP_Plugin::stateLoad(const clap_istream_t* stream)
{
    if (!audioMan) {
        reportFailure("CLAP::parseProgramNameHeader failed because AudioMan is NULL");
        return false;
    }
    const double elapsed = now() - creationAbsoluteTime;
    std::vector<char> blob;
    char piece[kReadPiece];
    for (;;) {
        const int64_t got = clap::helpers::readSome(stream, piece, kReadPiece);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        blob.insert(blob.end(), piece, piece + got);
    }
    const std::optional<KT_StateEnvelope::ProgramLine> line = KT_StateEnvelope::findProgramLine(blob.data(), blob.size());
    // Without a program line the four-byte rule applies; a blob of four bytes or fewer is at most a length
    // word with nothing after it, and is refused.
    if (!line && blob.size() <= 4)
        return false;
    const size_t start = line ? line->tagOffset : KT_StateEnvelope::fourByteRuleOffset(blob.data(), blob.size());
    // Edits made before the load must not reach the engine after it.
    settleGuiEdits();
    const bool loaded = loadForHost([&] {
        if (!audioMan->restoreHostState(blob.data() + start, int(blob.size() - start),
                                        elapsed < kInitialRestoreSeconds))
            return false;
        // The preset's name is part of the state the host loads.
        if (line && line->nameEnd > line->nameBegin)
            audioMan->setPresetFileName(std::string(blob.data() + line->nameBegin, line->nameEnd - line->nameBegin));
        else if (line)
            debugPrint(KT_LogLevel::warning, "CLAP::parseProgramNameHeader: failure due to start >= end");
        return true;
    }, false);
    if (!loaded) {
        // Damaged bytes (a file cut short, another plug-in's data) break no rule of the host's: a warning.
        log(CLAP_LOG_WARNING, "KT_CLAP_Plugin::stateLoad: the state is damaged; nothing was loaded");
        editorNotices.postRefreshAll();
        return false;
    }
    editorNotices.postRefreshAll();
    return true;
}

bool KT_CLAP_Plugin::presetLoadFromLocation(uint32_t locationKind, const char* location, const char*)
{
    if (!audioMan) {
        reportFailure("KT_CLAP_Plugin::presetLoadFromLocation failed because AudioMan is NULL");
        return false;
    }
    if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
        reportFailure("KT_CLAP_Plugin::presetLoadFromLocation failed because the location kind isn't a file on disk");
        return false;
    }
    settleGuiEdits();
    const bool loaded = loadForHost([&] { return audioMan->loadPreset(location); }, true);
    editorNotices.postRefreshAll();
    return loaded;
}
