/*
 * Turns a PNG file into a drawable image and shares it between graphics through one cache. A draw
 * or size query that finds no image goes through loadIfStillMissing to loadImage, which takes the
 * cached image, or decodes the file and passes it through preRenderImage, and then publishes the
 * result. Where both locks are held, sImageLock is taken first and mImageMutex inside it; keep
 * that order, or two threads can block each other. A load that finds no cache creates one, and the
 * destructor of the last live graphic deletes it.
 */
#include "KT_CG_Graphic.h"

#include "KT_CG_Context.h"
#include "KT_IViewServices.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_MemoryRecord.h"

#include <cstring>
#include <unordered_map>

namespace {

using ImageCache = std::unordered_map<std::string, cg::ImageRef>;

// Process-wide, shared by every editor and plug-in instance. The lock serialises every load and every
// change of the cache; the live count and the cache pointer change on the main thread (constructors and
// destructors) and are read by loads under the lock.
KT_MacUtils::UnfairLock sImageLock;
ImageCache* sImageCache = nullptr;
std::atomic<int> sLiveImages { 0 };
int sPreRenderLogCountdown = 0;

// Its destructor runs with the other statics at process exit, so a count above zero there means
// that graphics outlived the static memory.
struct ShutdownReport {
    ~ShutdownReport() { debugPrint("imagesused after destruction of static memory: %d", sLiveImages.load()); }
} sShutdownReport;

// The last path component of a file URL as plain ASCII of at most 63 characters; false when there is
// none or it does not convert.
bool asciiFileName(const platform::URL& url, char (&out)[KT_PngGraphic::kFileNameSize])
{
    const std::optional<std::string> path = url.path();
    if (!path)
        return false;
    std::string component = *path;
    while (!component.empty() && component.back() == '/')
        component.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
    // "/pics/knob.png/" has lost its last slash above and gives "knob.png".
    component = component.substr(component.rfind('/') + 1);
    if (component.empty() || component.size() >= sizeof out)
        return false;
    for (unsigned char c : component)
        if (c >= 0x80 || c == 0)
            return false;
    std::memcpy(out, component.c_str(), component.size() + 1);
    return true;
}

} // namespace

KT_CG_Graphic::KT_CG_Graphic(KT_IViewServices* viewMan, const platform::URL& url, int theme)
    : KT_PngGraphic(viewMan, "not yet", theme)
    , mURL(url)
{
    // Counted before the early return below, because the destructor counts down for every graphic,
    // named or not.
    ++sLiveImages;
    char fileName[kFileNameSize];
    if (!asciiFileName(url, fileName))
        return;
    setFileName(fileName);
    const size_t n = std::strlen(fileName);
    // The last four characters are taken to be the extension: "knob.png" has n = 8 and gives
    // "knob". Fewer than five characters would leave nothing, hence the empty name.
    if (n < 5)
        setName("");
    else
        setName(std::string(fileName, n < 31 ? n - 4 : 30).c_str());
}

KT_CG_Graphic::KT_CG_Graphic(cg::ImageRef image, const std::string& name)
    : KT_PngGraphic(nullptr, "not yet", 0)
{
    ++sLiveImages;
    // The size is read here because the move below leaves image null. No lock is needed for
    // mImage, as no other thread can know the object yet.
    if (image) {
        setWidth(static_cast<float>(image->width()));
        setHeight(static_cast<float>(image->height()));
    }
    mImage = std::move(image);
    setName(name.substr(0, 30).c_str());
}

KT_CG_Graphic::~KT_CG_Graphic()
{
    // Decrement and test are one atomic step, so a single destructor sees zero. Deleting the cache
    // drops only its references; an image still held elsewhere lives on.
    if (--sLiveImages == 0) {
        auto guard = sImageLock.lock_guarded();
        delete sImageCache;
        sImageCache = nullptr;
    }
}

int KT_CG_Graphic::liveImageCount()
{
    return sLiveImages.load();
}

int KT_CG_Graphic::cachedImageCount()
{
    auto guard = sImageLock.lock_guarded();
    return sImageCache ? static_cast<int>(sImageCache->size()) : 0;
}

// Setting 2 has no case of its own and gets 1 from the default; loadImage passes 2 when there is
// no view manager.
float KT_CG_Graphic::gammaFactor(int graphicsGamma)
{
    switch (graphicsGamma) {
    case 0: return 1.3f;
    case 1: return 1.15f;
    case 3: return 0.9f;
    case 4: return 0.8f;
    default: return 1.0f;
    }
}

void KT_CG_Graphic::logColourSpaceName(const cg::ColorSpace* space, const char* label)
{
    if (space && !space->name.empty())
        debugPrint("%s - ColorSpace %s", label ? label : "", space->name.substr(0, 127).c_str());
}

void KT_CG_Graphic::markUsed(KT_GuiObject* control)
{
    KT_Graphic::markUsed(control);
    if (mViewMan && mViewMan->isGuiEditorSetup())
        loadNow();
}

float KT_CG_Graphic::getWidth()
{
    if (!hasImage())
        loadIfStillMissing();
    return mWidth;
}

float KT_CG_Graphic::getHeight()
{
    if (!hasImage())
        loadIfStillMissing();
    return mHeight;
}

cg::ImageRef KT_CG_Graphic::currentImage() const
{
    std::lock_guard<std::mutex> lock(mImageMutex);
    return mImage;
}

// Swaps the new image in, so a reader gets either the old reference or the new one. Null is
// allowed and makes hasImage false, which lets the next use load again.
void KT_CG_Graphic::publishImage(cg::ImageRef image)
{
    {
        std::lock_guard<std::mutex> lock(mImageMutex);
        mImage.swap(image);
    }
    // The image replaced (now in image) is let go outside the lock: freeing its pixels keeps no draw waiting.
}

// Erases only the shared entry; other graphics of the same file keep the reference they hold. A
// graphic made from an image has an empty URL and so no entry to erase.
void KT_CG_Graphic::uncache()
{
    auto guard = sImageLock.lock_guarded();
    if (sImageCache && !mURL.empty())
        sImageCache->erase(mURL.absoluteString());
}

bool KT_CG_Graphic::unload(bool followSiblings)
{
    if (!hasImage())
        return KT_Graphic::unload(followSiblings);
    // The cache key holds no gamma, so the entry must go before the reload, or loadImage would
    // find the old pixels again. Clearing the own image as well means that a failed decode leaves
    // none, since loadImage does not touch the image on failure.
    uncache();
    publishImage(nullptr);
    bool failed = false;
    if (!mURL.empty()) {
        loadNow();
        failed = mLoadFailed;
    }
    sendGraphicChanged();
    // The base call stands on the left so that it runs even when the reload failed; with failed
    // first, the short circuit would skip the children and siblings.
    return KT_Graphic::unload(followSiblings) || failed;
}

// The stored width and height are not reset, but getWidth and getHeight see that the image is
// missing and load before they answer.
bool KT_CG_Graphic::release(bool followSiblings)
{
    uncache();
    publishImage(nullptr);
    return KT_Graphic::release(followSiblings);
}

void KT_CG_Graphic::drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float angle, float alpha)
{
    // The local reference keeps the image alive until the draw ends, even if another thread
    // publishes a new one meanwhile. The load happens before the context is checked, so it also
    // takes place for a context that cannot draw the image.
    cg::ImageRef image = getImage();
    auto* platformContext = dynamic_cast<KT_CG_Context*>(context);
    if (image && platformContext)
        platformContext->drawCGImage(image.get(), rect, angle, alpha);
}

void KT_CG_Graphic::draw(KT_Context* context, const KT_Rect& rect, float)
{
    cg::ImageRef image = getImage();
    auto* platformContext = dynamic_cast<KT_CG_Context*>(context);
    if (image && platformContext)
        platformContext->drawCGImage(image.get(), rect);
}

// After a failure this tries again on each call, even when an image is present.
bool KT_CG_Graphic::ensureLoaded()
{
    if (!mLoadFailed && hasImage())
        return false;
    loadNow();
    return mLoadFailed;
}

void KT_CG_Graphic::loadIfNeeded()
{
    if (!hasImage() && !mURL.empty())
        loadIfStillMissing();
}

cg::ImageRef KT_CG_Graphic::getImage()
{
    if (cg::ImageRef image = currentImage())
        return image;
    loadIfStillMissing();
    return currentImage();
}

// A thread that waited for the lock while another loaded the image gets false from loadImage,
// which clears mLoadFailed.
void KT_CG_Graphic::loadIfStillMissing()
{
    mLoadFailed = loadImage(mURL, true);
}

const cg::ColorSpace* KT_CG_Graphic::currentColourSpace() const
{
    const cg::ColorSpace* space = mViewMan ? mViewMan->getColourSpace() : nullptr;
    return space ? space : cg::ColorSpace::deviceRGB();
}

bool KT_CG_Graphic::loadImagePNG_withURL(const platform::URL& url)
{
    return loadImage(url, false);
}

bool KT_CG_Graphic::loadImage(const platform::URL& url, bool onlyWhenMissing)
{
    auto guard = sImageLock.lock_guarded();
    // Tested again under the load lock, because the caller's own test was made without it. A
    // reload passes false and goes on even with an image present.
    if (onlyWhenMissing && currentImage())
        return false;
    if (!sImageCache)
        sImageCache = new ImageCache();
    const int profileUpdates = mViewMan ? mViewMan->getColourProfileUpdates() : 0;
    const cg::ColorSpace* space = currentColourSpace();

    cg::ImageRef image;
    const auto cached = sImageCache->find(url.absoluteString());
    // A mismatch of profile count or colour space is only logged; the cached image is used all the
    // same.
    if (cached != sImageCache->end()) {
        if (mProfileCount != profileUpdates)
            debugPrint(KT_LogLevel::warning, "Pic %s has wrong ColourSpace (%d - %d)", mFileName, mProfileCount, profileUpdates);
        if (space != mColourSpace)
            debugPrint("Pic %s has been craeted using other ColourSpace", mFileName);
        image = cached->second;
    } else {
        mProfileCount = profileUpdates;
        const std::optional<std::string> path = url.path();
        cg::ImageRef decoded = path ? cg::decodePNG(*path) : nullptr;
        if (!decoded) {
            char fileName[kFileNameSize];
            if (asciiFileName(url, fileName))
                debugPrint(KT_LogLevel::error, "Error! loading %s failed!", fileName);
            else
                debugPrint(KT_LogLevel::error, "Error! loading Image failed! debug KT_CG_Graphic::loadImagePNG_withURL");
            // Leaves before the size, the image and the cache are touched, so a failed decode
            // changes none of them.
            return true;
        }
        mColourSpace = space;
        const float gamma = gammaFactor(mViewMan ? mViewMan->getGraphicsGamma() : 2);
        image = preRenderImage(*decoded, space, gamma);
        // A null result is not cached, so a later load of this URL decodes the file again instead
        // of finding an empty entry.
        if (image)
            (*sImageCache)[url.absoluteString()] = image;
    }
    // The size is in place before the image is published: a draw that sees the image sees its size.
    mPixelHeight = image ? static_cast<float>(image->height()) : 0.0f;
    mHasAlpha = image && image->hasAlpha();
    setWidth(image ? static_cast<float>(image->width()) : 0.0f);
    setHeight(image ? static_cast<float>(image->height()) : 0.0f);
    publishImage(std::move(image));
    return false;
}

void KT_CG_Graphic::restartPreRenderLog() { sPreRenderLogCountdown = 0; }

cg::ImageRef KT_CG_Graphic::preRenderImage(const cg::Image& decoded, const cg::ColorSpace* space, float gamma)
{
    // The test uses the value before the decrement: from 0 it logs and sets 100, the next 100
    // pictures count 100 down to 1 in silence, and the one after finds 0 and logs.
    if (sPreRenderLogCountdown-- <= 0) {
        logColourSpaceName(space, "PreRenderImage");
        sPreRenderLogCountdown = 100;
    }
    const int w = decoded.width();
    const int h = decoded.height();
    // Widened before multiplying so that large pictures do not overflow int. A picture of 2 x 3
    // has 6 pixels and takes 24 bytes; one with no pixels gets no buffer and ends in the null
    // return below.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    uint8_t* data = nullptr;
    try {
        // Tagged with the file name so that a leak report names the picture; cleared by the allocator.
        data = count ? static_cast<uint8_t*>(KT_STD::trackedAlloc(count * 4, 16, mFileName, 0)) : nullptr;
    } catch (...) {
        data = nullptr;
    }
    if (!data) {
        debugPrint("if (!data)");
        return nullptr;
    }
    // Drawing the decoded image 1:1 onto a cleared bitmap gives its pixels back unchanged (and opaque when it
    // has no alpha): they are copied, without a drawing surface for either.
    if (decoded.hasAlpha()) {
        std::memcpy(data, decoded.pixels(), count * 4);
    } else {
        const uint8_t* in = decoded.pixels();
        // Each step handles one four-byte pixel: three colour bytes are copied and the fourth, the
        // alpha, is set to 255 whatever the source held.
        for (size_t i = 0; i < count * 4; i += 4) {
            std::memcpy(data + i, in + i, 3);
            data[i + 3] = 255;
        }
    }
    // Works in place on the copy, so the decoded image stays unchanged. The new image then takes
    // over the buffer, and its deleter must stay trackedFree to match trackedAlloc.
    processPixels(data, count, gamma);
    return std::make_shared<cg::Image>(w, h, data, [](uint8_t* p) { KT_STD::trackedFree(p, __FILE__, __LINE__); },
        mHasAlpha, space);
}
