#pragma once
// A graphic made from one PNG file of the skin's image folders. The decoding,
// caching and drawing belong to the platform back end (a subclass); this class
// keeps the file name and runs the pixel pass that applies the graphics gamma and
// the image adjustments to the decoded pixels.

#include "KT_Graphic.h"

class KT_PngGraphic : public KT_Graphic {
public:
    static constexpr size_t kFileNameSize = 64;

    /** A graphic for the file text (kept as the file name, at most 63 characters); named after the text
        without its extension, or "png <n>" for texts longer than 30 characters. [main] */
    KT_PngGraphic(KT_IViewServices* viewMan, const char* fileText, int theme);

    /** Message 128 (payload int* count of images loaded in this pass) loads the image of a used graphic
        while fewer than 10 were loaded; message 40 is ignored while no control uses the graphic. [main,
        worker for 128] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return "png"; }
    /** PNG graphics come from the image folders: no setup lines. [main] */
    void writeSetup(std::FILE*) override {}

    int getCount() const { return mCount; }
    const char* getFileName() const { return mFileName; }
    /** This graphic or a following sibling (children are not searched) made from the file; null when
        none. [main] */
    KT_PngGraphic* findByFileName(const char* fileName);
    /** Whether the image is loaded. [any] */
    virtual bool hasImage() const = 0;
    /** Loads the image unless it is loaded and the last load succeeded; true when decoding failed. [main,
        worker] */
    virtual bool ensureLoaded() = 0;
    /** Loads the image when it is not loaded. [main, worker] */
    virtual void loadIfNeeded() = 0;
    /** Applies the gamma factor and the summed adjustments to count premultiplied RGBA pixels in place
        and records whether any is transparent. [main, worker] */
    virtual void processPixels(uint8_t* pixels, size_t count, float gammaFactor);
    float getPixelHeight() const { return mPixelHeight; }

protected:
    /** Copies a file name into the file-name field (cut to 63 characters). */
    void setFileName(const char* fileName);

    int32_t mCount = 1;
    float mPixelHeight = 1;
    char mFileName[kFileNameSize] = {};
};
