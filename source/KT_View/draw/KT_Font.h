#pragma once
// One font of the editor's shared font list: a GUI object named after its
// file, the file it comes from, a glyph number per byte character, and the
// platform font loaded from the file by the first platform context that
// selects it (kept until the font goes; never loaded twice). Fonts of a list
// are chained as siblings: destroying one destroys the fonts behind it.

#include "KT_GuiObject.h"

#include <cstdint>
#include <string>

class KT_Font : public KT_GuiObject {
public:
    using ReleaseFunction = void (*)(KT_Font* font);

    /** A font of no view manager named after the first 31 characters of name; the glyph table starts in the
        classic order (code - 29 from code 30 on, 0 below). [main] */
    KT_Font(const std::string& name, std::string path);
    KT_Font(const KT_Font&) = delete;
    KT_Font& operator=(const KT_Font&) = delete;
    /** Calls the release function, which frees the platform font. [main] */
    ~KT_Font() override;

    KT_Font* nextFont() const { return static_cast<KT_Font*>(next); }

    std::string filePath; // UTF-8
    void* platformFont = nullptr; // owned through releaseFunction; null until loaded
    ReleaseFunction releaseFunction = nullptr;
    uint16_t glyphIndex[256] = {};
};
