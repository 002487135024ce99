#pragma once
// The shapes a GRAPHIC line of the setup script names by its type.

class KT_Graphic;
class KT_IViewServices;

/** A new graphic for the type text (compared exactly): the shapes "circ", "rotate tri", "rounded rect",
    "captioned rect", "star shape", "tick ring", "miter test", "ring test" and the stack filters "blur" and
    "hsv"; null for any other type. The caller owns it and registers it with the view manager. [main] */
KT_Graphic* createGraphicByType(const char* type, KT_IViewServices* viewMan, int pathIndex);
