// Saving and restoring an instance: the envelope "#pgm=<preset file name>\n"
// + the engine's state text. Processor and controller are one object, so the
// same two operations answer both; hosts that restore both hand the same bytes
// in twice, and the second, unchanged load is skipped.
#include "KT_VST3_Processor.h"

#include "KT_ModuleLock.h"

#include "IBStream.h"
#include "IMessage.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_StateEnvelope.h"
#include "KT_Text.h"
#include "VST3Strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The engine's state text with the program line as header, as getState writes it; the line's name comes from
// the text's own view, so that both name one program whatever program changes the audio thread applies.
std::vector<char> currentState(KT_AudioMan& engine)
{
    int length = 0;
    const char* blob = engine.getStateInfo(length, true, [](const KT_AudioMan::ViewedProgram& program) {
        char header[KT_StateEnvelope::kVST3HeaderSize];
        KT_StateEnvelope::formatProgramHeader(header, sizeof header, program.presetFileName.c_str());
        return std::string(header);
    });
    std::vector<char> out(blob, blob + (blob && length > 0 ? length : 0));
    if (out.empty() || out.back() != 0)
        out.push_back(0); // the envelope always ends in a terminator
    return out;
}

} // namespace

bool KT_VST3_Processor::isInitialRestore() const
{
    if (sClockNow() <= mCreationTime)
        return true;
    const char* host = mAudioMan ? mAudioMan->getHostName() : nullptr;
    return host && strcasecmp(host, "Cakewalk") == 0;
}

tresult KT_VST3_Processor::getState(IBStream* state)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getState", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (!state || !mAudioMan)
            return kInvalidArgument;
        std::vector<char> blob = currentState(*mAudioMan);
        // Appended at the stream's position: hosts may have written their own header before it.
        state->write(blob.data(), int32(blob.size()), nullptr);
        return kResultOk;
    });
}

tresult KT_VST3_Processor::setState(IBStream* state)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setState", kInternalError, [&] {
        const KT_ModuleLock lock;
        debugPrint("setState called on processor");
        if (!state || !mAudioMan)
            return kInvalidArgument;
        int64 end = 0;
        if (state->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk) {
            debugPrint(KT_LogLevel::error, "Failed to seek the plugin state stream end");
            debugPrint(KT_LogLevel::error, "Getting stream length failed.");
            return kInternalError;
        }
        if (state->seek(0, IBStream::kIBSeekSet, nullptr) != kResultOk) {
            debugPrint(KT_LogLevel::error, "Failed to rewind plugin state");
            debugPrint(KT_LogLevel::error, "Getting stream length failed.");
            return kInternalError;
        }
        const int32 length = int32(end);
        if (length == 0) {
            debugPrint("Plugin state has length of 0, will report as success to host.");
            return kResultOk;
        }
        if (length == -1) {
            debugPrint(KT_LogLevel::error, "Getting stream length failed.");
            return kInternalError;
        }
        if (length <= 8) {
            debugPrint("Incorrect plugin state, streamLength: %d", length);
            return kInvalidArgument;
        }

        std::vector<uint8_t> blob;
        try {
            blob.resize(size_t(length));
        } catch (const std::bad_alloc&) {
            debugPrint(KT_LogLevel::error, "Failed to read plugin state");
            return kOutOfMemory;
        }
        int32 read = 0;
        const tresult readResult = state->read(blob.data(), length, &read);
        if (readResult != kResultOk) {
            debugPrint(KT_LogLevel::error, "Failed to read plugin state");
            return readResult;
        }
        // A short read keeps only what arrived.
        blob.resize(size_t(std::clamp(read, 0, length)));
        const size_t size = blob.size();

        const bool initial = isInitialRestore();
        const size_t start = findStateStart(blob.data(), size, initial);
        char programName[KT_StateEnvelope::kVST3LoggedNameLimit + 1];
        if (KT_StateEnvelope::readProgramName(
                blob.data(), size, programName, KT_StateEnvelope::kVST3LoggedNameLimit))
            debugPrint("hasProgramName %s", programName);
        else
            debugPrint("hasProgramName false");

        // The same bytes again while the engine still holds what they gave (the controller's restore after
        // the component's): loading once more would change nothing, so it is skipped.
        const bool repeat = !mLastLoadedState.empty() && blob == mLastLoadedState
            && currentState(*mAudioMan) == mStateAfterLoad;
        if (repeat) {
            debugPrint("same state again, already loaded");
        } else {
            // Forgotten until this load has succeeded: a load that fails, or throws, never counts as done.
            mLastLoadedState.clear();
            if (!mAudioMan->restoreHostState(blob.data() + start, int(size - start), initial)) {
                debugPrint(KT_LogLevel::error,
                    "KT_VST3_Processor::setState: the state is damaged; nothing was loaded");
                mEditorNotices.postRefreshAll();
                return kResultFalse;
            }
            mStateAfterLoad = currentState(*mAudioMan);
            mLastLoadedState = blob;
        }

        FUnknownPtr<IStreamAttributes> attributes(state);
        if (!attributes) {
            debugPrint("No streamAttributes pointer");
        } else if (IAttributeList* list = attributes->getAttributes(); !list) {
            debugPrint("No streamAttributes attributes");
        } else {
            TChar path16[1024] = {};
            if (list->getString(PresetAttributes::kFilePathStringType, path16, sizeof path16) != kResultOk) {
                debugPrint("No PresetAttributes::kFilePathStringType");
            } else {
                char path[1024];
                str16ToStr8(path, path16, int32(sizeof path));
                debugPrint("Preset path: '%s'", path);
                KT_STD::removeExtension(path, "vstpreset,fxp,fxb,z2i");
                const char* name = KT_STD::fileNameOf(path);
                debugPrint("Preset name: '%s'", name);
                mAudioMan->setPresetName(name);
            }
        }
        mEditorNotices.postRefreshAll();
        debugPrint("done with setState on processor");
        return kResultOk;
    });
}
