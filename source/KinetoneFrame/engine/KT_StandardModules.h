#pragma once
// Small standard modules that render no audio: the stand-alone application's
// audio-interface choice, the editor's sticker data and a per-layer memory.

#include "KT_AudioObject.h"
#include "KT_NameCell.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <vector>

/** The audio-interface choice of the stand-alone application ("StdAlne: StandAloneParams"). */
class KT_StandAloneParams : public KT_AudioObject {
public:
    static constexpr int kListBytes = 2048;

    KT_StandAloneParams(KT_AudioMan* owner, const char* name);

    int getParamStructSize() override { return 4; }
    int getParamValuesSize() override { return 4 + kListBytes; }
    /** Descriptions 0 and 1; null for any other index. [any] */
    KT_parameter* getOwnParameterInfo(int index) override;
    void* getParameterPointer(int index) override;
    /** For index 1 the fixed list text "comma separated,list"; null otherwise. [any] */
    void* getParameterData(int index) override;
    /** Clears the state of every voice. [main] */
    void resetState(KT_ProcessInfo* info) override;
    /** Keeps the stand-alone host object. [main] */
    virtual void setStandAloneHost(void* host);

    void* standAloneHost = nullptr;
};

/** The text, image and position of the editor's sticker ("Sticker: Sticker"). */
class KT_StickerData : public KT_AudioObject {
public:
    static constexpr int kTextOffset = 0;
    static constexpr int kImageOffset = 17;
    static constexpr int kPosXOffset = 84;
    static constexpr int kPosYOffset = 88;

    KT_StickerData(KT_AudioMan* owner, const char* name);

    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 92; }
    KT_parameter* getOwnParameterInfo(int index) override;
    void* getParameterPointer(int index) override;
    /** Only logs: the editor writes the sticker's storage itself. [main] */
    void setParameter(const int* index, float* value, int* extra) override;
    /** Empty texts, positions −1. [main] */
    void resetState(KT_ProcessInfo* info) override;
};

/** One remembered value per layer; the owner sets its characteristics after construction. */
template <int N> class KT_LayerMemory : public KT_AudioObject {
public:
    KT_LayerMemory(KT_AudioMan* owner, const char* name)
        : KT_AudioObject(owner, name)
    {
        descriptions.reserve(N);
        for (int layer = 0; layer < N; ++layer) {
            char shortName[16];
            char longName[32];
            std::snprintf(shortName, sizeof shortName, "LayMem%d", layer + 1);
            std::snprintf(longName, sizeof longName, "Layer Memory %d", layer + 1);
            KT_parameter p(shortName, longName, KT_parameter::kKindInteger, 0, -1.0f, 100.0f, -1.0f);
            p.flags = 0x21008000u;
            p.flags2 = 0x800u;
            descriptions.push_back(p);
        }
        valueNames.resize(N);
    }

    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 4; }
    KT_parameter* getOwnParameterInfo(int layer) override
    {
        return layer >= 0 && layer < N ? &descriptions[layer] : nullptr;
    }
    int getValueStrings(int layer, const KT_NameCell** out) override
    {
        if (layer < 0 || layer >= N || valueNames[layer].empty())
            return 0;
        *out = valueNames[layer].data();
        return static_cast<int>(valueNames[layer].size());
    }
    void* getParameterPointer(int index) override
    {
        if (!charactersSet)
            debugPrintNotSet();
        if (index == 0)
            return paramValues;
        debugPrintOutOfBounds(index);
        return nullptr;
    }
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo*) override { return nullptr; }

    /** The owner's step after construction: long name (cut to 58 characters), range, a default held in
        the range, value names; configures one parameter. [main] */
    void setCharacteristics(int layer, const char* longName, float min, float max, float defaultValue,
                            const std::vector<const char*>& names)
    {
        if (layer < 0 || layer >= N)
            return;
        KT_parameter& p = descriptions[layer];
        std::memset(p.longName, 0, sizeof p.longName);
        if (longName)
            std::strncpy(p.longName, longName, 58);
        p.min = min;
        p.max = max;
        p.defaultValue = defaultValue < min ? min : (defaultValue > max ? max : defaultValue);
        valueNames[layer].clear();
        for (const char* name : names) {
            KT_NameCell cell {};
            copyName(cell.text, name);
            valueNames[layer].push_back(cell);
        }
        configure(0, 1, numChannels, 0, 0);
        charactersSet = true;
    }

    std::vector<KT_parameter> descriptions;
    std::vector<std::vector<KT_NameCell>> valueNames;
    bool charactersSet = false;

private:
    void debugPrintNotSet();
    void debugPrintOutOfBounds(int index);
};

/** Log lines of KT_LayerMemory, shared by every layer count. [any] */
void layerMemoryNotSet();
void layerMemoryOutOfBounds(int index);

template <int N> void KT_LayerMemory<N>::debugPrintNotSet()
{
    layerMemoryNotSet();
}

template <int N> void KT_LayerMemory<N>::debugPrintOutOfBounds(int index)
{
    layerMemoryOutOfBounds(index);
}
