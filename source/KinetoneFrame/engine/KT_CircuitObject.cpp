// Building a circuit: its children and slots, routing and switch parameters,
// the processing order and the values-block layout made at every reset.

#include "KT_CircuitObject.h"
#include "KT_Console.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ModuleSlot.h"
#include "KT_NameCell.h"
#include "KT_Printf.h"
#include "KT_ProcessInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// Collects a circuit's children and parameters, then turns them into a values block of switches,
// slots and a processing order. Adding children, routing parameters or the sync trigger only
// raises counts; the size functions read those counts, and resetState lays out the assigned memory
// by the same ones, so setup has to be finished before memory is sized. Parameters are numbered
// routing first, then switches, then sync, and the lookups here depend on that order. After a
// reset, setParameter starts crossfades on the slots, and setOrderCount with setModule rewrites
// the order.
constexpr uint32_t kCircuitParameterFlags = 0x84;
constexpr uint32_t kSyncFlags = 0x104;
constexpr KT_NameCell kOffOn[2] = { { "Off" }, { "On" } };

// Both names are placeholders; resetState writes real ones into each switch's table row.
KT_parameter makeSwitchTemplate()
{
    KT_parameter p("#short", "Active %s", KT_parameter::kKindInteger, 0, 0.0f, 1.0f, 1.0f);
    p.flags = kCircuitParameterFlags;
    return p;
}

KT_parameter makeRoutingTemplate()
{
    KT_parameter p("CrcR", "Circuit Routing", KT_parameter::kKindInteger, 0, 0.0f, 1.0f, 0.0f);
    p.flags = kCircuitParameterFlags;
    return p;
}

KT_parameter makeSyncTemplate()
{
    KT_parameter p("CiTr", "Sync Trigger", KT_parameter::kKindInteger, 0, 0.0f, 1.0f, 1.0f);
    p.flags = kSyncFlags;
    return p;
}

// Built on first use and shared by all circuits. getOwnParameterInfo hands out its address until a
// table exists, so a change made through that pointer would show in every circuit.
KT_parameter& switchTemplate()
{
    static KT_parameter p = makeSwitchTemplate();
    return p;
}

KT_parameter& syncTemplate()
{
    static KT_parameter p = makeSyncTemplate();
    return p;
}

int roundUp16(int bytes)
{
    return (bytes + 15) & ~15;
}

} // namespace

KT_CircuitObject::KT_CircuitObject(KT_AudioMan* owner_, const char* name, int channels, int channelOffset_)
    : KT_AudioObject(owner_, name)
    , capacity(channels)
    , channelOffset(channelOffset_)
{
    configure(kKindHoldsSubModules | kKindMidiEvents, 0, channels, 0, 0);
    // Room for the maximum up front keeps push_back from moving entries, so description pointers
    // handed out by getOwnParameterInfo stay valid.
    routingParameters.reserve(kMaxRoutingParameters);
}

KT_CircuitObject::~KT_CircuitObject()
{
    if (parameterTable)
        KT_STD::trackedFree(parameterTable, __FILE__, __LINE__);
    parameterTable = nullptr;
}

// A split circuit of 8 channels gives a 2-channel child 4 slots. A child without channels gets 1,
// which also avoids dividing by zero. add and resetState both call this, so the result must not
// change between them.
int KT_CircuitObject::slotsOf(KT_AudioObject* child) const
{
    if (splitChannels && (child->flags & kKindPerChannelGroup)) {
        const int channels = child->getNumChannels();
        return channels > 0 ? capacity / channels : 1;
    }
    return 1;
}

void KT_CircuitObject::add(KT_Tree* child)
{
    KT_AudioObject* module = dynamic_cast<KT_AudioObject*>(child);
    if (!module) {
        KT_AudioObject::add(child); // logs and refuses
        return;
    }
    // This limit and the slot limit are checked before the base class gets the child, so a refusal
    // leaves the counts as they were.
    if (module->getNumChannels() > capacity) {
        debugPrint(KT_LogLevel::error, "CIRCUIT ERROR: AudioObject %s needs more Channels than available! %d vs %d", module->fullName,
                   module->getNumChannels(), capacity);
        return;
    }
    const int slots = slotsOf(module);
    // The active list of the values block has room for 63 entries and its end mark.
    if (numSlots + slots > kMaxActiveEntries) {
        debugPrint(KT_LogLevel::error, "CIRCUIT ERROR: AudioObject %s would give circuit %s more than %d modules", module->fullName,
                   fullName, kMaxActiveEntries);
        return;
    }
    KT_AudioObject::add(child);
    if (splitChannels && (module->flags & kKindPerChannelGroup))
        module->setNumInstances(slots);
    numSlots += slots;
    if (module->flags & kKindActiveSwitch) {
        ++numParameters;
        ++numCircuitParameters;
        ++numActiveSwitches;
    }
}

int KT_CircuitObject::getParamStructSize()
{
    return sizeof(State);
}

// The parts match the layout in resetState: fixed fields, switches, slots, order list. A change in
// one place needs the same change in the other, or the last part runs past the block.
int KT_CircuitObject::circuitValuesSize() const
{
    const int bytes = roundUp16(sizeof(Values)) + numActiveSwitches * static_cast<int>(sizeof(Switch))
        + numSlots * static_cast<int>(sizeof(KT_ModuleSlot) + sizeof(int32_t));
    return roundUp16(bytes);
}

int KT_CircuitObject::getParamValuesSize()
{
    return circuitValuesSize();
}

// Has to be set before children are added, because add counts slots with it.
void KT_CircuitObject::setSplitChannels(int split)
{
    splitChannels = split;
}

// The check for an unchanged value keeps numParameters from being adjusted twice. The sync
// parameter stays out of numCircuitParameters, which is why getOwnParameterInfo adds it
// separately.
void KT_CircuitObject::setSyncTrigger(bool on)
{
    if (on == syncTrigger)
        return;
    syncTrigger = on;
    numParameters += on ? 1 : -1;
}

int KT_CircuitObject::addRoutingParameter(int choices, const char* name, int defaultValue)
{
    const int k = getNumRoutingParameters();
    if (k >= kMaxRoutingParameters) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_CircuitObject::addRoutingParameter: %s holds %d routing parameters already",
                   fullName, kMaxRoutingParameters);
        return -1;
    }
    RoutingEntry entry { choices, nullptr, makeRoutingTemplate() };
    KT_parameter& p = entry.description;
    if (k > 0)
        KT_STD::sprintv(p.shortName, sizeof p.shortName, "CrcR%d", k + 1);
    if (name && *name)
        copyName(p.longName, name); // long names are cut to the cell's 31 characters
    else if (k > 0)
        KT_STD::sprintv(p.longName, sizeof p.longName, "Circuit Routing %d", k + 1);
    // Values run from 0, so 4 choices give a maximum of 3.
    p.max = static_cast<float>(choices - 1);
    p.defaultValue = static_cast<float>(defaultValue);
    routingParameters.push_back(entry);
    ++numParameters;
    ++numCircuitParameters;
    return k;
}

void KT_CircuitObject::setRoutingValueNames(int routing, const KT_NameCell* names)
{
    if (routing >= 0 && routing < getNumRoutingParameters())
        routingParameters[routing].valueNames = names;
}

int KT_CircuitObject::getRoutingValue(int routing)
{
    if (!values() || routing < 0 || routing >= getNumRoutingParameters())
        return 0;
    return values()->routingValues[routing];
}

// Clamped to what the order list can hold: with 5 slots, 9 becomes 5 and -1 becomes 0. Does
// nothing before the values block is assigned.
void KT_CircuitObject::setOrderCount(int count)
{
    if (Values* v = values())
        v->orderCount = count < 0 ? 0 : (count > v->numSlots ? v->numSlots : count);
}

// After a reset the order is full, so setOrderCount(0) has to come first or the call fails. A
// child with several slots is found by its first one.
void KT_CircuitObject::setModule(const char* name, int inputChannel, int outputChannel)
{
    Values* v = values();
    KT_AudioObject* child = getFirstChildModule() ? getFirstChildModule()->findByFullName(name) : nullptr;
    int slot = -1;
    if (v && child) {
        for (int n = 0; n < v->numSlots; ++n) {
            if (v->slots[n].module == child) {
                slot = n;
                break;
            }
        }
    }
    if (slot < 0 || v->orderCount >= v->numSlots) {
        KT_STD::consolePrintf("KT_CircuitObject::setModule( '%s' ) failed\n", name ? name : "");
        debugPrint(KT_LogLevel::error, "KT_CircuitObject::setModule( '%s' ) failed\n", name ? name : "");
        return;
    }
    v->order[v->orderCount++] = slot;
    // These channels are stored as given; channelOffset is not added, unlike in resetState.
    v->slots[slot].inputChannel = static_cast<uint8_t>(inputChannel);
    v->slots[slot].outputChannel = static_cast<uint8_t>(outputChannel);
}

int KT_CircuitObject::getChannelOffset()
{
    return channelOffset;
}

void KT_CircuitObject::setChannelOffset(int offset)
{
    channelOffset = offset;
}

KT_parameter* KT_CircuitObject::getOwnParameterInfo(int index)
{
    const int routing = getNumRoutingParameters();
    if (index < 0 || index >= numCircuitParameters + (syncTrigger ? 1 : 0))
        return nullptr;
    // Once the table exists the templates are no longer consulted, and an index past its rows gets
    // null.
    if (parameterTable)
        return index < parameterTableRows ? &parameterTable[index] : nullptr;
    if (index < routing)
        return &routingParameters[index].description;
    if (index < routing + numActiveSwitches)
        return &switchTemplate();
    return syncTrigger ? &syncTemplate() : nullptr;
}

// Routing parameters without names of their own fall back to Off and On, as do the switches. The
// sync parameter has no names: the result is 0 and *out is not written.
int KT_CircuitObject::getValueStrings(int index, const KT_NameCell** out)
{
    const int routing = getNumRoutingParameters();
    if (index >= 0 && index < routing && routingParameters[index].valueNames) {
        *out = routingParameters[index].valueNames;
        return routingParameters[index].choices;
    }
    if (index >= 0 && index < routing + numActiveSwitches) {
        *out = kOffOn;
        return 2;
    }
    return 0;
}

void* KT_CircuitObject::getParameterPointer(int index)
{
    Values* v = values();
    const int routing = getNumRoutingParameters();
    if (!v || index < 0)
        return nullptr;
    if (index < routing)
        return &v->routingValues[index];
    if (index < routing + v->numSwitches)
        return &v->switches[index - routing].value;
    // The sync parameter ends here, as the block holds no storage for it.
    return nullptr;
}

void KT_CircuitObject::switchSlot(KT_ModuleSlot* slot, bool on)
{
    if (on)
        slot->state |= KT_ModuleSlot::kStateActive;
    else
        slot->state &= ~KT_ModuleSlot::kStateActive;
    const uint64_t now = processInfo ? static_cast<uint64_t>(processInfo->renderedBlocks) : 0;
    // A fade to off starts at 0 and a fade to on at 1. Switching on while an off fade is still at
    // 0 meets 1 - 1 = 0 and cancels it; at 0.4 the fade carries on from 0.4 in the other
    // direction, which avoids a jump.
    const float start = on ? 1.0f : 0.0f;
    // Switching back before the fade moved cancels it.
    if (slot->fading && slot->fadePosition == 1.0f - start) {
        slot->fading = false;
    } else {
        slot->switchTime = now;
        if (!slot->fading) {
            slot->fadePosition = start;
            slot->fading = true;
        }
    }
    slot->fadeTowardBypass = !on;
}

void KT_CircuitObject::setParameter(const int* index, float*, int*)
{
    const int routing = getNumRoutingParameters();
    const int i = *index;
    Values* v = values();
    if (i >= 0 && i < routing) {
        if (owner)
            owner->circuitRoutingChanged(this, i, v ? v->routingValues[i] : 0);
        return;
    }
    const int k = i - routing;
    if (v && i >= 0 && k < v->numSwitches) {
        const bool on = v->switches[k].value != 0;
        const int n = v->switches[k].slotNumber;
        if (n < 0 || n >= v->numSlots)
            return;
        KT_ModuleSlot* slot = &v->slots[n];
        // Setting a switch to the state it already has must not restart the fade or call init
        // again.
        if (((slot->state & KT_ModuleSlot::kStateActive) != 0) == on)
            return;
        switchSlot(slot, on);
        if (on && slot->module)
            slot->module->init();
        KT_AudioObject** linked = nullptr;
        const int count = slot->module ? slot->module->getLinkedModules(&linked) : 0;
        // Linked modules follow this switch: their slots are switched too, but init is not called
        // for them here.
        for (int l = 0; l < count && linked; ++l) {
            for (int m = 1; m < v->numSlots; ++m) {
                if (v->slots[m].module == linked[l]) {
                    switchSlot(&v->slots[m], on);
                    break;
                }
            }
        }
        return;
    }
    // The sync parameter also ends up here and needs no action, so the warning is only given
    // without it.
    if (!syncTrigger)
        debugPrint(KT_LogLevel::warning, "ALERT: KT_CircuitObject got bypass info for non-existing Module\n");
}

void KT_CircuitObject::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageProcessFunction) {
        if (Values* v = values()) {
            for (int n = 0; n < v->numSlots; ++n) {
                KT_ModuleSlot& slot = v->slots[n];
                if (slot.module && (!data || slot.paramValues == data))
                    slot.processFunction = slot.module->getProcessFunction(processInfo);
            }
        }
    }
    KT_AudioObject::receiveMessage(sender, message, value, data);
}

void KT_CircuitObject::resetVoices()
{
    if (Values* v = values()) {
        for (int n = 0; n < v->numSlots; ++n) {
            KT_ModuleSlot& slot = v->slots[n];
            // Functions already fetched by resetState or by a message stay in place.
            if (slot.module && !slot.processFunction)
                slot.processFunction = slot.module->getProcessFunction(processInfo);
        }
    }
}

KT_ProcessFunction KT_CircuitObject::getProcessFunction(KT_ProcessInfo*)
{
    return &KT_CircuitObject::processCircuit;
}

// assignParameterMemory calls this after the children have their memory and are reset, so their
// pointers can be copied into the slots. Calling it again rebuilds the table and clears the slots,
// including fades in progress.
void KT_CircuitObject::resetState(KT_ProcessInfo* info)
{
    // 1. The parameter table: routing rows, one row per switch, the sync row. The old table and its row count
    // stay until the new one exists.
    const int routing = getNumRoutingParameters();
    const int rows = routing + numActiveSwitches + (syncTrigger ? 1 : 0);
    if (rows > 0) {
        parameterTable = static_cast<KT_parameter*>(KT_STD::trackedReplace(
            parameterTable, sizeof(KT_parameter) * static_cast<size_t>(rows), 16, __FILE__, __LINE__));
    } else if (parameterTable) {
        KT_STD::trackedFree(parameterTable, __FILE__, __LINE__);
        parameterTable = nullptr;
    }
    parameterTableRows = rows;
    if (parameterTableRows > 0) {
        int row = 0;
        for (const RoutingEntry& entry : routingParameters)
            KT_parameter::copyRecords(&parameterTable[row++], &entry.description, 1);
        for (int k = 0; k < numActiveSwitches; ++k, ++row) {
            KT_parameter::copyRecords(&parameterTable[row], &switchTemplate(), 1);
            parameterTable[row].ParamID = row;
        }
        if (syncTrigger)
            KT_parameter::copyRecords(&parameterTable[row], &syncTemplate(), 1);
    }

    // 2., 3. The process record and the layout of the values block.
    processInfo = info;
    State* state = reinterpret_cast<State*>(paramStruct);
    if (state)
        state->extension = paramStruct + sizeof(State);
    // Without a values block the table still exists, but its switch rows keep the template names.
    Values* v = values();
    if (!v)
        return;
    uint8_t* area = paramValues + roundUp16(sizeof(Values));
    v->switches = numActiveSwitches > 0 ? reinterpret_cast<Switch*>(area) : nullptr;
    area += numActiveSwitches * sizeof(Switch);
    v->slots = reinterpret_cast<KT_ModuleSlot*>(area);
    area += numSlots * sizeof(KT_ModuleSlot);
    v->order = reinterpret_cast<int32_t*>(area);
    area += numSlots * sizeof(int32_t);
    v->end = paramValues + roundUp16(static_cast<int>(area - paramValues));
    v->numSlots = numSlots;
    v->orderCount = numSlots;
    v->circuitIndex = circuitIndex;

    // 4., 5. The slots; never more than the block was sized for.
    const int switchCapacity = numActiveSwitches;
    // Counted again while the slots are filled; the old count becomes the limit, as the switch
    // area and the table rows were sized by it.
    numActiveSwitches = 0;
    int n = 0;
    int wanted = 0;
    for (KT_AudioObject* child = getFirstChildModule(); child; child = child->getNextModule()) {
        const bool split = splitChannels && (child->flags & kKindPerChannelGroup);
        const int instances = slotsOf(child);
        const int channels = child->getNumChannels();
        wanted += instances;
        // n stops at numSlots to stay inside the block, while wanted goes on counting so that a
        // mismatch can be reported.
        for (int j = 0; j < instances && n < numSlots; ++j, ++n) {
            KT_ModuleSlot& slot = v->slots[n];
            std::memset(&slot, 0, sizeof slot);
            slot.state = KT_ModuleSlot::kStateAfterReset;
            slot.fadeTime = KT_ModuleSlot::kFadeTime;
            slot.module = child;
            slot.processFunction = child->getProcessFunction(info);
            // Split instances each get their own state block but share the child's values.
            slot.paramStruct = child->getParamStruct(split ? j : 0);
            slot.paramValues = child->getParameterValues();
            if (!splitChannels) {
                slot.inputChannel = static_cast<uint8_t>(child->getInputChannel() + channelOffset);
                slot.outputChannel = static_cast<uint8_t>(child->getOutputChannel() + channelOffset);
            } else if (split) {
                // A 2-channel child gets channel groups starting at 0, 2, 4 and so on. A child
                // that is not split in a split circuit keeps the 0 from the memset.
                slot.inputChannel = static_cast<uint8_t>(j * channels);
                slot.outputChannel = static_cast<uint8_t>(j * channels);
            }
            v->order[n] = n;
            // A child gets one switch however many slots it takes, tied to its first slot.
            if ((child->flags & kKindActiveSwitch) && j == 0 && numActiveSwitches < switchCapacity) {
                const int k = numActiveSwitches++;
                v->switches[k].value = 0;
                v->switches[k].slotNumber = n;
                KT_parameter& row = parameterTable[routing + k];
                row.ParamID = n;
                row.indexInModule = n;
                char shortId[8] {};
                const char* colon = std::strchr(child->fullName, ':');
                size_t length = colon ? static_cast<size_t>(colon - child->fullName) : std::strlen(child->fullName);
                // Only the part before the colon counts, cut to 6 characters so that the zeroed
                // 8-byte buffer keeps its end mark: Reverb12:1 gives Reverb.
                if (length > 6)
                    length = 6;
                std::memcpy(shortId, child->fullName, length);
                KT_STD::sprintv(row.shortName, sizeof row.shortName, "#%s", shortId);
                KT_STD::sprintv(row.longName, sizeof row.longName, "Active %s", row.shortName);
            }
        }
    }
    // Happens, for example, when the split setting changed after the children were added.
    if (wanted != numSlots)
        KT_STD::consolePrintf("ERROR: %d CircuitModules set up, %d expected\n", wanted, numSlots);
    // If fewer slots were filled than reserved, these counts keep the unused ones out of later
    // loops.
    v->numSlots = n;
    v->orderCount = n;
    // 6.
    v->numSwitches = numActiveSwitches;
}

bool KT_CircuitObject::isActiveInCircuit(int index)
{
    // A module is active only if the circuits around it are active too, so the question goes up
    // the tree first.
    if (KT_AudioObject* up = getParentModule()) {
        if (!up->isActiveInCircuit(moduleIndex))
            return false;
    }
    if (index == 0 || index == moduleIndex)
        return true;
    Values* v = values();
    if (!v)
        return false;
    // The processing order is searched, not the slot list, so a child left out of the order is
    // reported as inactive. For a child with several slots the first one in the order decides.
    for (int e = 0; e < v->orderCount; ++e) {
        const KT_ModuleSlot& slot = v->slots[v->order[e]];
        if (slot.module && slot.module->moduleIndex == index)
            return (slot.state & KT_ModuleSlot::kStateActive) != 0;
    }
    return false;
}
