#pragma once
// The 8-bit code pages that legacy preset and bank texts use.

namespace KT_STD {

/** Code points of bytes 0x80 to 0xFF (128 entries; 0 = the byte gives nothing) for code page 1 (Mac OS Roman)
    or 2 (Windows-1252); null for any other code page. [any] The tables are constant. */
const char32_t* codePageHighHalf(int codePage);

} // namespace KT_STD
