/*
 * Holds modulation values for one target parameter and picks the one that fits a voice best.
 * setModValue replaces the entries a new value covers, pruneModValues drops entries that are back
 * at 0, and getModulation asks the provider for the voice's channel and key to search the same
 * list.
 */
#include "KT_ParaMod.h"

#include "KT_Log.h"

#include <algorithm>
#include <cstring>

namespace {

// The three comparisons work on the packed entry: value in the low 32 bits, key in bits 32 to 47,
// channel in bits 48 to 63.
uint64_t pack(const KT_ParaMod::PModValue& entry)
{
    uint64_t word;
    static_assert(sizeof word == sizeof entry);
    std::memcpy(&word, &entry, sizeof word);
    return word;
}

constexpr uint64_t kKeyBits = 0x0000ffff00000000ull;
constexpr uint64_t kChannelBits = 0xffff000000000000ull;

} // namespace

KT_ParaMod::KT_ParaMod(KT_AudioMan* owner_, const char* name, KT_ParameterProcessor* previous)
    : KT_ParameterProcessor(owner_, name, previous)
{
    configure(kKindAudioModule, 0, 2, 0, 0);
    values.reserve(kCapacity);
}

void KT_ParaMod::init()
{
    values.clear();
    lastSetTime = 0;
}

int KT_ParaMod::getTargetParameter()
{
    return target;
}

int KT_ParaMod::getNumSlots()
{
    return 1;
}

void KT_ParaMod::setModValueProvider(ValueProvider* provider_)
{
    provider = provider_;
}

// An entry moved into a freed place is not tested in this pass: 0.2, 0, 0 becomes 0.2, 0 and needs
// another prune. A modulator without any value set since init does not count as gone idle, hence
// the test of lastSetTime.
bool KT_ParaMod::pruneModValues()
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].value == 0.0f) {
            // The last entry takes the place; it is looked at by a later prune.
            values[i] = values.back();
            values.pop_back();
        }
    }
    return values.empty() && lastSetTime != 0;
}

bool KT_ParaMod::hasModValues(bool channelGiven, bool keyGiven)
{
    for (const PModValue& entry : values) {
        if ((entry.channel != -1) == channelGiven && (entry.key != -1) == keyGiven)
            return true;
    }
    return false;
}

void KT_ParaMod::setTargetParameter(int parameterId)
{
    // Values set for the former parameter must not act on the new one.
    if (parameterId != target)
        values.clear();
    target = parameterId;
    if (paramValues)
        reinterpret_cast<int32_t*>(paramValues)[kSlotIdWord] = parameterId;
}

void KT_ParaMod::setModValue(int channel, int key, float value, uint64_t time)
{
    if (channel < -1 || channel > 15 || key < -1 || key > 127) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMod::setModValue %s: channel %d key %d out of range", fullName, channel, key);
        return;
    }
    lastSetTime = time;
    const PModValue entry { value, static_cast<int16_t>(key), static_cast<int16_t>(channel) };
    const uint64_t packed = pack(entry);
    if (!values.empty()) {
        // The mask selects the fields that must match for removal. Channel −1 with key 60 removes
        // key 60 on all channels; channel 2 with key −1 removes all of channel 2; both −1 give
        // mask 0, which matches every entry. A specific pair leaves wider entries in place.
        uint64_t mask = kKeyBits | kChannelBits;
        if (channel == -1 && key == -1)
            mask = 0;
        else if (channel == -1)
            mask = kKeyBits;
        else if (key == -1)
            mask = kChannelBits;
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [packed, mask](const PModValue& e) { return (pack(e) & mask) == (packed & mask); }),
                     values.end());
    }
    // One entry per (channel, key) pair at most, so the reserved list never grows here.
    values.push_back(entry);
}

float KT_ParaMod::getModulation(KT_AudioObject*, int voice, int, int, KT_ProcessInfo*, float*, void*)
{
    if (values.empty())
        return 0.0f;
    int channel = 0;
    int key = 0;
    int extra = 0;
    if (!provider || !provider->getVoiceNote(voice, &channel, &key, &extra))
        return values.back().value;
    int bestScore = -1;
    float best = 0.0f;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        const bool channelFits = it->channel == -1 || it->channel == channel;
        const bool keyFits = it->key == -1 || it->key == key;
        if (!channelFits || !keyFits)
            continue;
        // A matching key outweighs a matching channel: for a voice on channel 2, key 60, the
        // entries (−1, −1), (2, −1) and (−1, 60) score 0, 1 and 2, so the last one wins. Nothing
        // can beat 3, so that entry ends the search.
        const int score = (it->channel != -1 ? 1 : 0) + (it->key != -1 ? 2 : 0);
        if (score == 3)
            return it->value;
        if (score > bestScore) {
            bestScore = score;
            best = it->value;
        }
    }
    return best;
}
