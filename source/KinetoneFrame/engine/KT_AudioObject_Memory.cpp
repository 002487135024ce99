// The module's share of the engine's parameter memory (one block for the whole
// tree, handed out by cursor), its voices and the memory it shares with others.

#include "KT_AudioObject.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"

#include <cstring>

namespace {

// Sizes the state and values memory of a module tree, then gives each module its part. The two
// compute functions store word counts in the modules they walk; assignParameterMemory moves its
// cursors by those counts, so both must have run first. It resets each module once its memory is
// in place and copies voice 0 of a sub-tree with several voices to the others. Shared memory is
// separate: a counted record that several modules can point to.
int roundUp16(int bytes)
{
    return (bytes + 15) & ~15;
}

} // namespace

int KT_AudioObject::computeParamStructSizes(KT_AudioObject* node)
{
    int total = 0;
    for (; node; node = node->getNextModule()) {
        const int size = roundUp16(node->getParamStructSize());
        // With 2 instances of 20 bytes, size is 32 and the module gets 64 bytes, or 16 words.
        node->paramStructWords = (node->numInstances * size) / 4;
        // Every instance of a module that runs once per channel group has its own state block, so the
        // block holds all of them.
        int bytes = 4 * node->paramStructWords;
        if (KT_AudioObject* child = node->getFirstChildModule())
            bytes += computeParamStructSizes(child) * node->childVoices;
        total += bytes;
    }
    return total;
}

// Neither instances nor child voices multiply this size, because they share one values block per
// module.
int KT_AudioObject::computeParamValuesSizes(KT_AudioObject* node)
{
    int total = 0;
    for (; node; node = node->getNextModule()) {
        int size = roundUp16(node->getParamValuesSize());
        node->paramValuesWords = size / 4;
        if (KT_AudioObject* child = node->getFirstChildModule())
            size += computeParamValuesSizes(child);
        total += size;
    }
    return total;
}

void KT_AudioObject::assignParameterMemory(uint8_t** stateCursor, uint8_t** valuesCursor, KT_ProcessInfo* info)
{
    paramStruct = *stateCursor;
    paramValues = *valuesCursor;
    *stateCursor += 4 * paramStructWords;
    *valuesCursor += 4 * paramValuesWords;
    if (KT_AudioObject* child = getFirstChildModule()) {
        child->assignParameterMemory(stateCursor, valuesCursor, info);
        if (childVoices >= 2) {
            const int stride = computeParamStructSizes(child);
            // The children have been reset by now, so voices 1 and up start from initialised
            // state. Voice 0 is already behind the cursor; 4 voices with a stride of 48 move it on
            // by another 144 bytes.
            child->setNumVoices(childVoices, stride);
            *stateCursor += ((childVoices - 1) * stride) & ~3;
        }
    }
    if (KT_AudioObject* sibling = getNextModule())
        sibling->assignParameterMemory(stateCursor, valuesCursor, info);
    // Runs after the sub-tree has its memory, since a parent's reset may read its children's
    // pointers.
    resetState(info);
}

void KT_AudioObject::setNumVoices(int voices, int stride)
{
    numVoices = voices;
    voiceStride = stride;
    if (paramStruct && voices >= 2) {
        const int step = stride & ~3;
        for (int voice = 1; voice < voices; ++voice)
            std::memcpy(paramStruct + voice * step, paramStruct, 4 * static_cast<size_t>(paramStructWords));
    }
    // The stride spans the whole sibling chain with its sub-trees, so each module below finds
    // voice n at its own address plus n strides.
    if (KT_AudioObject* child = getFirstChildModule())
        child->setNumVoices(voices, stride);
    if (KT_AudioObject* sibling = getNextModule())
        sibling->setNumVoices(voices, stride);
    voicesChanged();
}

void* KT_AudioObject::getParamStruct(int instance)
{
    if (!paramStruct)
        return nullptr;
    // paramStructWords covers all instances: with 16 words and 2 instances, instance 1 starts 32
    // bytes in.
    return paramStruct + 4 * ((instance * paramStructWords) / numInstances);
}

void* KT_AudioObject::getParameterValues()
{
    return paramValues;
}

void* KT_AudioObject::getSharedMemory(int size)
{
    if (!sharedMemory) {
        sharedMemory = static_cast<KT_SharedMemoryRecord*>(
            KT_STD::trackedAlloc(sizeof(KT_SharedMemoryRecord), 16, __FILE__, __LINE__));
        *sharedMemory = { nullptr, 0, this, 1 };
    }
    if (size > 0 && sharedMemory->size < size) {
        // Zeroed, as every fresh block; the old one stays until the new one exists.
        sharedMemory->data = KT_STD::trackedReplace(sharedMemory->data, static_cast<size_t>(size), 16, __FILE__, __LINE__);
        sharedMemory->size = size;
    }
    return sharedMemory->data;
}

void KT_AudioObject::setSharedMemory(KT_SharedMemoryRecord* record)
{
    if (!record || record == sharedMemory)
        return;
    // A record made by an earlier getSharedMemory call counts too, so sharing has to be set up
    // before that call.
    if (sharedMemory) {
        debugPrint(KT_LogLevel::error, "Duplicate Shared Memory Pointer ERROR in %s", fullName);
        return;
    }
    sharedMemory = record;
    ++record->useCount;
}
