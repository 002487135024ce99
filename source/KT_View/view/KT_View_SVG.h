#pragma once
// A graphic made from an SVG document: the document's shapes as records with
// their paints and outlines, drawn placed in the target rectangle by five named
// parameters (borderX, borderY, shiftX, shiftY, flexRatio). Colour slot 2k
// recolours record k's stroke, 2k + 1 its fill. Records whose name holds
// "morph" are morph layers: their paths are key frames blended by the drawn
// value. Main thread only.

#include "KT_Shape.h"

#include <memory>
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

    /** From a file: named after the file; a file that cannot be read or parsed is logged and leaves the
        graphic empty. [main] */
    KT_View_SVG(KT_IViewServices* viewMan, int pathIndex, const char* path);
    /** From SVG text, without a view manager, named "tmp". [main] */
    explicit KT_View_SVG(const std::string& text);
    ~KT_View_SVG() override;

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

    const std::vector<ShapeRecord>& getRecords() const { return mRecords; }
    float getDocumentWidth() const { return mDocumentWidth; }
    float getDocumentHeight() const { return mDocumentHeight; }
    float getParameterValue(int i) const;
    int getVisibleShape() const { return mVisibleShape; }

private:
    void initParameters();
    void buildShapes(const KT_Svg::Document& document);
    void findMorphLayers();
    static bool paintToColour(const KT_Svg::Paint& paint, KT_Colour& colour);
    void adoptDocument(const KT_Svg::Document& document);

    float mDocumentWidth = 0;
    float mDocumentHeight = 0;
    std::vector<ShapeRecord> mRecords;
    std::vector<std::string> mParameterNames;
    std::vector<float> mParameterValues;
    bool mDirty = true;
    bool mColoursAdjusted = false;
    float mLastOpacity = 1;
    int mVisibleShape = -1;
};
