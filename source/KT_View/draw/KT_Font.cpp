#include "KT_Font.h"

KT_Font::KT_Font(const std::string& name, std::string path)
    : KT_GuiObject(nullptr)
    , filePath(std::move(path))
{
    setName(name.c_str());
    // The classic glyph order of byte fonts: space (code 32) is glyph 3.
    for (int code = 30; code < 256; ++code)
        glyphIndex[code] = static_cast<uint16_t>(code - 29);
}

KT_Font::~KT_Font()
{
    if (releaseFunction)
        releaseFunction(this);
}
