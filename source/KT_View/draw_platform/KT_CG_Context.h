#pragma once
// The drawing context of the platform back end. The window form draws into a
// platform drawing port it does not own (bound for each paint pass); the
// off-screen form owns a software bitmap and a port over that same memory.
// Whatever the software renderer of KT_Context can draw goes to it whenever a
// bitmap exists; the port then draws only text, images, gradient strokes and
// shadows. Coordinates reaching the port are device units with y upwards:
// flip height less the scaled GUI y. Main thread only.

#include "KT_Context.h"
#include "PlatformCG.h"

#include <array>
#include <memory>

class KT_CG_Context : public KT_Context {
public:
    using AcquireCallback = cg::Port* (*)(KT_CG_Context* context, void* userData);
    using ReleaseCallback = void (*)(cg::Port* port, void* userData);
    static constexpr int kPointBufferSize = 4096;

    /** The window form: no port until setCGContextRef or the acquire callback gives one. [main] */
    KT_CG_Context(AcquireCallback acquire, ReleaseCallback release, void* userData);
    /** The off-screen form: a software bitmap of the size and a rendering port over it. [main] */
    KT_CG_Context(int width, int height);
    ~KT_CG_Context() override;

    /** Whether a platform port is attached. [main] */
    bool isValid() override { return mPort != nullptr; }
    void beginDrawing() override;
    void endDrawing() override;
    /** Resizes the bitmap and makes a new port over it when the bitmap or its size changed. [main] */
    void setSize(int width, int height) override;
    /** Moves the port's translation by the change of origin, then stores it. [main] */
    void setOrigin(float x, float y) override;
    void setColourRGBA(float r, float g, float b, float a) override;
    void strokeOutline(const vec2* points, int count, bool closed, KT_Colour* colour, float width) override;
    void strokePath(const vec2* points, int count, bool closed, float width) override;
    using KT_Context::strokePath;
    void fillPath(const vec2* points, int count, KT_FillPattern* pattern) override;
    void fillPath(std::vector<vec2>& path) override;
    void drawLine(const vec2& from, const vec2& to, float width) override;
    void strokeRect(const KT_Rect& rect, float width) override;
    void fillRect(const KT_Rect& rect) override;
    void fillArc(const vec2& centre, float innerRadius, float outerRadius, float startDegrees,
        float endDegrees) override;
    void strokeCurrentPath(KT_SegmentArray& path, bool closed, float width) override;
    void fillCurrentPath(KT_SegmentArray& path) override;
    /** Selects the font and loads its platform font from its file the first time. [main] */
    void setFont(KT_Font* font) override;
    void setFontSize(float size) override;
    /** Typographic width of the text in device units at the scaled font size; 0 for no line. [main] */
    float getTextWidth(const char* text) override;
    using KT_Context::getTextWidth;
    /** One line of UTF-8 text placed in rect by the alignments (other values: left, top). [main] */
    void drawText(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment) override;
    void setClipRect(const KT_Rect& rect) override;
    void saveState() override;
    void restoreState() override;
    /** Draws this context's bitmap into target: in software when both have bitmaps, else as an image
        through the target's port. Nothing without an own bitmap. [main] */
    void drawContext(KT_Context* target, const KT_Rect* rect, int blendMode) override;

    /** Switches the drop shadow on (pushes a port state) or off (pops it); same value: nothing. [main] */
    virtual void setShadow(bool on);
    /** Fills the port's current path with the gradient (null: the current colour). [main] */
    virtual void fillPathGradient(KT_Colour* colour);
    /** Makes the segment array the port's current path (scaled and flipped, without the offset). [main] */
    virtual void buildPath(const KT_SegmentArray& segments, bool closed);
    virtual cg::Rect toCGRect(const KT_Rect& rect);
    virtual cg::Point toCGPoint(const vec2& point);
    /** Sets the port's blend mode for a framework blend-mode number. [main] */
    virtual void applyBlendMode(int mode);
    /** Binds a port (null: none, logged) with the device y of GUI y 0 and the backing scale. [main] */
    virtual void setCGContextRef(cg::Port* port, float flipHeight, float deviceScale);
    /** Draws the image scaled into rect. [main] */
    virtual void drawCGImage(const cg::Image* image, const KT_Rect& rect);
    /** Draws the image into rect turned about its centre by degrees, with alpha. [main] */
    virtual void drawCGImage(const cg::Image* image, const KT_Rect& rect, float angleDegrees, float alpha);

    /** The platform mode for a framework blend-mode number (unknown numbers: normal). [any] */
    static cg::BlendMode platformBlendMode(int mode);
    /** The colour space of the screen the editor is on (null: device RGB). [main] */
    static void setScreenColourSpace(const cg::ColorSpace* space);
    static const cg::ColorSpace* screenColourSpace();
    /** A rendering port over width x height RGBA pixels; null (logged to standard error) without
        memory. [main] */
    static std::unique_ptr<cg::Port> MyCreateBitmapContext(int width, int height, uint32_t* pixels);

    cg::Port* getPort() const { return mPort; }
    float getFlipHeight() const { return mFlipHeight; }
    float getDeviceScale() const { return mDeviceScale; }
    bool isShadowOn() const { return mShadowOn; }

private:
    /** Adds the marker-separated runs as sub-paths, each closed when close is set, stroked one by one
        when stroke is set. */
    void addRuns(const vec2* points, int count, bool close, bool stroke);
    std::shared_ptr<cg::TextFont> createCTFont();
    std::shared_ptr<cg::TextLine> createCTLine(const char* text, const std::shared_ptr<cg::TextFont>& font,
        const double* colour);
    void textColour(double rgba[4]);

    cg::Port* mPort = nullptr;
    std::unique_ptr<cg::Port> mOwnedPort; // the off-screen form's port over the bitmap
    float mFlipHeight = 100.0f;
    float mDeviceScale = 1.0f;
    std::array<cg::Point, kPointBufferSize> mPoints {};
    AcquireCallback mAcquire = nullptr;
    ReleaseCallback mRelease = nullptr;
    void* mUserData = nullptr;
    bool mShadowOn = false;
};
