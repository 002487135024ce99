// The current preset's name as PCore's "PFile" text holds it, and the MIDI
// settings the wrappers save when the last instance closes.
#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_Text.h"
#include "KT_parameter.h"

#include <cstring>

namespace {

constexpr const char* kInitialize = "initialize";
constexpr const char* kPresetExtensions = "z2i,aupreset,vstpreset,fxp,fxb,nksf,nksfx";

// "", ".", "..", "...": what an unnamed preset leaves in the field.
bool isDotStub(const char* text)
{
    // An empty text counts as a stub, since 0 dots span 0 characters. Four or more dots do not;
    // getPresetName catches those itself.
    const size_t n = std::strlen(text);
    return n <= 3 && std::strspn(text, ".") == n;
}

} // namespace

const char* KT_AudioMan::getPresetFileName()
{
    // Never returns null: a missing parameter, missing text or a stub all give "initialize".
    // Otherwise the pointer comes straight from getParameterValueComplex, which is why
    // getPresetName copies the text before editing it.
    const KT_parameter* p = findParameter("PCore", "PFile");
    const char* text = p ? static_cast<const char*>(getParameterValueComplex(p->ParamID)) : nullptr;
    return text && !isDotStub(text) ? text : kInitialize;
}

void KT_AudioMan::setPresetFileName(const char* name)
{
    const KT_parameter* p = findParameter("PCore", "PFile");
    if (!p)
        return;
    // The field holds its capacity including the terminator; longer names are cut, not refused.
    char text[256] = {};
    // A maximum of 64 leaves room for 63 characters and the terminator. A maximum of 1 or less, or
    // above 256, falls back to the full buffer.
    const size_t capacity = p->max > 1 && p->max <= float(sizeof text) ? size_t(p->max) : sizeof text;
    std::strncpy(text, name ? name : "", capacity - 1);
    setParameterValueComplex(p->ParamID, text, 0);
}

int KT_AudioMan::getPresetName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    char name[256] = {};
    std::strncpy(name, getPresetFileName(), sizeof name - 1);
    KT_STD::removeExtension(name, kPresetExtensions);
    // Tested again because removing the extension can leave nothing or only dots; an empty name
    // passes this test as well.
    if (std::strspn(name, ".") == std::strlen(name))
        std::strcpy(name, kInitialize);
    std::strncpy(buffer, name, size_t(size - 1));
    // strncpy writes no terminator when it cuts. With size 8, "initialize" becomes "initial" and
    // the result is 7.
    buffer[size - 1] = 0;
    return int(std::strlen(buffer));
}

void KT_AudioMan::setPresetName(const char* name)
{
    char text[256] = {};
    std::strncpy(text, name ? name : "", sizeof text - 1);
    // The extension is removed before the name is stored, so a full file name can be passed in.
    KT_STD::removeExtension(text, kPresetExtensions);
    setPresetFileName(text);
}

void KT_AudioMan::saveMidiSettings()
{
    debugPrint("KT_AudioMan::saveMidiSettings");
}

std::string KT_AudioMan::getParamStr8(const char* moduleName, const char* parameterName)
{
    const std::string given = parameterName ? parameterName : "";
    // Short names are tried first, then the display name.
    int moduleIndex = moduleName ? findModuleIndex(moduleName) : -1;
    if (moduleIndex < 0 && moduleName)
        if (const KT_ModuleInfo* info = findModuleInfoByFullName(moduleName))
            moduleIndex = info->moduleIndex;
    if (moduleIndex < 0 || !getModule(moduleIndex)) {
        debugPrint("ERROR: KT_AudioMan::getParamStr8 -> module not found for long name %s", moduleName ? moduleName : "");
        return given;
    }
    // The limit counts bytes here, so an accented letter in UTF-8 uses up more than one of the 8.
    if (const KT_parameter* p = findParameter(moduleIndex, parameterName))
        if (std::strlen(p->longName) <= 8)
            return p->longName;
    if (given.size() > 8)
        debugPrint("WARNING: KT_AudioMan::getParamStr8 -> orig param name too long %s", given.c_str());
    return given;
}
