#pragma once
// An enumeration whose members are objects: each member carries a name, and
// any member can find its siblings by name. Subclasses say which members
// belong together (registerValues); the list is filled on the first lookup.

#include <string>
#include <vector>

class SmartEnum {
public:
    explicit SmartEnum(std::string name);
    virtual ~SmartEnum();
    SmartEnum(const SmartEnum&) = default;
    SmartEnum& operator=(const SmartEnum&) = default;

    /** The first member whose name equals name exactly (same length, same bytes), filling the member list
        on first use; none when no member matches or name is null. [main; any once the list is filled] */
    virtual SmartEnum* findByName(const char* name);

    /** Adds this enumeration's members, in their fixed order, with addValue. [main] */
    virtual void registerValues() = 0;

    /** Appends one member to the list (no duplicate check). [main] */
    void addValue(SmartEnum* member);

    /** The member's name. [any] */
    const std::string& getName() const { return mName; }

    /** The members found so far, in registration order. [any] */
    const std::vector<SmartEnum*>& getMembers() const { return mMembers; }

protected:
    std::string mName;
    std::vector<SmartEnum*> mMembers;
    bool mFilled = false;
};
