/*
 * Copies engine values into mirrors owned by the keyboard controls and reports whether they
 * changed, so that a timer tick redraws only when needed. The reading functions go through
 * bound(), which resolves a port to its parameter and the view interface, and leave the mirror
 * alone when no value is available.
 */
#include "KT_KeyboardPoll.h"

#include "KT_ViewControl.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KT_KeyboardPoll {

namespace {

// A non-null result guarantees that *vi is set too, so callers test only the parameter before
// using the interface.
const KT_parameter* bound(KT_ViewControl& control, int port, KT_View_Interface** vi)
{
    KT_ViewControlPort* record = control.getPort(port);
    KT_ViewMan* view = control.getViewManager();
    *vi = view ? view->getViewInterface() : nullptr;
    return record && *vi ? record->parameter : nullptr;
}

} // namespace

bool pollMeter(KT_ViewControl& control, int port, float& mirror)
{
    KT_View_Interface* vi = nullptr;
    const KT_parameter* p = bound(control, port, &vi);
    const void* value = p ? vi->getParameterValue(p->ParamID) : nullptr;
    if (!value)
        return false;
    float v;
    // The value arrives as an untyped pointer; memcpy reads it without assuming float alignment.
    std::memcpy(&v, value, sizeof v);
    if (v == mirror)
        return false;
    mirror = v;
    return true;
}

bool pollKeyState(KT_ViewControl& control, int port, KeyState& map)
{
    KT_View_Interface* vi = nullptr;
    const KT_parameter* p = bound(control, port, &vi);
    const void* value = p ? vi->getParameterValue(p->ParamID) : nullptr;
    if (!value)
        return false;
    // A block shorter than the map leaves the rest as it was; a longer one is read no further.
    const size_t size = p->max >= 1.0f ? std::min(map.size(), size_t(std::min(p->max, 16.0f))) : 0;
    const auto* bytes = static_cast<const uint8_t*>(value);
    bool changed = false;
    for (size_t i = 0; i < size; ++i) {
        if (map[i] != bytes[i]) {
            map[i] = bytes[i];
            changed = true;
        }
    }
    return changed;
}

void pollKeyboard(KT_ViewControl& control, float& meterKey, float& meterVelocity, KeyState& map)
{
    // Mirrors stay as they are while hidden; the first visible tick picks up the difference.
    if (!control.isVisible(true))
        return;
    bool changed = pollMeter(control, 0, meterKey);
    // |= evaluates its right side regardless, so all three mirrors are updated even after one has
    // changed.
    changed |= pollMeter(control, 1, meterVelocity);
    changed |= pollKeyState(control, 4, map);
    if (changed)
        control.invalidate();
}

float currentValue(KT_ViewControl& control, int port, float fallback)
{
    KT_View_Interface* vi = nullptr;
    const KT_parameter* p = bound(control, port, &vi);
    const void* value = p ? vi->getParameterValue(p->ParamID) : nullptr;
    // A data parameter's value is a block of bytes, not a float, so it yields the fallback.
    if (!value || p->kind() == KT_parameter::kKindData)
        return fallback;
    float v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

} // namespace KT_KeyboardPoll
