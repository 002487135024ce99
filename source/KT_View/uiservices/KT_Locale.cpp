/*
 * Accepts only the code "en"; null or another code is logged and leaves mLocale unchanged.
 */
#include "KT_Locale.h"

#include "KT_Log.h"

#include <cstring>

bool KT_Locale::selectLocale(const char* code)
{
    if (!code || std::strcmp(code, "en") != 0) {
        debugPrint("locale '%s' has no texts; staying with '%s'", code ? code : "", mLocale.c_str());
        return false;
    }
    mLocale = code;
    return true;
}
