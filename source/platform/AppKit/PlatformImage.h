#pragma once
// Stand-in for NSImage as far as the framework uses it: a platform image (the
// pixels) shown at a size in points, which need not be its pixel size.

#include "PlatformCG.h"

#include <memory>

namespace platform {

class Image {
public:
    /** initWithCGImage:size: an image showing the pixels at width x height points; null for a null
        image. [main] */
    static std::unique_ptr<Image> createWithCGImage(cg::ImageRef image, double width, double height);

    /** The pixels. [any] */
    const cg::ImageRef& cgImage() const { return mImage; }
    /** Size in points. [any] */
    double width() const { return mWidth; }
    double height() const { return mHeight; }

private:
    Image(cg::ImageRef image, double width, double height)
        : mImage(std::move(image))
        , mWidth(width)
        , mHeight(height)
    {
    }

    cg::ImageRef mImage;
    double mWidth;
    double mHeight;
};

} // namespace platform
