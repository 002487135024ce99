#pragma once
// The shapes a GRAPHIC line of the setup script names by its type.

class KT_Graphic;
class KT_IViewServices;

/** A new shape for the type text (compared exactly): "circ", "rotate tri", "rounded rect", "captioned rect",
    "star shape", "tick ring", "miter test", "ring test"; null for any other type. The caller owns it and
    registers it with the view manager. [main] */
KT_Graphic* createGraphicByType(const char* type, KT_IViewServices* viewMan, int pathIndex);
