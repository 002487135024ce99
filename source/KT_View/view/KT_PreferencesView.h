#pragma once
// The GUI preference store of one plug-in (one product) in the process, shared
// by every open editor of that plug-in through its instance record. A
// preference is addressed by (type, property, id) and holds a value text of at
// most 31 characters, a kind, optional choices and listeners. Kinds 0, 1 and 3
// are stored in the preferences file; kind 2 (a setup script's DEFAULT line)
// and every other kind are written back into the setup script. At most 32
// stores live at a time, one per plug-in name. Main thread only.

#include "KT_NameCell.h"
#include "KT_Object.h"
#include "KT_Preferences.h"
#include "KT_View_IPreferenceListener.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class KT_IParameterProvider;
class MidiAssignMap;
struct KT_ProcessDescription;

/** One preference. The record part is what the preferences file writer walks (through next). */
struct KT_PreferenceEntry : PrefRec {
    static constexpr int32_t kNoChoices = -1;
    static constexpr int32_t kChoices = 2;

    int32_t uiType = kNoChoices;
    std::vector<KT_View_IPreferenceListener*> listeners;
    std::vector<KT_NameCell> options;
    /** The name the preferences menu shows for the entry; empty: its key. Set by the menu. */
    std::string displayName;
    /** A change the preferences file has not received: the next write puts it over the file's record. An entry
        without it (a default, a value read from the file or followed silently) is written only where the file
        has no record of its own, so what another writer stored meanwhile stays. */
    bool unsaved = false;

    int32_t optionCount() const { return static_cast<int32_t>(options.size()); }
    KT_PreferenceEntry* nextEntry() const { return static_cast<KT_PreferenceEntry*>(next); }
};

class KT_PreferencesView : public KT_Object {
public:
    static constexpr int kMaxInstances = 32;
    static constexpr int kMessagePing = 192;

    /** The store of the plug-in name, made on the first request (names compare exactly); null with
        "ERROR more than 32 <name> KT_PreferencesView instances!" when 32 stores live. A new store empties
        the process-wide author text. [main] */
    static KT_PreferencesView* getInstance(const char* name);
    /** Takes the store out of the table, out of its object host, and deletes it. [main] */
    static void destroy(KT_PreferencesView* view);
    /** Stores alive in the process. [main] */
    static int getNumInstances();

    /** Stores the value (cut to 31 characters) in the entry of (type, property, id), making it when missing
        (kinds 0, 1, 3 at the front of the stored list, others at the front of the setup list; an existing
        entry keeps its kind and list). A new value with save set is the store's own change (unsaved until
        written) and is written into the preferences file of the description at once unless a preferences
        file is being read; without save it only follows. notify tells the entry's listeners, only when the
        entry existed. [main] */
    void setPreference(const char* type, const char* property, const char* value, int id, int kind,
        const KT_ProcessDescription* description, bool save, bool notify);
    /** The entry of (type, property, id): the stored list first, then the setup list; null when none. An
        empty stored list logs "NO PREFS LOADED" on each search. [main] */
    KT_PreferenceEntry* findPreference(const char* type, const char* property, int id);
    /** The entry's value text, or null. [main] */
    const char* getPreferenceValue(const char* type, const char* property, int id);

    /** Gives the entry a copy of the description's choices (uiType 2); a null entry is logged, a null
        description does nothing. [main] */
    static void setPreferenceUIInf(KT_PreferenceEntry* entry, const KT_PreferenceDescriptor* description);
    /** Appends the listener once; null arguments are logged. [main] */
    static void registerListenerToPreference(KT_PreferenceEntry* entry, KT_View_IPreferenceListener* listener);
    /** Removes the listener's first occurrence; null arguments are logged. [main] */
    static void unregisterListenerToPreference(KT_PreferenceEntry* entry, KT_View_IPreferenceListener* listener);

    /** The number of stored (kinds 0, 1 and 3) entries, and one of them in list order (null outside). */
    int getNumPreferences() const;
    KT_PreferenceEntry* getPreferenceAt(int index) const;
    KT_PreferenceEntry* getStoredPreferences() const { return mStored; }
    KT_PreferenceEntry* getSetupPreferences() const { return mSetup; }

    /** Merges the stored list into "com.<manufacturer>.<sub>.Preferences.txt" as that file is now
        (KT_Preferences::mergePreferences): the unsaved entries and author replace the file's, the others are
        added only where the file has none; then nothing is unsaved (changes the file writer keeps owed while
        another process holds the file included). [main] Failure: the file writer's log line; the old file stays
        and the changes stay unsaved. */
    void writePreferencesFile(const KT_ProcessDescription* description);
    /** The DEFAULT block of the setup list after its banner; nothing at all when the list is empty. */
    void outputDefaults(std::FILE* file);

    /** The plug-in's MIDI assignment map, made on first use. [main] */
    MidiAssignMap* getMidiAssignMap();
    /** Reads the MIDI assignment file into the map (made on first use). [main] */
    void loadMidiAssignMap(const char* path, KT_IParameterProvider* provider);

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getName() const override { return "Preferences"; }
    /** The plug-in name the store was made for (31 characters at most). */
    const char* getPluginName() const { return mName; }

    /** The author text the preferences file carries, shared by every store (126 bytes at most, of whole UTF-8
        characters). */
    static const char* getAuthorText();
    /** Sets it; a new text set while no preferences file is being read is a change the next write stores. */
    static void setAuthorText(const char* text);

private:
    explicit KT_PreferencesView(const char* name);
    ~KT_PreferencesView() override;
    KT_PreferencesView(const KT_PreferencesView&) = delete;
    KT_PreferencesView& operator=(const KT_PreferencesView&) = delete;

    char mName[32] = {};
    MidiAssignMap* mMidiAssignMap = nullptr;
    KT_PreferenceEntry* mStored = nullptr;
    KT_PreferenceEntry* mSetup = nullptr;
};
