#include "KT_ThreadName.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>

namespace KT_STD {

int setThreadName(const char* name)
{
    if (!name)
        return EINVAL;
    // The kernel keeps 15 bytes and refuses longer names outright.
    char cut[16] = {};
    std::strncpy(cut, name, sizeof(cut) - 1);
    return pthread_setname_np(pthread_self(), cut);
}

} // namespace KT_STD
