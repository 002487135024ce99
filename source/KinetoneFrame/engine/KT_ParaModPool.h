#pragma once
// The pool of host-modulation modulators a product keeps in its main circuit:
// per-note parameter modulation from the host is routed to the modulator that
// already drives the parameter, else to a free one, else to the one used least
// recently. The modulators belong to the module tree, not to the pool.

#include "KT_ParaMod.h"

#include <cstdint>
#include <vector>

struct KT_ParaModPool {
    uint64_t lastPrune = 0;
    std::vector<KT_ParaMod*> processors;
    KT_ParaMod::ValueProvider* valueProvider = nullptr;

    /** Appends a modulator and hands it the pool's value provider when there is one. [main] */
    void add(KT_ParaMod* modulator);
    /** Sets the pool's value provider and hands it to every modulator (null clears it). [main] */
    void setValueProvider(KT_ParaMod::ValueProvider* provider);
    /** Routes one modulation value of a parameter at a position (16-sample units) to a modulator. Returns
        true when the module lists need a rebuild: a modulator was retargeted, or the prune that runs when
        the position moved on left one idle. An empty pool ignores the call and returns false. [audio] */
    bool assign(int parameterIndex, int channel, int key, uint64_t position, float amount);
};
