/*
 * Gives audio modules their shared behaviour as nodes of one module tree: names, lookup,
 * numbering, activity and event chains. Setup travels as messages: with several of them, data
 * points to a counter that each module reads and advances, so a module's number follows from the
 * order in which modules get the message. Later messages use these numbers to fill tables, so
 * numbering must come first. Tree operations mostly recurse through first child and next sibling,
 * while activity is asked upwards through the parents. Many operations are empty or neutral
 * defaults.
 */
#include "KT_AudioObject.h"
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

// Copies at most size − 1 characters and always terminates.
void copyCell(char* cell, size_t size, const char* text)
{
    const size_t length = strnlen(text, size - 1);
    std::memcpy(cell, text, length);
    cell[length] = 0;
}

// Searches in pre-order and returns the first match. The loop also covers the siblings after the
// start node, so a search begun below the root is not confined to that node's own sub-tree.
template <typename Match> KT_AudioObject* findModule(KT_AudioObject* start, Match match)
{
    for (KT_AudioObject* node = start; node; node = node->getNextModule()) {
        if (match(node))
            return node;
        if (KT_AudioObject* found = findModule(node->getFirstChildModule(), match))
            return found;
    }
    return nullptr;
}

// Pre-order: a module with the kind bit becomes the chain's new last element, then its sub-tree and its
// following siblings are linked through the same (virtual) operation.
template <typename Chain>
Chain* linkInTreeOrder(KT_AudioObject* module, Chain* last, int32_t kindBit,
                       Chain* (KT_AudioObject::*link)(Chain*))
{
    // With A and C as siblings, B a child of A and all three of the kind, the chain becomes A, B,
    // C and C is returned. A module without the bit is skipped, but its children and siblings are
    // still visited.
    if (module->flags & kindBit) {
        Chain* self = module;
        if (last)
            last->next = self;
        last = self;
    }
    if (KT_AudioObject* child = module->getFirstChildModule())
        last = (child->*link)(last);
    if (KT_AudioObject* sibling = module->getNextModule())
        last = (sibling->*link)(last);
    return last;
}

} // namespace

KT_AudioObject::KT_AudioObject(KT_AudioMan* owner_, const char* name)
    : owner(owner_)
{
    flags = kKindAudioModule;
    // Both arrays start zeroed because the identifier is later copied without a terminator, and
    // matchesName stops at the first empty identifier.
    std::memset(fullName, 0, sizeof fullName);
    std::memset(shortNames, 0, sizeof shortNames);
    copyName(fullName, name ? name : "untitled");

    // The short identifier: what comes before the first colon, at most 7 characters, trailing blanks cut.
    const char* colon = std::strchr(fullName, ':');
    // "LFO 1 : Slow" gives "LFO 1", since the blank before the colon is cut. "Reverberator" has no
    // colon and gives "Reverbe".
    size_t length = colon ? static_cast<size_t>(colon - fullName) : std::strlen(fullName);
    if (length > kShortIdLength)
        length = kShortIdLength;
    while (length > 0 && fullName[length - 1] == ' ')
        --length;
    std::memcpy(shortNames, fullName, length);
}

KT_AudioObject::~KT_AudioObject()
{
    if (sharedMemory) {
        // The block belongs to all its users together: only the one that brings the count to zero
        // frees it. The data goes first, because its pointer is stored in the record.
        if (--sharedMemory->useCount <= 0) {
            debugPrint("%s deletes sharedMemoryRec of size %d", fullName, sharedMemory->size);
            if (sharedMemory->data)
                KT_STD::trackedFree(sharedMemory->data, __FILE__, __LINE__);
            KT_STD::trackedFree(sharedMemory, __FILE__, __LINE__);
        }
        sharedMemory = nullptr;
    }
}

const char* KT_AudioObject::getName() const
{
    return fullName;
}

KT_AudioObject* KT_AudioObject::getParentModule() const
{
    return dynamic_cast<KT_AudioObject*>(parent);
}

KT_AudioObject* KT_AudioObject::getFirstChildModule() const
{
    return dynamic_cast<KT_AudioObject*>(firstChild);
}

KT_AudioObject* KT_AudioObject::getNextModule() const
{
    // The qualifier picks the tree's sibling link, as the event chains a module belongs to have a
    // next of their own. A sibling that is no audio module gives null and so ends a walk.
    return dynamic_cast<KT_AudioObject*>(KT_Tree::next);
}

const char* KT_AudioObject::getDisplayName() const
{
    const size_t length = std::strlen(fullName);
    // Shorter names return early because length - 2 below is unsigned and would wrap around for
    // lengths 0 and 1.
    if (length < 3)
        return fullName;
    // Only a colon with at least two characters after it counts, so the result is never empty,
    // even once a blank is skipped. "A: B" gives "B", while "A:B" stays whole.
    const char* colon = static_cast<const char*>(std::memchr(fullName, ':', length - 2));
    if (!colon)
        return fullName;
    const char* rest = colon + 1;
    if (*rest == ' ')
        ++rest;
    return rest;
}

void KT_AudioObject::configure(int kindBits, int numParameters_, int numChannels_, int numModSources_,
                               int numModBufferSections_)
{
    numParameters = numParameters_;
    numChannels = numChannels_;
    numModSources = numModSources_;
    numModBufferSections = numModBufferSections_;
    // The bits are added to those already set, so the audio module bit from the constructor stays
    // and a second call cannot clear a kind.
    flags |= kindBits;
}

void KT_AudioObject::add(KT_Tree* child)
{
    // Only audio modules are let in, since the walks through getFirstChildModule and getNextModule
    // would end at any other node and miss the siblings behind it.
    KT_AudioObject* module = dynamic_cast<KT_AudioObject*>(child);
    if (!module) {
        debugPrint(KT_LogLevel::warning, "KT_AudioObject::add: %s refuses a child that is no audio module", fullName);
        return;
    }
    // The search runs before the child is linked, or it could find the child itself. A name
    // conflict is only logged: the child is added all the same, and findByShortName then returns
    // whichever comes first in pre-order.
    if (KT_AudioObject* root = dynamic_cast<KT_AudioObject*>(getRoot())) {
        if (KT_AudioObject* other = root->findByShortName(module->shortNames))
            debugPrint("KT_AudioObject::add: new item \"%s\" is conflicting with module \"%s\"", module->fullName,
                       other->fullName);
    }
    KT_Tree::add(child);
    // The new child and everything below it take over this module's container index. Siblings are
    // left out, as they are not part of this addition.
    module->setCircuitIndex(containerCircuitIndex, true, false);
}

KT_AudioObject* KT_AudioObject::findByIndex(int index)
{
    return findModule(this, [index](KT_AudioObject* node) { return node->moduleIndex == index; });
}

KT_AudioObject* KT_AudioObject::findByFullName(const char* name)
{
    if (!name)
        return nullptr;
    return findModule(this, [name](KT_AudioObject* node) { return std::strcmp(node->fullName, name) == 0; });
}

KT_AudioObject* KT_AudioObject::findByShortName(const char* shortId)
{
    if (!shortId)
        return nullptr;
    return findModule(this,
                      [shortId](KT_AudioObject* node) { return std::strcmp(node->shortNames, shortId) == 0; });
}

void KT_AudioObject::setNumInstances(int instances)
{
    numInstances = instances;
}

KT_parameter* KT_AudioObject::getEngineParameterInfo(int index)
{
    // Turns the module's own parameter number into the engine's: with a base of 40, index 3 asks
    // for parameter 43. Without an owner there is no table and the result is null.
    return owner ? owner->getParamInfo(getParameterBase() + index) : nullptr;
}

// ---- messages ----

void KT_AudioObject::fillModuleInfo(KT_ModuleInfo* list)
{
    // The module's index selects its entry, so kMessageModuleIndex must have numbered the modules
    // before, and the list needs room for the highest index.
    KT_ModuleInfo& info = list[moduleIndex];
    std::memset(&info, 0, sizeof info);
    info.moduleIndex = moduleIndex;
    // Copied as a block, not as a string: several identifiers may lie here with a NUL after each,
    // and a string copy would stop after the first.
    std::memcpy(info.shortNames, shortNames, sizeof info.shortNames);
    copyCell(info.displayName, sizeof info.displayName, getDisplayName());
    info.hasAlternatives = hasAlternatives ? 1 : 0;
    info.circuitIndex = containerCircuitIndex;
    info.hasParameters = numParameters > 0 ? 1 : 0;
    info.reserved = -1;
}

void KT_AudioObject::takeModSourceSlots(int* counter)
{
    // The module takes a run of consecutive slots and leaves the counter at the first free one.
    // With the counter at 23 and two sources it gets slots 23 and 24, and the counter ends at 25.
    firstModSource = *counter;
    *counter += numModSources;
    for (int i = 0; i < numModSources; ++i) {
        const int slot = firstModSource + i;
        KT_ASSERT(slot <= kMaxModSourceSlots && "Modulators exceed 46, need to increse ModUsageBits");
        // Slots 1 to 23 use bits 0 to 22 of the first word, and slots from 24 on start again at
        // bit 0 of the second. Slot 23 is bit 22 of word 0, slot 24 bit 0 of word 1. Slot 0 sets
        // no bit.
        if (slot >= 1 && slot <= 23)
            modUsageBits[0] |= 1u << (slot - 1);
        else if (slot >= 24)
            modUsageBits[1] |= 1u << (slot - 24);
    }
}

void KT_AudioObject::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageModuleInfo:
        if (data)
            fillModuleInfo(static_cast<KT_ModuleInfo*>(data));
        break;
    case kMessageModSourceSlots:
        if (data && numModSources > 0)
            takeModSourceSlots(static_cast<int*>(data));
        break;
    case kMessageBufferSections:
        if (data && numModBufferSections > 0) {
            int* counter = static_cast<int*>(data);
            firstBufferSection = *counter;
            *counter += numModBufferSections;
        }
        break;
    // Entries are placed from firstModSource, so kMessageModSourceSlots has to come before this
    // message.
    case kMessageModSourceInfo:
        if (data) {
            KT_ModSourceInfo* list = static_cast<KT_ModSourceInfo*>(data);
            for (int i = 0; i < numModSources; ++i)
                getModSourceInfo(i, &list[firstModSource + i]);
        }
        break;
    case kMessageModuleIndex:
        if (data)
            moduleIndex = (*static_cast<int*>(data))++;
        break;
    case kMessageModuleTable:
        if (data)
            static_cast<KT_AudioObject**>(data)[moduleIndex] = this;
        break;
    // Only modules that hold sub-modules get a circuit number. It is separate from
    // containerCircuitIndex, which names the circuit a module lies in and is what getCircuitIndex
    // returns.
    case kMessageCircuitIndex:
        if (data && hasSubModules())
            circuitIndex = (*static_cast<int*>(data))++;
        break;
    // Maps circuit numbers back to module indices, so both numberings must be done by now. A
    // negative circuitIndex means no entry.
    case kMessageCircuitTable:
        if (data && circuitIndex >= 0)
            static_cast<int*>(data)[circuitIndex] = moduleIndex;
        break;
    case kMessageDiagnostics:
        printDataDiagnostics(data);
        break;
    default:
        break;
    }
    KT_Object::receiveMessage(sender, message, value, data);
}

void KT_AudioObject::getModSourceInfo(int source, KT_ModSourceInfo* out)
{
    // The name after the colon and the one character after it; the whole name without a colon.
    const char* colon = std::strchr(fullName, ':');
    const char* name = fullName;
    // A colon at the very end leaves an empty name; skipping two characters there would step past
    // the terminator.
    if (colon)
        name = colon[1] ? colon + 2 : colon + 1;
    std::memset(out->name, 0, sizeof out->name);
    // Several sources are told apart by their number within the module, from 0: "LFO: Wave" with
    // two sources gives "Wave 0" and "Wave 1".
    if (numModSources >= 2)
        KT_STD::sprintv(out->name, sizeof out->name, "%s %d", name, source);
    else
        copyCell(out->name, sizeof out->name, name);
    out->kind = KT_ModSourceInfo::kKindModule;
    out->available = 1;
}

// ---- simple virtual operations ----

void KT_AudioObject::tracePoint(const char*) { }

int KT_AudioObject::getModuleLatency()
{
    return latency;
}

int KT_AudioObject::getLatency()
{
    // Adds up this module, its later siblings and, for a module that holds sub-modules, everything
    // below it. An inactive module adds nothing itself, but the walk goes on.
    int total = isActive() ? getModuleLatency() : 0;
    if (KT_AudioObject* sibling = getNextModule())
        total += sibling->getLatency();
    if ((flags & kKindHoldsSubModules) && getFirstChildModule())
        total += getFirstChildModule()->getLatency();
    return total;
}

bool KT_AudioObject::usesParameterSnapshot()
{
    return true;
}

void KT_AudioObject::resetVoices() { }

void KT_AudioObject::setRevision(int revision_)
{
    revision = revision_;
    if (KT_AudioObject* child = getFirstChildModule())
        child->setRevision(revision_);
}

int KT_AudioObject::getRevision()
{
    return revision;
}

void KT_AudioObject::voicesChanged() { }

bool KT_AudioObject::matchesName(const char* text)
{
    if (!text)
        return false;
    // The short identifier and the alternative identifiers after it, each ended by a NUL.
    for (size_t at = 0; at < sizeof shortNames && shortNames[at];) {
        const char* id = shortNames + at;
        const size_t length = strnlen(id, sizeof shortNames - at);
        // The identifier must be followed by the end of the text or a colon: "LFO1" and
        // "LFO1:Rate" match "LFO1", but "LFO12" does not.
        if (std::strncmp(text, id, length) == 0 && (text[length] == 0 || text[length] == ':'))
            return true;
        at += length + 1;
    }
    return false;
}

KT_ValueToString::Result KT_AudioObject::getValueString(int, const KT_ValueToString::Value*, int)
{
    return KT_ValueToString::Result();
}

KT_ValueToString::Result KT_AudioObject::getAlternativeValueString(int index, const KT_ValueToString::Value* value,
                                                                   int, int flags_)
{
    // The qualified call skips virtual dispatch, so the result is empty even in a module that
    // overrides getValueString. Alternatives need an override of their own.
    return KT_AudioObject::getValueString(index, value, flags_);
}

std::string KT_AudioObject::getModuleLabel()
{
    return {};
}

std::map<std::string, std::string> KT_AudioObject::getShortParameterNames()
{
    return {};
}

int KT_AudioObject::writeObjectValue(int, const char*, const void*)
{
    return 0;
}

int KT_AudioObject::readObjectValue(int, const char*, void*)
{
    return 0;
}

int KT_AudioObject::callObjectMethod(int, const char*, void*)
{
    return 0;
}

void KT_AudioObject::processThroughVirtual(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    // The module comes from the slot, so this one function serves every module that has no process
    // function of its own to return.
    slot->module->process(start, count, slot, info);
}

KT_ProcessFunction KT_AudioObject::getProcessFunction(KT_ProcessInfo*)
{
    return &KT_AudioObject::processThroughVirtual;
}

void KT_AudioObject::process(int*, int*, KT_ModuleSlot*, KT_ProcessInfo*) { }

bool KT_AudioObject::isModSource()
{
    return numModSources > 0;
}

void KT_AudioObject::init() { }

void KT_AudioObject::setCircuitIndex(int index, bool children, bool siblings)
{
    // Children are always walked with their siblings, so the whole sub-tree is reached. The
    // siblings flag decides only whether the walk also goes sideways from the starting module.
    containerCircuitIndex = index;
    if (children) {
        if (KT_AudioObject* child = getFirstChildModule())
            child->setCircuitIndex(index, true, true);
    }
    if (siblings) {
        if (KT_AudioObject* sibling = getNextModule())
            sibling->setCircuitIndex(index, children, true);
    }
}

int KT_AudioObject::getCircuitIndex()
{
    return containerCircuitIndex;
}

bool KT_AudioObject::hasSubModules()
{
    return (flags & kKindHoldsSubModules) != 0;
}

void KT_AudioObject::changeUseCount(bool up)
{
    useCount += up ? 1 : -1;
}

bool KT_AudioObject::isUsed()
{
    // A module with children that is not marked as holding sub-modules also counts as used when
    // one of its children is. A marked one answers for its own count only.
    if (firstChild && !(flags & kKindHoldsSubModules)) {
        for (KT_AudioObject* child = getFirstChildModule(); child; child = child->getNextModule()) {
            if (child->isUsed())
                return true;
        }
    }
    return useCount != 0;
}

bool KT_AudioObject::clampModulation()
{
    return true;
}

KT_ProcessorSlot* KT_AudioObject::registerLink(KT_ProcessorSlot* link, uint64_t generation_)
{
    // Such a module keeps no links itself: they gather at the nearest ancestor without the bit,
    // and its own getFirstLink and getLastLink do not show them.
    if ((flags & kKindModulationToParent) && getParentModule())
        return getParentModule()->registerLink(link, generation_);
    KT_ProcessorSlot* previousLast = lastLink;
    lastLink = link;
    // A new generation starts a new chain without the old one being cleared first. Link A in
    // generation 7 returns null, then B returns A, so the caller can append B to it. C in
    // generation 8 returns null and becomes both first and last.
    if (generation_ != generation) {
        generation = generation_;
        firstLink = link;
        return nullptr;
    }
    return previousLast;
}

KT_ProcessorSlot* KT_AudioObject::getFirstLink()
{
    return firstLink;
}

KT_ProcessorSlot* KT_AudioObject::getLastLink()
{
    return lastLink;
}

void KT_AudioObject::printDataDiagnostics(void*)
{
    static const char kDashes[] = "--------------------------------------------------------------------";
    KT_STD::consolePrintf("\n%s\n", kDashes);
    KT_STD::consolePrintf("DataDiagnostics Object %s:\n", fullName);
    KT_STD::consolePrintf("%s\n", kDashes);
}

void KT_AudioObject::setTestProbe(float* probe)
{
    testProbe = probe;
}

void KT_AudioObject::printTestProbe(const char* label)
{
    // A missing probe is reported, but a probe that reads exactly zero prints nothing, which keeps
    // silent signals out of the console.
    if (!testProbe)
        KT_STD::consolePrintf("#TEST# NULL @ %s - (%s)\n", label, fullName);
    else if (*testProbe != 0.0f)
        KT_STD::consolePrintf("#TEST# %f @ %s - (%s)\n", static_cast<double>(*testProbe), label, fullName);
}

int KT_AudioObject::getLinkedModules(KT_AudioObject*** out)
{
    // The caller's pointer is cleared along with the zero count, so it never keeps an old list.
    if (out)
        *out = nullptr;
    return 0;
}

KT_MidiEventChain* KT_AudioObject::linkMidiChain(KT_MidiEventChain* last)
{
    // The operation passes itself on, so an override in a child or sibling is honoured while the
    // tree is walked.
    return linkInTreeOrder(this, last, kKindMidiEvents, &KT_AudioObject::linkMidiChain);
}

KT_GateEventChain* KT_AudioObject::linkGateChain(KT_GateEventChain* last)
{
    return linkInTreeOrder(this, last, kKindGateEvents, &KT_AudioObject::linkGateChain);
}

void KT_AudioObject::resetState(KT_ProcessInfo*) { }

void KT_AudioObject::resetTree()
{
    // Children and later siblings are reset before the module itself: with B a child of A and C
    // its sibling, the order is B, C, A.
    if (KT_AudioObject* child = getFirstChildModule())
        child->resetTree();
    if (KT_AudioObject* sibling = getNextModule())
        sibling->resetTree();
    resetVoices();
}

void KT_AudioObject::initTree()
{
    // Below an inactive module nothing is initialised, but the module's own init still runs, after
    // its children and later siblings.
    if (firstChild && isActiveInCircuit(0)) {
        if (KT_AudioObject* child = getFirstChildModule())
            child->initTree();
    }
    if (KT_AudioObject* sibling = getNextModule())
        sibling->initTree();
    init();
}

int KT_AudioObject::getModuleIndex()
{
    return moduleIndex;
}

bool KT_AudioObject::isActive()
{
    return isActiveInCircuit(moduleIndex);
}

bool KT_AudioObject::isActiveInCircuit(int index)
{
    // Tested before the parents are asked, so an always active module stays active even under an
    // inactive parent. Any other module needs its whole chain of parents active, up to the first
    // always active one.
    if (flags & kKindAlwaysActive)
        return true;
    if (KT_AudioObject* up = getParentModule()) {
        if (!up->isActiveInCircuit(index))
            return false;
    }
    return isNeeded(owner ? owner->getProcessInfo() : nullptr);
}

void KT_AudioObject::setAlwaysActive(bool on)
{
    if (on)
        flags |= kKindAlwaysActive;
    else
        flags &= ~kKindAlwaysActive;
}

bool KT_AudioObject::isNeeded(KT_ProcessInfo* info)
{
    if ((flags & kKindNeededBySources) && !(flags & kKindAlwaysActive)) {
        // Without process info no source counts as in use, so a module needed only by its sources
        // is reported as not needed.
        const uint64_t inUse = info ? info->modSourcesInUse : 0;
        return (modUsage() & inUse) != 0;
    }
    return true;
}

void KT_AudioObject::receiveCom(const char*, const char*) { }

int KT_AudioObject::getNumChannels()
{
    return numChannels;
}

void KT_AudioObject::setChannelOffsets(int input, int output)
{
    inputChannelOffset = input;
    outputChannelOffset = output;
}

int KT_AudioObject::getInputChannel()
{
    return inputChannelOffset;
}

int KT_AudioObject::getOutputChannel()
{
    return outputChannelOffset;
}

void KT_AudioObject::setSideChainBuffer(int buffer)
{
    debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioObject::setSideChainBuffer called on side chain agnostic module %s SideChain: %d\n",
               fullName, buffer);
}
