#pragma once
// Graphics computed from a handful of numbers instead of an image file: the base
// of the procedural shapes and of the SVG graphic. A shape has up to 96 colour
// slots (colours of the view manager, not owned), named parameters described by
// its property table, a parameter-adjust display and the colour lines of the
// setup script. Main thread only.

#include "KT_Graphic.h"
#include "KT_RectPath.h"
#include "KT_Vec.h"

#include <cstdint>
#include <initializer_list>

class KT_Colour;
class KT_ViewMan;

class KT_Shape : public KT_Graphic {
public:
    static constexpr int kMaxColours = 96;
    static constexpr int32_t kFlagShape = 0x400000;
    static constexpr int32_t kClassShape = 2;
    static constexpr int kMessageColourChanged = 57; // payload: the edited colour

    /** Class code 2, the shape flag, all colour slots empty; named "Shape N" until a subclass renames it. */
    KT_Shape(KT_IViewServices* viewMan, int pathIndex);
    /** Forgets the shared parameter cache when it describes this shape. [main] */
    ~KT_Shape() override;

    /** A colour-changed message about one of the used slots' colours announces the shape changed; then the
        graphic's handling. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    /** Draws into rect with optional colour overrides (null: the slots), value and second value, opacity 0 to
        1. [main] */
    virtual void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour,
        float value, float secondValue, float opacity) = 0;
    using KT_Graphic::draw;
    /** draw without overrides; the angle is the second value. [main] */
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle, float alpha) override;

    /** The graphic's lines, then one colour line per filled slot. [main] */
    void writeSetup(std::FILE* file) override;
    /** The graphic's handling, then "colour" lines: the view manager's colour of that name into slot id (below
        the colour count; an unknown name empties it). [main] */
    void setProperty(const char* name, int id, const char* value) override;

    virtual int getNumColours() = 0;
    /** Colour slot i (not range-checked: stay below getNumColours). [main] */
    virtual KT_Colour* getColour(int i) { return mColours[i]; }
    /** Fills slot i (ignored outside 0 to 95). [main] */
    virtual void setColour(int i, KT_Colour* colour);
    /** Whether the drawing uses slot i whatever the slot holds; false here. [main] */
    virtual bool isColourUsed(int) { return false; }
    /** "Colour <i>" into the buffer. [main] */
    virtual void getColourName(int i, char* buffer, int size);
    /** The property table's record count (through the shared cache). [main] */
    virtual int getNumParameters();
    /** Record i's name; "none" past the count. [main] */
    virtual const char* getParameterName(int i);
    /** Steps parameter i by delta steps within its range and shows it in display record 0. [main] */
    virtual void adjustParameter(int i, float delta);
    /** The first parameter with exactly that name; -1 when none. [main] */
    virtual int findParameter(const char* name);
    /** Writes the outline into points (at most capacity) and answers the count; 0 here. [main] */
    virtual int buildPath(vec2* points, const KT_Rect& rect, int capacity, float value, float secondValue);

    /** Per-draw log lines of the shapes (off at start, so painting does not fill the log). [main] */
    static void setDiagnostics(bool on);
    static bool diagnostics();

    /** A float property record with its range, default and step. [any] */
    static KT_View_Property floatProperty(const char* name, float* value, float minimum, float maximum,
        float defaultValue, float step);
    /** Copies at most capacity records of the table; answers how many. [any] */
    static int copyProperties(KT_View_Property* records, int capacity, const KT_View_Property* table, int count);

protected:
    /** A parameter a shape writes and reads by name on its own setup lines. */
    struct NamedValue {
        const char* name;
        float* value;
    };
    /** One line "name='<name>' id='0' value='<value with two decimals>'" per value. [main] */
    void writeValueLines(std::FILE* file, std::initializer_list<NamedValue> values);
    /** The value of that name reads the text as a float, not limited (not a number: unchanged). [main] */
    static void readValueLine(const char* name, const char* text, std::initializer_list<NamedValue> values);
    /** The view manager as the editor's, when it is one. [main] */
    KT_ViewMan* editorViewMan() const;
    /** Shows "<name>: <value>" in display record 1 with this shape as source, commits it (state 0) and
        announces the change; the pattern of the shapes with their own parameter steps. [main] */
    void showParameterHint(const char* parameter, const float* value);

    KT_Colour* mColours[kMaxColours] = {};
};

/** The colours of one draw with its opacity applied: below opacity 1 each colour is replaced by a copy with
    its alpha scaled, and the end of the draw deletes the copies and selects black. Opacity 0 draws nothing
    (skip()). [main] */
class KT_ShapeColours {
public:
    KT_ShapeColours(KT_Context* context, float opacity) : mContext(context), mOpacity(opacity) {}
    ~KT_ShapeColours();
    KT_ShapeColours(const KT_ShapeColours&) = delete;
    KT_ShapeColours& operator=(const KT_ShapeColours&) = delete;

    bool skip() const { return mOpacity == 0; }
    /** The colour to draw with (null stays null). */
    KT_Colour* take(KT_Colour* colour);

private:
    KT_Context* mContext;
    float mOpacity;
    KT_Colour* mCopies[4] = {};
    int mCopyCount = 0;
};
