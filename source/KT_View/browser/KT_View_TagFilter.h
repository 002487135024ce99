#pragma once
// The browser's tag filter as far as the browser uses it: the selected tags and
// whole categories, replaced or emptied by the browser, and the delegate it
// tells when the user changes them. It draws nothing of its own yet. Main
// thread only.

#include "KT_ViewControl.h"

#include <cstdint>
#include <vector>

class KT_TagFilterDelegate {
public:
    /** The user changed the filter: the selected tag IDs and whole-category IDs. [main] */
    virtual void tagFilterChanged(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories) = 0;

protected:
    ~KT_TagFilterDelegate() = default;
};

class KT_View_TagFilter : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "TagFilter";
    /** Message 197: show the tag category (value) in the filter. */
    static constexpr int kMessageShowCategory = 197;

    KT_View_TagFilter(KT_ViewMan* viewMan, const KT_Rect* bounds);
    const char* getTypeName() const override { return kTypeName; }
    /** Remembers the category message 197 asks to show. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    /** Replaces both selections, then redraws. [main] */
    void setFilterTags(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories);
    /** Empties both selections, then redraws. [main] */
    void clearFilterTags();
    /** The user's change: both selections replaced and the delegate told. [main] */
    void selectTags(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories);

    const std::vector<int64_t>& getSelectedTags() const { return selectedTags; }
    const std::vector<int64_t>& getSelectedCategories() const { return selectedCategories; }
    int64_t getShownCategory() const { return shownCategory; }

    KT_TagFilterDelegate* delegate = nullptr;

private:
    std::vector<int64_t> selectedTags;
    std::vector<int64_t> selectedCategories;
    int64_t shownCategory = -1;
};
