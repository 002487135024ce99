#pragma once
// The editor's image object: anything a control can draw as a picture, from a
// PNG file to a procedural shape. Graphics are named objects of the view
// manager's graphics list; a graphic owns its children (frames, parts) and,
// through the tree links, the graphics after it in its sibling list. Each
// graphic carries six image adjustments (exposure, offset, gamma, hue,
// saturation, value) that add up along the parent chain. Main thread, except
// where an operation says otherwise.

#include "KT_GuiObject.h"
#include "KT_Rect.h"
#include "KT_View_Property.h"

#include <cstdint>
#include <cstdio>

class KT_Context;

class KT_Graphic : public KT_GuiObject {
public:
    static constexpr int32_t kFlagGraphic = 0x1000; // message class of the view's graphics
    static constexpr int32_t kFlagControl = 0x800;  // message class of controls
    static constexpr int kMessageWriteSetup = 40;   // payload: the FILE* to write to
    static constexpr int kMessageWriteSetupSecondPass = 41;
    static constexpr int kMessageGraphicChanged = 55; // to controls; payload: the graphic
    static constexpr int kMessagePreload = 128;       // payload: int* count of images loaded in this pass
    static constexpr int kAdjustmentCount = 6;
    enum Adjustment { kExposure = 0, kOffset, kGamma, kHue, kSaturation, kValue };
    // Values of graphicClass: plain graphics and shapes 0, PNG graphics 1; the vector-graphics kinds 2 and 3.
    static constexpr int32_t kClassPlain = 0;
    static constexpr int32_t kClassPng = 1;

    /** Named "Shape <n>" by the process-wide graphic counter (then counted up), 256 x 256, scalable. [main] */
    KT_Graphic(KT_IViewServices* viewMan, int theme);
    ~KT_Graphic() override = default;
    KT_Graphic(const KT_Graphic&) = delete;
    KT_Graphic& operator=(const KT_Graphic&) = delete;

    /** Writes the setup lines on message 40 (payload FILE*) and the second pass on 41 while mutable;
        then the base handling. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Appends a child graphic; anything else is refused with a log line and stays the caller's. [main] */
    void add(KT_Tree* child) override;
    /** The five adjustment records (exposure, offset, gamma, hue, saturation). [main] */
    int getProperties(KT_View_Property* records, int capacity) override;

    /** Whether the image has transparent pixels. [any] */
    virtual bool hasAlpha() const { return mHasAlpha; }
    /** Counts the controls that took the graphic; the first call marks the children too. [main] */
    virtual void markUsed(KT_GuiObject* control);
    virtual void setPathIndex(int index) { mPathIndex = index; }
    virtual int getPathIndex() const { return mPathIndex; }
    /** Depth first over itself, its children and its following siblings: the first graphic with this
        name and theme; null when none. [main] */
    virtual KT_Graphic* findGraphic(const char* name, int theme);
    virtual const char* getTypeName() const { return "no type"; }
    virtual int getGraphicClass() const { return mGraphicClass; }
    /** Size in points; an image graphic may load its image to answer. [main] */
    virtual float getWidth() { return mWidth; }
    virtual float getHeight() { return mHeight; }
    virtual void setWidth(float width) { mWidth = width; }
    virtual void setHeight(float height) { mHeight = height; }
    virtual bool isScalable() const { return mScalable; }
    virtual void setScalable(bool scalable) { mScalable = scalable; }
    /** Drops and reloads loaded images of the children (and, with the flag, the following siblings);
        true when a reload failed. [main] */
    virtual bool unload(bool followSiblings);
    /** Drops loaded images of the children (and, with the flag, the following siblings) without
        reloading; true when a reload failed (never here). [main] */
    virtual bool release(bool followSiblings);
    /** Passes an LED level on to the next sibling. [main] */
    virtual void setLEDLevel(float level);
    /** Draws into rect: value selects what is drawn (a frame), turned by angle degrees about the rect's
        centre, with alpha. Draws nothing when the graphic cannot. [main] */
    virtual void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle,
        float alpha) = 0;
    /** drawFrame with angle 0 and alpha 1. [main] */
    virtual void draw(KT_Context* context, const KT_Rect& rect, float value);
    /** Writes the GRAPHIC line and the GR_PROPERTY lines; nothing for a null file. [main] */
    virtual void writeSetup(std::FILE* file);
    virtual void writeSetupSecondPass(std::FILE*) {}
    /** Applies one GR_PROPERTY line: width, height, scalable, then the first property record of that
        name; bad values and unknown names change nothing. [main] */
    virtual void setProperty(const char* name, int id, const char* value);

    /** The graphic's own adjustment plus its parents' (0 for an index outside 0 to 5). [main, worker] */
    float getAdjustment(int index) const;
    /** Whether any summed adjustment of the graphic or one of its parents is not 0; logs the ones found.
        [main, worker] */
    bool hasAdjustments() const;
    float getOwnAdjustment(int index) const;
    void setAdjustment(int index, float value);
    int getTheme() const { return mTheme; }
    unsigned getUseCount() const { return mUseCount; }

    /** The process-wide counter behind default names. [main] */
    static int graphicCounter();

protected:
    /** Whether this graphic takes a place in the preload pass of message 128 (payload: int* count of images
        loaded in the pass): used, not loaded yet and fewer than ten loaded; the place is counted. [main,
        worker] */
    bool takePreloadPlace(void* data, bool loaded) const;
    /** Sends the graphic-changed message (class 0x800, code 55, this graphic) to the controls. [main] */
    void sendGraphicChanged();
    KT_Graphic* parentGraphic() const;
    /** Runs operation (unload or release, following siblings) on the first child and, with the flag, on
        the next sibling; true when either reports a failure. */
    bool walkTree(bool followSiblings, bool (KT_Graphic::*operation)(bool));

    bool mHasAlpha = false;
    int32_t mPathIndex = 0;
    int32_t mGraphicClass = kClassPlain;
    float mHeight = 256;
    float mWidth = 256;
    bool mScalable = true;
    int32_t mTheme = 0;
    uint32_t mUseCount = 0;
    float mAdjustments[kAdjustmentCount] = {};
};
