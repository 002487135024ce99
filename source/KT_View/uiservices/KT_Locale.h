#pragma once
// The editor's language: which locale its texts are shown in. This form knows
// one language, English, in which every text stands as written; translation
// tables come with the localisation files.

#include <string>

class KT_Locale {
public:
    /** Selects the locale by its code ("en"); false, keeping the current one, for a locale without
        texts. [main] */
    bool selectLocale(const char* code);
    const std::string& getLocale() const { return mLocale; }
    /** The text in the selected locale. [main] */
    std::string translate(const char* text) const { return text ? text : ""; }

private:
    std::string mLocale = "en";
};
