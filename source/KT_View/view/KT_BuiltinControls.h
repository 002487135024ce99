#pragma once
// The framework's built-in control types: one table row per type (name,
// default size, label flags, menu group) in the order the registry lists them.
// Control classes bind their creator to their row by name; a row whose class
// is not bound makes a placeholder control that answers the row's type name.
// Bindings are process-wide, so they hold again for a registry rebuilt after
// the last editor closed. Main thread only.

#include "KT_ControlsRegistrar.h"
#include "KT_Rect.h"

#include <cstdint>

class KT_ViewMan;

namespace KT_BuiltinControls {

struct Row {
    const char* name;
    float width;
    float height;
    uint32_t labelFlags;
    int32_t menuGroup;
};

constexpr int kNumRows = 87;
/** The rows in registration order. */
extern const Row kRows[kNumRows];

/** The registry's creator of a control class built from (view manager, bounds rectangle). */
template <class C>
KT_GuiObject* create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new C(static_cast<KT_ViewMan*>(viewMan), &rect);
}

/** Binds a creator and its class's instance size to the type name: the built-in row of that name, or a
    type such as a product's that the registry already holds, or else a type appended after the rows with
    the default size given. The binding is stored for the next filling of a registry (`registerAll`); a
    registry already filled keeps its records until then. [main] */
void bind(const char* typeName, KT_ControlTypeCreator creator, int instanceSize, float width = 64,
    float height = 12, uint32_t labelFlags = 0, int32_t menuGroup = 1);
/** Registers the rows (bound creators or placeholders) and the appended types, then gives every record
    of the registry the creator bound to its name. A registry that holds them keeps its records. [main] */
void registerAll(KT_View_ControlsRegistrar* registrar);

/** registerAll, silently, when the registry does not hold the rows yet: for views that create controls
    without the editor's initialisation (tools, tests). [main] */
void ensureRegistered(KT_View_ControlsRegistrar* registrar);

} // namespace KT_BuiltinControls
