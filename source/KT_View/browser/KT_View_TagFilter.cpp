/*
 * Holds the filter's selected tags and categories and reports the user's changes. Both ways of
 * changing them store through setFilterTags, which redraws, but only selectTags goes on to the
 * delegate, so the browser can set the filter without being called back.
 */
#include "KT_View_TagFilter.h"

#include "KT_BuiltinControls.h"

KT_View_TagFilter::KT_View_TagFilter(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_TagFilter>;
    setDefaultName(kTypeName);
}

void KT_View_TagFilter::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The message is not used up here: the base class receives it as well.
    if (message == kMessageShowCategory)
        shownCategory = value;
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_TagFilter::setFilterTags(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories)
{
    selectedTags = tags;
    selectedCategories = categories;
    invalidate();
}

void KT_View_TagFilter::clearFilterTags() { setFilterTags({}, {}); }

void KT_View_TagFilter::selectTags(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories)
{
    setFilterTags(tags, categories);
    if (delegate)
        delegate->tagFilterChanged(selectedTags, selectedCategories);
}
