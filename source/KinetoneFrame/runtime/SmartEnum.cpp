/*
 * Finds enumeration members by linear search, having the subclass register them on the first
 * lookup; the list holds plain pointers and never deletes them.
 */
#include "SmartEnum.h"

#include <cstring>
#include <utility>

SmartEnum::SmartEnum(std::string name)
    : mName(std::move(name))
{
}

SmartEnum::~SmartEnum() = default;

SmartEnum* SmartEnum::findByName(const char* name)
{
    if (!mFilled) {
        registerValues();
        mFilled = true;
    }
    if (!name)
        return nullptr;
    // Comparing lengths first keeps memcmp inside both texts.
    const size_t length = std::strlen(name);
    for (SmartEnum* member : mMembers)
        if (member->mName.size() == length && std::memcmp(member->mName.data(), name, length) == 0)
            return member;
    return nullptr;
}

void SmartEnum::addValue(SmartEnum* member)
{
    mMembers.push_back(member);
}
