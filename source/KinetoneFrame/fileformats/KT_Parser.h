#pragma once
// The preset file layer: the reader of the meta-data block that may open a
// preset text ("/*@Meta" UTF-8, "/*@meta" Mac OS Roman, ended by "*/"). The
// reader walks the block once and reports keys, categories, values and the
// favourite number to a caller's Delegate; it keeps nothing itself. Values
// reach the delegate exactly as stored: escapes are not undone and the
// encoding is not converted. Values open and close at quote marks as every
// reader of the block takes them (KT_STD::isMetaQuoteMark); an end marker
// inside a value ends it and the block as the engine's walk takes it
// (KT_STD::metaValueCloseBehindEndMark). Names are taken
// as typed: an escaped line break or tab separates them as a typed one does.
// "//" starts a comment only outside quotes; an escaped slash is part of a
// name.

#include <cstddef>
#include <optional>
#include <string_view>

namespace KT_Presets {
struct MetaData;
}

namespace KT_Parser {

/** Encodings passed with each value. */
enum : int {
    kEncodingNone = 0, // a header-less text
    kEncodingMacRoman = 1, // after "/*@meta"
    kEncodingUTF8 = 3, // after "/*@Meta"
};

/** What the block reader reports to. All string views point into the caller's text and are valid only
    during the call. */
class Delegate {
public:
    virtual ~Delegate() = default;

    /** The number of a "Favourites" entry (unsigned decimal, wrapping, 0 without digits). */
    virtual void handleFavourite(int number) = 0;
    /** A key was read ("CategoriesHidden" arrives as "Categories"). */
    virtual void handleKey(std::string_view key) = 0;
    /** A new current category in a category list. */
    virtual void handleCategory(std::string_view key, std::string_view category,
                                std::optional<std::string_view> subCategory)
        = 0;
    /** One text value or list item; category is empty outside a category list. */
    virtual void handleValue(std::string_view key, std::string_view category, std::string_view value,
                             std::optional<std::string_view> subValue, int encoding)
        = 0;
    /** The block ended normally. The result is not used by the reader. */
    virtual bool handleEnd() = 0;
    /** Whether in a category list each item stands alone (becomes its own category when none is current,
        and clears the category after it). */
    virtual bool usesValueCategories() = 0;
    /** Whether a text without header is rejected (else it is read whole as block content). */
    virtual bool requiresMetaHeader() = 0;
    /** Called with false when the key "CategoriesHidden" is read. */
    virtual void handleCategoriesHidden(bool groupsDisplayed) = 0;
    /** Not called by the reader; the number of favourite marks where a delegate keeps it. */
    virtual std::optional<int> getFavouriteCount() { return std::nullopt; }
};

/** Fills the four text fields of a KT_Presets::MetaData with the values of "Author", "Usage", "Description"
    and "Bank", bytes unchanged; needs a header and treats list items as categories of their own. */
class MetaDelegate : public Delegate {
public:
    explicit MetaDelegate(KT_Presets::MetaData* record)
        : mRecord(record)
    {
    }

    void handleFavourite(int) override {}
    void handleKey(std::string_view) override {}
    void handleCategory(std::string_view, std::string_view, std::optional<std::string_view>) override {}
    void handleValue(std::string_view key, std::string_view category, std::string_view value,
                     std::optional<std::string_view> subValue, int encoding) override;
    bool handleEnd() override { return true; }
    bool usesValueCategories() override { return true; }
    bool requiresMetaHeader() override { return true; }
    void handleCategoriesHidden(bool) override {}

private:
    KT_Presets::MetaData* mRecord;
};

/** Reads the meta-data block at the start of text and reports it to the delegate. [any] True when the block
    was read to its end marker or to the end of the text; false when the delegate requires a header and there
    is none, or when a header-less text meets the end marker (then without handleEnd). Never reads outside the text. */
bool parseMetaBlock(std::string_view text, Delegate& delegate);

/** The offset just after the end marker that closes the block and the line break after it (at most the text's
    length), found as the reader finds it (a marker in a comment line, or one a value holds, does not count); 0
    when the text has no block header or its block no end marker. [any] */
std::size_t getMetaBlockEnd(std::string_view text);

} // namespace KT_Parser
