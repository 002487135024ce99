// The VST 2 effect's state as the host stores it: the engine's state text,
// with the program line in bank and project chunks, handed back to the engine
// on restore (the first restore after creation as the initial one).
#include "KT_VST_base.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_StateEnvelope.h"

#include <exception>
#include <mutex>
#include <string>

VstInt32 KT_VST_base::getChunk(void** data, bool isPreset)
{
    if (data)
        *data = nullptr;
    if (!engine)
        return 0;
    try {
        int length = 0;
        const char* block = nullptr;
        if (isPreset) {
            block = engine->getStateInfo(length, true, nullptr);
        } else {
            // The program line names the program whose values follow: the name goes with the text's own view,
            // whatever program change the audio thread applies meanwhile.
            block = engine->getStateInfo(length, true, [this](const KT_AudioMan::ViewedProgram& program) {
                std::string name;
                {
                    std::lock_guard<std::mutex> lock(mNameMutex);
                    name = nameForView(program.presetName, program.programChanges);
                }
                char shown[kVstMaxProgNameLen] = {};
                hostFacingName(name, shown);
                char header[KT_StateEnvelope::kVST2HeaderSize];
                KT_StateEnvelope::formatProgramHeader(header, sizeof header, shown);
                return std::string(header);
            });
        }
        // The engine keeps the block until this thread's next state request.
        if (data)
            *data = const_cast<char*>(block);
        return block ? VstInt32(length) : 0;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "KT_VST_base::getChunk failed: %s", e.what());
    }
    return 0;
}

VstInt32 KT_VST_base::setChunk(void* data, VstInt32 byteSize, bool)
{
    if (!engine)
        return 0;
    // Too short to hold a state: refused, and the current state stays.
    if (!data || byteSize <= 8)
        return 0;
    const bool initialRestore = now() - creationTime < kInitialRestoreSeconds;
    bool loaded = false;
    try {
        loaded = engine->restoreHostState(data, byteSize, initialRestore);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "KT_VST_base::setChunk: the engine refused the state: %s", e.what());
    }
    if (!loaded) {
        debugPrint(KT_LogLevel::error, "KT_VST_base::setChunk: the state is damaged; nothing was loaded");
        editorNotices.postRefreshAll();
        return 0;
    }
    char name[KT_StateEnvelope::kVST2ReadNameLimit + 1];
    // The host restores what it holds itself: the name is taken without audioMasterUpdateDisplay, which hosts
    // take as a changed project (one just opened would ask to be saved); the host reads the name when it shows it.
    if (KT_StateEnvelope::readProgramName(data, size_t(byteSize), name, KT_StateEnvelope::kVST2ReadNameLimit))
        adoptProgramName(name);
    editorNotices.postRefreshAll();
    return 1;
}
