#pragma once
// One font of the editor's shared font list: the file it comes from, its name,
// and the platform font loaded from the file by the first platform context that
// selects it (kept until the font goes; never loaded twice).

#include <string>

class KT_Font {
public:
    using ReleaseFunction = void (*)(KT_Font* font);

    KT_Font() = default;
    KT_Font(std::string path, std::string name) : filePath(std::move(path)), fontName(std::move(name)) {}
    KT_Font(const KT_Font&) = delete;
    KT_Font& operator=(const KT_Font&) = delete;
    /** Calls the release function, which frees the platform font. [main] */
    ~KT_Font()
    {
        if (releaseFunction)
            releaseFunction(this);
    }

    std::string filePath; // UTF-8
    std::string fontName;
    void* platformFont = nullptr; // owned through releaseFunction; null until loaded
    ReleaseFunction releaseFunction = nullptr;
};
