#pragma once
// The platform's PNG graphic: a PNG file decoded once, pre-rendered into a
// premultiplied RGBA bitmap on which the pixel pass applies the graphics gamma
// and the image adjustments, and kept as an image in a process-wide cache keyed
// by the file's URL. Graphics of the same file in any editor of the process take
// the cached image, with the gamma and adjustments of the graphic that decoded
// it first. All loading is serialised by one process-wide lock; the draw path
// takes only a copy of the graphic's own image reference under the graphic's
// own small lock (never held during a decode), so a load on the image-loader
// thread never frees an image a draw is using and a draw that sees the image
// sees everything the load wrote before it.

#include "KT_PngGraphic.h"
#include "PlatformCG.h"
#include "PlatformURL.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class KT_CG_Graphic : public KT_PngGraphic {
public:
    /** A graphic for a PNG file, unloaded, named after the file without its extension. [main] */
    KT_CG_Graphic(KT_IViewServices* viewMan, const platform::URL& url, int theme);
    /** A graphic over an image (no file, no view manager, theme 0), named by the first 30 characters of
        name. [main] */
    KT_CG_Graphic(cg::ImageRef image, const std::string& name);
    ~KT_CG_Graphic() override;

    /** Counts the use; with the setup loaded for the GUI editor the image is loaded at once. [main] */
    void markUsed(KT_GuiObject* control) override;
    const char* getTypeName() const override { return "png"; }
    /** The image's size in points, loading it first when needed. [main] */
    float getWidth() override;
    float getHeight() override;
    /** Drops the cached image of the file and decodes it again (to apply a new gamma), tells the controls;
        then the children and, with the flag, the siblings. True when a reload failed. [main] */
    bool unload(bool followSiblings) override;
    /** Drops the image and its cache entry without reloading; the next use loads again. [main] */
    bool release(bool followSiblings) override;
    /** Draws the image into rect turned by angle degrees about its centre with alpha, loading it first
        when needed; nothing without an image or on a context that is not a platform one. [main] */
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle,
        float alpha) override;
    /** Draws the image into rect, loading it first when needed. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, float value) override;

    bool hasImage() const override { return currentImage() != nullptr; }
    /** Loads unless loaded with success; true when decoding failed. [main, worker] */
    bool ensureLoaded() override;
    /** Loads when there is no image and there is a file. [main, worker] */
    void loadIfNeeded() override;
    /** The image, loading it first when needed; null when it cannot be loaded. [main] */
    cg::ImageRef getImage();
    /** Takes the image of the URL from the cache or decodes and pre-renders it; true when decoding the
        file failed (the image then stays as it was). [main, worker] */
    virtual bool loadImagePNG_withURL(const platform::URL& url);

    bool didLoadFail() const { return mLoadFailed; }
    const platform::URL& getURL() const { return mURL; }

    /** Logs "<label> - ColorSpace <name>" for a colour space; nothing for null. [any] */
    static void logColourSpaceName(const cg::ColorSpace* space, const char* label);
    /** The exponent factor of the pixel pass for a graphics gamma setting (0 to 4; others: 1). [any] */
    static float gammaFactor(int graphicsGamma);
    /** Number of KT_CG_Graphic objects alive in the process. [any] */
    static int liveImageCount();
    /** Number of files in the image cache. [any] */
    static int cachedImageCount();
    /** The next pre-rendered picture logs its colour space again, as the first one of a process does (the line
        is written once every 101 pictures); for test programs, which run many tests in one process. [main] */
    static void restartPreRenderLog();

private:
    const cg::ColorSpace* currentColourSpace() const;
    cg::ImageRef preRenderImage(const cg::Image& decoded, const cg::ColorSpace* space, float gamma);
    /** Removes the URL's entry from the image cache. */
    void uncache();
    void loadNow() { mLoadFailed = loadImagePNG_withURL(mURL); }
    /** Loads unless an image is there by the time the load lock is taken: of two threads that both saw no image,
        the second takes the first one's load and writes nothing the other may be reading. */
    void loadIfStillMissing();
    bool loadImage(const platform::URL& url, bool onlyWhenMissing);
    cg::ImageRef currentImage() const;
    void publishImage(cg::ImageRef image);

    // Taken only for a copy or a swap of the pointer: the loader thread publishes, the main thread draws.
    mutable std::mutex mImageMutex;
    cg::ImageRef mImage;
    platform::URL mURL; // empty for graphics made from an image
    const cg::ColorSpace* mColourSpace = nullptr;
    std::atomic<bool> mLoadFailed { false };
    int32_t mProfileCount = 0;
};
