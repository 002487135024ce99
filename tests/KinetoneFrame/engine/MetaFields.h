#pragma once
// The seven description fields of a core test engine, in the order the preset text writes them: Bank,
// Author, Description, Usage, Categories, Features, Character.

#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using MetaFields = std::array<std::string, 7>;

inline constexpr int kMetaFieldPositions[7] = { KT_CoreParams::MetaB,   KT_CoreParams::MetaA, KT_CoreParams::MetaD,
                                                KT_CoreParams::MetaH,   KT_CoreParams::MetaCat, KT_CoreParams::MetaF,
                                                KT_CoreParams::MetaCha };

inline void setMetaFields(CoreTestEngine& engine, const MetaFields& fields)
{
    for (size_t k = 0; k < fields.size(); ++k)
        ASSERT_EQ(engine.core->setParameterValueComplex(engine.coreIndex(kMetaFieldPositions[k]), fields[k].c_str(),
                                                        int(fields[k].size()) + 1),
                  1)
            << k;
}

inline MetaFields metaFields(CoreTestEngine& engine)
{
    MetaFields read;
    for (size_t k = 0; k < read.size(); ++k)
        read[k] = static_cast<const char*>(engine.core->getParameterPointer(engine.coreIndex(kMetaFieldPositions[k])));
    return read;
}
