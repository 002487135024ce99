// Lines of the editor's setup script: the tokenizer walks the whole text line by line and every
// attribute lookup stays inside the line.
#include "KT_ScriptLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int length = int(text.size());
    int position = 0;
    while (position < length) {
        KT_ScriptLine line;
        const int next = readScriptLine(position, text.c_str(), length, line);
        if (next <= position || next > length + 1)
            std::abort(); // every line moves on, and never past the end
        position = next;
        for (int attribute : { int(kScriptAttributeName), int(kScriptAttributeId), int(kScriptAttributeValue), 3 }) {
            int count = 0;
            getScriptAttribute(line, attribute, &count);
        }
    }
    return 0;
}
