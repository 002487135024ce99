/*
 * Calls setSize only when both dimensions are positive, so the default arguments skip it.
 */
#include "KT_SoftwareContext.h"

KT_SoftwareContext::KT_SoftwareContext(int width, int height)
{
    if (width > 0 && height > 0)
        setSize(width, height);
}
