// The module's parameters: its own storage and descriptions, the numbering of
// parameters across the module tree, access through the owner and the
// parameter randomiser.

#include "KT_AudioObject.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Finds the module that holds the parameter at *index of the tree walk (own parameters, then the sub-tree,
// then the following siblings) and turns *index into its index within that module; null outside the tree.
KT_AudioObject* locateParameter(KT_AudioObject* module, int* index)
{
    // Example: with 3 own parameters, 4 in the sub-tree and 2 in the next sibling, index 8 becomes
    // 5, then 1, and the sibling is returned with *index 1. On failure *index keeps its old value.
    int i = *index;
    while (module && i >= 0) {
        if (i < module->numParameters) {
            *index = i;
            return module;
        }
        i -= module->numParameters;
        if (KT_AudioObject* child = module->getFirstChildModule()) {
            const int inSubTree = child->getNumParameters(true);
            if (i < inSubTree) {
                // i is already relative to the first child, so the walk goes on there by the same
                // rule.
                module = child;
                continue;
            }
            i -= inSubTree;
        }
        module = module->getNextModule();
    }
    return nullptr;
}

} // namespace

// The base class describes no parameters; a subclass that declares some has to override this, or
// getParameterInfo asserts.
KT_parameter* KT_AudioObject::getOwnParameterInfo(int)
{
    return nullptr;
}

int KT_AudioObject::getValueStrings(int, const KT_NameCell**)
{
    return 0;
}

void* KT_AudioObject::getParameterPointer(int)
{
    return nullptr;
}

float KT_AudioObject::readParameterValue(int index)
{
    const void* storage = getParameterPointer(index);
    if (!storage)
        return 0.0f;
    const KT_parameter* info = getOwnParameterInfo(index);
    // The bits in storage are an integer or a float, and only the description tells which; without
    // one they are read as a float. An integer 1 read as a float would come out near zero instead
    // of 1.0.
    if (info && info->kind() == KT_parameter::kKindInteger) {
        int32_t value;
        std::memcpy(&value, storage, sizeof value);
        return static_cast<float>(value);
    }
    float value;
    std::memcpy(&value, storage, sizeof value);
    return value;
}

void* KT_AudioObject::getParameterData(int)
{
    return nullptr;
}

void KT_AudioObject::setParameter(const int*, float*, int*) { }

void KT_AudioObject::setParameterComplex(int, const void*, int) { }

bool KT_AudioObject::handleMissingParameter(int)
{
    return false;
}

// Translates the module's own index into the owner's numbering: base 20 and index 3 give 23. The
// value is set before the host is told, so the notification never runs ahead of it.
void KT_AudioObject::setParameterValue(int index, float value, bool notify)
{
    if (!owner)
        return;
    owner->setParameterValue(parameterBase + index, false, value);
    if (notify)
        owner->notifyHost(1, parameterBase + index);
}

float KT_AudioObject::getParameterValue(int index)
{
    return owner ? owner->getParameterValue(parameterBase + index, false) : 0.0f;
}

int KT_AudioObject::getParameterBase()
{
    return parameterBase;
}

void KT_AudioObject::setParameterBase(int base)
{
    parameterBase = base;
}

// With the tree included, the count also takes in the siblings that follow this module, not just
// its descendants. locateParameter relies on that when it asks a first child for the size of the
// whole sub-tree.
int KT_AudioObject::getNumParameters(bool withTree)
{
    int count = numParameters;
    if (withTree) {
        if (KT_AudioObject* child = getFirstChildModule())
            count += child->getNumParameters(true);
        if (KT_AudioObject* sibling = getNextModule())
            count += sibling->getNumParameters(true);
    }
    return count;
}

KT_parameter* KT_AudioObject::getParameterInfo(int index)
{
    KT_AudioObject* module = locateParameter(this, &index);
    if (!module)
        return nullptr;
    KT_parameter* info = module->getOwnParameterInfo(index);
    // An index outside the tree has already returned null quietly; this case is a module that
    // declares more parameters than it describes.
    if (!info) {
        debugPrint("getParameterInfo ( %d ) is NULL in %s", index, module->fullName);
        KT_ASSERT(info && "Object does not return ParameterInfo for declared numer of parameters");
    }
    return info;
}

void KT_AudioObject::copyParameterInfo(int index, KT_parameter* out)
{
    KT_AudioObject* module = locateParameter(this, &index);
    if (!module || !out)
        return;
    if (const KT_parameter* info = module->getOwnParameterInfo(index)) {
        KT_parameter::copyRecords(out, info, 1);
        // Set after the copy, which would otherwise overwrite them; index is local to the found
        // module by now.
        out->moduleIndex = module->moduleIndex;
        out->indexInModule = index;
    }
}

void* KT_AudioObject::findParameterPointer(int index)
{
    KT_AudioObject* module = locateParameter(this, &index);
    return module ? module->getParameterPointer(index) : nullptr;
}

void KT_AudioObject::randomizeParameters(float percent)
{
    if (!owner)
        return;
    // Presets-only, hidden, locked, internal and similar parameters keep their values.
    constexpr uint32_t kNotRandomized = 0x11008D00u;
    for (int i = 0; i < numParameters; ++i) {
        const int index = owner->findParameterIndex(moduleIndex, i);
        if (index < 0)
            continue;
        const KT_parameter* info = owner->getParamInfo(index);
        if (!info || (info->flags & kNotRandomized))
            continue;
        if (info->type == KT_parameter::kKindContinuous) {
            const float r = owner->randomInRange(info->min, info->max);
            const float v = owner->getParameterValue(index, false);
            // percent blends from the current value to the random one: from 2 towards 10 at 25
            // percent gives 4.
            const float value = v + (r - v) * percent * 0.01f;
            if (info->min == info->max)
                debugPrint("ParamInfo %s -> %f (%f)", info->longName, value, info->max);
            owner->setParameterValue(index, false, value);
        } else if (info->type == KT_parameter::kKindInteger) {
            // The draw r picks the outcome. At 40 percent, r = 30 gives a new random value, r = 70
            // keeps the current one and r = 120 restores the default.
            const float r = owner->randomInRange(0.0f, 150.0f);
            float value = r > 100.0f ? info->defaultValue : owner->getParameterValue(index, false);
            if (percent > r)
                value = std::round(owner->randomInRange(info->min, info->max));
            if (value > info->max)
                debugPrint("int ParamInfo %s -> %f (%f)", info->longName, value, info->max);
            owner->setParameterValue(index, false, value);
        }
        owner->notifyHost(1, index);
    }
}

// Covers the children, the following siblings and their sub-trees before the module itself, so a
// call on a first child reaches its whole chain.
void KT_AudioObject::randomizeTree(float percent)
{
    if (KT_AudioObject* child = getFirstChildModule())
        child->randomizeTree(percent);
    if (KT_AudioObject* sibling = getNextModule())
        sibling->randomizeTree(percent);
    randomizeParameters(percent);
}
