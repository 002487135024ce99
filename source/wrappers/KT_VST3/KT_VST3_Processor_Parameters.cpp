// The controller's parameters: the engine's published list first, then one
// parameter per MIDI controller and channel (with channel pressure and pitch
// bend), then the program change; their descriptions, conversions and values,
// and the path by which a change made inside the engine reaches the host.
#include "KT_VST3_Processor.h"

#include "KT_ModuleLock.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NameCell.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"
#include "VST3Strings.h"
#include "YzoParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Rounds to the nearest step with halves going up: 1.0 gives 127, and 0.5 gives 63.5, which
// becomes 64. Nothing limits v here, so applyController clamps the result before storing it in a
// byte.
int32 toMidiValue(double v)
{
    return int32(std::floor(v * 127.0 + 0.5));
}

// Half away from zero, as the value-text lookup expects.
int32 roundHalfAway(double v)
{
    // Both signs round away from zero: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5) alone
    // would give -2. So an offset of -0.5 becomes -1 and fails the index check in
    // getParamStringByValue, instead of picking entry 0.
    return int32(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// The 128 is the size of a String128 in characters, which bounds the conversion for callers with
// longer text.
void writeText(String128 target, const char* text)
{
    str8ToStr16(target, text, 128);
}

} // namespace

// Finds the record behind a published id. Null means no engine, an id from kEngineIdBase up, or an
// id the engine has no record for. A non-null result also proves that mAudioMan is set; the
// conversion and text methods rely on this and do not test the pointer again.
const KT_parameter* KT_VST3_Processor::engineRecord(ParamID id) const
{
    if (!mAudioMan || id >= kEngineIdBase)
        return nullptr;
    return mAudioMan->getParamInfo(int(id), true);
}

int32 KT_VST3_Processor::getParameterCount()
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getParameterCount", int32(0), [&] {
        const KT_ModuleLock lock;
        const int32 n = mAudioMan ? mAudioMan->getNumParameters(true) : 0;
        // This sum must agree with the index ranges getParameterInfo answers: n engine entries,
        // then the controllers, then one program entry that is left out when the host is Cubase.
        return n + kNumControllerParams + (mHostIsCubase ? 0 : 1);
    });
}

tresult KT_VST3_Processor::getParameterInfo(int32 index, ParameterInfo& info)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getParameterInfo", kInternalError, [&] {
        const KT_ModuleLock lock;
        const int32 n = mAudioMan ? mAudioMan->getNumParameters(true) : 0;
        if (index < 0)
            return kInvalidArgument;
        if (index < n) {
            const KT_parameter* q = mAudioMan->getParamInfo(index, true);
            if (!q)
                return kInvalidArgument;
            const YzoParameter parameter(*q);
            info = parameter.getInfo();
            // The host gets the published index as id, because engineRecord looks ids up in that
            // same numbering.
            info.id = ParamID(q->publishedIndex);
            char title[128];
            // The module stays null when prefixes are off or the engine returns none, and the
            // title is then the long name alone. Otherwise a module "Osc" with a parameter "Tune"
            // gives "Osc/Tune"; the module part is cut at 32 bytes.
            const KT_ModuleInfo* module
                = mPrefixParamNames ? mAudioMan->getModuleInfo(q->moduleIndex) : nullptr;
            if (module)
                std::snprintf(title, sizeof title, "%.32s/%s",
                    mShortModuleNames ? module->shortNames : module->displayName, q->longName);
            else
                std::snprintf(title, sizeof title, "%s", q->longName);
            writeText(info.title, title);
            if (q->kind() == KT_parameter::kKindData)
                info.units[0] = 0;
            else
                writeText(info.units, mAudioMan->getDisplayString(q->ParamID, 2).unit);
            // This assignment replaces whatever flags getInfo supplied, so the bypass flag has to
            // be added after it.
            info.flags = parameter.isAutomatable() ? ParameterInfo::kCanAutomate : 0;
            // Bypass is recognised by name, in either name field and in any letter case. Renaming
            // such a parameter changes how the host treats it. One step makes it a two-state
            // switch.
            if (strcasecmp(q->longName, "Bypass") == 0 || strcasecmp(q->shortName, "Bypass") == 0) {
                info.flags |= ParameterInfo::kIsBypass;
                info.stepCount = 1;
            }
            return kResultOk;
        }
        // k counts from the end of the engine's list. Sixteen channels lie next to each other for
        // each controller: k = 18 gives 18 / 16 = 1 and 18 % 16 + 1 = 3, so "CC 1, CH 3".
        // applyController splits k the same way.
        const int32 k = index - n;
        if (k < kNumControllerParams) {
            info = ParameterInfo{};
            info.id = kControllerIdBase + ParamID(k);
            char title[64];
            std::snprintf(title, sizeof title, "CC %d, CH %d", k / 16, k % 16 + 1);
            writeText(info.title, title);
            writeText(info.shortTitle, title);
            // A step count of 127 means 128 distinct values, 0 to 127.
            info.stepCount = 127;
            return kResultOk;
        }
        if (k == kNumControllerParams && !mHostIsCubase) {
            info = ParameterInfo{};
            info.id = kProgramId;
            writeText(info.title, "Program");
            writeText(info.shortTitle, "PRG");
            info.stepCount = 127;
            info.flags = ParameterInfo::kIsProgramChange;
            return kResultOk;
        }
        return kInvalidArgument;
    });
}

ParamValue KT_VST3_Processor::normalizedParamToPlain(ParamID id, ParamValue v)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::normalizedParamToPlain", v, [&] {
        const KT_ModuleLock lock;
        // A program is scaled without rounding, so 0.5 gives 63.5 here, while the controller
        // branch below returns 64.
        if (isProgramId(id))
            return std::min(v * 127.0, 127.0);
        if (isControllerId(id))
            return std::floor(v * 127.0 + 0.5);
        if (const KT_parameter* q = engineRecord(id))
            return YzoParameter::denormalize(*q, v);
        return v;
    });
}

ParamValue KT_VST3_Processor::plainParamToNormalized(ParamID id, ParamValue p)
{
    // Computed outside the guarded call because it serves twice: as the answer after an exception
    // and as the answer for an id nobody knows.
    const ParamValue unknown = std::clamp(p, 0.0, 1.0);
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::plainParamToNormalized", unknown, [&] {
        const KT_ModuleLock lock;
        if (isProgramId(id) || isControllerId(id))
            return p / 127.0;
        if (const KT_parameter* q = engineRecord(id))
            return YzoParameter::normalize(*q, p);
        return unknown;
    });
}

ParamValue KT_VST3_Processor::getParamNormalized(ParamID id)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getParamNormalized", 0.0, [&] {
        const KT_ModuleLock lock;
        if (isProgramId(id))
            return mCurrentProgram / 127.0;
        // The isControllerId test keeps the subtraction inside the array. The stored value is the
        // rounded MIDI step, so a host that set 0.5 reads back 64 / 127, about 0.504.
        if (isControllerId(id))
            return mControllerValues[id - kControllerIdBase] / 127.0;
        if (const KT_parameter* q = engineRecord(id))
            return YzoParameter::normalize(*q, mAudioMan->getParameterValue(int(id), true));
        return 0.0;
    });
}

tresult KT_VST3_Processor::getParamStringByValue(ParamID id, ParamValue v, String128 string)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getParamStringByValue", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (!string)
            return kInvalidArgument;
        char text[128];
        if (isProgramId(id) || isControllerId(id)) {
            std::snprintf(text, sizeof text, "%d", toMidiValue(v));
            writeText(string, text);
            return kResultOk;
        }
        const KT_parameter* q = engineRecord(id);
        if (!q)
            return kInvalidArgument;
        const YzoParameter parameter(*q);
        if (q->kind() == KT_parameter::kKindInteger) {
            const KT_NameCell* names = nullptr;
            const int count = mAudioMan->getValueStrings(q->ParamID, &names);
            if (count >= 1 && names) {
                // The names are indexed from the parameter's minimum: with min 1 and a plain value
                // of 3, entry 2 is used. An index outside the list falls through to the engine's
                // own display text.
                const int32 i = roundHalfAway(parameter.toPlain(v) - q->min);
                if (i >= 0 && i < count) {
                    std::snprintf(text, sizeof text, "%.*s", KT_NameCell::kSize - 1, names[i].text);
                    writeText(string, text);
                    return kResultOk;
                }
            }
        }
        if (q->kind() != KT_parameter::kKindData) {
            // The plain value is linear between the limits: min -12, max 12 and v 0.75 give 6.
            const auto value = KT_ValueToString::Value::fromFloat(float(q->min + (q->max - q->min) * v));
            writeText(string, mAudioMan->getDisplayStringForValue(q->ParamID, &value, 2).value);
            return kResultOk;
        }
        parameter.toString(v, string);
        return kResultOk;
    });
}

tresult KT_VST3_Processor::getParamValueByString(ParamID id, TChar* string, ParamValue& v)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getParamValueByString", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (!string)
            return kInvalidArgument;
        if (isProgramId(id) || isControllerId(id)) {
            char text[129];
            str16ToStr8(text, string, sizeof text);
            char* end = nullptr;
            const long n = std::strtol(text, &end, 10);
            // strtol leaves end at the start when it finds no number, which tells "abc" apart from
            // a real "0".
            if (end == text)
                return kInvalidArgument;
            v = double(n) / 127.0;
            return kResultOk;
        }
        // An unknown id counts as success and leaves v as it came in. The same holds below when
        // the engine finds no value for the text.
        if (!engineRecord(id))
            return kResultOk;
        const std::string text = hostText(string, 4 * 128);
        if (const auto value = mAudioMan->getValueForText(int(id), text, true, true))
            v = *value;
        return kResultOk;
    });
}

tresult KT_VST3_Processor::setParamNormalized(ParamID id, ParamValue v)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setParamNormalized", kInternalError, [&] {
        const KT_ModuleLock lock;
        // applyProgram and applyController use the engine without testing it, so this check has to
        // come first.
        if (!mAudioMan)
            return kResultFalse;
        if (isProgramId(id)) {
            applyProgram(toMidiValue(v), false);
            return kResultOk;
        }
        if (isControllerId(id)) {
            // A call from the controller side has no position within a block, hence the sample
            // offset of 0.
            applyController(int32(id - kControllerIdBase), 0, v);
            return kResultOk;
        }
        const KT_parameter* q = engineRecord(id);
        if (!q)
            return kInvalidArgument;
        mAudioMan->setParameterValue(int(id), true, float(YzoParameter::denormalize(*q, v)));
        // The notice carries the engine's own index, not the published id, as in
        // engineParameterChanged and processParameterChanges.
        mEditorNotices.post(KT_EditorNoticeQueue::kParameter, q->ParamID);
        return kResultOk;
    });
}

// Shared by the controller side and the audio thread. Only a change from process raises the
// restart flags and may mark the project. Both need a valid mAudioMan.
void KT_VST3_Processor::applyProgram(int32 program, bool fromProcess)
{
    // Hosts may send the same program repeatedly; stopping here avoids a second load and a second
    // restart request.
    if (program == mCurrentProgram)
        return;
    if (fromProcess)
        debugPrint("Program %d -> %d", mCurrentProgram, program);
    mCurrentProgram = program;
    const bool taken = mAudioMan->setMidiProgram(program);
    mEditorNotices.post(KT_EditorNoticeQueue::kPreset);
    if (fromProcess) {
        raiseRestartFlags(kParamValuesChanged | kParamTitlesChanged);
        // A MIDI program change is the user's choice of sound: the project is marked with the restart, from the
        // timer work (the host's loop), never from the audio thread.
        if (taken)
            mProgramChangeToMark.store(true);
    }
}

// k is the offset from kControllerIdBase. Pitch bend is tested before pressure because its range
// lies higher, and a pitch bend k would pass the pressure test too.
void KT_VST3_Processor::applyController(int32 k, int32 sampleOffset, ParamValue v)
{
    const int32 m = toMidiValue(v);
    mControllerValues[k] = uint8_t(std::clamp(m, 0, 255));
    const int channel = k % 16;
    // Bend is remapped from 0..1 to -1..1, so the centre 0.5 gives 0. It uses v itself, which
    // keeps finer steps than the 128 of m.
    if (k >= kPitchBendOffset)
        mAudioMan->addMidiEventValues(4, channel, uint32_t(sampleOffset), 0.0f, float(v * 2.0 - 1.0));
    else if (k >= kPressureOffset)
        mAudioMan->addMidiEventValues(6, channel, uint32_t(sampleOffset), -1.0f, float(v));
    else
        mAudioMan->midiLearn(channel, k / 16, m, uint32_t(sampleOffset));
}

// index is in the engine's own numbering, hence the false in the lookups. The value goes on under
// publishedIndex, which is what setParamNormalized expects.
void KT_VST3_Processor::engineParameterChanged(int32 index)
{
    const KT_parameter* q = mAudioMan->getParamInfo(index, false);
    if (!q)
        return;
    mEditorNotices.post(KT_EditorNoticeQueue::kParameter, index);
    if (q->kind() == KT_parameter::kKindData)
        return; // only the editor shows data values
    const float value = mAudioMan->getParameterValue(index, false);
    // Setting the value back may round it and report once more: that echo is not followed.
    if ((q->loadFlags() & KT_parameter::kAutomatable) && !mInEngineChange) {
        mInEngineChange = true;
        setParamNormalized(ParamID(q->publishedIndex), YzoParameter::normalize(*q, value));
        mInEngineChange = false;
    }
}
