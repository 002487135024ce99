/*
 * Keeps a bounded copy of the product name: mName starts zeroed, so copying at most 63 characters
 * leaves it terminated, and a null name leaves it empty.
 */
#include "KT_PresetAdapter.h"

#include <cstring>

KT_PresetAdapter::KT_PresetAdapter(const char* productName)
{
    if (productName)
        std::strncpy(mName, productName, sizeof mName - 1);
}
