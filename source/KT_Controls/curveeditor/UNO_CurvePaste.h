#pragma once
// Clipboard content brought into a curve: a number (a level for the selected
// points), SVG drawings, curve text, wavetable scripts and, through a handler,
// WAV files. Clipboard text is outside input: scripts run without a folder (no
// file is read or written), and a paste works on a copy that replaces the
// target only when it succeeded. Main thread only.

#include <string>

namespace KT_Clipboard {
class Clipboard;
}
namespace UnoSpline {
struct Array;
}
class UNO_Curve_BaseController;

/** Clipboard entry types a curve paste reads. */
namespace CurvePasteType {
inline constexpr int kScript = 20; // wavetable script text
inline constexpr int kSvg = 21;    // SVG document text
inline constexpr int kWav = 22;    // WAV file path
inline constexpr int kText = 23;   // plain text
} // namespace CurvePasteType

/** Imports on the editor's behalf what a plain curve paste cannot: scripts that make several curves and WAV
    files. */
class UNO_Edit_QZM_Handler {
public:
    virtual ~UNO_Edit_QZM_Handler() = default;
    virtual bool importScript(const char* text, UnoSpline::Array& target) = 0;
    virtual bool importWav(const char* path, UnoSpline::Array& target) = 0;
};

namespace UnoSpline {

/** Curve text or a script into target: through the handler when given, else read with curveFromQZM and
    pasted (whole curve, or into each selected run). False (logged, target unchanged) when the reader fails or
    the curve has fewer than two points. */
bool pasteQZM(Array& target, UNO_Edit_QZM_Handler* handler, const std::string& text);
/** The clipboard into target, first rule that applies: a WAV path (with a handler), a script, an SVG image,
    text that is SVG, curve text or a fitting script. False when nothing was pasted. */
bool pasteIntoCurve(const KT_Clipboard::Clipboard& clipboard, Array& target, UNO_Edit_QZM_Handler* handler);

} // namespace UnoSpline

/** A pasted value text: at most 19 characters (up to a NUL), blanks, then a number with at least one digit;
    what follows is ignored. False for anything else. [any] */
bool readPasteNumber(const std::string& text, float& value);
/** Counts the clipboard's entries of the types 20 to 23 (logged). */
int countPasteItemsOnClipboard(const UNO_Curve_BaseController* controller, const KT_Clipboard::Clipboard& clipboard);
/** What a paste would bring: 0 nothing, 1 curve text or a script, 2 a number, 3 a WAV file, 4 an SVG document. */
int classifyClipboard(const UNO_Curve_BaseController* controller, const KT_Clipboard::Clipboard& clipboard);
/** The editor's paste: a number (× 0.01, limited to 0..1) becomes the y of the selected points of the working
    range; otherwise as UnoSpline::pasteIntoCurve. True when something was pasted. */
bool pasteClipboardIntoCurve(UNO_Curve_BaseController* controller, const KT_Clipboard::Clipboard& clipboard,
                             UnoSpline::Array& target, UNO_Edit_QZM_Handler* handler);
