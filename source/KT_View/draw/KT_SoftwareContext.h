#pragma once
// A drawing context with nothing but the software renderer: it draws into its own
// bitmap and nowhere else. Off-screen pictures, tests and tools use it where no
// platform context exists; text measures 0 and draws nothing.

#include "KT_Context.h"

class KT_SoftwareContext : public KT_Context {
public:
    /** A context with a zeroed bitmap of width x height pixels at scale 1. [main] */
    KT_SoftwareContext(int width = 0, int height = 0);

    /** True: the bitmap is its only target. [main] */
    bool isValid() override { return true; }
};
