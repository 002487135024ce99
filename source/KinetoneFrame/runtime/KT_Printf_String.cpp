#include "KT_PrintEngine.h"

namespace KT_STD::engine {

void forEachStringByte(const KT_String* s, void (*put)(void* context, const char* text, int length), void* context)
{
    if (!s) {
        put(context, "NULL", 4);
        return;
    }
    // The string's text is printed once KT_String is part of the runtime.
}

} // namespace KT_STD::engine
