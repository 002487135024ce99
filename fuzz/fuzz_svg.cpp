// SVG documents (skin images, pasted curve text): a parse either refuses with a reason or gives shapes whose
// paths hold 1 + 3k finite points, k >= 1.
#include "KT_Svg.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the input is a read past the allocation.
    auto bytes = std::make_unique<char[]>(size ? size : 1);
    if (size)
        std::memcpy(bytes.get(), data, size);
    const KT_Svg::ParseResult result = KT_Svg::parse(bytes.get(), size, "px", 96);
    if (result.document.has_value() == !result.error.empty())
        std::abort();
    if (!result.document)
        return 0;
    for (const KT_Svg::Shape& shape : result.document->shapes) {
        if (shape.id.size() > KT_Svg::kMaxIdLength || shape.paths.empty())
            std::abort();
        for (const KT_Svg::Path& path : shape.paths) {
            if (path.points.size() < 4 || (path.points.size() - 1) % 3 != 0)
                std::abort();
            for (const KT_Svg::Point& p : path.points)
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    std::abort();
        }
    }
    return 0;
}
