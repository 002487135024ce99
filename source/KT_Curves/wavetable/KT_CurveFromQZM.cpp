/*
 * Runs curve text through a local KT_WavLoader, copies out its last curve and reports the outcome,
 * caught exceptions included, in message.
 */
#include "KT_CurveFromQZM.h"

#include "KT_Log.h"
#include "KT_UnorderedSpline.h"
#include "KT_WavLoader.h"

#include <new>

namespace UnoSpline {

Array curveFromQZM(const char* text, std::string& message)
{
    Array result;
    try {
        KT_WavLoader loader;
        if (loader.run(1, KT_WavLoader::kFrameSize, text ? text : "", nullptr) != 0) {
            message = loader.message;
            return result;
        }
        debugPrint("SUCCESS!");
        if (loader.curves.empty()) {
            message = "No Curve to deQzmify";
            return result;
        }
        // Assigned while the loader still exists; it is destroyed when the try block ends.
        result = *loader.curves.back();
        message = "SUCCESS";
    } catch (const std::bad_alloc&) {
        // An assignment cut short may be incomplete, so a fresh record replaces it.
        result = Array();
        message = "Out of memory";
    } catch (const char* assertion) {
        result = Array();
        message = assertion ? assertion : "Out of memory";
    }
    return result;
}

} // namespace UnoSpline
