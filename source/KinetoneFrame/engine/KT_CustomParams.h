#pragma once
// The instance's published-parameter table: the host order and names of the
// published parameters, as the core parameter module applies it. This is the
// narrow view the core module reads; the table itself (its file, its cross
// reference) derives from it.

class CustomParamTable {
public:
    virtual ~CustomParamTable() = default;
    /** The internal (global) index of published index i, or -1 when the table has none. [main] */
    virtual int getInternalIDFromPublished(int published) const = 0;
    /** The name the table gives published index i, or an empty text. [main] */
    virtual const char* getNameFromPublished(int published) const = 0;
};
