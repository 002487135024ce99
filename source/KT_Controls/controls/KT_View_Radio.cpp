/*
 * Draws and edits the bits of several parameters as one column of cells. Clicks and drawing both
 * start from a new cells() list, worked out from the ports' bindings and maxima, so a changed
 * maximum takes effect at the next click or draw. Both find a cell's bit through flagBitPosition,
 * which keeps what a cell shows in step with what its click changes. Values are cut to integers
 * for the bit work and sent back as floats.
 */
#include "KT_View_Radio.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t kIntegerKind[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Radio 1", 1, kIntegerKind },
    { 1, "Radio 2", 1, kIntegerKind },
    { 2, "Radio 3", 1, kIntegerKind },
    { 3, "Radio 4", 1, kIntegerKind },
    { 4, "Radio 5", 1, kIntegerKind },
    { 5, "Radio 6", 1, kIntegerKind },
    { 6, "Radio 7", 1, kIntegerKind },
    { 7, "Radio 8", 1, kIntegerKind },
};
// The order must match the Colour enum below, whose values draw() passes to getColour, and
// numColours in the constructor must match the number of rows.
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackgroundHilite", "TextHilite" };
constexpr char kGraphicNames[][32] = { "RadioBackground", "RadioForeGround" };
enum Colour { kBackground = 0, kBorder, kText, kBackgroundHilite, kTextHilite };

} // namespace

KT_View_Radio::KT_View_Radio(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Radio>;
    setDefaultName("Radio");
    KT_ControlClassDescriptor d;
    d.numPorts = kNumPorts;
    d.portDescriptors = kPorts;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

void KT_View_Radio::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Radio>, int(sizeof(KT_View_Radio)), 30,
        100, 0x1700, 1);
}

// The fraction is cut first. A maximum of 10 (binary 1010) gives two cells, a maximum of 0 none.
int KT_View_Radio::countFlagBits(float maximum)
{
    const int m = int(std::trunc(maximum));
    return m < 0 ? 1 : std::popcount(uint32_t(m));
}

// Walks up from bit 0 and counts the set bits it passes. For a maximum of 10, n = 0 gives bit 1, n
// = 1 gives bit 3 and n = 2 gives -1.
int KT_View_Radio::flagBitPosition(int maximum, int n)
{
    uint32_t bits = uint32_t(maximum);
    if (maximum < 0)
        bits |= 0x80000000u;
    for (int bit = 0, seen = 0; bit < 32; ++bit)
        if (bits & (1u << bit))
            if (seen++ == n)
                return bit;
    return -1;
}

// With value 2, maximum 10 and n = 1 the bit is 3, so 2 becomes 10, and a second call gives 2
// again. The other bits of the value are kept.
int KT_View_Radio::flipBitForMaxValue(int value, int maximum, int n)
{
    const int bit = n >= 0 ? flagBitPosition(maximum, n) : -1;
    if (bit < 0) {
        debugPrint(KT_LogLevel::warning, "can't flipBitForMaxValue");
        return value;
    }
    return int(uint32_t(value) ^ (1u << bit));
}

// Lists only ports with a bound parameter, which is why mouseDown() uses the parameter of a listed
// port without a null test.
std::vector<KT_View_Radio::Cell> KT_View_Radio::cells()
{
    std::vector<Cell> list;
    for (int port = 0; port < kNumPorts; ++port)
        if (const KT_parameter* p = mPorts[port].parameter)
            for (int flag = 0, n = countFlagBits(p->max); flag < n; ++flag)
                list.push_back({ port, flag });
    mCellCount = int(list.size());
    return list;
}

int KT_View_Radio::getCellCount() { return int(cells().size()); }

int KT_View_Radio::portInt(int port)
{
    // The view interface's current value, else the port's cache.
    if (const KT_parameter* p = mPorts[port].parameter; p && (p->kind() == 0 || p->kind() == 1 || p->kind() == 2))
        if (const void* value = getPortValue(port))
            return int(std::trunc(*static_cast<const float*>(value)));
    return int(std::trunc(getValue(port)));
}

// With maxima 3 and 1 the second port is shifted by two bits: values 2 and 1 give 2 + 4 = 6.
// Unbound ports take no room.
int KT_View_Radio::getCombinedValue()
{
    int combined = 0, shift = 0;
    for (int port = 0; port < kNumPorts; ++port)
        if (const KT_parameter* p = mPorts[port].parameter) {
            combined += int(uint32_t(portInt(port)) << shift);
            shift += countFlagBits(p->max);
        }
    return combined;
}

bool KT_View_Radio::cellOn(const Cell& cell)
{
    const KT_parameter* p = mPorts[cell.port].parameter;
    const int bit = p ? flagBitPosition(int(std::trunc(p->max)), cell.flag) : -1;
    return bit >= 0 && (uint32_t(portInt(cell.port)) >> bit & 1u);
}

void KT_View_Radio::doubleClick(vec2 point, int modifiers) { mouseDown(point, modifiers); }

bool KT_View_Radio::mouseDown(vec2 point, int modifiers)
{
    const std::vector<Cell> list = cells();
    if (list.empty() || mBounds.h <= 0)
        return false;
    // The hit test spreads the cells over a little more than the height, so the lowest half cell is no cell.
    const float pitch = mBounds.h / (float(list.size()) + 0.5f);
    // At a height of 90 with four cells the pitch is 20: an offset of 79 gives cell 3, while 80
    // gives 4, which the range test refuses.
    const float index = std::trunc((point.y - mBounds.y) / pitch);
    if (index < 0 || index >= float(list.size()))
        return false;
    const Cell cell = list[size_t(index)];
    // Comes after the hit test, so a control click that meets no cell opens no menu.
    if (modifiers & kModControl) {
        if (!mView)
            return false;
        KT_Menu::Menu menu;
        addMIDIandLockMenuToMenu(&menu);
        return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
    }
    const KT_parameter* p = mPorts[cell.port].parameter;
    const float value = float(flipBitForMaxValue(portInt(cell.port), int(std::trunc(p->max)), cell.flag));
    ParameterValueSet(cell.port, &value);
    return false;
}

void KT_View_Radio::draw(KT_Context* context)
{
    const std::vector<Cell> list = cells();
    const int count = int(list.size());
    const KT_Rect& b = mBounds;
    if (KT_Graphic* back = getGraphic(0))
        back->draw(context, b, 1);
    if (KT_Graphic* fore = getGraphic(1)) {
        // The divisor is the largest number that many bits can hold: three cells give 7, so a
        // combined value of 6 draws at 6/7. Without cells it stays 0, and the test below avoids
        // the division.
        const double states = count > 0 ? std::ldexp(1.0, count) - 1 : 0;
        fore->draw(context, b, states > 0 ? float(getCombinedValue() / states) : 0);
    }
    const float cellHeight = count > 0 ? b.h / float(count) : b.h;
    KT_Colour* back = getColour(kBackground);
    KT_Colour* hilite = getColour(kBackgroundHilite);
    // Cells are filled one by one only when there is a highlight colour; otherwise a single
    // background fill covers the column.
    if (hilite && count > 0) {
        for (int i = 0; i < count; ++i) {
            KT_Colour* fill = cellOn(list[size_t(i)]) ? hilite : back;
            if (!fill)
                continue;
            context->setColour(fill);
            context->fillRect({ b.x, b.y + float(i) * cellHeight, b.w, cellHeight });
        }
    } else if (back) {
        context->setColour(back);
        context->fillRect(b);
    }
    if (KT_Colour* border = getColour(kBorder)) {
        context->setColour(border);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 1);
        for (int i = 1; i < count; ++i) {
            const float y = b.y + 0.5f + float(i) * (b.h - 1) / float(count);
            context->drawLine({ b.x + 1, y }, { b.x + b.w - 1, y }, 1);
        }
    }
    if (KT_Colour* text = getColour(kText)) {
        context->setFontSize(mFontSize);
        KT_Colour* textHilite = getColour(kTextHilite);
        for (int i = 0; i < count; ++i) {
            const bool on = cellOn(list[size_t(i)]);
            context->setColour(on && textHilite ? textHilite : text);
            const KT_Rect r { b.x, b.y + mTextOffsetY + float(i) * cellHeight, b.w, cellHeight };
            context->drawText(on ? "On" : "Off", &r, mTextAlignH, mTextAlignV);
        }
    }
}

bool KT_View_Radio::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base gets false whatever the caller passed; only the begin and end calls here carry
    // ownMenu.
    KT_ViewControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}
