#pragma once
// A yes/no setting of the editor's preference store mirrored in an object:
// read when made, following every change made anywhere in the editor through
// the store's notification, and written back by its own setter. Main thread.

#include "KT_View_IPreferenceListener.h"

#include <functional>

class KT_ViewMan;

template <typename T>
class PreferencesSyncedValue;

template <>
class PreferencesSyncedValue<bool> : public KT_View_IPreferenceListener {
public:
    using Callback = std::function<void(bool)>;

    /** Reads the stored text (the default without one) and listens to the store's entry. [main] */
    PreferencesSyncedValue(KT_ViewMan* viewMan, const KT_PreferenceDeclaration* definition, Callback onChange = {});
    ~PreferencesSyncedValue() override;
    PreferencesSyncedValue(const PreferencesSyncedValue&) = delete;
    PreferencesSyncedValue& operator=(const PreferencesSyncedValue&) = delete;

    bool get() const { return mValue; }
    /** Stores the choice text of index (0 "NO", 1 "YES") with notification, sets the value, calls the callback. */
    void set(int index);
    const KT_PreferenceDeclaration& definition() const { return *mDefinition; }
    /** Calls the change callback with the value, when there is one. */
    void callChanged() const;

    void getPreferences(std::vector<KT_PreferenceDeclaration>&) override {}
    void notifyPreferenceChanged(const char* name, const char* value) override;
    bool isListeningTo(const char* name) override;

private:
    bool isYes(const char* text) const;

    KT_ViewMan* mViewMan;
    const KT_PreferenceDeclaration* mDefinition;
    bool mValue = false;
    Callback mOnChange;
};
