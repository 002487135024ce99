#pragma once
// The least audio-preference store the engine needs until the preference files
// take over: the two preferences that drive engine properties, with their
// defaults ("SmoothMidiCtrls" LIGHT, property 4; "BaseLatencyBuffer16" YES,
// property 1), one store per product and at most 32 products per process.
// Nothing is read from or written to disk.

#include <string>
#include <vector>

struct KT_ProcessDescription;

/** One preference: its key, the engine property it drives (-1 none), its members and the current one. */
class AudioPrefStandIn {
public:
    AudioPrefStandIn(const char* key, int property, std::vector<std::string> members, int current);
    const char* getPreferenceName() const { return mKey.c_str(); }
    int getEngineProperty() const { return mProperty; }
    int getValue() const { return mCurrent; }
    const char* getValueText() const { return mMembers[size_t(mCurrent)].c_str(); }
    /** Makes the member with that name current; false when no member has it. [main] */
    bool setValueText(const char* text);

private:
    std::string mKey;
    int mProperty;
    std::vector<std::string> mMembers;
    int mCurrent;
};

class KT_PreferencesAudio {
public:
    static constexpr int kMaxProducts = 32;

    /** The store of the product the description names (manufacturer, main, sub), created on first use;
        null when 32 other products hold one. [main] */
    static KT_PreferencesAudio* create(const KT_ProcessDescription* description);
    /** Logs "KT_PreferencesAudio::destroy instance destroyed", deletes the store and frees its place. [main] */
    static void destroy(KT_PreferencesAudio* preferences);

    /** Applies a member name to the preference with that key; null when the key or the value is unknown.
        [main] */
    AudioPrefStandIn* setPreference(const char* name, const char* value);
    /** The preference with that key, or null. [main] */
    AudioPrefStandIn* findPreference(const char* name);
    std::vector<AudioPrefStandIn>& getPreferences() { return mPreferences; }
    /** The report text of the named preference ("name:value"); false when there is none. [main] */
    bool getStateReport(std::string& out, const char* name);
    /** Splits "name:value" at its first colon; false without a colon. [any] */
    static bool decodeIntercomMessage(const char* text, std::string& name, std::string& value);

    std::string productKey;

private:
    KT_PreferencesAudio();
    std::vector<AudioPrefStandIn> mPreferences;
};
