// The colour view as a palette client (filter toggles and one swatch per
// editable colour), the palette it creates beside itself and the main-editor
// layout with its rows of channel sliders.

#include "KT_View_ColourView.h"

#include "KT_Colour.h"
#include "KT_ColourChannelSlider.h"
#include "KT_Log.h"
#include "KT_ObjectHost.h"
#include "KT_ShapeRect.h"
#include "KT_ViewMan.h"
#include "KT_View_Palette.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// The index is the item's id in buildPaletteItems, and the states array in setupPaletteItems must
// keep the same order.
constexpr const char* kToggleLabels[KT_View_ColourView::kNumToggleItems] = { "Editable", "Default", "Full", "Alpha",
    "Single", "Gradient", "Mini", "Labels" };
// The position is the colour slot that createPalette fills, so reordering the names recolours the
// palette.
constexpr const char* kPaletteColours[] = { "grey40", "trans black", "grey20", "invisible", "grey60", "greyA0",
    "trans white", "orange" };
constexpr std::pair<const char*, const char*> kPaletteProperties[] = {
    { "Heading Height", "25.00" },
    { "Label Font Size", "9.00" },
    { "Label Inset Y", "3.00" },
    { "Integer Label Offset", "18.00" },
    { "Default Cell Span X", "3" },
    { "Default Cell Span Y", "2" },
    { "Cell Width", "18" },
    { "Cell Height", "18" },
    { "Margin X", "0.00" },
    { "Margin Y", "0.00" },
    { "GraphicsPrefix", "iColPal_" },
};
// This is also the name sliderName(1, 1) gives, so the prototype itself serves as the first slider
// of the first row.
constexpr const char* kSliderPrototype = "*i*ColSlider_1_1";
constexpr const char* kSkinPalette = "*i*ColPalette";

// Gives null for a null root, an unknown name, or an object of that name that isn't a view
// control.
KT_ViewControl* findControl(KT_ViewControl* root, const char* name)
{
    return root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name)) : nullptr;
}

// Rows and columns count from 1: sliderName(2, 3) gives "*i*ColSlider_2_3".
std::string sliderName(int row, int column)
{
    char name[32];
    std::snprintf(name, sizeof name, "*i*ColSlider_%d_%d", row, column);
    return name;
}

} // namespace

// Appends the items without clearing mPaletteItems, so it is meant to run once per list.
// setupPaletteItems later gives them their colours, labels and visibility.
void KT_View_ColourView::buildPaletteItems()
{
    mPaletteGroupNames = { "Filter", "Pick", "Edit" };
    const auto add = [this](int id, int group, const char* label) {
        PaletteItem& item = mPaletteItems.emplace_back();
        item.id = id;
        item.group = group;
        item.setLabel(label);
        item.type = PaletteItem::kSelectableToggle;
        item.value = 1;
    };
    for (int id = 0; id < kNumToggleItems; ++id)
        add(id, 0, kToggleLabels[id]);
    for (int id = kFirstColourItem; id < kFirstColourItem + kNumColourItems; ++id) {
        char label[32];
        std::snprintf(label, sizeof label, "Colour %d", id);
        add(id, 1, label);
    }
    // Created once and lent to the colour items as a raw pointer in setupPaletteItems, so it has
    // to outlive their use of it.
    if (!mPaletteMousing)
        mPaletteMousing = std::make_unique<ColourPaletteMousing>(mView, this);
}

// Finds the item's swatch by comparing its icon pointer with the swatches held here, and makes one
// on the first request. mSwatches owns the swatch and the item just borrows it; the pointer
// survives growth of the vector because the swatch itself doesn't move.
KT_ColourSwatch* KT_View_ColourView::swatchFor(PaletteItem& item)
{
    for (const auto& swatch : mSwatches)
        if (swatch.get() == item.icon)
            return swatch.get();
    auto swatch = std::make_unique<KT_ColourSwatch>(nullptr, 0);
    swatch->sizePercent = 70;
    swatch->topPercent = 5;
    swatch->setSizesInPixels(1, 2);
    item.icon = swatch.get();
    mSwatches.push_back(std::move(swatch));
    return mSwatches.back().get();
}

void KT_View_ColourView::sizeSwatch(PaletteItem& item)
{
    struct Size {
        int labelPosition;
        float percent;
        int columns;
        int rows;
    };
    // Indexed by labels, then by size. Labels on with large swatches picks { 3, 70, 4, 4 }: label
    // position 3, 70 percent, 4 columns by 4 rows.
    static constexpr Size kSizes[2][2] = {
        { { 0, 95, 2, 2 }, { 0, 95, 3, 3 } }, // no labels: mini, large
        { { 3, 60, 3, 2 }, { 3, 70, 4, 4 } }, // labels: mini, large
    };
    const Size& size = kSizes[mShowLabels ? 1 : 0][mLargeSwatches ? 1 : 0];
    item.labelPosition = size.labelPosition;
    item.columnSpan = size.columns;
    item.rowSpan = size.rows;
    if (auto* swatch = dynamic_cast<KT_ColourSwatch*>(item.icon))
        swatch->sizePercent = size.percent;
}

// Gathers the colours that may be listed, sorts them by name and deals them out to the colour
// items in order. Colours beyond kNumColourItems get no item, and items left over are hidden. The
// Editable and Default filters drop a colour before the dealing, while the other filters merely
// hide its item, which stays used up.
void KT_View_ColourView::setupPaletteItems()
{
    debugPrint("BOOLS: %d %d %d %d", int(mFilterFull), int(mFilterAlpha), int(mFilterSingle), int(mFilterGradient));
    const bool byTransparency = mFilterFull || mFilterAlpha;
    const bool byKind = mFilterSingle || mFilterGradient;
    KT_Colour* black = mView ? mView->findColour("black") : nullptr;
    KT_Colour* white = mView ? mView->findColour("white") : nullptr;

    std::vector<KT_Colour*> candidates;
    if (KT_ObjectHost* objects = mView ? mView->getObjectHost() : nullptr) {
        const KT_ObjectHost::Entry* entries = objects->getEntries();
        for (int i = 0; i < objects->getCount(); ++i) {
            // Also passes over this view, which can itself be an entry of the host.
            if (!(entries[i].flags & KT_Colour::kFlagColour) || entries[i].object == this)
                continue;
            auto* colour = dynamic_cast<KT_Colour*>(entries[i].object);
            if (!colour || colour->isElement || !colour->isEditable())
                continue;
            // With both filters off, immutable colours are listed too; with either on, a colour
            // must be mutable, and its name decides which of the two filters has to admit it.
            if (mFilterEditable || mFilterDefault) {
                if (!colour->isMutable())
                    continue;
                if (isDefaultName(colour->getName()) ? !mFilterDefault : !mFilterEditable)
                    continue;
            }
            candidates.push_back(colour);
        }
    }
    // Ignores case. Names that differ in case alone keep the host's order, so items don't swap
    // places between refreshes.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const KT_Colour* a, const KT_Colour* b) { return strcasecmp(a->getName(), b->getName()) < 0; });

    size_t next = 0;
    for (PaletteItem& item : mPaletteItems) {
        if (item.id == kItemNewColour) {
            KT_ColourSwatch* swatch = swatchFor(item);
            swatch->setColour(0, black);
            swatch->setColour(1, white);
            sizeSwatch(item);
            // Undoes the label position that sizeSwatch has just set when labels are on.
            item.labelPosition = 0;
        } else if (item.id >= kFirstColourItem && item.id < kFirstColourItem + kNumColourItems
            && next < candidates.size()) {
            KT_Colour* colour = candidates[next++];
            const bool active = colour == mEditedColour;
            item.available = true;
            // paletteItemClicked casts this pointer back to KT_Colour without a check, so nothing
            // else may be stored in a colour item.
            item.dragObject = colour;
            item.dragKind = "Colour";
            item.draggable = true;
            item.mouseHandler = mPaletteMousing.get();
            item.selected = active;
            item.setLabel(colour->getName());
            KT_ColourSwatch* swatch = swatchFor(item);
            swatch->setColour(0, colour);
            // The edited colour is marked by white instead of black in slot 1 and by a first size
            // of 2 instead of 1.
            swatch->setColour(1, active ? white : black);
            swatch->setSizesInPixels(active ? 2.0f : 1.0f, 2);
            sizeSwatch(item);
            // A pair of filters with both off lets everything through. With Single alone on, a
            // gradient looks up mFilterGradient, finds false and is hidden. A colour has to pass
            // both pairs.
            bool visible = !byKind || (colour->isGradient() ? mFilterGradient : mFilterSingle);
            if (byTransparency && !(colour->hasTransparency(false) ? mFilterAlpha : mFilterFull))
                visible = false;
            item.visible = visible;
        } else {
            item.visible = false;
            item.available = false;
            item.selected = false;
            item.labelPosition = 0;
            // An unfilled item keeps no colour a swatch menu could act on.
            item.dragObject = nullptr;
        }
        // The filter toggles have just gone through the hiding branch above, so this has to come
        // after it to show them again.
        if (item.id <= kItemNewColour) {
            item.visible = true;
            item.available = true;
            // In the order of the toggle ids. Mini is the inverse of mLargeSwatches, here and in
            // paletteItemClicked.
            const bool states[kNumToggleItems] = { mFilterEditable, mFilterDefault, mFilterFull, mFilterAlpha,
                mFilterSingle, mFilterGradient, !mLargeSwatches, mShowLabels };
            if (item.id >= 0 && item.id < kNumToggleItems)
                item.selected = states[item.id];
        }
    }
}

// Colour items select their colour. The lower ids change a filter or display flag or make a
// colour, then refresh the palette so that its items match.
void KT_View_ColourView::paletteItemClicked(int id, int value, int)
{
    if (id >= kFirstColourItem) {
        // Switching a colour item off selects nothing; the edited colour stays.
        if (value <= 0)
            return;
        for (size_t i = 0; i < mPaletteItems.size(); ++i) {
            PaletteItem& item = mPaletteItems[i];
            if (item.id != id)
                continue;
            // Null for an item that setupPaletteItems left unfilled, and the click then has no
            // effect.
            if (auto* colour = static_cast<KT_Colour*>(item.dragObject)) {
                debugPrint("CLICKED inId %d Item %d Colour %s", id, int(i), colour->getName());
                selectColour(colour, true);
            }
            return;
        }
        return;
    }
    if (id == 90)
        return;
    debugPrint("inIdentifier %d inValue %d", id, value);
    if (id == kItemNewColour) {
        debugPrint("F.has_value()");
        newColour();
        refreshPalette();
        return;
    }
    if (id < 0 || id >= kNumToggleItems)
        return;
    debugPrint("F.has_value()");
    const bool on = value > 0;
    switch (id) {
    case kItemEditable: mFilterEditable = on; break;
    case kItemDefault: mFilterDefault = on; break;
    case kItemFull:
        mFilterFull = on;
        // Full and Alpha exclude each other, as do Single and Gradient below. Switching one off
        // leaves its partner alone, so both can be off, which means no filtering by that pair.
        if (on)
            mFilterAlpha = false;
        break;
    case kItemAlpha:
        mFilterAlpha = on;
        if (on)
            mFilterFull = false;
        break;
    case kItemSingle:
        mFilterSingle = on;
        if (on)
            mFilterGradient = false;
        break;
    case kItemGradient:
        mFilterGradient = on;
        if (on)
            mFilterSingle = false;
        break;
    case kItemMini: mLargeSwatches = value == 0; break;
    case kItemLabels: mShowLabels = on; break;
    default: break;
    }
    refreshPalette();
}

void KT_View_ColourView::createPalette(float x, float y, float width, float height)
{
    // Does nothing if a palette is already there, either this view's own or one the skin supplies
    // under kSkinPalette. That lets layoutWorkbench call it on each layout.
    if (mPalette || !mView || findControl(mView->getRootControl(), kSkinPalette))
        return;
    const KT_Rect rect { x, y, width, height };
    auto* palette = new KT_View_Palette(mView, &rect);
    if (KT_ViewControl* parent = parentControl())
        parent->addControl(palette, -1, true);
    else
        mView->addControl(palette, nullptr);
    // The palette starts with this view's visibility and edit state, as it is created after those
    // may have been set.
    palette->setVisible(isVisible(false), -1, false);
    palette->setEditState(getEditState());
    int slot = 0;
    for (const char* name : kPaletteColours)
        palette->setColour(mView->findColour(name), slot++);
    for (auto [name, value] : kPaletteProperties)
        palette->setProperty(name, 0, value);
    palette->attachClient(this, true);
    palette->setEditFlags(isEditable(), true, false);
}

// Sizes the parent and this view for the number of elements, then gives each element a row of
// sliders bound to its channels. It can run again for another colour: sliders are found by name
// and reused, and rows no longer needed are unbound but kept.
void KT_View_ColourView::layoutWorkbench()
{
    KT_Colour* colour = mEditedColour;
    if (!colour || !mView)
        return;
    const float w = mBounds.w;
    const int n = colour->getNumElements();
    const float ry = getRelativeY();
    KT_ViewControl* parent = parentControl();
    // Invalidated before the resize as well as after, so that both the old and the new area are
    // covered.
    if (parent)
        parent->invalidate();
    // A width of 40 puts the palette at 196 and makes the parent 653 wide. With 3 elements and a
    // relative y of 10 the height is max(168, 540) = 540.
    const float paletteX = w + 12 + 12 + 120 + 12;
    const float parentWidth = paletteX + 445 + 12;
    const float parentHeight = std::max(float(n) * w + 36 + 12, ry + 530);
    createPalette(paletteX, ry, 445, 530);
    if (parent) {
        parent->setSize(parentWidth, parentHeight);
        parent->invalidate();
    }
    // Each element takes a height of w, the same distance that separates the slider rows below.
    setSize(w, float(n) * w);

    KT_ViewControl* root = mView->getRootControl();
    for (int i = 0; i < n; ++i) {
        KT_Colour* element = colour->getElement(i);
        if (!element) {
            debugPrint("no colour for gradient...");
            break;
        }
        KT_ViewControl* prototype = findControl(root, kSliderPrototype);
        if (!prototype)
            continue;
        for (int k = 0; k < kSlidersPerRow; ++k) {
            const std::string name = sliderName(i + 1, k + 1);
            KT_ViewControl* slider = findControl(root, name.c_str());
            if (!slider) {
                // The offset grows by kSliderSpacing per column and by w per row, which lines a
                // row up with its element.
                slider = prototype->clone(false, nullptr, 0, float(k) * kSliderSpacing + float(i) * w);
                if (!slider)
                    continue;
                // Without this name the next layout would not find the slider and would clone
                // another.
                slider->setName(name.c_str());
            }
            // In HSV mode columns 0 to 2 bind to kHue, kHue + 1 and kHue + 2; later columns keep
            // their own index as channel.
            const int channel = mHsvMode && k < 3 ? k + iColourChannelSlider::kHue : k;
            if (auto* bindable = dynamic_cast<iColourChannelSlider*>(slider))
                bindable->setColourChannel(this, element, channel);
            // Also brings back a row that an earlier layout with fewer elements had given mask 4.
            slider->setLayerMask(1);
        }
    }
    for (int row = n + 1; row <= kMaxSliderRows; ++row) {
        for (int k = 1; k <= kSlidersPerRow; ++k) {
            KT_ViewControl* slider = findControl(root, sliderName(row, k).c_str());
            // Columns are created from left to right, so the first gap is taken as the end of the
            // row.
            if (!slider)
                break;
            // Unbinds the spare slider, so it no longer refers to an element of a colour edited
            // earlier.
            if (auto* bindable = dynamic_cast<iColourChannelSlider*>(slider))
                bindable->setColourChannel(nullptr, nullptr, k - 1);
            slider->setLayerMask(4);
        }
    }
    if (parent && parent->isVisible(true))
        parent->setVisible(true, -1, false);
}
