#pragma once
// A graphic made from an SVG document: the document's shapes as records with
// their paints and outlines, drawn placed in the target rectangle by five named
// parameters (borderX, borderY, shiftX, shiftY, flexRatio). Colour slot 2k
// recolours record k's stroke, 2k + 1 its fill. Records whose name holds
// "morph" are morph layers: their paths are key frames blended by the drawn
// value. A graphic made from a file reads it when first needed, or earlier when
// the image loader sends message 128 (from its own thread); everything else is
// main thread only.

#include "KT_Shape.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KT_Colour;
namespace KT_Svg {
struct Document;
struct Paint;
}

class KT_View_SVG : public KT_Shape {
public:
    struct PathRecord {
        std::vector<vec2> points; // a start point, then three per cubic segment
        bool closed = false;
    };
    struct ShapeRecord {
        char name[64] = {};
        std::unique_ptr<KT_Colour> fill;
        std::unique_ptr<KT_Colour> stroke;
        std::unique_ptr<KT_Colour> savedFill;
        std::unique_ptr<KT_Colour> savedStroke;
        float strokeWidth = 0;
        float opacity = 1;
        bool hasFill = false;
        bool hasStroke = false;
        bool evenOdd = false;
        bool visible = true; // false for display="none": the record keeps its slots but is not drawn
        bool isMorph = false;
        int morphPointCount = 0;
        std::vector<PathRecord> paths;
    };

    /** From a file: named after the file, which is read when first needed (see ensureLoaded); a file
        that cannot be read or parsed is logged then and leaves the graphic empty. [main] */
    KT_View_SVG(KT_IViewServices* viewMan, int pathIndex, const char* path);
    /** From SVG text, without a view manager, named "tmp"; read at once. [main] */
    explicit KT_View_SVG(const std::string& text);
    ~KT_View_SVG() override;

    /** Message 128 (payload int* count of images loaded in this pass) reads the file of a used graphic
        not read yet while fewer than 10 were loaded, counting it; then the shape's handling for other
        messages. [main, worker for 128] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Reads the file given at construction unless it was read (or failed) already; a read running on
        another thread is waited for. [main, worker] */
    void ensureLoaded();
    /** Whether the file given at construction has been read (or failed). [any] */
    bool isLoaded() const { return mLoaded.load(std::memory_order_acquire); }
    /** The document's size, reading the file first when needed. [main] */
    float getWidth() override;
    float getHeight() override;

    /** Reads the file and replaces the records; a file that cannot be read or parsed is logged with its path
        and the reason and changes nothing. True when read. [main] */
    bool loadFromFile(const char* path);
    /** Replaces the records by the text's; a text that does not parse is logged and changes nothing. The
        parameters and colour slots stay. True when read. [main] */
    bool loadFromText(const std::string& text);
    void clearShapes();
    /** Restores the document colours, applies the summed adjustments and the last opacity. [main] */
    virtual void applyColourAdjustments();
    /** Draws only record index (negative: all). [main] */
    virtual void setVisibleShape(int index) { mVisibleShape = index; }

    const char* getTypeName() const override { return "scalable vector graphic"; }
    /** Marks the colours for preparing again and announces the change; then the graphic's handling. */
    bool unload(bool followSiblings) override;
    /** The value is the morph position (limited to 0 to 1); the overrides and the second value are not
        used. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    /** The shape's lines, then one line per parameter. [main] */
    void writeSetup(std::FILE* file) override;
    /** The shape's handling, then the first parameter of that name reads the value (not a number: 0). */
    void setProperty(const char* name, int id, const char* value) override;
    int getNumColours() override;
    bool isColourUsed(int i) override;
    /** Record i / 2's name (22 characters), "stroke" or "fill", a star when used. [main] */
    void getColourName(int i, char* buffer, int size) override;
    int getNumParameters() override { return int(mParameterNames.size()); }
    const char* getParameterName(int i) override;
    /** value + delta x 0.01 within 0 to 1, shown in display record 1. [main] */
    void adjustParameter(int i, float delta) override;

    /** The records, reading the file first when needed (as for the document size). [main] */
    const std::vector<ShapeRecord>& getRecords() const;
    float getDocumentWidth() const;
    float getDocumentHeight() const;
    float getParameterValue(int i) const;
    int getVisibleShape() const { return mVisibleShape; }

private:
    void initParameters();
    void buildShapes(const KT_Svg::Document& document);
    void findMorphLayers();
    static bool paintToColour(const KT_Svg::Paint& paint, KT_Colour& colour);
    void adoptDocument(const KT_Svg::Document& document);
    /** Reads and adopts the file; the caller holds the load lock. */
    bool readFileLocked(const char* path);

    float mDocumentWidth = 0;
    float mDocumentHeight = 0;
    std::vector<ShapeRecord> mRecords;
    std::vector<std::string> mParameterNames;
    std::vector<float> mParameterValues;
    bool mDirty = true;
    bool mColoursAdjusted = false;
    float mLastOpacity = 1;
    int mVisibleShape = -1;
    // The file read on first need. The records and sizes are written under the lock until mLoaded is set,
    // and after that only on the main thread, which reads them once it has seen mLoaded.
    std::string mPendingPath;
    std::atomic<bool> mLoaded { true };
    std::mutex mLoadLock;
};
