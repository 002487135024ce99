/*
 * Keeps the link between a client and its palette consistent from both ends, and translates a
 * palette item's layout settings to and from names. A client holds at most one palette: connecting
 * to another detaches from the old one first, and destruction detaches too. The name tables serve
 * both directions, so a name that is written parses back to the same number.
 */
#include "KT_PaletteClient.h"

#include "KT_Log.h"
#include "KT_View_Palette.h"

#include <cstring>

namespace {

// The position in each table is the enum value in PaletteItem, so the order must follow the enums:
// "Three" sits at index 3, which is kThree.
const char* const kDimensionNames[] = { "Default", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight" };
const char* const kLabelPositionNames[] = { "Default", "Top", "Middle", "Bottom" };
const char* const kValueAlignmentNames[] = { "Default", "Left", "Center", "Right" };

template <size_t N>
const char* nameIn(const char* const (&names)[N], int32_t index)
{
    return index >= 0 && index < int32_t(N) ? names[index] : "";
}

template <size_t N>
int32_t indexIn(const char* const (&names)[N], const char* text)
{
    // Null is answered here because strcmp needs a real string; the comparison is exact, so
    // "three" gives -1.
    if (!text)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], text) == 0)
            return int32_t(i);
    return -1;
}

} // namespace

void PaletteItem::setLabel(const char* text)
{
    std::strncpy(label, text ? text : "", sizeof label - 1);
    // strncpy writes no terminator when the text fills the 31 characters it may copy, so the last
    // byte is set separately.
    label[sizeof label - 1] = 0;
}

const char* PaletteItem::dimensionName(int32_t dimension)
{
    return nameIn(kDimensionNames, dimension);
}

const char* PaletteItem::labelPositionName(int32_t position)
{
    return nameIn(kLabelPositionNames, position);
}

const char* PaletteItem::valueAlignmentName(int32_t alignment)
{
    return nameIn(kValueAlignmentNames, alignment);
}

int32_t PaletteItem::parseDimension(const char* text)
{
    return indexIn(kDimensionNames, text);
}

int32_t PaletteItem::parseLabelPosition(const char* text)
{
    return indexIn(kLabelPositionNames, text);
}

int32_t PaletteItem::parseValueAlignment(const char* text)
{
    return indexIn(kValueAlignmentNames, text);
}

iPaletteClient::~iPaletteClient()
{
    // The item list is still alive here, as members are destroyed only after this body has run.
    if (mPalette)
        mPalette->attachClient(this, false);
}

std::deque<PaletteItem>& iPaletteClient::getPaletteItems()
{
    // Runs on each call, so a caller sees current values; paletteItems() gives the same list
    // without this refresh.
    setupPaletteItems();
    return mPaletteItems;
}

bool iPaletteClient::paletteKeyEvent(int, int)
{
    return false;
}

void iPaletteClient::setPalette(KT_View_Palette* palette, bool connect)
{
    if (!connect) {
        debugPrint("disConnect!");
        // A disconnect from a palette that is not the current one is ignored, so a late one from A
        // cannot break a link already made to B.
        if (palette && mPalette == palette) {
            debugPrint("Palette %s -> NULL", palette->getName());
            mPalette = nullptr;
        }
        return;
    }
    if (mPalette)
        debugPrint("inConnect! %s", palette ? palette->getName() : "");
    else
        debugPrint("inConnect nullptr");
    if (mPalette && mPalette != palette) {
        debugPrint("disconnecting %s", mPalette->getName());
        mPalette->attachClient(this, false);
    }
    // Stored last, so whatever detaching from the old palette did to mPalette is replaced by the
    // new one.
    mPalette = palette;
}

void iPaletteClient::refreshPalette()
{
    if (!mPalette)
        return;
    mPalette->updateLayout();
    mPalette->invalidate();
}
