#pragma once
// The engine side of a product's preferences: one object per product in the
// process, shared by all its plug-in instances. It holds the product's audio
// preferences (the current member of each preference enumeration) and the
// engine's MIDI assignment map, fills the preferences from the preference file
// at engage, answers the engine's preference queries and changes, and is the
// message addressee "Preferences" for the editor's assignment edits, which it
// applies to the map, writes to the assignment file and announces.
//
// Threads: instances are made and destroyed at engage and unload on the main
// thread. A preference change replaces one member pointer atomically, so the
// audio thread may compare the base-latency preference with BaseLatency::yes()
// at any time.

#include "KT_Object.h"
#include "KT_Preferences.h"

#include <atomic>
#include <memory>
#include <string>

class AudioPrefEnum;
class KT_IParameterProvider;
class KT_InterComObject;
class MidiAssignMap;
struct KT_ProcessDescription;

class KT_PreferencesAudio : public KT_Object {
public:
    static constexpr int kMaxInstances = 32;
    static constexpr int kMaxPreferences = 8;
    static constexpr int kMessageAssignmentsChanged = 192;

    /** The instance of the product whose sub name the description gives, created in the first free slot on
        first use; none (logged) when 32 other products hold one. [main] */
    static KT_PreferencesAudio* getInstance(const KT_ProcessDescription* description);
    /** Logs, unregisters from its host, deletes the instance and frees its slot. [main] */
    static void destroy(KT_PreferencesAudio* instance);
    /** The number of live instances in the process. [any] */
    static int getInstanceCount();

    /** Copies the names, counts the instance, builds the controller-default members and fills the preference
        array with the defaults the description allows; no map yet. [main] */
    explicit KT_PreferencesAudio(const KT_ProcessDescription* description);
    /** Uncounts the instance (logged) and destroys its map. [main] */
    ~KT_PreferencesAudio() override;
    KT_PreferencesAudio(const KT_PreferencesAudio&) = delete;
    KT_PreferencesAudio& operator=(const KT_PreferencesAudio&) = delete;

    /** Message 192 is logged with the host's name; everything else is ignored. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** "Preferences". [any] */
    const char* getName() const override;

    /** Reads the product's preference file into the preference array (through an AudioPreferenceExtractor).
        [main, engage] Failures are logged and leave the preferences as they were. */
    void readStoredPreferences();
    /** Writes the value of key as its "AudioPrefs" record into the product's preference file, keeping the rest
        of the file, so instances engaged later start with it. [main] Failures are logged. */
    void storePreference(const char* key, const char* value) const;

    // Preferences (key: a preference's key text; value: a member's name) ------------------------------

    /** The number of preferences the instance holds. [any] */
    int getNumPreferences() const { return mNumPreferences; }
    /** The current member of preference i (array order), or none outside 0..count-1. [any] */
    AudioPrefEnum* getPreference(int i) const;
    /** The current member of the preference with that key, or none. [any] */
    AudioPrefEnum* findPreference(const char* key) const;
    /** Makes the member named value current for key and returns it; none when the key is unknown (silent) or
        no member has that name (logged). [main] */
    AudioPrefEnum* setPreference(const char* key, const char* value);
    /** "key:member name" of the preference, for the engine's state report; false when there is none. [any] */
    bool getPreferenceState(std::string& out, const char* key) const;
    /** Splits text at its first ':' into left and right; false (logged) without one. [any] */
    static bool decodeIntercomMessage(const char* text, std::string& left, std::string& right);
    /** The same for the engine's audio-preference state reports: key before the first ':', value after
        it (later colons included); false (logged) without one. [any] */
    static bool decodeAudioPreferenceStateIntercomMessage(const char* text, std::string& key, std::string& value);

    // MIDI assignments --------------------------------------------------------------------------------

    /** The engine's map, created on first use. [main] Throws when the map cannot be allocated. */
    MidiAssignMap* getMidiAssignMap();
    /** The map when it exists, else none; never creates it. [any, audio included] */
    MidiAssignMap* findMidiAssignMap() const { return mMap.get(); }
    /** Creates the map when needed and reads the assignment file at path into it; true when the file had
        content. [main] */
    bool loadMidiAssignments(const boost::filesystem::path& path, KT_IParameterProvider* provider);
    /** Queues "MIDI_ASSIGN_MAP_CHANGED" with the file version to "Preferences", "MidiLearnPane" and
        "MidiAssignMenu" and broadcasts message 192 to the engines; without intercom logs and does nothing.
        [main] */
    void sendUpdateMessage(KT_InterComObject* intercom);
    /** Applies one assignment edit of the editor ("SINGLE_MIDI_ASSIGN_CHANGED", "ADD_MIDI_ASSIGN",
        "SINGLE_MIDI_ASSIGN_DELETED"), rewrites the assignment file and announces it; other subjects are
        ignored. [main] Bad messages are logged and change nothing. */
    void receiveCom(const char* subject, const char* text, KT_InterComObject* intercom, KT_IParameterProvider* provider);

    const std::string& getMainName() const { return mMain; }
    const std::string& getManufacturerName() const { return mManufacturer; }
    const std::string& getSubName() const { return mSub; }

private:
    friend class AudioPreferenceExtractor;
    void add(AudioPrefEnum& member);
    void saveAndAnnounce(const char* failure, KT_InterComObject* intercom, KT_IParameterProvider* provider);

    std::string mMain, mManufacturer, mSub;
    std::unique_ptr<MidiAssignMap> mMap;
    std::atomic<AudioPrefEnum*> mPreferences[kMaxPreferences] {};
    int mNumPreferences = 0;
};

/** The receiver that fills an instance's preferences from the preference file: "AudioPrefs" lines whose
    key and value match a held preference replace its current member; everything else is logged. */
class AudioPreferenceExtractor : public KT_IPreferencesStorage {
public:
    explicit AudioPreferenceExtractor(KT_PreferencesAudio& preferences)
        : mPreferences(preferences)
    {
    }
    /** [the reading thread] Only kind 3 is handled; unknown keys and values are logged. */
    void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool store) override;
    PrefRec* getPreference(const char*, const char*, int) override { return nullptr; }
    void setAuthor(const char*) override { }

private:
    KT_PreferencesAudio& mPreferences;
};
