#pragma once
// A drawing context that records every drawing call with its arguments, one text
// line per call, for call-order tests of controls. State changes still reach the
// base, so getters answer as on a real context. It owns no platform context and
// draws nothing.

#include "KT_Context.h"

#include <string>
#include <vector>

class KT_RecordingContext : public KT_Context {
public:
    bool isValid() override { return true; }
    void beginDrawing() override;
    void endDrawing() override;
    void setSize(int width, int height) override;
    void setOrigin(float x, float y) override;
    void setScale(float scale, float deviceWidth, float deviceHeight) override;
    void setBlendMode(int mode) override;
    void setColourRGBA(float r, float g, float b, float a) override;
    /** Recorded as "setFont <name>" or "setFont none". */
    void setFont(KT_Font* font) override;
    void setFontSize(float size) override;
    void strokePath(const vec2* points, int count, bool closed, float width) override;
    void strokePath(std::vector<vec2>& path, bool closed, float width) override;
    void fillPath(const vec2* points, int count, KT_FillPattern* pattern) override;
    void fillPath(std::vector<vec2>& path) override;
    void drawLine(const vec2& from, const vec2& to, float width) override;
    void strokeRect(const KT_Rect& rect, float width) override;
    void fillRect(const KT_Rect& rect) override;
    void fillArc(const vec2& centre, float innerRadius, float outerRadius, float startDegrees,
        float endDegrees) override;
    void strokeCircle(const vec2& centre, float radius, float width) override;
    void fillCircle(const vec2& centre, float radius) override;
    void strokeCurrentPath(KT_SegmentArray& path, bool closed, float width) override;
    void fillCurrentPath(KT_SegmentArray& path) override;
    void drawText(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment) override;
    void setClipRect(const KT_Rect& rect) override;
    void saveState() override;
    void restoreState() override;
    void drawContext(KT_Context* target, const KT_Rect* rect, int blendMode) override;
    void compositeBitmap(KT_Context* target, const KT_Rect* rect, int blendMode) override;

    /** The recorded calls, oldest first, e.g. "fillRect 1 2 3 4". [main] */
    const std::vector<std::string>& calls() const { return mCalls; }
    void clearCalls() { mCalls.clear(); }

private:
    void record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::vector<std::string> mCalls;
};
