#include "KT_PrintEngine.h"
#include "KT_String.h"

#include <cstring>
#include <memory>

namespace KT_STD::engine {

void forEachStringByte(const KT_String* s, void (*put)(void* context, const char* text, int length), void* context)
{
    if (!s) {
        put(context, "NULL", 4);
        return;
    }
    const long units = s->length(); // a string with no text fails its validity assertion here
    if (units < 1 || units > 10000)
        return;
    const std::unique_ptr<char[]> bytes(new char[size_t(units) + 1]);
    s->getBytes(bytes.get(), size_t(units), 0);
    put(context, bytes.get(), int(std::strlen(bytes.get())));
}

} // namespace KT_STD::engine
