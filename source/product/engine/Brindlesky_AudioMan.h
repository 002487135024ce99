#pragma once
// The product's engine: the audio manager every plug-in instance owns. It
// names the instance, builds the module set of the main circuit (MIDI hold,
// envelope follower, LFO, the delay, sixteen host-modulation modulators, layer
// memory, sticker), hides what hosts must not see, routes per-note host
// modulation into the modulator pool, keeps the delay's latency current and
// builds the controller pages. An engine made for another plug-in code stays a
// bare audio manager. The engine is also the instance's FFT component
// (KT_FFT): its transforms and work buffers live and die with the engine, the
// first work buffer holding a unit impulse from construction on.

#include "KT_AudioMan.h"
#include "KT_FFT.h"

#include <cstdint>

class Brindlesky_Delay;
class Brindlesky_EnvFollower;
class Brindlesky_LFO;
class KT_MIDI_Hold;
class KT_StickerData;
template <int N> class KT_LayerMemory;

class Brindlesky_AudioMan : public KT_AudioMan, public KT_FFT {
public:
    /** An engine for a plug-in code, its FFT's first work buffer a unit impulse; the product's definition
        record must be registered first (Brindlesky_registerDefinitions). [main] Out of memory throws. */
    explicit Brindlesky_AudioMan(int32_t pluginCode);
    ~Brindlesky_AudioMan() override;

    /** Builds the product's modules under the main circuit (nothing for a foreign code). [main] */
    void createModules() override;
    /** Hides parameters from hosts and MIDI learn, links the modulation sources and marks the
        host-modulatable parameters (nothing for a foreign code). [main] */
    void setupParameters() override;
    /** Forwards to the audio manager unchanged. [main] */
    void reloadState() override;
    /** Routes one per-note host modulation value into the modulator pool; an engine without modulators
        ignores it. [audio] */
    void setParameterModulation(int index, int noteId, int channel, int key, int sampleOffset,
                                float amount) override;
    /** Appends the product's four controller pages. [main] */
    void createControllerLayout(int apiCode, int maxPerPage, std::vector<KT_ControllerLayoutPage>& pages) override;
    /** Asks the delay to recompute its latency. [main] */
    void handleIdleTime(float milliseconds) override;

    Brindlesky_Delay* getDelay() const { return delay; }
    Brindlesky_LFO* getLFO() const { return lfo; }
    Brindlesky_EnvFollower* getEnvFollower() const { return envFollower; }

private:
    bool isOwnCode() const;

    KT_MIDI_Hold* hold = nullptr;
    Brindlesky_LFO* lfo = nullptr;
    Brindlesky_EnvFollower* envFollower = nullptr;
    Brindlesky_Delay* delay = nullptr;
    KT_LayerMemory<1>* layerMemory = nullptr;
    KT_StickerData* sticker = nullptr;
};

/** Fills the process-wide plug-in definition table with the product's record (and the empty record that
    ends it). Call once before the first engine is made; later calls change nothing. [main] */
void Brindlesky_registerDefinitions();
