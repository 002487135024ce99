/*
 * Turns a value or a light level into one or two of the child graphics and has them draw. Frames
 * enter through add, which links them in name order and counts them; the count scales a value to a
 * list position, so list and count must stay in step. setName picks the drawing mode from marks in
 * the name, and drawFrame tests for the LED mode first, then for the turning mode, and otherwise
 * draws the nearest frame.
 */
#include "KT_MultiFrameGraphic.h"

#include "KT_DrawMath.h"
#include "KT_Log.h"
#include "KT_PngGraphic.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KT_MultiFrameGraphic::KT_MultiFrameGraphic(KT_IViewServices* viewMan, int theme)
    : KT_Graphic(viewMan, theme)
{
}

void KT_MultiFrameGraphic::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageWriteSetup && mUseCount == 0)
        return;
    KT_Graphic::receiveMessage(sender, message, value, data);
}

void KT_MultiFrameGraphic::setName(const char* name)
{
    KT_Graphic::setName(name);
    if (!name)
        return;
    // Marks are set here but not cleared, so a later name without them leaves the rotation and the
    // LED mode as they were. "knob_rot270" gives 270; "_rot" with no number behind it changes
    // nothing.
    if (const char* rot = std::strstr(name, "_rot")) {
        int degrees = 0;
        if (std::sscanf(rot, "_rot%d", &degrees) == 1 && degrees != 0)
            mRotation = static_cast<float>(degrees);
    }
    if (std::strstr(name, "_LED"))
        mIsLED = true;
}

void KT_MultiFrameGraphic::add(KT_Tree* child)
{
    // A frame must be a graphic even when frames exist already: drawing calls it as one.
    auto* frame = dynamic_cast<KT_Graphic*>(child);
    if (!frame) {
        debugPrint("TROUBLE in KT_Graphic::add! you can only add KT_Graphics as children of KT_Graphic.. right? "
                   "call will be ignored");
        return;
    }
    if (firstChild)
        insertSortedFrame(frame);
    else
        KT_Graphic::add(frame);
    // Counted here and not in insertSortedFrame, so frames have to come in through add for
    // drawFrame to scale correctly.
    ++mFrameCount;
}

void KT_MultiFrameGraphic::insertSortedFrame(KT_Graphic* frame)
{
    if (!frame)
        return;
    KT_Tree* current = firstChild;
    if (!current) {
        KT_Graphic::add(frame);
        return;
    }
    const char* name = frame->getName();
    // Stops at the first name not below the new one, or at the last frame, which is why the
    // comparison after the loop must still choose the side. Order is by bytes: "f10" goes before
    // "f2", so numbers need leading zeros. A duplicate lands directly behind the first frame of
    // that name.
    while (current->next && std::strcmp(current->getName(), name) < 0)
        current = current->next;
    if (std::strcmp(current->getName(), name) > 0)
        frame->insertBefore(current);
    else
        frame->insertAfter(current);
    // The links above bypass KT_Graphic::add, so the host is handed on here.
    if (host)
        frame->setHost(host);
}

void KT_MultiFrameGraphic::markUsed(KT_GuiObject* control)
{
    KT_Graphic::markUsed(control);
    if (auto* first = dynamic_cast<KT_Graphic*>(firstChild)) {
        setWidth(first->getWidth());
        setHeight(first->getHeight());
    }
}

KT_PngGraphic* KT_MultiFrameGraphic::firstLoadedPngFrame() const
{
    if (!dynamic_cast<KT_PngGraphic*>(firstChild))
        return nullptr;
    for (KT_Tree* node = firstChild; node; node = node->next)
        if (auto* png = dynamic_cast<KT_PngGraphic*>(node); png && png->hasImage())
            return png;
    return nullptr;
}

float KT_MultiFrameGraphic::getWidth()
{
    KT_PngGraphic* frame = firstLoadedPngFrame();
    return frame ? frame->getWidth() : mWidth;
}

float KT_MultiFrameGraphic::getHeight()
{
    KT_PngGraphic* frame = firstLoadedPngFrame();
    return frame ? frame->getHeight() : mHeight;
}

void KT_MultiFrameGraphic::setLEDLevel(float level)
{
    if (mIsLED) {
        sendGraphicChanged();
        mLedLevel = level;
    }
    KT_Graphic::setLEDLevel(level);
}

namespace {

// Integer part of a frame position; NaN and negative positions give -1 (no frame).
int frameIndex(float position)
{
    return KT_Draw::truncClamp(position, -1, 1 << 30);
}

} // namespace

// Strict about the range, unlike getFrame: drawFrame relies on null to draw nothing for a position
// outside the list.
KT_Graphic* KT_MultiFrameGraphic::frameAt(int index) const
{
    if (index < 0)
        return nullptr;
    KT_Tree* node = firstChild;
    for (int i = 0; node && i < index; ++i)
        node = node->next;
    return dynamic_cast<KT_Graphic*>(node);
}

void KT_MultiFrameGraphic::drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float t, float, float)
{
    const int n = mFrameCount < 1 ? 1 : mFrameCount;
    if (mIsLED) {
        // Here the level picks the frames and t serves as overall opacity. With 5 frames and level
        // 0.6, x is 2.4: frame 2 is drawn at opacity t and frame 3 over it at 0.4 t. At level 1
        // the last frame has no follower and stands alone.
        const float x = static_cast<float>(n - 1) * mLedLevel;
        const float a = std::floor(x);
        if (KT_Graphic* frame = frameAt(frameIndex(a))) {
            frame->drawFrame(context, rect, 0, 0, 1, 0, t);
            if (auto* following = dynamic_cast<KT_Graphic*>(frame->next))
                following->drawFrame(context, rect, 0, 0, 1, 0, (x - a) * t);
        }
        return;
    }
    // At exactly 0 or 1 an end frame fits without blending, so those values take the nearest-frame
    // path below.
    if (mFrameCount >= 2 && t != 0.0f && t != 1.0f && mRotation != 0.0f) {
        const float x = static_cast<float>(n - 1) * t;
        const float a = std::floor(x);
        const float f = x - a;
        // Angle between neighbouring frames. With 4 frames, rotation 270 and t 0.5, step is -90
        // and x is 1.5: frame 1 is turned by -45 and frame 2 by +45 at opacity 0.5, so both show
        // the same position.
        const float step = -mRotation / static_cast<float>(n - 1);
        if (KT_Graphic* frame = frameAt(frameIndex(a))) {
            frame->drawFrame(context, rect, 0, 0, t, f * step, 1);
            if (auto* following = dynamic_cast<KT_Graphic*>(frame->next))
                following->drawFrame(context, rect, 0, 0, t, f * step - step, f);
        }
        return;
    }
    // Adding 0.5 before truncation rounds to the nearest frame: 5 frames at t 0.4 give 1.6 + 0.5,
    // so frame 2.
    if (KT_Graphic* frame = frameAt(frameIndex(static_cast<float>(n - 1) * t + 0.5f)))
        frame->draw(context, rect, t);
}

KT_Graphic* KT_MultiFrameGraphic::findFrame(const char* name)
{
    const int index = indexOfFrame(name);
    return index < 0 ? nullptr : frameAt(index);
}

int KT_MultiFrameGraphic::indexOfFrame(const char* name)
{
    if (!name)
        return -1;
    int index = 0;
    for (KT_Tree* node = firstChild; node; node = node->next, ++index)
        if (std::strcmp(node->getName(), name) == 0)
            return index;
    return -1;
}

void KT_MultiFrameGraphic::getFrameName(int index, char* buffer)
{
    if (!buffer)
        return;
    KT_Graphic* frame = getFrame(index);
    // Cuts longer names to 31 characters plus the terminator.
    std::snprintf(buffer, 32, "%s", frame ? frame->getName() : "");
}

KT_Graphic* KT_MultiFrameGraphic::getFrame(int index)
{
    if (!firstChild)
        return nullptr;
    KT_Tree* node = firstChild;
    for (int i = 0; i < index && node->next; ++i)
        node = node->next;
    return dynamic_cast<KT_Graphic*>(node);
}
