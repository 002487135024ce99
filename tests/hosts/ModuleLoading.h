#pragma once
// How the fake hosts dlopen the plug-in module: private symbols, as hosts load
// plug-ins, and the module's own symbols first where the sanitizer allows it.
#include <dlfcn.h>

namespace kt_test {

inline int moduleLoadFlags()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return RTLD_LOCAL | RTLD_LAZY; // the sanitizer runtimes refuse RTLD_DEEPBIND
#else
    return RTLD_LOCAL | RTLD_LAZY | RTLD_DEEPBIND;
#endif
}

} // namespace kt_test
