// Parameters, the one program and the audio pins of the VST 2 effect: host
// indices below 10000 are the engine's published list, from 10000 on its
// full list; values travel as 0..1 and every text is cut to the host's buffer.
#include "KT_VST_base.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_Unicode.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The two out parameters are set even when the answer is null, so a caller can still ask the
// engine by engineIndex. Host index 5 is entry 5 of the published list, 10005 is entry 5 of the
// full list. A negative index counts as published and goes to the engine as it is.
KT_parameter* KT_VST_base::describe(VstInt32 index, bool& published, int& engineIndex)
{
    published = index < kAllParametersBase;
    engineIndex = published ? index : index - kAllParametersBase;
    return engine ? engine->getParamInfo(engineIndex, published) : nullptr;
}

void KT_VST_base::setParameter(VstInt32 index, float value)
{
    bool published = false;
    int engineIndex = 0;
    const KT_parameter* p = describe(index, published, engineIndex);
    if (!p)
        return;
    // The host's 0..1 value is spread over the parameter's own range. Integer and reference kinds
    // are then rounded to the nearest whole step: with a range of 0 to 10, 0.26 gives 2.6 and is
    // stored as 3.
    float plain = p->min + (p->max - p->min) * value;
    if (p->kind() == KT_parameter::kKindInteger || p->kind() == KT_parameter::kKindReference)
        plain = std::floor(plain + 0.5f);
    // The write addresses the parameter by its ParamID, while getParameter reads by list position
    // and list, so the two calls take different keys for the same host index.
    engine->setParameterValue(p->ParamID, false, plain);
    editorNotices.post(KT_EditorNoticeQueue::kParameter, p->ParamID);
}

float KT_VST_base::getParameter(VstInt32 index)
{
    bool published = false;
    int engineIndex = 0;
    const KT_parameter* p = describe(index, published, engineIndex);
    if (!p)
        return 0.0f;
    const float value = engine->getParameterValue(engineIndex, published);
    // Equal bounds would make the division below divide by zero.
    if (p->max == p->min)
        return p->min;
    return (value - p->min) / (p->max - p->min);
}

void KT_VST_base::getParameterName(VstInt32 index, char* text)
{
    if (!engine) {
        vst2CopyText(text, "empty", kHostTextSize);
        return;
    }
    bool published = false;
    int engineIndex = 0;
    const KT_parameter* p = describe(index, published, engineIndex);
    if (!p)
        return;
    // A negative moduleIndex means the parameter belongs to no module; its name then starts with
    // ": ".
    const KT_ModuleInfo* module = p->moduleIndex >= 0 ? engine->getModuleInfo(p->moduleIndex) : nullptr;
    const char* moduleName = module ? module->shortNames : "";
    char name[128];
    std::snprintf(name, sizeof name, "%s: %s", moduleName, p->longName);
    // 23 bytes and the terminator fit the host's text. A longer "module: long name" is rebuilt
    // with the short name, and the copy below cuts whatever is still too long.
    if (std::strlen(name) >= size_t(kHostTextSize))
        std::snprintf(name, sizeof name, "%s: %s", moduleName, p->shortName);
    vst2CopyText(text, name, kHostTextSize);
}

void KT_VST_base::getParameterDisplay(VstInt32 index, char* text)
{
    if (!engine) {
        vst2CopyText(text, "empty", kHostTextSize);
        return;
    }
    bool published = false;
    int engineIndex = 0;
    const KT_parameter* p = describe(index, published, engineIndex);
    // The value is read before p is checked because an index the engine does not describe is still
    // shown, as a raw number with two decimals.
    const float value = engine->getParameterValue(engineIndex, published);
    if (!p || p->kind() == KT_parameter::kKindData) {
        // A raw value is cut to VST 2's own field size, as it always was.
        vst2CopyText(text, KT_STD::DecimalText(value, 2).c_str(), kVstMaxParamStrLen);
        return;
    }
    vst2CopyText(text, engine->getDisplayString(p->ParamID, 2).getValue().c_str(), kHostTextSize);
}

void KT_VST_base::getParameterLabel(VstInt32 index, char* label)
{
    bool published = false;
    int engineIndex = 0;
    const KT_parameter* p = describe(index, published, engineIndex);
    // The unit comes from the same display string that getParameterDisplay takes its value from.
    // Data parameters, unknown indices and a missing engine all get the plain word "unit".
    if (p && p->kind() != KT_parameter::kKindData) {
        vst2CopyText(label, engine->getDisplayString(p->ParamID, 2).getUnit().c_str(), kHostTextSize);
        return;
    }
    if (engine && !p)
        debugPrint(KT_LogLevel::warning, "Warning: KT_VST_base::getParameterLabel paramInfo is null. That's unexpected!");
    vst2CopyText(label, "unit", kHostTextSize);
}

namespace {

// At most room bytes of a name, cut between letters.
std::string cutName(std::string_view name, size_t room)
{
    return std::string(name.substr(0, KT_STD::utf8PrefixWithin(name, room)));
}

} // namespace

// The caller must hold mNameMutex, since this also updates the rename bookkeeping. A rename not
// seen before ends the given name for good, not just for this view.
std::string KT_VST_base::nameForView(const std::string& presetName, uint64_t programChanges)
{
    const uint32_t renames = mEngineRenames.load(std::memory_order_acquire);
    if (renames != mEngineRenamesSeen) {
        mEngineRenamesSeen = renames;
        mNameGiven = false;
    }
    // A name given when the engine had applied 5 program changes still names a view with 5 or
    // fewer; a view with 6 shows the engine's preset name.
    if (mNameGiven && programChanges <= mNameProgramChanges)
        return programName;
    return cutName(presetName, kProgramNameSize - 1);
}

// An empty optional means the engine has no settled name at the moment, which is different from
// having no engine at all.
std::optional<std::string> KT_VST_base::enginePresetName(uint64_t& programChanges)
{
    programChanges = 0;
    return engine ? engine->settledPresetName(programChanges) : std::optional<std::string>("initialize");
}

// This takes no lock itself: the caller already holds mNameMutex, and locking a std::mutex twice
// on one thread is undefined.
bool KT_VST_base::followEngine()
{
    uint64_t changes = 0;
    const std::optional<std::string> presetName = enginePresetName(changes);
    if (!presetName) {
        // A program change is being applied (perhaps below this very call): compared at the host's next call.
        oweHost(kMarkProgramRenamed);
        return false;
    }
    const std::string name = nameForView(*presetName, changes);
    if (name == programName)
        return false;
    vst2CopyText(programName, name.c_str(), kProgramNameSize);
    return true;
}

// The stored name is first brought up to date and only then compared, so programName may change
// even when the answer is false. A name equal to the current one does not become a given name.
bool KT_VST_base::giveProgramName(const char* name)
{
    if (!name)
        return false;
    uint64_t changes = 0;
    const std::optional<std::string> presetName = enginePresetName(changes);
    const std::string given = cutName(name, kProgramNameSize - 1);
    std::lock_guard<std::mutex> lock(mNameMutex);
    // The name the host and the editor see now; while a program change is being applied, the last one (and the
    // given name goes after that change).
    const std::string current = presetName ? nameForView(*presetName, changes) : std::string(programName);
    vst2CopyText(programName, current.c_str(), kProgramNameSize);
    if (given == current)
        return false;
    vst2CopyText(programName, given.c_str(), kProgramNameSize);
    mNameGiven = true;
    mNameProgramChanges = changes;
    // Renames counted so far are older than this name. Left unseen, they would make the next
    // nameForView drop it.
    mEngineRenamesSeen = mEngineRenames.load(std::memory_order_acquire);
    return true;
}

std::string KT_VST_base::getCurrentProgramName()
{
    // The lock is held until the returned string has been copied, so another thread cannot change
    // programName halfway through.
    std::lock_guard<std::mutex> lock(mNameMutex);
    followEngine();
    return programName;
}

void KT_VST_base::setProgramName(char* name)
{
    if (adoptProgramName(name))
        oweHost(kMarkUpdateDisplay);
}

bool KT_VST_base::adoptProgramName(const char* name)
{
    if (!giveProgramName(name))
        return false;
    editorNotices.post(KT_EditorNoticeQueue::kProgramName);
    return true;
}

// Unlike setProgramName, this owes the host a refresh even when the name is unchanged or null, and
// posts no notice to the editor.
void KT_VST_base::storeProgramName(const char* name)
{
    giveProgramName(name);
    oweHost(kMarkUpdateDisplay);
}

// The buffer behind text must hold kVstMaxProgNameLen bytes.
void KT_VST_base::hostFacingName(const std::string& name, char* text) const
{
    if (name.size() < size_t(kVstMaxProgNameLen)) {
        std::memcpy(text, name.c_str(), name.size() + 1);
    } else {
        // 20 bytes, three dots and the terminator make 24. A letter that crosses the 20-byte mark
        // is left out whole, so kept can be smaller.
        const size_t kept = KT_STD::utf8PrefixWithin(name, 20);
        std::memcpy(text, name.data(), kept);
        std::memcpy(text + kept, "...", 4);
    }
    if (engine && std::strcmp(engine->getHostName(), "Tracktion") == 0) {
        // Works on the finished text and swaps byte for byte, so the length stays within the
        // buffer.
        for (char* c = text; *c; ++c) {
            if (uint8_t(*c) == 0xAB)
                *c = '_';
        }
    }
}

void KT_VST_base::getProgramName(char* text)
{
    hostFacingName(getCurrentProgramName(), text);
}

// There is a single program, so category and index are ignored.
bool KT_VST_base::getProgramNameIndexed(VstInt32, VstInt32, char* text)
{
    getProgramName(text);
    return true;
}

bool KT_VST_base::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (!properties || !engine)
        return false;
    const KT_ProcessDescription* d = engine->getPluginConfig();
    const uint32_t perBus = d->channelsPerBusMax;
    // The cast turns a negative index into a huge one, so this one comparison rejects both ends.
    if (uint32_t(index) >= perBus * d->inputBusses)
        return false;
    // With two channels per bus, two input buses and one output bus, pins 2 and 3 are the
    // side-chain.
    if (d->inputBusses == 2 && d->outputBusses == 1 && uint32_t(index) >= perBus && uint32_t(index) < 2 * perBus)
        std::snprintf(properties->label, sizeof properties->label, "%s External Sidechain", d->sub);
    else
        std::snprintf(properties->label, sizeof properties->label, "%s-In%d", d->sub, index);
    // Six characters, one more for the pin and the terminator fill the eight bytes of shortLabel.
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, "%.6s%c", d->sub, char('0' + index));
    properties->flags = kVstPinIsActive;
    if (plugInput && plugInput->type == kSpeakerArrStereo && perBus && uint32_t(index) % perBus == 0)
        properties->flags |= kVstPinIsStereo;
    return true;
}

bool KT_VST_base::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (!properties || !engine)
        return false;
    const KT_ProcessDescription* d = engine->getPluginConfig();
    const int perBus = int(d->channelsPerBusMax);
    if (index < 0 || index >= perBus * int(d->outputBusses))
        return false;
    std::snprintf(properties->label, sizeof properties->label, "%s-Out%d", d->sub, index + 1);
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, "%.6s%c", d->sub, char('1' + index));
    properties->flags = kVstPinIsActive;
    // Only the first pin of each bus carries the stereo flag: with two channels per bus, pins 0, 2
    // and so on.
    if (plugOutput && plugOutput->type == kSpeakerArrStereo && perBus && index % perBus == 0)
        properties->flags |= kVstPinIsStereo;
    return true;
}
