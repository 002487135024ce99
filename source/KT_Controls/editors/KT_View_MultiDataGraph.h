#pragma once
// The multi-data graph ("MultiDataGraph"): plots the curves an engine module publishes as one data block
// (each a list of points with a colour index and a style) over linear or logarithmic axes. Frames follow
// the view timer or the engine's update flag and are built off screen: a background buffer, a curve buffer
// and a trail buffer that the modes "glow", "fire" and "wind" tint and smear instead of clearing, so old
// curves leave trails. The mode is process-wide, chosen from the graph's context menu. Every field of the
// block is read through bounded copies after its offset, stride and count were checked against the
// parameter's data size: a curve outside the block is skipped, a block too short for its header draws
// nothing. Main thread.

#include "KT_FontControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_View_MultiDataGraph : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "MultiDataGraph";
    enum Port { kRenderData = 0, kRenderConfig, kDoUpdate, kBlurPort };
    enum Colour { kGraphColour0 = 0, kBackground = 10, kBorder, kMarks, kGrid, kBlur };
    enum GraphicSlot { kDataGraphBackground = 0, kDataGraphAlphaMask };
    enum Mode { kEco = 0, kFast, kGlow, kFire, kWind, kModeCount };
    static constexpr float kBlurParameterMaximum = 32840;

    /** Bounded copies of one block's fields, as the graph reads them. */
    struct Range {
        float yMin = 0, yMax = 1, xMin = 0, xMax = 1;
        bool xLog = false, yLog = false;
    };
    struct Curve {
        const uint8_t* points = nullptr; // count points of two floats, inside the block
        uint32_t count = 0;
        bool shown = false;
        uint32_t colour = 0;
        uint32_t style = 0;
    };
    struct Block {
        bool valid = false; // the header fits
        std::vector<Curve> curves; // the curves that lie inside the block
        bool hasRange = false;
        Range range;
        bool hasVersion = false;
        uint32_t version = 0;
    };
    /** Reads a block of size bytes; nothing outside it is read. [any] */
    static Block parseBlock(const void* data, int64_t size);

    /** Binds the creator into the control registry's "MultiDataGraph" row. [main] */
    static void registerType();
    KT_View_MultiDataGraph(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_MultiDataGraph() override;

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 3 takes only a parameter whose maximum is 32840; another is logged and left unbound. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void mouseWheel(float, int) override {}
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void boundsChanged() override;
    void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) override;
    void notifyPreferenceChanged(const char* section, const char* name) override;
    bool isListeningTo(const char*) override { return true; }
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The curve's points in local pixels; the number of points (0 when an axis has equal ends). */
    virtual int mapPoints(const Curve& curve, const Range& range, std::vector<vec2>& out);
    /** Builds a new trail frame. [main] */
    virtual void render();
    virtual void drawBackground(KT_Context* context);
    void drawOverlay(KT_Context*) override {}
    /** Draws the block's curves into the curve buffer and that into the target; false without a block. */
    virtual bool drawCurves(KT_Context* target, const Block& block);

    /** The process-wide graph mode. */
    static int getGraphMode();
    static void setGraphMode(int mode);
    /** The range in force: "RenderConfig", else the block's own, else the default. [main] */
    Range currentRange(const Block& block);
    KT_Context* getTrail() const { return mTrail.get(); }
    KT_Context* getCurveBuffer() const { return mCurves.get(); }
    int getRenderedFrames() const { return mFrames; }

private:
    const uint8_t* readPort(int port, int64_t& size);
    void tint(KT_Context& trail, int mode);
    int showModeMenu(vec2 point);

    std::unique_ptr<KT_Context> mTrail, mCurves, mBack, mBackImage, mMask;
    KT_Graphic* mMaskSource = nullptr;
    uint32_t mLastVersion = 0;
    bool mVersionRendered = false;
    int mRedrawCountdown = 0, mRenderCountdown = 0;
    float mLineWidthNormal = 1, mLineWidthThick = 1;
    int mFrames = 0;
    std::vector<vec2> mPoints;
};
