#pragma once
// Anything that answers a text on request, such as the help text an info
// display shows for the control under the pointer.

#include <string>

class KT_StringProvider {
public:
    virtual std::string getString() = 0;

protected:
    ~KT_StringProvider() = default;
};
