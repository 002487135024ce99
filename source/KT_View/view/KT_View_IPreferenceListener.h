#pragma once
// What a control declares of its preferences and how it hears of their values.

#include <cstdint>
#include <vector>

/** One declared preference: where it is stored, its default text and its choices. */
struct KT_PreferenceDeclaration {
    static constexpr int32_t kScopeControl = 0;
    static constexpr int32_t kScopeType = 1;
    static constexpr int32_t kScopeAll = 4;

    char section[32] = {};
    char name[32] = {};
    char defaultValue[32] = {};
    int32_t id = 0;
    int32_t scope = kScopeControl;
    int32_t flag = 0;
    const char (*options)[32] = nullptr;
    int32_t numOptions = 0;
};

class KT_View_IPreferenceListener {
public:
    virtual ~KT_View_IPreferenceListener() = default;
    /** Appends the declarations of the listener's preferences. [main] */
    virtual void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) = 0;
    /** A declared preference has the value text. [main] */
    virtual void notifyPreferenceChanged(const char* name, const char* value) = 0;
    /** Whether the listener wants change notifications of the preference name. [main] */
    virtual bool isListeningTo(const char* name) = 0;
};
