#pragma once
// What all wire jacks of the process share: the colour counter, the gesture flags and the last jack
// whose source menu was built. Main thread only.

#include "KT_View_Wire.h"

#include <cstdint>
#include <optional>

namespace KT_WireState {

inline int colourCounter = 0;
inline std::optional<int64_t> constructionSeed;
/** A mouse gesture on a jack is in progress: texts that come back are echoes of its own changes. */
inline bool gesture = false;
/** The drag started on an unconnected input jack. */
inline bool newCable = false;
/** The drag was handed to the source jack to clone a wire. */
inline bool cloning = false;
inline KT_ControlRef<KT_View_WireIn> lastMenuJack;

/** The next colour number of the shared counter, 0 to 5. */
inline int nextColourNumber() { return ++colourCounter % 6; }

constexpr const char* kWeightNames[] = { "thick", "slim", "line", "hair", "natural" };
constexpr const char* kTransparencyNames[] = { "solid", "see thru", "x-ray", "ghosted" };

} // namespace KT_WireState
