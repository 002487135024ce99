/*
 * Makes images through the private constructor, which std::make_unique could not call, hence new.
 */
#include "PlatformImage.h"

namespace platform {

std::unique_ptr<Image> Image::createWithCGImage(cg::ImageRef image, double width, double height)
{
    if (!image)
        return nullptr;
    return std::unique_ptr<Image>(new Image(std::move(image), width, height));
}

} // namespace platform
