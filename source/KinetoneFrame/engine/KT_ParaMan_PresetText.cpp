#include "KT_ParaMan.h"

// The preset text writer and reader are not built yet: the state reads as an empty text and a text handed
// in changes nothing. The nesting level and loading flag still frame a read, so that parameter changes made
// while a text is read behave as they will once the reader exists.

const char* KT_ParaMan::getSetting(int* length, bool flag, const char* leading)
{
    (void)flag;
    (void)leading;
    if (length)
        *length = 0;
    return "";
}

int KT_ParaMan::readSetting(const char* text, int length, int mode)
{
    (void)text;
    (void)length;
    (void)mode;
    const bool loading = mLoading;
    ++mNesting;
    mLoading = true;
    --mNesting;
    mLoading = loading;
    return 0;
}

const void* KT_ParaMan::getParameterChunk(int* length)
{
    if (length)
        *length = 0;
    return nullptr;
}

void KT_ParaMan::setParameterChunk(const void* chunk)
{
    (void)chunk;
}

void KT_ParaMan::writeComplexParameters()
{
}

void KT_ParaMan::createSetting()
{
}
