// The manifest checks of the verify job: every key the sound set needs, its
// type and form, each finding a problem or a manifest line.
#include "KT_FileArchive_Verify.h"
#include "KT_FileView.h"

#include <fmt/format.h>
#include <locale>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace KT_FileArchive {

// Moves two indexes towards each other and copies once. For text that is all blank, begin reaches
// end, the second loop does not run, and substr(size, 0) gives an empty string.
std::string trimmedText(const std::string& text)
{
    const std::locale locale;
    // The limit of 128 keeps the bytes of multi-byte UTF-8 characters away from isspace, which in
    // some locales takes single high bytes for blanks; trimming one would cut a character in half.
    auto blank = [&locale](char c) { return static_cast<unsigned char>(c) < 128 && std::isspace(c, locale); };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

namespace {

const char* const kConfigName = "config.json";

// Each check looks up one key and adds one line, either a problem or a manifest note, unless
// reading the value throws. Both the document and the result are held by reference and must
// outlive the object.
class ManifestChecks {
public:
    ManifestChecks(const json& document, VerifyResult& result) : mDocument(document), mResult(result) {}

    // An untrimmed value is a problem, not silently corrected: " Pad" is reported together with
    // the form "Pad" it should have. An empty string passes.
    void checkString(const char* key, bool required)
    {
        const json* value = find(key, required);
        if (!value)
            return;
        if (!value->is_string())
            return problem(fmt::format("config: key '{}' is not of type string.", key));
        const std::string text = value->get<std::string>();
        const std::string trimmed = trimmedText(text);
        if (text != trimmed)
            return problem(fmt::format("config: key '{}' has value '{}' which should be trimmed to '{}'.", key, text, trimmed));
        note(fmt::format("config: key '{}' has value '{}'.", key, text));
    }

    // Reads the text once, character by character, counting the dots and the digits since the last
    // dot. "1.10.2" passes with 2 dots.
    void checkVersion(const char* key)
    {
        const json* value = find(key, true);
        if (!value)
            return;
        if (!value->is_string())
            return problem(fmt::format("config: key '{}' is not of type string.", key));
        const std::string text = value->get<std::string>();
        const std::string badFormat =
            fmt::format("config: key '{}' value '{}' has not the correct format of 'x', 'x.x' or 'x.x.x'", key, text);
        int digits = 0, dots = 0;
        bool awaitingDigit = true;
        for (char c : text) {
            if (c == '.') {
                // A dot needs a digit before it, which turns away ".1" and "1..2".
                if (awaitingDigit)
                    return problem(badFormat);
                ++dots;
                digits = 0;
                awaitingDigit = true;
            } else if (c >= '0' && c <= '9') {
                ++digits;
                awaitingDigit = false;
            } else {
                return problem(fmt::format("config: key '{}' has invalid string value '{}'.", key, text));
            }
        }
        if (dots > 2 || digits == 0)
            return problem(badFormat);
        note(fmt::format("config: key '{}' has value '{}'.", key, text));
    }

    // Unlike checkString, this does not test for surrounding blanks, neither in a single string
    // nor in list items.
    void checkStringOrList(const char* key)
    {
        const json* value = find(key, true);
        if (!value)
            return;
        if (value->is_string())
            return note(fmt::format("config: key '{}' has value '{}'.", key, value->get<std::string>()));
        if (!value->is_array())
            return problem(fmt::format("config: wrong type of key '{}'.", key));
        std::vector<std::string> items;
        for (const json& element : *value)
            items.push_back(element.get<std::string>()); // another type throws: the manifest is malformed
        note(fmt::format("config: key '{}' has values: ['{}'].", key, fmt::join(items, "', '")));
    }

    void checkInteger(const char* key)
    {
        const json* value = find(key, true);
        if (!value)
            return;
        if (!value->is_number_integer())
            return problem(fmt::format("config: key '{}' is not of type integer.", key));
        note(fmt::format("config: key '{}' has value '{}'.", key, value->get<int>()));
    }

private:
    // A key that is present with the value null counts as found, so "author": null fails the type
    // check even though the key is optional. The returned pointer points into the document.
    const json* find(const char* key, bool required)
    {
        auto it = mDocument.find(key);
        if (it != mDocument.end())
            return &*it;
        if (required)
            problem(fmt::format("config: missing key '{}'.", key));
        else
            note(fmt::format("config: key '{}' not set.", key));
        return nullptr;
    }
    void problem(std::string text) { mResult.problems.push_back(std::move(text)); }
    void note(std::string text) { mResult.manifest.push_back(std::move(text)); }

    const json& mDocument;
    VerifyResult& mResult;
};

} // namespace

// Problems and notes added before an exception stay in the result. A list such as "sub_product":
// [1] throws in checkStringOrList, so the keys after it are not checked and one "file malformed"
// line takes their place.
void verifyConfig(Reader& reader, VerifyResult& result)
{
    try {
        const std::optional<KT_FileView::Buffer> file = reader.getFile(kConfigName);
        if (!file) {
            result.problems.push_back(fmt::format("config: file '{}' not found", kConfigName));
            return;
        }
        result.manifest.push_back(fmt::format("'{}' found.", kConfigName));
        const char* begin = file->data();
        // The last two arguments make the parser throw on bad input and treat comments as errors;
        // the handler below turns the exception into a problem.
        const json document = json::parse(begin, begin + file->size(), nullptr, true, false);
        // Valid JSON may also be a list or a plain value, in which the key lookups would make no
        // sense.
        if (!document.is_object())
            throw std::runtime_error("the manifest is not a JSON object");
        ManifestChecks checks(document, result);
        checks.checkString("type", true);
        checks.checkString("manufacturer", true);
        checks.checkString("main_product", true);
        checks.checkStringOrList("sub_product");
        checks.checkVersion("min_product_version");
        checks.checkString("title", true);
        checks.checkString("author", false);
        checks.checkString("copyright", false);
        checks.checkString("description", false);
        checks.checkInteger("revision");
    } catch (const std::exception& e) {
        result.problems.push_back(fmt::format("config: file malformed: '{}'", e.what()));
    }
}

} // namespace KT_FileArchive
