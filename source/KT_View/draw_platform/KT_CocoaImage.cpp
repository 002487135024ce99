/*
 * Makes a platform image from a graphic by one of two routes: a PNG graphic hands over its loaded
 * image, while any other graphic is drawn once into a temporary bitmap context and captured. Both
 * routes meet at createWithCGImage, which receives the size in points.
 */
#include "KT_CocoaImage.h"

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_Log.h"
#include "PlatformImage.h"

#include <string>

namespace {

void logFailure(const char* what, const KT_Graphic& graphic)
{
    const std::string text = std::string("ERROR(KT_Cocoa::create): Could not ") + what + " from '" + graphic.getName()
        + "'.";
    // The text goes through "%s" so that a percent sign in a graphic's name is not read as a
    // format.
    debugPrint(KT_LogLevel::error, "%s", text.c_str());
}

} // namespace

namespace KT_Cocoa {

std::unique_ptr<platform::Image> create(KT_Graphic* graphic, vec2 size, bool useSize)
{
    if (!graphic)
        return nullptr;
    if (!useSize)
        size = { graphic->getWidth(), graphic->getHeight() };

    cg::ImageRef image;
    if (auto* png = dynamic_cast<KT_CG_Graphic*>(graphic)) {
        image = png->getImage();
        if (!image) {
            logFailure("get CGImageRef", *graphic);
            return nullptr;
        }
    } else {
        // Whole pixels, truncated; the image keeps the size asked for.
        KT_CG_Context context(static_cast<int>(size.x), static_cast<int>(size.y));
        // A size of 20.7 x 10.2 gives a bitmap of 20 x 10, while the frame is still drawn to the
        // full size. The context ends with this block, so the snapshot must be taken inside it.
        graphic->drawFrame(&context, { 0, 0, size.x, size.y }, 0, 0, 0, 0, 1);
        image = context.getPort() ? context.getPort()->createImageSnapshot() : nullptr;
        if (!image) {
            logFailure("create CGImageRef", *graphic);
            return nullptr;
        }
    }
    auto result = platform::Image::createWithCGImage(std::move(image), size.x, size.y);
    if (!result)
        logFailure("create NSImage", *graphic);
    return result;
}

} // namespace KT_Cocoa
