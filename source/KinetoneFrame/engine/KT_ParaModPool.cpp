/*
 * Spreads parameter modulation over a fixed set of modulators. Each call to assign first prunes if
 * the position has advanced, then looks for a modulator to take the value. A modulator gone idle
 * keeps its target, so the same parameter finds it again.
 */
#include "KT_ParaModPool.h"

void KT_ParaModPool::add(KT_ParaMod* modulator)
{
    if (!modulator)
        return;
    processors.push_back(modulator);
    if (valueProvider)
        modulator->setModValueProvider(valueProvider);
}

void KT_ParaModPool::setValueProvider(KT_ParaMod::ValueProvider* provider)
{
    valueProvider = provider;
    for (KT_ParaMod* modulator : processors)
        modulator->setModValueProvider(provider);
}

bool KT_ParaModPool::assign(int parameterIndex, int channel, int key, uint64_t position, float amount)
{
    if (processors.empty())
        return false;
    bool wentIdle = false;
    if (position > lastPrune) {
        for (KT_ParaMod* modulator : processors)
            wentIdle |= modulator->pruneModValues();
        lastPrune = position;
    }
    for (KT_ParaMod* modulator : processors) {
        if (modulator->getTargetParameter() == parameterIndex) {
            modulator->setModValue(channel, key, amount, position);
            return wentIdle;
        }
    }
    KT_ParaMod* chosen = nullptr;
    for (KT_ParaMod* modulator : processors) {
        if (modulator->getTargetParameter() == -1) {
            chosen = modulator;
            break;
        }
    }
    if (!chosen) {
        chosen = processors.front();
        for (KT_ParaMod* modulator : processors) {
            // The strict comparison lets the earlier modulator in the list win a tie.
            if (modulator->lastSetTime < chosen->lastSetTime)
                chosen = modulator;
        }
    }
    // Retargeting comes first because it clears the list, which would discard the new value.
    chosen->setTargetParameter(parameterIndex);
    chosen->setModValue(channel, key, amount, position);
    return true;
}
