/*
 * Keeps a copy of the geometry, width and colour of path calls for tests to compare, and writes
 * text files for graphics to load. Each override stores its copy first and then hands the call to
 * the recording base, so the base's own record goes on as before.
 */
#pragma once
// Shapes drawn into a context that keeps what each path call was given, and SVG
// files written for the graphics that read them.

#include "KT_Colour.h"
#include "KT_RecordingContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class CapturingContext : public KT_RecordingContext {
public:
    struct PathCall {
        bool fill = false;
        KT_SegmentArray segments;
        bool closed = false;
        float width = 0;
        std::array<float, 4> colour {};
    };

    void strokeCurrentPath(KT_SegmentArray& path, bool closed, float width) override
    {
        paths.push_back({ false, path, closed, width, currentRGBA() });
        KT_RecordingContext::strokeCurrentPath(path, closed, width);
    }
    void fillCurrentPath(KT_SegmentArray& path) override
    {
        // A fill has neither a closing flag nor a width, so both are stored as false and 0.
        paths.push_back({ true, path, false, 0, currentRGBA() });
        KT_RecordingContext::fillCurrentPath(path);
    }
    void fillPath(const vec2* points, int count, KT_FillPattern* pattern) override
    {
        // The points are copied because the array belongs to the caller.
        polygons.emplace_back(points, points + count);
        polygonColours.push_back(currentRGBA());
        KT_RecordingContext::fillPath(points, count, pattern);
    }
    void strokePath(const vec2* points, int count, bool closed, float width) override
    {
        strokes.emplace_back(points, points + count);
        KT_RecordingContext::strokePath(points, count, closed, width);
    }
    std::array<float, 4> currentRGBA() const
    {
        // Without a current colour the answer is four zeros.
        return getCurrentColour() ? getCurrentColour()->getRGBA() : std::array<float, 4> {};
    }

    std::vector<PathCall> paths;
    std::vector<std::vector<vec2>> polygons;
    // Entry i is the colour of polygons[i]; strokes has no such list.
    std::vector<std::array<float, 4>> polygonColours;
    std::vector<std::vector<vec2>> strokes;
};

/** Writes the text to a file of that name in the folder; answers its path. */
inline std::string writeTempFile(const std::filesystem::path& folder, const std::string& name, const std::string& text)
{
    const std::string path = (folder / name).string();
    // The path is answered even if the file could not be opened. Binary mode keeps line ends as
    // given.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}
