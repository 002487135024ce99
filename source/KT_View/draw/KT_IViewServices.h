#pragma once
// What the drawing layer asks of the view manager that owns its objects. The view
// manager implements it; tests give a small stand-in.

class KT_Colour;
class KT_ObjectHost;
namespace cg {
struct ColorSpace;
}

class KT_IViewServices {
public:
    virtual ~KT_IViewServices() = default;
    /** The view's named colour of that name, or null. [main] */
    virtual KT_Colour* findColour(const char* name) = 0;
    /** The stored graphics gamma setting, 0 to 4 (2: neutral). [main, worker] */
    virtual int getGraphicsGamma() { return 2; }
    /** How often the display's colour profile changed while the view was open. [main, worker] */
    virtual int getColourProfileUpdates() { return 0; }
    /** The colour space of the screen the view is on; null: device RGB. [main, worker] */
    virtual const cg::ColorSpace* getColourSpace() { return nullptr; }
    /** Whether the setup was loaded for the in-app GUI editor. [main] */
    virtual bool isGuiEditorSetup() { return false; }
    /** The object host graphics send their changed-messages through; null when none. [main] */
    virtual KT_ObjectHost* getObjectHost() { return nullptr; }
    /** The id counter's value, counted up after reading; every GUI object takes its id from it. 0 here.
        [main] */
    virtual int nextId() { return 0; }
};
