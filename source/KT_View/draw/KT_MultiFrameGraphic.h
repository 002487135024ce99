#pragma once
// A graphic whose child graphics are its frames, kept in ascending name order:
// a filmstrip drawn by value, a turning knob that cross-fades neighbouring frames
// (name with "_rot<degrees>") or an LED that cross-fades by its level (name with
// "_LED").

#include "KT_Graphic.h"

class KT_PngGraphic;

class KT_MultiFrameGraphic : public KT_Graphic {
public:
    /** An empty graphic (no frames) of the view manager and theme. [main] */
    KT_MultiFrameGraphic(KT_IViewServices* viewMan, int theme);

    /** Ignores message 40 while no control uses the graphic; else as every graphic. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Sets the name; "_rot<n>" in it sets the rotation (n degrees, when not 0), "_LED" makes it an LED.
        [main] */
    void setName(const char* name) override;
    using KT_Graphic::setName;
    /** Adds a frame in name order; anything but a graphic is refused with a log line. [main] */
    void add(KT_Tree* child) override;
    /** Counts the use; then takes the first frame's size. [main] */
    void markUsed(KT_GuiObject* control) override;
    const char* getTypeName() const override { return "multi"; }
    /** The size of the first PNG frame whose image is loaded, else the own size. [main] */
    float getWidth() override;
    float getHeight() override;
    /** An LED sends the graphic-changed message and keeps the level; then the next sibling's. [main] */
    void setLEDLevel(float level) override;
    /** Draws the frame (or the two cross-faded frames) that value t from 0 to 1 selects. [main] */
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float t, float angle,
        float alpha) override;

    /** Links the frame in by name (byte-wise): after the last frame whose name is not above it. [main] */
    virtual void insertSortedFrame(KT_Graphic* frame);
    virtual int getFrameCount() const { return mFrameCount; }
    /** The first frame of that name, or null. [main] */
    virtual KT_Graphic* findFrame(const char* name);
    /** Index of the first frame of that name, or -1. [main] */
    virtual int indexOfFrame(const char* name);
    /** Copies the name of the frame at index (past the end: the last) into buffer of 32 bytes; empty when
        there are no frames. [main] */
    virtual void getFrameName(int index, char* buffer);
    /** The frame at index (past the end: the last; below 0: the first); null without frames. [main] */
    virtual KT_Graphic* getFrame(int index);

    float getRotation() const { return mRotation; }
    float getLEDLevel() const { return mLedLevel; }
    bool isLED() const { return mIsLED; }

private:
    /** The frame at index walking the child list; null past the end. */
    KT_Graphic* frameAt(int index) const;
    /** The first frame, walking from the first, that is a PNG graphic with its image; null when the first
        frame is no PNG graphic or none has its image. */
    KT_PngGraphic* firstLoadedPngFrame() const;

    int32_t mFrameCount = 0;
    float mRotation = 0;
    float mLedLevel = 0;
    bool mIsLED = false;
};
