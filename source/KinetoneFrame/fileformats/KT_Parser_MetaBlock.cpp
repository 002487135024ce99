#include "KT_MetaFields.h"
#include "KT_Parser.h"
#include "KT_PresetMetaData.h"

#include <cctype>
#include <cstdint>

namespace KT_Parser {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Letters and digits form tokens; a byte from 0x80 on does when the current C locale says it is one.
bool isSignificant(unsigned char c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return std::isalnum(c) != 0;
}

class MetaBlockReader {
public:
    MetaBlockReader(std::string_view text, Delegate& delegate)
        : mText(text)
        , mDelegate(delegate)
    {
    }

    bool run();
    /** Where the end marker was met; none when the walk ended otherwise. */
    std::size_t endMarker() const { return mEndMarker; }

private:
    enum class Mode { Key, Text, CategoryList, ValueList, Favourite };

    bool isQuoteMark(std::size_t i, bool escaped) const { return KT_STD::isMetaQuoteMark(mText, i, escaped); }
    // Whether the end mark at `i` is text of the value it stands in: one an earlier version wrote as typed,
    // inside the value's line, ahead of the value's closing quote on that line.
    bool marksValueText(std::size_t i)
    {
        if (!mArmed)
            return false;
        if (mValueClose == kNone || i > mValueClose)
            mValueClose = KT_STD::metaValueCloseBehindEndMark(mText, i, true, mUnescapedBackslash);
        return mValueClose != kNone && i < mValueClose;
    }
    bool hasToken() const { return mTokenStart != kNone; }
    void clearToken()
    {
        mTokenStart = kNone;
        mTokenEnd = kNone;
        mSlash = kNone;
    }
    // The token split at a pending slash: the part before it and, when there is one, the part after it up to
    // the token's last significant character.
    void splitToken(std::string_view& item, std::optional<std::string_view>& sub) const;
    void readFavourite(std::size_t& i);
    void atKeyColon();
    void atCategoryColon();
    void reportItem(bool clearCategoryAfter);

    std::string_view mText;
    Delegate& mDelegate;
    int mEncoding = kEncodingNone;
    Mode mMode = Mode::Key;
    std::size_t mTokenStart = kNone;
    std::size_t mTokenEnd = kNone;
    std::size_t mSlash = kNone;
    std::string_view mKey;
    std::string_view mCategory; // empty: none current
    bool mArmed = false;
    std::size_t mValueStart = 0;
    bool mInComment = false;
    bool mUnescapedBackslash = false;
    std::size_t mValueClose = kNone; // the closing quote behind the current value's last end mark, when one
    std::size_t mEndMarker = kNone;
};

void MetaBlockReader::splitToken(std::string_view& item, std::optional<std::string_view>& sub) const
{
    sub.reset();
    if (mSlash == kNone) {
        item = mText.substr(mTokenStart, mTokenEnd - mTokenStart + 1);
        return;
    }
    if (mSlash < mTokenStart) {
        item = std::string_view();
        sub = mText.substr(mTokenStart, mTokenEnd - mTokenStart + 1);
        return;
    }
    item = mText.substr(mTokenStart, mSlash - mTokenStart);
    sub = mSlash + 1 <= mTokenEnd ? mText.substr(mSlash + 1, mTokenEnd - mSlash) : std::string_view();
}

void MetaBlockReader::readFavourite(std::size_t& i)
{
    while (i < mText.size() && (mText[i] == ' ' || mText[i] == '\n'))
        ++i;
    uint32_t number = 0;
    while (i < mText.size() && mText[i] >= '0' && mText[i] <= '9') {
        number = number * 10u + static_cast<uint32_t>(mText[i] - '0');
        ++i;
    }
    // The character that ends the number goes with it, unless it opens the end marker: a block whose number
    // is missing must still end there rather than run on into the preset body.
    const bool endMarker = i + 1 < mText.size() && mText[i] == '*' && mText[i + 1] == '/';
    if (i < mText.size() && !endMarker)
        ++i;
    mDelegate.handleFavourite(static_cast<int>(number));
    mKey = std::string_view();
    mMode = Mode::Key;
}

void MetaBlockReader::atKeyColon()
{
    std::string_view key;
    std::optional<std::string_view> dropped;
    splitToken(key, dropped);
    if (key == "CategoriesHidden") {
        mDelegate.handleCategoriesHidden(false);
        key = key.substr(0, 10); // "Categories"
    }
    mKey = key;
    mDelegate.handleKey(mKey);
    mCategory = std::string_view();
    clearToken();
    if (KT_STD::isMetaTextKey(mKey))
        mMode = Mode::Text;
    else if (mKey == "Categories")
        mMode = Mode::CategoryList;
    else if (mKey == "Favourites")
        mMode = Mode::Favourite;
    else
        mMode = Mode::ValueList;
}

void MetaBlockReader::atCategoryColon()
{
    std::string_view category;
    std::optional<std::string_view> sub;
    splitToken(category, sub);
    if (category != mCategory) {
        mCategory = category;
        mDelegate.handleCategory(mKey, mCategory, sub);
    }
    clearToken();
}

void MetaBlockReader::reportItem(bool clearCategoryAfter)
{
    std::string_view item;
    std::optional<std::string_view> sub;
    splitToken(item, sub);
    const bool valueCategories = mDelegate.usesValueCategories();
    if (mMode == Mode::CategoryList && valueCategories && mCategory.empty()) {
        mCategory = item;
        mDelegate.handleCategory(mKey, item, sub);
    }
    mDelegate.handleValue(mKey, mMode == Mode::CategoryList ? mCategory : std::string_view(), item, sub, mEncoding);
    if (clearCategoryAfter && valueCategories)
        mCategory = std::string_view();
    clearToken();
}

bool MetaBlockReader::run()
{
    const bool hasHeader = mText.size() >= 7 && (mText.substr(0, 7) == "/*@meta" || mText.substr(0, 7) == "/*@Meta");
    std::size_t i = 0;
    if (hasHeader) {
        mEncoding = mText[3] == 'm' ? kEncodingMacRoman : kEncodingUTF8;
        i = 7;
    }
    if (!hasHeader && mDelegate.requiresMetaHeader())
        return false;

    while (i < mText.size()) {
        const char c = mText[i];
        if (mInComment) {
            if (c == '\n')
                mInComment = false;
            ++i;
            continue;
        }
        if (c == '*' && i + 1 < mText.size() && mText[i + 1] == '/' && !marksValueText(i)) {
            if (!hasHeader)
                return false;
            mEndMarker = i;
            break;
        }
        if (mMode == Mode::Favourite) {
            readFavourite(i);
            continue;
        }
        const bool listMode = mMode == Mode::CategoryList || mMode == Mode::ValueList;
        // A quote or a slash its writer escaped belongs to the value in a list as in a text, even beside a line
        // break: a list taken to end there would hand the rest of it out as entries of their own.
        const bool escaped = mUnescapedBackslash;
        mUnescapedBackslash = c == '\\' && !escaped;
        if (c == ':' && hasToken() && mMode == Mode::Key) {
            atKeyColon();
            ++i;
            continue;
        }
        if (c == ':' && hasToken() && mMode == Mode::CategoryList) {
            atCategoryColon();
            ++i;
            continue;
        }
        if (c == ',' && hasToken() && listMode) {
            reportItem(true);
            ++i;
            continue;
        }
        if (mMode == Mode::Text) {
            if (isQuoteMark(i, escaped)) {
                if (!mArmed) {
                    mArmed = true;
                    mValueStart = i + 1;
                } else {
                    mDelegate.handleValue(mKey, std::string_view(), mText.substr(mValueStart, i - mValueStart),
                                          std::nullopt, mEncoding);
                    mArmed = false;
                    clearToken();
                    mMode = Mode::Key;
                }
                ++i;
                continue;
            }
        } else if (listMode && isQuoteMark(i, escaped)) {
            if (!mArmed) {
                mArmed = true;
            } else {
                if (hasToken())
                    reportItem(false);
                mArmed = false;
                clearToken();
                mMode = Mode::Key;
            }
            ++i;
            continue;
        }
        if (c == '/' && mMode != Mode::Text && !escaped) {
            // A comment runs only outside quotes: inside a list it would take the list's closing quote along.
            // There the first slash of an item splits off its other name; a later one is part of that name.
            const bool quoted = listMode && mArmed;
            if (!quoted && i + 1 < mText.size() && mText[i + 1] == '/')
                mInComment = true;
            else if (mSlash == kNone)
                mSlash = i;
            ++i;
            continue;
        }
        // A line break or tab its writer escaped separates names as one typed does: a stored \n is no letter n.
        if (escaped && KT_STD::escapesBlank(c)) {
            ++i;
            continue;
        }
        if (isSignificant(static_cast<unsigned char>(c))) {
            if (!hasToken())
                mTokenStart = i;
            mTokenEnd = i;
        }
        ++i;
    }
    mDelegate.handleEnd();
    return true;
}

} // namespace

bool parseMetaBlock(std::string_view text, Delegate& delegate)
{
    MetaBlockReader reader(text, delegate);
    return reader.run();
}

namespace {

// Hears nothing; only the walk's end matters.
class SilentDelegate : public Delegate {
public:
    void handleFavourite(int) override {}
    void handleKey(std::string_view) override {}
    void handleCategory(std::string_view, std::string_view, std::optional<std::string_view>) override {}
    void handleValue(std::string_view, std::string_view, std::string_view, std::optional<std::string_view>, int) override
    {
    }
    bool handleEnd() override { return true; }
    bool usesValueCategories() override { return false; }
    bool requiresMetaHeader() override { return true; }
    void handleCategoriesHidden(bool) override {}
};

} // namespace

std::size_t getMetaBlockEnd(std::string_view text)
{
    // The end as the reader finds it: only behind a header, and never inside a comment line.
    SilentDelegate delegate;
    MetaBlockReader reader(text, delegate);
    reader.run();
    const std::size_t end = reader.endMarker();
    if (end == kNone)
        return 0;
    return end + 3 < text.size() ? end + 3 : text.size();
}

void MetaDelegate::handleValue(std::string_view key, std::string_view, std::string_view value,
                               std::optional<std::string_view>, int)
{
    if (!mRecord)
        return;
    if (key == "Author")
        mRecord->author.assign(value);
    else if (key == "Usage")
        mRecord->usage.assign(value);
    else if (key == "Description")
        mRecord->description.assign(value);
    else if (key == "Bank")
        mRecord->bank.assign(value);
}

} // namespace KT_Parser

namespace KT_Presets {

MetaData::MetaData(const char* text, std::size_t length)
{
    KT_Parser::MetaDelegate delegate(this);
    KT_Parser::parseMetaBlock(text ? std::string_view(text, length) : std::string_view(), delegate);
}

} // namespace KT_Presets
