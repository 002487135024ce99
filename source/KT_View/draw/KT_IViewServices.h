#pragma once
// What the drawing layer asks of the view manager that owns its objects. The view
// manager implements it; tests give a small stand-in.

class KT_Colour;

class KT_IViewServices {
public:
    virtual ~KT_IViewServices() = default;
    /** The view's named colour of that name, or null. [main] */
    virtual KT_Colour* findColour(const char* name) = 0;
};
