#pragma once
// Golden-image checks for drawing tests: a context's bitmap is compared with a
// PNG kept beside the test, channel by channel on premultiplied values. Two
// pixels match when no channel differs by more than the tolerance's channel
// step; the image matches when at most the tolerance's share of pixels does
// not. Run with KT_UPDATE_GOLDENS=1 to rewrite the goldens on purpose; a failed
// comparison writes what was drawn beside the build as "<name>.actual.png".

#include "KT_Context.h"
#include "KtPngWriter.h"
#include "PlatformCG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

struct GoldenTolerance {
    int channel = 3;            // of 255: anti-aliasing may round differently
    double pixelShare = 0.002;  // of all pixels may differ by more than that
};

inline ::testing::AssertionResult matchesGolden(KT_Context& context, const std::string& goldenPath,
    GoldenTolerance tolerance = {})
{
    const char* update = std::getenv("KT_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path());
        if (!writePng(goldenPath.c_str(), context))
            return ::testing::AssertionFailure() << "cannot rewrite " << goldenPath;
        return ::testing::AssertionSuccess() << "rewrote " << goldenPath;
    }
    const std::string actualPath = std::filesystem::path(goldenPath).filename().replace_extension().string()
        + ".actual.png";
    std::string error;
    cg::ImageRef golden = cg::decodePNG(goldenPath, &error);
    if (!golden) {
        writePng(actualPath.c_str(), context);
        return ::testing::AssertionFailure() << "no golden " << goldenPath << " (" << error << "); drawn: "
                                             << actualPath;
    }
    const int w = context.getWidth();
    const int h = context.getHeight();
    if (golden->width() != w || golden->height() != h) {
        writePng(actualPath.c_str(), context);
        return ::testing::AssertionFailure() << "size " << w << "x" << h << ", golden " << golden->width() << "x"
                                             << golden->height();
    }
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* drawn = reinterpret_cast<const uint8_t*>(
            context.getBitmap() + size_t(y) * size_t(context.getRowLength()));
        const uint8_t* expected = golden->pixels() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w * 4; x += 4) {
            int step = 0;
            for (int ch = 0; ch < 4; ++ch)
                step = std::max(step, std::abs(int(drawn[x + ch]) - int(expected[x + ch])));
            worst = std::max(worst, step);
            differing += step > tolerance.channel;
        }
    }
    if (double(differing) <= tolerance.pixelShare * double(w) * double(h))
        return ::testing::AssertionSuccess();
    writePng(actualPath.c_str(), context);
    return ::testing::AssertionFailure() << differing << " of " << w * h << " pixels differ by more than "
                                         << tolerance.channel << " (worst " << worst << ") from " << goldenPath
                                         << "; drawn: " << actualPath;
}
