#pragma once
// The core parameter module creates and owns the script keyword manager of its
// instance. The script layer lives above this one, so it registers how the
// manager is made and destroyed; until it does, the core module holds none.

class KeyWordMan;
class KT_ParaMan;

struct KT_ParamKeyWordsHooks {
    KeyWordMan* (*create)(KT_ParaMan& owner) = nullptr;
    void (*destroy)(KeyWordMan* keyWords) = nullptr;
};

/** Registers the functions that make and destroy the keyword manager of each core module created after
    the call. [main] Both must be given, else none is used. */
void setParamKeyWordsHooks(const KT_ParamKeyWordsHooks& hooks);

/** The registered functions (both null when none are). [main] */
const KT_ParamKeyWordsHooks& getParamKeyWordsHooks();
