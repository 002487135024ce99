/*
 * Turns pointer, wheel, menu, drag-and-drop and modulation-source input into changes of the
 * graph's markers, hover readout, mode and bound ports. mouseDown chooses between placing and
 * erasing markers, and mouseDrag follows that choice through mouseState until the next press.
 * Placing goes through updateHover, which snaps the pointer to a curve point and stores the hover
 * state that peaksText later reads. Erasing only blanks entries to a frequency and level of -1,
 * and pruneMarkers removes them afterwards. The pixel conversions at the top depend on the current
 * bounds, frequency range, curve offsets and scales.
 */
#include "KT_View_DataGraph.h"

#include "KT_Clipboard.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_Printf.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Distance in pixels below which a point touches a marker. The press and the erasing drag share
// it, so both reach equally far.
constexpr float kHitRadius = 6;

/** log2 from the float's bits with a quadratic in the mantissa (0 for v <= 0). */
float log2a(float v)
{
    if (!(v > 0))
        return 0;
    int e;
    const float m = std::frexp(v, &e) * 2; // v = m x 2^(e - 1), 1 <= m < 2
    // The quadratic gives 1 at m = 1 and 2 at m = 2, so the pieces join at powers of two. For v =
    // 8, frexp gives 0.5 and e = 4, so m = 1 and the result is 2 + 1 = 3 exactly; between powers
    // of two it is an approximation.
    return float(e - 1 - 1) + ((-1.0f / 3.0f) * m + 2) * m - 2.0f / 3.0f;
}

} // namespace

// The axis is logarithmic: each pixel multiplies the frequency by the same base, the width-th root
// of max / min. With 20 to 20000 over 300 pixels, x = 100 pixels from the left gives 20 *
// 1000^(1/3) = 200. Both limits must be positive and the width nonzero.
double KT_View_DataGraph::frequencyAt(float x) const
{
    const double base = std::exp(std::log(double(maxFrequency) / minFrequency) / mBounds.w);
    return minFrequency * std::pow(base, double(x - mBounds.x));
}

// Inverse of frequencyAt, and must change together with it: in a range of 20 to 20000 over 300
// pixels, 200 lands 100 pixels from the left edge.
float KT_View_DataGraph::xOfFrequency(double f) const
{
    const double base = std::exp(std::log(double(maxFrequency) / minFrequency) / mBounds.w);
    return float(mBounds.x + std::log(f / minFrequency) / std::log(base));
}

// y0 is the pixel row of level 0, and the minus sign is there because y grows downward. With
// height 200, top 0, offset 0 and scale 0.01, y0 is 200 and y = 150 gives -50 * (-1 / 2) = 25. The
// curve index is not checked here, and its scale must not be zero.
float KT_View_DataGraph::levelAt(float y, int curve) const
{
    const float y0 = mBounds.y + (1 - curveOffset[curve]) * mBounds.h;
    return (y - y0) * (-1 / (curveScale[curve] * mBounds.h));
}

// A frequency outside the shown range yields (-1, -1) instead of a position. Blanked markers,
// whose frequency is -1, take the same path whenever the lower limit is above -1.
vec2 KT_View_DataGraph::markerPosition(const Marker& marker) const
{
    // Every list is placed with the first curve's offset and scale.
    if (marker.frequency < minFrequency || marker.frequency > maxFrequency)
        return { -1, -1 };
    const float y0 = mBounds.y + (1 - curveOffset[0]) * mBounds.h;
    return { xOfFrequency(marker.frequency), y0 - marker.level * curveScale[0] * mBounds.h };
}

// Blanks the hits instead of erasing them, so the lists keep their size while being walked. A hit
// also switches mouseState to 2, which turns the rest of the gesture into erasing.
void KT_View_DataGraph::eraseMarkersNear(vec2 point)
{
    for (auto& list : markers)
        for (Marker& m : list)
            if ((markerPosition(m) - point).length() < kHitRadius) {
                m = { -1, -1 };
                mouseState = 2;
            }
}

// mouseState is 0 for no gesture, 1 for placing markers and 2 for erasing them. The return value
// tells whether a gesture began, except for a modifier press, which returns the context menu's
// result.
bool KT_View_DataGraph::mouseDown(vec2 point, int modifiers)
{
    mouseState = 0;
    if (modifiers & 2)
        return performContextMenu(point, modifiers);
    if (bound(kPortValue) && hasSpectrum) {
        // State 1 has to be set before eraseMarkersNear, which may raise it to 2. The direct call
        // to mouseDrag then makes a click without movement place or erase a marker.
        mouseState = 1;
        eraseMarkersNear(point);
        mouseDrag(point, modifiers);
    }
    invalidate();
    return mouseState != 0;
}

void KT_View_DataGraph::addMarker(int curve, float f, float l)
{
    if (curve < 0 || curve >= kMaxCurves)
        return;
    auto& list = markers[curve];
    // Exact float equality is enough here because mouseDrag passes frequencies computed from
    // snapped curve points: the same point in the same view gives the same value. Dragging over it
    // again updates the level instead of adding a duplicate.
    auto same = std::find_if(list.begin(), list.end(), [&](const Marker& m) { return m.frequency == f; });
    if (same != list.end())
        same->level = l;
    else
        list.push_back({ f, l });
    invalidate();
}

void KT_View_DataGraph::mouseDrag(vec2 point, int)
{
    if (mouseState == 1) {
        int c = -1;
        // The pointer is snapped first, so the marker takes the frequency and level of the curve
        // point found and not those of the raw pointer. (-1, -1) means nothing was near enough.
        const vec2 h = updateHover(point, &c);
        if (h.x == -1 && h.y == -1)
            return;
        if (c >= 0 && c < kMaxCurves)
            addMarker(c, float(frequencyAt(h.x)), levelAt(h.y, c));
    } else if (mouseState == 2) {
        for (auto& list : markers)
            for (Marker& m : list)
                if ((markerPosition(m) - point).length() < kHitRadius)
                    m = { -1, -1 };
    }
}

// Removes blanked markers, then pulls the remaining ones back onto their curve after it has moved.
// The lists shrink here, so no reference to a marker may be held across this call.
void KT_View_DataGraph::pruneMarkers()
{
    if (!bound(kPortValue) || !hasSpectrum)
        return;
    for (auto& list : markers)
        list.erase(std::remove_if(list.begin(), list.end(),
                       [](const Marker& m) { return m.frequency == -1 && m.level == -1; }),
            list.end());
    for (int c = 0; c < kMaxCurves; ++c) {
        const std::vector<vec2> curve = curveInView(c);
        if (curve.size() < 3)
            continue;
        for (Marker& m : markers[c]) {
            const vec2 s = markerPosition(m);
            for (size_t j = 1; j < curve.size(); ++j) {
                // The half-open test assigns a marker on a shared point to one segment only, and
                // it rejects segments of zero width, so the division below never has a zero
                // divisor.
                if (!(curve[j - 1].x <= s.x && s.x < curve[j].x))
                    continue;
                const float t = (s.x - curve[j - 1].x) / (curve[j].x - curve[j - 1].x);
                const float cy = curve[j - 1].y + t * (curve[j].y - curve[j - 1].y);
                // Offsets of up to two pixels are left alone. On a segment from (10, 100) to (20,
                // 140), a marker at x = 15 has t = 0.5 and cy = 120; at y = 125 it is 5 pixels off
                // and gets the level of 120.
                if (std::fabs(s.y - cy) > 2) {
                    m.level = levelAt(cy, c);
                    invalidate();
                }
            }
        }
    }
}

// Finds the curve point nearest to the pointer, stores it in hoverPoint and hoverCurve and formats
// the four hover texts. Returns (-1, -1) if nothing qualifies. Without a bound spectrum hoverCurve
// keeps its former value, so callers should test the returned point before using the curve.
vec2 KT_View_DataGraph::updateHover(vec2 point, int* curveOut)
{
    hoverPoint = { -1, -1 };
    if (bound(kPortValue) && hasSpectrum) {
        hoverCurve = -1;
        vec2 peak[kMaxCurves];
        std::vector<vec2> curves[kMaxCurves];
        std::vector<vec2> peaks[kMaxCurves];
        for (int c = 0; c < kMaxCurves; ++c) {
            peak[c] = { -1, 2000 };
            curves[c] = curveInView(c);
            const auto& p = curves[c];
            // Smaller y is higher on screen, so a peak is a point whose y is below that of both
            // neighbours. The two end points can't qualify, and neither can a flat top, as both
            // comparisons are strict.
            for (size_t j = 1; j + 1 < p.size(); ++j)
                if (p[j - 1].y > p[j].y && p[j + 1].y > p[j].y) {
                    peaks[c].push_back(p[j]);
                    if (p[j].y < peak[c].y)
                        peak[c] = p[j];
                }
        }
        float best = 1000;
        vec2 candidate;
        for (int c = 0; c < kMaxCurves; ++c)
            for (const vec2& p : hoverMode == 1 ? curves[c] : peaks[c]) {
                const float d = (p - point).length();
                if (d < best) {
                    best = d;
                    candidate = p;
                    hoverCurve = c;
                }
            }
        // A candidate 100 pixels or more away is dropped, and hoverCurve is reset below so that a
        // later copy covers all curves again.
        if (best < 100 && hoverCurve >= 0) {
            const int c = hoverCurve;
            const float f = float(frequencyAt(candidate.x)), fp = float(frequencyAt(peak[c].x));
            hoverPoint = candidate;
            // Note number on the scale where 440 Hz is 69 and an octave is 12 steps. Rounding to
            // the nearest note keeps the cents between about -50 and 50: s = 69.6 becomes note 70
            // with -40 cents.
            const float s = 12 * (log2a(f) - log2a(440)) + 69;
            const int note = int(std::floor(s + 0.5f));
            const int cents = int(std::floor((s - float(note)) * 100 + 0.5f));
            KT_STD::sprintv(hoverText[0], sizeof hoverText[0], "%f Hz (%M %d Cents)", double(f), note, cents);
            // Ratios below one half are printed as a fraction: 100 Hz against a maximum at 400 Hz
            // gives q = 0.25 and the text "x 1/" followed by 4.
            const float q = f / fp;
            if (q >= 0.5f)
                KT_STD::sprintv(hoverText[1], sizeof hoverText[1], "max @ %fHz (x %f)", double(fp), double(q));
            else
                KT_STD::sprintv(hoverText[1], sizeof hoverText[1], "max @ %fHz (x 1/%f)", double(fp), double(1 / q));
            const float L = levelAt(candidate.y, c), Lp = levelAt(peak[c].y, c);
            KT_STD::sprintv(hoverText[2], sizeof hoverText[2], "%.1fdB", double(L));
            KT_STD::sprintv(hoverText[3], sizeof hoverText[3], "max @ %.1fdB (d %.1fdB )", double(Lp), double(L - Lp));
            invalidate();
        } else {
            hoverCurve = -1;
        }
    }
    if (curveOut)
        *curveOut = hoverCurve;
    return hoverPoint;
}

void KT_View_DataGraph::mouseMoved(vec2 point)
{
    // Plain movement updates the readout only on a graph of at least 800 by 500, the same limit
    // under which the context menu offers the hover modes. Dragging markers has no such limit.
    if (mBounds.w >= 800 && mBounds.h >= 500 && bound(kPortValue) && hasSpectrum)
        updateHover(point);
}

void KT_View_DataGraph::mouseExit()
{
    if (hoverPoint.x >= 0)
        invalidate();
    // Only the point is cleared. hoverCurve stays, so peaksText still restricts itself to the
    // curve hovered last but no longer takes its fundamental from the pointer.
    hoverPoint = { -1, -1 };
}

void KT_View_DataGraph::mouseWheel(float amount, int)
{
    KT_parameter* p = getParamInfo(kPortWheel);
    if (!p)
        return;
    // One event moves the value by one whole step whatever the size of amount, and the clamp keeps
    // it inside the port's range.
    const float v = std::clamp(portFloat(kPortWheel) + (amount > 0 ? 1.0f : -1.0f), p->min, p->max);
    ParameterValueSet(kPortWheel, &v);
}

bool KT_View_DataGraph::performContextMenu(vec2 point, int modifiers)
{
    if (!mView)
        return false;
    KT_Menu::Menu menu(mView);
    // The last two modes are offered only with a scope port bound. graphModeNames therefore needs
    // at least five entries, in the order of the graphMode values.
    const int modes = bound(kPortScope) ? 5 : 3;
    for (int i = 0; i < modes; ++i) {
        KT_Menu::Action* action = menu.addAction(graphModeNames[i], [this, i] {
            graphMode = i;
            mView->setPreference("DataGraph", "Graph Mode", graphModeNames[i], 0, 1, true);
        });
        action->setChecked(graphMode == i);
    }
    const bool spectrum = bound(kPortValue) && hasSpectrum;
    if (spectrum && mBounds.w >= 800 && mBounds.h >= 500) {
        menu.addSeparator();
        menu.addAction("Hover Peaks", [this] { hoverMode = 0; })->setChecked(hoverMode == 0);
        menu.addAction("Hover Closest", [this] { hoverMode = 1; })->setChecked(hoverMode == 1);
    }
    if (spectrum) {
        menu.addSeparator();
        menu.addAction("Copy Peaks", true, [this] { copyPeaks(); });
    }
    return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
}

bool KT_View_DataGraph::performEditMenu(vec2 point, bool ownMenu)
{
    return KT_FontControl::performEditMenu(point, ownMenu);
}

// Lists peaks as text, with frequencies as ratios to a fundamental. Markers take precedence if any
// list has one; otherwise peaks are detected on the hovered curve, or on all curves if none is
// hovered. An empty string means there is nothing to copy.
std::string KT_View_DataGraph::peaksText()
{
    if (!bound(kPortValue) || !hasSpectrum)
        return {};
    const int first = hoverCurve >= 0 && hoverCurve < kMaxCurves ? hoverCurve : 0;
    const int last = hoverCurve >= 0 && hoverCurve < kMaxCurves ? hoverCurve : kMaxCurves - 1;
    std::vector<Marker> lists[kMaxCurves];
    size_t count = 0;
    const bool withMarkers = std::any_of(std::begin(markers), std::end(markers), [](const auto& l) { return !l.empty(); });
    if (!withMarkers) {
        const float bottom = mBounds.y + mBounds.h;
        for (int c = first; c <= last; ++c) {
            const std::vector<vec2> p = curveInView(c);
            // While armed is false, further peaks only replace the stored one if they are higher;
            // a point below the bottom edge arms it again. Peaks of level 10, 14 and 12 without
            // such a dip yield the single entry 14.
            bool armed = true;
            for (size_t j = 1; j + 1 < p.size(); ++j) {
                if (p[j - 1].y > p[j].y && p[j + 1].y > p[j].y && p[j].y < bottom) {
                    const Marker m { float(frequencyAt(p[j].x)), levelAt(p[j].y, c) };
                    if (armed) {
                        lists[c].push_back(m);
                        ++count;
                        armed = false;
                    } else if (m.level > lists[c].back().level) {
                        lists[c].back() = m;
                    }
                } else if (p[j].y > bottom) {
                    armed = true;
                }
            }
        }
    } else {
        for (int c = 0; c < kMaxCurves; ++c) {
            lists[c] = markers[c];
            count += markers[c].size();
        }
    }
    if (count == 0)
        return {};
    float F0 = 0;
    if (withMarkers) {
        for (int c = 0; c < kMaxCurves && F0 == 0; ++c)
            if (!markers[c].empty())
                F0 = markers[c].front().frequency;
    } else if (hoverCurve >= 0 && hoverPoint.x >= 0) {
        F0 = float(frequencyAt(hoverPoint.x));
    } else {
        // With neither markers nor a hover point, the fundamental is voted for: each candidate of
        // at least 50 Hz gets a vote for each later entry whose ratio is within 0.05 of a whole
        // number. For 100, 200 and 301, the ratios 2 and 3.01 give 100 two votes, while 200 gets
        // none for 1.505. On a tie the earlier candidate stays.
        int bestCount = 0;
        for (const auto& list : lists) {
            if (list.size() < 3)
                continue;
            for (size_t i = 0; i + 1 < list.size(); ++i) {
                const float m = list[i].frequency;
                if (m < 50)
                    continue;
                int votes = 0;
                for (size_t k = i + 1; k < list.size(); ++k) {
                    const float r = list[k].frequency / m;
                    votes += std::fabs(r - std::floor(r + 0.5f)) < 0.05f;
                }
                if (votes > bestCount) {
                    bestCount = votes;
                    F0 = m;
                }
            }
        }
    }
    // Without a positive fundamental the divisor is 1, so the ratios printed are plain
    // frequencies.
    const float F = F0 > 0 ? F0 : 1;
    std::string text = fmt::format("Spectral Peaks Fundamental 1.0 = {}Hz\n", double(F));
    for (int c = first; c <= last; ++c) {
        if (lists[c].empty())
            continue;
        text += fmt::format("Graph {} ({} peaks)\n", curveName[c], lists[c].size());
        for (const Marker& m : lists[c]) {
            const float ratio = m.frequency / F;
            text += fmt::format("{},{}\n", double(ratio), double(m.level));
        }
    }
    return text;
}

void KT_View_DataGraph::copyPeaks()
{
    const std::string text = peaksText();
    // Returning before the copy session is created leaves the clipboard untouched when there is
    // nothing to copy.
    if (text.empty() || !mView)
        return;
    auto session = mView->createCopySession();
    KT_Clipboard::Item item;
    item.addString(text, KT_Clipboard::kText);
    KT::Copy::getClipboard(session).addItem(std::move(item));
}

KT_DragDrop::DropFeedback KT_View_DataGraph::dragUpdated(KT_DragDrop::Session* session)
{
    KT_DragDrop::DropFeedback feedback;
    if (session && bound(kPortSamplePath) && session->getClipboard().getPath(KT_Clipboard::kWav_Audio)) {
        KT_Clipboard::Query query;
        query.types = { KT_Clipboard::kWav_Audio };
        // Only items whose data is already present are asked for, so a merely promised file does
        // not get the "Load Sample" feedback.
        query.promised = false;
        if (session->getClipboard().findItem(query)) {
            session->selectOperation(feedback, KT_DragDrop::kOperationGeneric, true);
            feedback.text = "Load Sample";
        }
    }
    invalidate();
    return feedback;
}

void KT_View_DataGraph::dragExited(KT_DragDrop::Session*) { invalidate(); }

bool KT_View_DataGraph::handleDrop(KT_DragDrop::Session* session)
{
    if (!session || !mView || mView->isPresetAccessBlocked() || !bound(kPortSamplePath))
        return false;
    KT_Clipboard::Query query;
    query.types = { KT_Clipboard::kWav_Audio };
    const std::vector<const KT_Clipboard::Item*> items = session->getClipboard().findItems(query);
    if (items.empty()) {
        debugPrint("No Wav files in clipboard...");
        return false;
    }
    // The port's text block is the engine's; a longer path is cut to what it holds.
    const size_t capacity = size_t(std::max(0.0f, getParamInfo(kPortSamplePath)->max));
    // One byte is held back because string::copy writes no terminator; the zeroed block supplies
    // it. A capacity of 256 allows at most 255 characters, and a capacity of 0 gives a limit of 0
    // with a one-byte block.
    const size_t limit = std::min<size_t>(kPathTextLimit, capacity > 0 ? capacity - 1 : 0);
    bool sent = false;
    for (const KT_Clipboard::Item* item : items) {
        const auto path = item->getPath(KT_Clipboard::kWav_Audio);
        if (!path) {
            debugPrint("Paste has no value");
            continue;
        }
        const std::string text = path->string();
        debugPrint("Drop: %s", text.c_str());
        // The engine takes the whole block: the path goes in a zeroed block of the port's size.
        std::vector<char> block(std::max<size_t>(capacity, 1), 0);
        text.copy(block.data(), limit);
        // Each item with a path sets the same port in turn, so with several files the last one is
        // set last.
        ParameterValueSet(kPortSamplePath, block.data());
        sent = true;
    }
    invalidate();
    return sent;
}

// Needs at least one of the four consecutive scope source ports bound. Kind 0 is then accepted as
// it is, while kind 4 must bring a parameter record with flag 0x10000; the record is read as a
// KT_parameter for that kind only.
bool KT_View_DataGraph::acceptsModSource(int kind, const char*, const int* sourceRecord)
{
    bool any = false;
    for (int p = kPortScopeSource1; p < kPortScopeSource1 + 4; ++p)
        any = any || bound(p);
    if (!any)
        return false;
    if (kind == 0)
        return true;
    const auto* parameter = reinterpret_cast<const KT_parameter*>(sourceRecord);
    return kind == 4 && parameter && (parameter->flags & 0x10000);
}

void KT_View_DataGraph::assignModSource(int kind, const char* name, const int* sourceRecord)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (kind == 0 && vi) {
        debugPrint("KT_View_DataGraph figure out assigning %s", name ? name : "");
        assignScopeSource(vi->findModSourceIndex(name, sourceRecord));
    } else if (kind == 4 && vi && sourceRecord && scopeSourceNames) {
        const auto* parameter = reinterpret_cast<const KT_parameter*>(sourceRecord);
        if (parameter->flags & 0x10000) {
            const KT_ModuleInfo* module = vi->getModuleInfo(parameter->moduleIndex);
            char text[32];
            // Builds the "module:parameter" label used to look the source up in scopeSourceNames,
            // a table ended by an empty name. The index of the match is the value the scope port
            // receives.
            KT_STD::sprintv(text, sizeof text, "%s:%s", module ? module->shortNames : "", parameter->shortName);
            for (int i = 0; scopeSourceNames[i][0]; ++i)
                if (std::strncmp(scopeSourceNames[i], text, 32) == 0) {
                    debugPrint("Entry %d - %s", i, text);
                    assignScopeSource(i);
                    break;
                }
        }
    }
    KT_FontControl::assignModSource(kind, name, sourceRecord);
}

// A port reading 0 counts as free and the first free one is taken. Negative values, such as a
// failed lookup, are ignored.
void KT_View_DataGraph::assignScopeSource(int v)
{
    if (v < 0)
        return;
    const float value = float(v);
    for (int p = kPortScopeSource1; p < kPortScopeSource1 + 4; ++p) {
        if (!bound(p))
            continue;
        const float previous = portFloat(p);
        if (previous != 0)
            continue;
        debugPrint("v %f", double(previous));
        ParameterValueSet(p, &value);
        scopeSourceCursor = 0;
        return;
    }
    // With no free port, the ports are overwritten in rotation. If only the first and third are
    // bound, successive calls write first, third, first; four tries are enough to pass each port
    // once.
    for (int tries = 0; tries < 4; ++tries) {
        const int p = kPortScopeSource1 + scopeSourceCursor;
        scopeSourceCursor = (scopeSourceCursor + 1) % 4;
        if (bound(p)) {
            ParameterValueSet(p, &value);
            return;
        }
    }
}
