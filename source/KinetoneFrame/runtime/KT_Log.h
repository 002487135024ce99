#pragma once
// The framework's one diagnostic channel.
// (Provisional declarations; the log's own implementation replaces KT_Log.cpp.)

/** printf-style log message through the framework's format engine. [any] Never throws. */
void debugPrint(const char* format, ...);

/** Logs "Assert failed at <file> line <n>: \"<cond>\"" and throws that text (const char*). */
#define KT_ASSERT(cond)                                                                      \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            static const char* const ktAssertText_ =                                         \
                "Assert failed at " __FILE__ " line " KT_ASSERT_STR(__LINE__) ": \"" #cond "\""; \
            debugPrint(ktAssertText_);                                                       \
            throw ktAssertText_;                                                             \
        }                                                                                    \
    } while (0)
#define KT_ASSERT_STR2(x) #x
#define KT_ASSERT_STR(x) KT_ASSERT_STR2(x)
