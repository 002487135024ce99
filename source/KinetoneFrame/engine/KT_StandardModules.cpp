/*
 * Implements two small parameter modules, one with two parameters and one with four. Descriptions
 * come from static tables, while values lie at fixed places in each object's paramValues. A
 * parameter's index is its position in the table, so the table, the index checks and the pointer
 * lookup must change together. Two logging helpers for layer memory follow at the end.
 */
#include "KT_StandardModules.h"

#include "KT_Log.h"
#include "KT_Printf.h"

namespace {

// The flags are added to those the constructor set, so its own bits survive.
KT_parameter makeParameter(const char* shortName, const char* longName, int type, float min, float max,
                           float defaultValue, uint32_t flags, uint32_t flags2 = 0)
{
    KT_parameter p(shortName, longName, type, 0, min, max, defaultValue);
    p.flags |= flags;
    p.flags2 |= flags2;
    return p;
}

// Built on first request and shared by every instance.
KT_parameter* standAloneDescriptions()
{
    // The language guarantees that a local static is initialised once, even when threads race to
    // the first call. Callers get a pointer to the table itself, so a change made through it shows
    // in every instance.
    static KT_parameter table[2] = {
        makeParameter("IF", "Audio Interface", KT_parameter::kKindInteger, 0.0f, 100.0f, 0.0f, 0x180),
        makeParameter("IFList", "Interface List", KT_parameter::kTypeTextBlock, 0.0f, 2048.0f, 1.0f, 0x180),
    };
    return table;
}

KT_parameter* stickerDescriptions()
{
    static KT_parameter table[4] = {
        makeParameter("stkrTxt", "Sticker Text", KT_parameter::kTypeTextBlock, 0.0f, 17.0f, 0.0f, 0x28008000, 0x800),
        makeParameter("bgidx", "Background Image Name", KT_parameter::kTypeTextBlock, 0.0f, 64.0f, 0.0f, 0x20008000),
        makeParameter("posx", "Pos X", KT_parameter::kKindContinuous, -1.0f, 50000.0f, -1.0f, 0x20008000),
        makeParameter("posy", "Pos Y", KT_parameter::kKindContinuous, -1.0f, 50000.0f, -1.0f, 0x20008000),
    };
    return table;
}

} // namespace

KT_StandAloneParams::KT_StandAloneParams(KT_AudioMan* owner_, const char* name)
    : KT_AudioObject(owner_, name)
{
    configure(kKindPerChannelGroup, 2, 2, 0, 0);
}

KT_parameter* KT_StandAloneParams::getOwnParameterInfo(int index)
{
    return index >= 0 && index < 2 ? &standAloneDescriptions()[index] : nullptr;
}

void* KT_StandAloneParams::getParameterPointer(int index)
{
    if (!paramValues)
        return nullptr;
    if (index == 0)
        return paramValues;
    if (index == 1)
        return paramValues + 4;
    return nullptr;
}

void* KT_StandAloneParams::getParameterData(int index)
{
    // Being static, the buffer outlives the call. All instances share it, and each call writes the
    // same text, "comma separated,list".
    static char list[64];
    if (index != 1)
        return nullptr;
    KT_STD::sprintv(list, sizeof list, "%s,%s", "comma separated", "list");
    return list;
}

void KT_StandAloneParams::resetState(KT_ProcessInfo*)
{
    if (!paramStruct)
        return;
    // Clears the first 4 bytes of each voice's block. The stride is rounded down to a multiple of
    // 4: with several voices and a stride of 22, voice 2 starts at 40. With a single voice the
    // stride is not used.
    for (int voice = 0; voice < numVoices; ++voice)
        std::memset(paramStruct + voice * (numVoices > 1 ? (voiceStride & ~3) : 0), 0, 4);
}

void KT_StandAloneParams::setStandAloneHost(void* host_)
{
    standAloneHost = host_;
}

KT_StickerData::KT_StickerData(KT_AudioMan* owner_, const char* name)
    : KT_AudioObject(owner_, name)
{
    configure(kKindNeededBySources, 4, 0, 0, 0);
}

KT_parameter* KT_StickerData::getOwnParameterInfo(int index)
{
    return index >= 0 && index < 4 ? &stickerDescriptions()[index] : nullptr;
}

void* KT_StickerData::getParameterPointer(int index)
{
    // Same order as the entries in stickerDescriptions(); reordering one without the other would
    // pair a description with the wrong value.
    static constexpr int kOffsets[4] = { kTextOffset, kImageOffset, kPosXOffset, kPosYOffset };
    if (!paramValues || index < 0 || index >= 4)
        return nullptr;
    return paramValues + kOffsets[index];
}

// Only logs; the arguments are ignored and no value changes.
void KT_StickerData::setParameter(const int*, float*, int*)
{
    debugPrint("KT_StickerData::setParameter: ich werde gecalled aber weiß nich warum...");
}

void KT_StickerData::resetState(KT_ProcessInfo*)
{
    if (!paramValues)
        return;
    // 81 equals the maxima of the two text blocks in the table, 17 + 64. The positions then get
    // -1, their default there, rather than 0, which is a valid position. memcpy stores the floats
    // without requiring an aligned address.
    std::memset(paramValues, 0, 81);
    const float none = -1.0f;
    std::memcpy(paramValues + kPosXOffset, &none, sizeof none);
    std::memcpy(paramValues + kPosYOffset, &none, sizeof none);
}

void layerMemoryNotSet()
{
    debugPrint("KT_LayerMemory::getParameterPointer: please call setCharacteristics! See note in this method");
}

// Only reports the index; the caller still has to choose what it returns.
void layerMemoryOutOfBounds(int index)
{
    debugPrint("KT_LayerMemory::getParameterPointer index out of bounds %d!!", index);
}
