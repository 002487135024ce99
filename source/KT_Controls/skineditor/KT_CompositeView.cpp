/*
 * A preview panel that shows one graphic at a time, with zoom, pan, a colour probe and six
 * adjustments. Choosing a graphic by key, menu or listener ends in one selection routine, which
 * pushes the graphic's adjustments to the connected controls and resets the view. Drawing renders
 * the graphic alone into an offscreen context and then composites that over a grey background. The
 * probe reads the same offscreen bitmap, so it reports the last rendering and needs at least one
 * draw first. Adjustment values travel both ways between controls and graphic, and a flag stops
 * the outgoing ones from coming back in.
 */
#include "KT_CompositeView.h"

#include "KT_BuiltinControls.h"
#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_SVG.h"
#include "KT_View_Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int32_t kNumberKinds[] = { 0, 1 };
// The position of an entry is the slot number that listenerValueChanged receives, so reordering
// entries also means changing its switch and kAdjustmentControls.
constexpr KT_PortDescriptor kListenerSlots[KT_CompositeView::kNumListeners] = {
    { 0, "Prev Graphic", 2, kNumberKinds },
    { 1, "Next Graphic", 2, kNumberKinds },
    { 2, "Background", 2, kNumberKinds },
    { 3, "Value", 2, kNumberKinds },
    { 4, "Exposure", 2, kNumberKinds },
    { 5, "Offset", 2, kNumberKinds },
    { 6, "Gamma", 2, kNumberKinds },
    { 7, "Hue", 2, kNumberKinds },
    { 8, "Saturation", 2, kNumberKinds },
    { 9, "Brightness", 2, kNumberKinds },
};
const char kColourNames[3][32] = { "CompositeViewBackground", "Text", "Highlight" };
const char kGraphicNames[2][32] = { "Alpha", "Shape" };

// Which listener drives which adjustment, and the range a feeding slider gets.
struct AdjustmentControl {
    int listener;
    int adjustment;
    float minimum;
    float maximum;
    // Passed on as the slider's default, and also the value sent to the control while no graphic
    // is selected.
    float defaultValue;
    float step;
};
// Listeners 4 to 9 map in order to adjustments 0 to 5. listenerValueChanged gets the same pairing
// by subtracting kFirstAdjustmentListener, so the two must stay in step.
constexpr AdjustmentControl kAdjustmentControls[6] = {
    { 4, 0, -12, 12, 0, 0.01f },
    { 5, 1, -50, 50, 0, 1 },
    { 6, 2, -2, 2, 0, 0.01f },
    { 7, 3, 0, 360, 0, 1 },
    { 8, 4, -100, 100, 0, 1 },
    { 9, 5, -100, 100, 0, 1 },
};

// Diameters in bitmap pixels. They are odd so that halving gives a whole radius around one centre
// pixel: 5 gives radius 2, 1 gives radius 0.
constexpr int kSampleSizes[] = { 1, 3, 5, 7, 9 };

} // namespace

KT_CompositeView::AdjustmentClipboard& KT_CompositeView::adjustmentClipboard()
{
    // One instance serves every view of this class, so adjustments copied in one view can be
    // pasted in another.
    static AdjustmentClipboard clipboard;
    return clipboard;
}

void KT_CompositeView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_CompositeView>, int(sizeof(KT_CompositeView)),
        128, 128, 0, 6);
}

KT_CompositeView::KT_CompositeView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_CompositeView>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numListeners = kNumListeners;
    d.listenerDescriptors = kListenerSlots;
    d.numColours = 3;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

KT_CompositeView::~KT_CompositeView() = default;

// Choosing the graphic ------------------------------------------------------------------------------------

void KT_CompositeView::selectGraphic(KT_Graphic* graphic)
{
    // Set before the sync below, which reads the adjustments from mGraphic. Null is accepted: the
    // controls then get their defaults and the label keeps its former text.
    mGraphic = graphic;
    syncAdjustmentControls();
    if (graphic)
        setLabelText(graphic->getName());
    zoomExponent = 0;
    mPan = {};
    if (mView)
        mView->setLastGraphic(graphic);
    invalidate();
}

std::vector<KT_Graphic*> KT_CompositeView::editableGraphics(bool descending) const
{
    std::vector<KT_Graphic*> list;
    // Without a view the loop does not run and the list stays empty, which stepGraphic treats as
    // nothing to do.
    for (KT_Tree* t = mView ? mView->getGraphics() : nullptr; t; t = t->next)
        if (auto* g = dynamic_cast<KT_Graphic*>(t); g && g->isEditable())
            list.push_back(g);
    // Names compare without regard to case. The sort is stable, so graphics with equal names keep
    // their tree order in either direction.
    std::stable_sort(list.begin(), list.end(), [descending](KT_Graphic* a, KT_Graphic* b) {
        const int order = strcasecmp(a->getName(), b->getName());
        return descending ? order > 0 : order < 0;
    });
    return list;
}

void KT_CompositeView::stepGraphic(bool descending)
{
    // The direction lies in the sort order, so a step is always one place forward. With A, B, C
    // and B current, the descending list is C, B, A and the step lands on A.
    const std::vector<KT_Graphic*> list = editableGraphics(descending);
    if (list.empty())
        return; // nothing to step to
    // The front entry is the wrap-around target, used when the current graphic is last, is not in
    // the list, or is the only entry. In the last case it is selected again, which still resets
    // zoom and pan.
    KT_Graphic* target = list.front();
    const auto at = std::find(list.begin(), list.end(), mGraphic);
    if (list.size() > 1 && at != list.end() && at + 1 != list.end())
        target = *(at + 1);
    selectGraphic(target);
}

void KT_CompositeView::selectNextGraphic()
{
    stepGraphic(false);
}

void KT_CompositeView::selectPreviousGraphic()
{
    stepGraphic(true);
}

// Adjustments ---------------------------------------------------------------------------------------------

void KT_CompositeView::syncAdjustmentControls()
{
    // Setting a control below can report its value straight back through listenerValueChanged.
    // While this flag is set, such echoes in the adjustment slots are ignored and do not write to
    // the graphic.
    mSyncing = true;
    for (const AdjustmentControl& row : kAdjustmentControls) {
        // A slot with nothing connected is skipped. A connected control that is not a slider still
        // gets the value, just no range.
        KT_ViewControlPort* feed = row.listener < mNumListeners ? mListeners[row.listener] : nullptr;
        if (!feed || !feed->owner || !feed->descriptor)
            continue;
        if (auto* slider = dynamic_cast<KT_View_Slider*>(feed->owner))
            slider->setRange(row.minimum, row.maximum, row.defaultValue, row.step);
        const float value = mGraphic ? mGraphic->getAdjustment(row.adjustment) : row.defaultValue;
        feed->owner->setParameterValue(feed->descriptor->index, &value);
    }
    mSyncing = false;
}

void KT_CompositeView::dropRenderings()
{
    // Requires a selected graphic; callers check for one first. They also set all the adjustments
    // before calling, so the renderings are dropped and the controls refreshed once for the whole
    // set.
    mGraphic->unload(false);
    syncAdjustmentControls();
    invalidate();
}

void KT_CompositeView::listenerValueChanged(int slot, const void* data)
{
    // Missing data counts as 0, which for the two stepping slots means no step.
    const float v = data ? *static_cast<const float*>(data) : 0.0f;
    debugPrint("KT_CompositeView::listenerValueChanged %d %f", slot, double(v));
    switch (slot) {
    case 0:
        // Any non-zero value steps once, so a control that returns to 0 on release does not step a
        // second time.
        if (v != 0 || std::isnan(v)) {
            debugPrint("PREVIOUS Graphic");
            selectPreviousGraphic();
        }
        return;
    case 1:
        if (v != 0 || std::isnan(v)) {
            debugPrint("NEXT Graphic");
            selectNextGraphic();
        }
        return;
    case 2:
        mLevel = v;
        invalidate();
        return;
    case 3:
        mDrawValue = v;
        invalidate();
        return;
    default:
        break;
    }
    // Slots 0 to 3 have already returned, so only adjustment slots are held back during a sync or
    // without a graphic.
    if (slot < kFirstAdjustmentListener || slot >= kNumListeners || !mGraphic || mSyncing)
        return;
    mGraphic->setAdjustment(slot - kFirstAdjustmentListener, v);
    // The controls are not synced here as dropRenderings would do, because the new value has just
    // come from one of them.
    mGraphic->unload(false);
    invalidate();
}

// Mouse and keys ------------------------------------------------------------------------------------------

bool KT_CompositeView::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & 2)
        return openContextMenu(point);
    mLastPoint = point;
    return true;
}

void KT_CompositeView::mouseDrag(vec2 point, int)
{
    // Adds only the movement since the last event; mouseDown sets the starting point, so the
    // graphic does not jump when a drag begins.
    mPan.x += point.x - mLastPoint.x;
    mPan.y += point.y - mLastPoint.y;
    mLastPoint = point;
    invalidate();
}

void KT_CompositeView::mouseWheel(float amount, int modifiers)
{
    // The first matching modifier bit wins, tested in the order 8, 4, 1. An amount of 2 with bit 4
    // set changes the exponent by 0.02. The exponent is capped above only.
    const float step = (modifiers & 8) ? amount * 0.001f
        : (modifiers & 4)              ? amount * 0.01f
        : (modifiers & 1)              ? amount * 0.1f
                                       : amount;
    zoomExponent = std::min(zoomExponent + step, kMaxZoomExponent);
    invalidate();
}

void KT_CompositeView::doubleClick(vec2, int)
{
    zoomExponent = 0;
    mPan = {};
    drawOnePath = -1;
    invalidate();
}

bool KT_CompositeView::handleKeyEvent(int code, int)
{
    switch (code) {
    case '+':
    case '-':
        // The value -1 means no single shape is picked, and minus stops there. Both keys count as
        // handled even when minus changes nothing.
        if (code == '+')
            ++drawOnePath;
        else if (drawOnePath >= 0)
            --drawOnePath;
        debugPrint("DrawOnePath %d", drawOnePath);
        invalidate();
        return true;
    case 28:
        selectPreviousGraphic();
        return true;
    case 29:
        selectNextGraphic();
        return true;
    default:
        return false;
    }
}

void KT_CompositeView::mouseMoved(vec2 point)
{
    if (mOffscreen && mGraphic)
        sampleColour(point);
    invalidate();
}

void KT_CompositeView::mouseExit()
{
    sampleText[0] = 0;
}

void KT_CompositeView::sampleColour(vec2 point)
{
    sampleText[0] = 0;
    if (!mOffscreen || !mOffscreen->getBitmap())
        return;
    const float s = mView ? mView->getGuiScale() : 1.0f;
    // The probe covers a disc, not a square: size 3 gives radius 1 and five pixels, size 5 gives
    // radius 2 and thirteen.
    const int r = sampleSize / 2;
    // Turns the view position into a pixel of the offscreen bitmap, whose origin is the view's
    // corner. An offset of 10.4 at scale 2 gives 20.8 and rounds to 21.
    const int cx = int((point.x - mBounds.x) * s + 0.5f);
    const int cy = int((point.y - mBounds.y) * s + 0.5f);
    const uint32_t* bitmap = mOffscreen->getBitmap();
    const int width = mOffscreen->getBitmapWidth();
    const int height = mOffscreen->getBitmapHeight();
    const int rowLength = mOffscreen->getBitmapRowLength();
    float red = 0, green = 0, blue = 0, alpha = 0;
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= width || y >= height || dx * dx + dy * dy > r * r)
                continue;
            // Counts transparent pixels too, but not those outside the bitmap, so a probe at the
            // edge is averaged over fewer pixels.
            ++n;
            const uint32_t packed = bitmap[size_t(y) * size_t(rowLength) + size_t(x)];
            const uint8_t bytes[4] = { uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16),
                uint8_t(packed >> 24) };
            // A fully transparent pixel has no colour to un-premultiply: it only lowers the alpha.
            if (bytes[3] == 0)
                continue;
            // Each pixel counts by its coverage: the colours are summed premultiplied.
            const KT_Colour c(bytes);
            red += c.red * c.alpha;
            green += c.green * c.alpha;
            blue += c.blue * c.alpha;
            alpha += c.alpha;
        }
    if (n == 0)
        return;
    // Colour is divided by the summed alpha, and alpha by the pixel count. One opaque red pixel
    // among four transparent ones gives full red at alpha 0.2, not a darkened red.
    const float f = alpha > 0 ? 1.0f / alpha : 0.0f;
    KT_Colour sample;
    sample.setRGBAf(red * f, green * f, blue * f, alpha / float(n));
    // A sample that covers nothing shows no text.
    if (sample.getRGBA8()[3] != 0)
        std::snprintf(sampleText, sizeof sampleText, "%s", sample.getHexString().c_str());
}

// Menu ----------------------------------------------------------------------------------------------------

bool KT_CompositeView::openContextMenu(vec2 point)
{
    if (!mView)
        return false;
    // Packs the sub-command into the upper 16 bits and the command into the lower 16;
    // handleMenuItem takes them apart again.
    auto id = [](int sub) { return (sub << 16) | kCommandLab; };
    mView->beginMenu(this, point, 0);
    if (mGraphic) {
        mView->addMenuItem(0, id(kSampleHex), "Sample Hex", nullptr, 0, nullptr);
        const int sizes = mView->addSubMenu(0, "Sample Size", nullptr, false);
        for (int n : kSampleSizes) {
            char text[32];
            std::snprintf(text, sizeof text, "%d Pixels", n);
            // The size itself is part of the id, as an offset from kSampleSizeBase, so the handler
            // needs no lookup table.
            mView->addMenuItem(sizes, id(kSampleSizeBase + n), text, nullptr,
                KT_ViewMan::kFlagCopyText | KT_ViewMan::kFlagCheckable
                    | (n == sampleSize ? KT_ViewMan::kFlagChecked : 0),
                nullptr);
        }
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        if (KT_Graphic* shared = mView->getLastGraphic(); shared && shared->isMutable()) {
            mView->addMenuItem(0, id(kSelectEditGraphic), shared->getName(), nullptr, 0, nullptr);
            mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        }
        const bool adjusted = mGraphic->hasAdjustments();
        mView->addMenuItem(0, id(kCopyAdjustments), "Copy Adjustments", nullptr,
            adjusted ? 0 : KT_ViewMan::kFlagDisabled, nullptr);
        mView->addMenuItem(0, id(kPasteAdjustments), "Paste Adjustments", nullptr,
            adjustmentClipboard().valid ? 0 : KT_ViewMan::kFlagDisabled, nullptr);
        mView->addMenuItem(0, id(kResetAdjustments), "Reset Adjustments", nullptr,
            adjusted ? 0 : KT_ViewMan::kFlagDisabled, nullptr);
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    }
    mView->addGraphicsMenu(0, kCommandGraphic);
    return mView->popUpMenu(0, 0) != 0;
}

bool KT_CompositeView::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    const int command = item->id & 0xFFFF;
    const int sub = (item->id >> 16) & 0xFFFF;
    if (menuTag == kEditMenuTag)
        return command == kCommandLab ? true : KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    if (menuTag != 0)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    if (command == kCommandGraphic) {
        // The data pointer is cast without a type check, so items with this command must carry a
        // KT_Graphic or null.
        auto* graphic = static_cast<KT_Graphic*>(item->data);
        debugPrint("setting EditGraphic: %s", graphic ? graphic->getName() : "");
        selectGraphic(graphic);
        return true;
    }
    if (command != kCommandLab)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    AdjustmentClipboard& clip = adjustmentClipboard();
    // Tested before the switch, so the other sub-commands must not be numbered above
    // kSampleSizeBase. The text already sampled stays until the mouse moves again.
    if (sub > kSampleSizeBase) {
        sampleSize = sub - kSampleSizeBase;
        return true;
    }
    switch (sub) {
    case kSampleHex:
        if (sampleText[0] && mView) {
            auto session = mView->createCopySession();
            KT_Clipboard::Item entry;
            entry.addString(sampleText, KT_Clipboard::kText);
            KT::Copy::getClipboard(session).addItem(entry);
        }
        break;
    case kCopyAdjustments:
        if (mGraphic) {
            for (int i = 0; i < 6; ++i)
                clip.values[i] = mGraphic->getAdjustment(i);
            clip.valid = true;
        }
        break;
    case kPasteAdjustments:
        if (mGraphic && clip.valid) {
            for (int i = 0; i < 6; ++i)
                mGraphic->setAdjustment(i, clip.values[i]);
            dropRenderings();
        }
        break;
    case kResetAdjustments:
        if (mGraphic) {
            // Zero is also the default of all six rows in kAdjustmentControls.
            for (int i = 0; i < 6; ++i)
                mGraphic->setAdjustment(i, 0);
            dropRenderings();
        }
        break;
    case kSelectEditGraphic:
        if (mView && mView->getLastGraphic())
            selectGraphic(mView->getLastGraphic());
        break;
    default:
        break;
    }
    return true;
}

// Drawing -------------------------------------------------------------------------------------------------

std::string KT_CompositeView::zoomText() const
{
    char text[32];
    // Rounds to the nearest percent, so 0.666 shows as "67 %". mZoom is set in draw, which must
    // happen before this call.
    std::snprintf(text, sizeof text, "%d %%", int(mZoom * 100 + 0.5f));
    return text;
}

void KT_CompositeView::draw(KT_Context* context)
{
    // Created on the first draw that has a view; later size changes go through boundsChanged.
    if (!mOffscreen && mView)
        mOffscreen.reset(mView->createContext(mBounds));
    context->setColourRGBA(mLevel, mLevel, mLevel, 1);
    context->fillRect(mBounds);
    if (!mOffscreen)
        return;
    // Cleared to keep the bitmap free of the background, which goes straight to the target
    // context. The probe therefore sees only the graphic and its real transparency.
    mOffscreen->clearBitmap();
    auto* svg = dynamic_cast<KT_View_SVG*>(mGraphic);
    mZoom = float(std::pow(kZoomBase, double(zoomExponent)));
    if (mGraphic) {
        if (svg)
            svg->setVisibleShape(drawOnePath);
        const vec2 size { mGraphic->getWidth() * mZoom, mGraphic->getHeight() * mZoom };
        // Centres the graphic in offscreen coordinates, without the view's own position. A graphic
        // 50 wide at zoom 2 in a view 128 wide starts at 64 - 50 = 14, plus the pan.
        const KT_Rect at { mBounds.w / 2 - size.x / 2 + mPan.x, mBounds.h / 2 - size.y / 2 + mPan.y, size.x,
            size.y };
        mGraphic->draw(mOffscreen.get(), at, mDrawValue);
        if (svg)
            svg->setVisibleShape(-1);
    }
    const float s = context->getScale();
    // The composite target is given scaled by the context's scale, unlike the fill and text
    // rectangles, which use view units.
    const KT_Rect target { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s };
    mOffscreen->drawContext(context, &target, 0);
    if (!mGraphic)
        return;
    context->setColourRGBA(1 - mLevel, 1 - mLevel, 1 - mLevel, 1);
    context->setFontSize(9);
    KT_Rect text { mBounds.x, mBounds.y + mBounds.h - 16, mBounds.w, 16 };
    context->drawText(zoomText().c_str(), &text, 0, 0);
    if (sampleText[0]) {
        // The sampled colour goes 20 units above the zoom text at the bottom edge. Both are drawn
        // on the target context, so the probe never picks them up.
        text.y -= 20;
        context->drawText(sampleText, &text, 0, 0);
    }
}

void KT_CompositeView::boundsChanged()
{
    // Without an offscreen context there is nothing to resize, since draw creates it from the
    // current bounds.
    if (mOffscreen) {
        const float s = mView ? mView->getGuiScale() : 1.0f;
        const int w = int(mBounds.w * s), h = int(mBounds.h * s);
        mOffscreen->setSize(w, h);
        mOffscreen->setScale(s, float(w), float(h));
    }
    invalidate();
}
