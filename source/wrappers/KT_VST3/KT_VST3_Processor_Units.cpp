// Units (a root and one per engine module), the one program list of 128 MIDI
// programs, and the fixed mapping of MIDI controllers onto the controller
// parameters.
#include "KT_VST3_Processor.h"

#include "KT_ModuleLock.h"

#include "KT_AudioMan.h"
#include "KT_InstanceRecs.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "VST3Strings.h"

#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

// The root counts as one unit, so without an engine the answer is 1. With 5 modules it is 6, and
// getUnitInfo then takes indices 0 to 5.
int32 KT_VST3_Processor::getUnitCount()
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getUnitCount", int32(0), [&] {
        const KT_ModuleLock lock;
        return (mAudioMan ? mAudioMan->getNumModules() : 0) + 1;
    });
}

// Index 0 is the root and index n is engine module n - 1 with unit id n. YzoParameter gives a
// parameter the unit moduleIndex + 1, so both numberings have to change together or parameters
// land in the wrong unit.
tresult KT_VST3_Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getUnitInfo", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (unitIndex == 0) {
            info.id = kRootUnitId;
            info.parentUnitId = kNoParentUnitId;
            str8ToStr16(info.name, "Root", 128);
            // Must equal the id that getProgramListInfo reports; the module units carry no list.
            info.programListId = 0;
            return kResultOk;
        }
        // A negative index or an absent engine gives null here without asking the engine.
        const KT_ModuleInfo* module
            = mAudioMan && unitIndex > 0 ? mAudioMan->getModuleInfo(unitIndex - 1) : nullptr;
        if (!module)
            return kInvalidArgument;
        info.id = unitIndex;
        info.parentUnitId = kRootUnitId;
        info.programListId = kNoProgramListId;
        char name[40];
        // At most 32 bytes of the name are taken, which with the terminator fit the 40-byte
        // buffer.
        std::snprintf(
            name, sizeof name, "%.32s", mShortModuleNames ? module->shortNames : module->displayName);
        str8ToStr16(info.name, name, 128);
        return kResultOk;
    });
}

// The same host flag makes getProgramListInfo and getProgramName answer kNotImplemented, so the
// three have to stay in step.
int32 KT_VST3_Processor::getProgramListCount()
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getProgramListCount", int32(0), [&] {
        const KT_ModuleLock lock;
        return mHostIsCubase ? 0 : 1;
    });
}

tresult KT_VST3_Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getProgramListInfo", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (mHostIsCubase)
            return kNotImplemented;
        if (listIndex != 0)
            return kInvalidArgument;
        info.id = 0;
        str8ToStr16(info.name, "program", 128);
        info.programCount = 128;
        return kResultOk;
    });
}

tresult KT_VST3_Processor::getProgramName(ProgramListID, int32 programIndex, String128 name)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getProgramName", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (mHostIsCubase)
            return kNotImplemented;
        if (!name)
            return kInvalidArgument;
        char text[128];
        // The fallback text, counted from 0 like the index; it stays when there is no engine, no
        // MIDI program table or no entry for this program.
        std::snprintf(text, sizeof text, "Program %d", programIndex);
        const KT_InstanceRec* record = mAudioMan ? mAudioMan->getInstanceRecord() : nullptr;
        if (record && record->midiPrograms) {
            const int bank = mAudioMan->getMidiBank();
            // Only entries of the current MIDI bank count, and the first match wins, so a later
            // duplicate is ignored.
            for (const KT_MidiProgram& program : *record->midiPrograms) {
                if (program.bank == bank && program.program == programIndex) {
                    std::snprintf(text, sizeof text, "%.63s", program.name);
                    break;
                }
            }
        }
        str8ToStr16(name, text, 128);
        return kResultOk;
    });
}

// Nothing is stored: the root is accepted, and a module's unit id is refused although getUnitInfo
// lists it.
tresult KT_VST3_Processor::selectUnit(UnitID unitId)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::selectUnit", kInternalError, [&] {
        const KT_ModuleLock lock;
        return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
    });
}

tresult KT_VST3_Processor::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unitId)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getUnitByBus", kInternalError, [&] {
        const KT_ModuleLock lock;
        unitId = kRootUnitId;
        return kResultOk;
    });
}

tresult KT_VST3_Processor::getMidiControllerAssignment(int32, int16 channel, CtrlNumber midiControllerNumber, ParamID& id)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getMidiControllerAssignment", kInternalError,
        [&] {
        const KT_ModuleLock lock;
        // Each controller takes 16 consecutive ids, one per channel: controller 7 on channel 2
        // gets the base + 7 * 16 + 2 = base + 114. Ids stay distinct while the channel is 0 to 15.
        // The bus index plays no part.
        id = kControllerIdBase + ParamID(midiControllerNumber) * 16 + ParamID(channel);
        return kResultOk;
    });
}
