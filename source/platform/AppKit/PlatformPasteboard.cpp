/*
 * Keeps content in items under type names and hands it out on request, calling a provider for a
 * type that is only promised. A pasteboard shares ownership of its items, and its own reads look
 * at the first item alone. Each item points back to its board while it lies on one, and that
 * pointer decides whether it may be written. Changes made through the pasteboard end in changed(),
 * once its state is in place; data set directly on an item notifies nobody.
 */
#include "PlatformPasteboard.h"

#include <algorithm>

namespace platform {

// ---- PasteboardItem ----

PasteboardItem::Representation* PasteboardItem::find(const std::string& type)
{
    for (Representation& r : mRepresentations)
        if (r.type == type)
            return &r;
    return nullptr;
}

// Adds an empty entry only when the type has none, so a type never gets two entries and keeps its
// first position. The next push_back may move the entries, so use the reference before asking for
// another slot.
PasteboardItem::Representation& PasteboardItem::slot(const std::string& type)
{
    if (Representation* r = find(type))
        return *r;
    mRepresentations.push_back(Representation { type, std::nullopt, nullptr });
    return mRepresentations.back();
}

void PasteboardItem::setString(const std::string& type, const std::string& value)
{
    setData(type, std::vector<uint8_t>(value.begin(), value.end()));
}

void PasteboardItem::setData(const std::string& type, std::vector<uint8_t> data)
{
    Representation& r = slot(type);
    r.value = std::move(data);
    r.provider.reset();
}

bool PasteboardItem::setDataProvider(
    std::shared_ptr<PasteboardItemDataProvider> provider, const std::vector<std::string>& types)
{
    if (!provider)
        return false;
    for (const std::string& type : types) {
        Representation& r = slot(type);
        if (!r.value)
            r.provider = provider;
    }
    return true;
}

std::vector<std::string> PasteboardItem::types() const
{
    std::vector<std::string> out;
    out.reserve(mRepresentations.size());
    for (const Representation& r : mRepresentations)
        out.push_back(r.type);
    return out;
}

bool PasteboardItem::hasType(const std::string& type) const
{
    return std::any_of(
        mRepresentations.begin(), mRepresentations.end(), [&](const Representation& r) { return r.type == type; });
}

std::optional<std::vector<uint8_t>> PasteboardItem::dataForType(const std::string& type)
{
    Representation* r = find(type);
    if (r == nullptr)
        return std::nullopt;
    // While a provider runs, mProviding makes a nested read of any type of this item return just
    // what is stored, which stops endless recursion.
    if (!r->value && r->provider && !mProviding) {
        // The provider may set other types too; hold it while it runs and ask it only once per read.
        std::shared_ptr<PasteboardItemDataProvider> provider = r->provider;
        mProviding = true;
        provider->provideDataForType(mPasteboard, *this, type);
        mProviding = false;
        // The provider may have added types and so moved the vector's storage; the earlier pointer
        // can't be reused. If it set nothing, the promise stays and the next read asks again.
        r = find(type);
        if (r == nullptr)
            return std::nullopt;
    }
    return r->value;
}

std::optional<std::string> PasteboardItem::stringForType(const std::string& type)
{
    std::optional<std::vector<uint8_t>> data = dataForType(type);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

// ---- Pasteboard ----

Pasteboard& Pasteboard::general()
{
    // Never deleted, so the board still exists while static objects are destroyed at exit.
    static Pasteboard* board = new Pasteboard("Apple CFPasteboard general");
    return *board;
}

Pasteboard& Pasteboard::drag()
{
    static Pasteboard* board = new Pasteboard("Apple CFPasteboard drag");
    return *board;
}

Pasteboard::Pasteboard(std::string name)
    : mName(std::move(name))
{
}

Pasteboard::~Pasteboard()
{
    for (const std::shared_ptr<PasteboardItem>& item : mItems)
        item->mPasteboard = nullptr;
}

long Pasteboard::clearContents()
{
    std::vector<std::shared_ptr<PasteboardItem>> old;
    // The items leave the board and the count rises before any provider is called, so a callback
    // finds the board already empty. The local vector keeps the items alive meanwhile, and told
    // limits each provider to one call however many types it promised.
    old.swap(mItems);
    ++mChangeCount;
    std::vector<PasteboardItemDataProvider*> told;
    for (const std::shared_ptr<PasteboardItem>& item : old) {
        item->mPasteboard = nullptr;
        for (const PasteboardItem::Representation& r : item->mRepresentations) {
            if (r.provider && std::find(told.begin(), told.end(), r.provider.get()) == told.end()) {
                told.push_back(r.provider.get());
                r.provider->pasteboardFinishedWithDataProvider(this);
            }
        }
    }
    changed();
    return mChangeCount;
}

bool Pasteboard::writeObjects(const std::vector<std::shared_ptr<PasteboardItem>>& items)
{
    // Checks the whole list before attaching anything, so a refusal leaves the board unchanged.
    for (const std::shared_ptr<PasteboardItem>& item : items)
        if (!item || item->mPasteboard != nullptr)
            return false;
    for (const std::shared_ptr<PasteboardItem>& item : items) {
        item->mPasteboard = this;
        mItems.push_back(item);
    }
    changed();
    return true;
}

std::vector<std::string> Pasteboard::types() const
{
    return mItems.empty() ? std::vector<std::string> {} : mItems.front()->types();
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type)
{
    if (mItems.empty())
        return std::nullopt;
    return mItems.front()->stringForType(type);
}

bool Pasteboard::setString(const std::string& value, const std::string& type)
{
    if (mItems.empty()) {
        auto item = std::make_shared<PasteboardItem>();
        item->mPasteboard = this;
        mItems.push_back(item);
    }
    mItems.front()->setString(type, value);
    changed();
    return true;
}

void Pasteboard::changed()
{
    if (onChange)
        onChange(*this);
}

} // namespace platform
