/*
 * Checks that the five marks in a command's layout byte are read correctly whatever its other
 * three bytes hold.
 */
#include "KT_Commands.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace KT_Commands;

namespace {

// Expected marks for one layout byte: 0x0B is 8 + 3, so bit 3 opens a sub menu and the low three
// bits give a close count of 3.
struct Marks {
    uint8_t layout;
    bool ends, raw, separator, subMenu;
    unsigned close;
};

// The layout lands in the second lowest byte: layout 0x0B with identity 0x12340056 gives
// 0x12340B56.
Command withLayout(uint8_t layout, uint32_t identity)
{
    // identity fills the first, third and fourth bytes
    return (identity & 0xFFFF00FFu) | (uint32_t(layout) << 8);
}

} // namespace

TEST(KT_Commands, LayoutByteReadsTheFiveMarks)
{
    const Marks cases[] = {
        { 0x00, false, false, false, false, 0 },
        { 0x80, true, false, false, false, 0 },
        { 0xFF, true, true, true, true, 7 },
        { 0x0B, false, false, false, true, 3 },
        { 0x20, false, false, true, false, 0 },
        { 0x40, false, true, false, false, 0 },
        { 0x07, false, false, false, false, 7 },
        { 0x10, false, false, false, false, 0 }, // bit 4 is not read
    };
    const uint32_t identities[] = { 0u, 0xFFFFFFFFu, 0x12340056u, 0x00FF00FFu, 0xAB0000CDu };
    for (const Marks& m : cases) {
        for (uint32_t id : identities) {
            const Command c = withLayout(m.layout, id);
            SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << c);
            EXPECT_EQ(endsList(c), m.ends);
            EXPECT_EQ(isRaw(c), m.raw);
            EXPECT_EQ(isSeparator(c), m.separator);
            EXPECT_EQ(opensSubMenu(c), m.subMenu);
            EXPECT_EQ(closeCount(c), m.close);
        }
    }
}
