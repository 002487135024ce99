#pragma once
// The GUI preference store of one plug-in, shared by all its open views: values
// by (type, property, id) with their kind, choices and listeners. This form
// keeps everything in memory and only counts the writes of the preferences
// file that a save asks for. Main thread only.

#include "KT_View_IPreferenceListener.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

class KT_PreferencesView {
public:
    struct Preference {
        std::string value;
        int kind = 0;
        std::vector<std::string> options;
        std::vector<KT_View_IPreferenceListener*> listeners;
    };

    /** The store of the plug-in name. [main] */
    explicit KT_PreferencesView(const char* name);

    /** Stores the value text (a missing preference is made); notify tells the listeners of a changed
        value; save counts a write of the preferences file. [main] */
    void setPreference(const char* type, const char* name, const char* value, int id, int kind, bool notify,
        bool save);
    /** The preference, null when none. [main] */
    Preference* find(const char* type, const char* name, int id);
    const Preference* find(const char* type, const char* name, int id) const;
    /** Counts a write of the preferences file. [main] */
    void writePreferences() { ++mFileWrites; }
    int getFileWrites() const { return mFileWrites; }
    const std::string& getName() const { return mName; }
    /** Every preference, ordered by (type, property, id). [main] */
    using Key = std::tuple<std::string, std::string, int>;
    const std::map<Key, Preference>& getAll() const { return mPreferences; }

private:
    static Key keyOf(const char* type, const char* name, int id);
    std::string mName;
    std::map<Key, Preference> mPreferences;
    int mFileWrites = 0;
};
