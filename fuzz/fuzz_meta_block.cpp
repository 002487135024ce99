// The meta-data block that may open a preset file: every value the reader reports must lie inside the
// text, with and without a header required, and the block's end never lies beyond it.
#include "KT_Parser.h"
#include "KT_PresetMetaData.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CheckingDelegate : public KT_Parser::Delegate {
public:
    CheckingDelegate(std::string_view text, bool header, bool itemCategories)
        : mText(text)
        , mHeader(header)
        , mItemCategories(itemCategories)
    {
    }
    void handleFavourite(int) override {}
    void handleKey(std::string_view key) override { inside(key); }
    void handleCategory(std::string_view key, std::string_view category, std::optional<std::string_view> sub) override
    {
        inside(key);
        inside(category);
        if (sub)
            inside(*sub);
    }
    void handleValue(std::string_view key, std::string_view category, std::string_view value,
                     std::optional<std::string_view> sub, int) override
    {
        inside(key);
        inside(category);
        inside(value);
        if (sub)
            inside(*sub);
    }
    bool handleEnd() override { return true; }
    bool usesValueCategories() override { return mItemCategories; }
    bool requiresMetaHeader() override { return mHeader; }
    void handleCategoriesHidden(bool) override {}

private:
    // Views point into the caller's text (an empty view may point anywhere).
    void inside(std::string_view part) const
    {
        if (!part.empty() && (part.data() < mText.data() || part.data() + part.size() > mText.data() + mText.size()))
            std::abort();
    }
    std::string_view mText;
    bool mHeader;
    bool mItemCategories;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string copy(reinterpret_cast<const char*>(data), size);
    const std::string_view text(copy);
    for (int mode = 0; mode < 4; ++mode) {
        CheckingDelegate delegate(text, mode & 1, mode & 2);
        KT_Parser::parseMetaBlock(text, delegate);
    }
    if (KT_Parser::getMetaBlockEnd(text) > text.size())
        std::abort();
    KT_Presets::MetaData record(copy.data(), copy.size());
    return 0;
}
