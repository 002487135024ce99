#pragma once
// Display delegate of a stepped parameter with value names: value v shows the
// name at v - first state; a text reads back as the first state plus the
// position of the first name equal to it.

#include "AAX_Parameters.h"
#include "KT_NameCell.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

template <typename T>
class KT_AAX_CStateDisplayDelegate : public AAX_IDisplayDelegate<T> {
public:
    /** Shortened names for one character limit; none are made here. */
    struct ShortNames {
        int32_t limit = 0;
        std::vector<AAX_CString> names;
    };

    /** count names from 32-byte cells; value firstState shows names[0]. [main] */
    KT_AAX_CStateDisplayDelegate(int count, const KT_NameCell* names, T firstState) : mFirstState(firstState)
    {
        for (int i = 0; names && i < count; ++i) {
            const KT_NameCell& cell = names[i];
            mNames.emplace_back(std::string(cell.text, strnlen(cell.text, KT_NameCell::kSize)).c_str());
        }
    }
    AAX_IDisplayDelegate<T>* Clone() const override { return new KT_AAX_CStateDisplayDelegate(*this); }
    bool ValueToString(T value, AAX_CString* text) const override
    {
        const long index = long(value) - long(mFirstState);
        if (index < 0 || index >= long(mNames.size())) return false;
        *text = mNames[size_t(index)];
        return true;
    }
    /** The full name whatever the limit: no shortened names exist. */
    bool ValueToString(T value, int32_t, AAX_CString* text) const override { return ValueToString(value, text); }
    bool StringToValue(const AAX_CString& text, T* value) const override
    {
        for (size_t i = 0; i < mNames.size(); ++i) {
            if (mNames[i] == text) {
                *value = T(mFirstState + T(i));
                return true;
            }
        }
        *value = mFirstState;
        return false;
    }

private:
    T mFirstState;
    std::vector<AAX_CString> mNames;
    std::vector<ShortNames> mShortNames;
};
