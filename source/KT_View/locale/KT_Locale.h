#pragma once
// The editor's localised texts and the archive its dialogs are read from. Each
// installed locale is a zip archive "<name>.yzo-locale" in the product's
// "Locale" data folder, holding a manifest, the common string table
// "strings.json", the platform tables and the dialog descriptions. When a
// folder "Locale_Source" lies on the user's Desktop the locale archives are
// rebuilt from the plain folders inside it (source mode), each checked against
// the first as reference, and the findings reported. Main thread only.

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KT_Exec {
class JobList;
}
namespace KT_FileArchive {
class Reader;
}

namespace KT_Locale_Private {
/** The reference locale of one build from the source folders. */
struct Reference {
    bool chosen = false;
    std::string name;
    /** Each string file's path inside the locale folder to its keys and texts. */
    std::map<boost::filesystem::path, std::map<std::string, std::string>> files;
};
} // namespace KT_Locale_Private

class KT_Locale {
public:
    /** A text with a mark: a non-zero mark asks for its translation (callers set 1). */
    struct MarkedText {
        std::string text;
        int32_t mark = 0;
    };

    /** What the locale needs of the editor that owns it; every member may be empty. */
    struct Services {
        /** The product's "Locale" data folder of the all-users domain; none when not available. */
        std::function<std::optional<boost::filesystem::path>()> localeFolder;
        /** The user's Desktop; none when not available. */
        std::function<std::optional<boost::filesystem::path>()> desktopFolder;
        /** The editor's mouse-down count. */
        std::function<int64_t()> mouseDownCount;
        /** Shows a named dialog with its overrides (the build report). */
        std::function<void(const std::string& name, const std::map<std::string, std::string>& overrides)> showDialog;
        /** The editor's job list (the missing-locale message waits there). */
        KT_Exec::JobList* jobs = nullptr;
        /** The system's language code; empty for none. */
        std::function<std::string()> languageCode;
    };

    class Impl;

    /** Selects the locale matching the system language (else "en") and, when a "Locale_Source" folder lies on
        the Desktop, rebuilds the archives from it; loads no table ("set" does). [main] */
    explicit KT_Locale(Services services);
    ~KT_Locale();
    KT_Locale(const KT_Locale&) = delete;
    KT_Locale& operator=(const KT_Locale&) = delete;

    /** Selects a locale (an unknown name selects "en") and loads its tables; a missing archive queues the
        "Installation Error!" message. [main] */
    void set(const std::string& name);
    /** The text of the key in the selected locale, else the built-in English text, else the key itself. A key
        the loaded table lacks is logged at every call, as is a key without any text; with no table loaded
        (no archive installed) the English text is used without a log line, the missing archive being
        reported already. In source mode the archive is rebuilt first when the user clicked since. [main] */
    std::string translate(const std::string& key);
    /** The English text built into the program for a key (the English source's tables); null when it has
        none. [any] */
    static const std::string* englishText(const std::string& key);
    /** The translation of a marked text (mark not 0 and a locale given), else the text. [main] */
    static std::string translateMarked(const MarkedText& text, KT_Locale* locale);
    /** The loaded archive of the selected locale; null (logged) when it cannot be opened. [main] */
    std::unique_ptr<KT_FileArchive::Reader> getReader();

    /** The selected locale's name; whether source mode is on; the number of texts in the table. [main] */
    std::string getSelectedName() const;
    bool isSourceMode() const;
    size_t tableSize() const;

    /** Builds "<name>.yzo-locale" in the Locale folder from one locale source folder, under a temporary
        name renamed over the installed archive only on success (the old one goes to the Trash then); every
        problem is appended to errors. Whether the archive was made. [main] */
    static bool createLocaleFiles(const boost::filesystem::path& source, const boost::filesystem::path& localeFolder,
        std::vector<std::string>& errors, KT_Locale_Private::Reference& reference);
    /** The report of a build: "ERROR: <message>\n" per message. [any] */
    static std::string joinReport(const std::vector<std::string>& errors);

private:
    std::unique_ptr<Impl> mImpl;
};
