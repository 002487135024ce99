#pragma once

// The texts the editor shows for the product's values: the parameters keep their plain descriptions (their
// unit code is part of the stored presets and the host's view of them), and the skin names one of these
// converters on a display's PARAMETER line (valuestring) to give the value its unit.

class KT_View_ControlsRegistrar;

namespace Brindlesky_ValueTexts {

/** Registers the product's converters with the registry unless they are there already:
    "bsPercent" (0..100 and -100..100 as "50%"), "bsDecibel" ("-6.0 dB"), "bsDegrees" ("90°"),
    "bsOctaves" (the delay's rate offset, 0.02 octave a step: "+0.50 oct"), "bsLfoRate" (the LFO's
    rate position as its frequency: "1.00 Hz"), "bsColour" (the colour position: "3.0") and
    "bsDelayTime" (the delay time meter in seconds: "375 ms", "1.50 s", followed by the time base's note
    value while the delay runs on a note of the tempo without a rate offset). [main] */
void registerConverters(KT_View_ControlsRegistrar* registrar);

} // namespace Brindlesky_ValueTexts
