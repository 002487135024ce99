#pragma once
// A one-slot parameter processor whose amount comes from host modulation values
// kept per MIDI channel and key, with −1 standing for any channel or any key
// (the per-note parameter modulation that hosts send as events).

#include "KT_ParameterProcessor.h"

#include <cstdint>
#include <vector>

class KT_ParaMod : public KT_ParameterProcessor {
public:
    /** One modulation value for a channel and key (−1: any). */
    struct PModValue {
        float value;
        int16_t key;
        int16_t channel;
    };
    /** Tells which MIDI channel and key a voice plays. */
    class ValueProvider {
    public:
        virtual ~ValueProvider() = default;
        /** True when the voice is known; then channel and key are filled. [audio] */
        virtual bool getVoiceNote(int voice, int* channel, int* key, int* extra) = 0;
    };

    static constexpr int kChannels = 17; // any, then 16 channels
    static constexpr int kKeys = 129;    // any, then 128 keys
    static constexpr int kCapacity = kChannels * kKeys;

    /** A free modulator (target −1) chained after previous; its value list is reserved for one entry per
        (channel, key) pair, so setting values never allocates. [main] */
    KT_ParaMod(KT_AudioMan* owner, const char* name, KT_ParameterProcessor* previous);

    /** Empties the values and clears lastSetTime (without joining the chain). [main] [audio] */
    void init() override;
    int getTargetParameter() override;
    int getNumSlots() override;
    float getModulation(KT_AudioObject* module, int voice, int slot, int position, KT_ProcessInfo* info,
                        float* value, void* ownValues) override;

    virtual void setModValueProvider(ValueProvider* provider);
    /** Drops the values that returned to 0; true when the modulator went idle. [audio] */
    virtual bool pruneModValues();
    /** Whether an entry with a specific (true) or any (false) channel and key exists. [audio] */
    virtual bool hasModValues(bool channelGiven, bool keyGiven);
    /** Drives another engine parameter (a different one drops the values). [audio] */
    virtual void setTargetParameter(int parameterId);
    /** Sets the value of a channel and key, dropping the entries it supersedes. [audio] A channel outside
        −1 to 15 or a key outside −1 to 127 is logged and ignored. */
    virtual void setModValue(int channel, int key, float value, uint64_t time);

    const std::vector<PModValue>& getValues() const { return values; }

    std::vector<PModValue> values;
    uint64_t lastSetTime = 0;
    int target = -1;
    ValueProvider* provider = nullptr;
};
