#pragma once
// What a control declares of its preferences and how it hears of their values.

#include <cstdint>
#include <vector>

/** One declared preference: where it is stored, its default text, its kind and its choices. A control's
    declaration names its section by scope (or gives it); the view manager's own give their section and
    kind, the kinds of the preference store (1 the GUI's choices, 3 an engine preference). */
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
    int32_t kind = 1;
    const char (*options)[32] = nullptr;
    int32_t numOptions = 0;
};

using KT_PreferenceDescriptor = KT_PreferenceDeclaration;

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
