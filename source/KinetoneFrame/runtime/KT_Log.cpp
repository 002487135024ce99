#include "KT_Log.h"

#include <cstdarg>
#include <cstdio>

void debugPrint(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
}
