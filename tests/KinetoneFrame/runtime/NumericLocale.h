#pragma once
// LC_NUMERIC for a scope, the one before put back after it (the tests of an
// executable share the process). Hosts built on Qt set it from the user's
// desktop; kCommaLocale writes "0,5" where the C locale writes "0.5".

#include <clocale>
#include <string>

namespace kt_test {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

class NumericLocale {
public:
    explicit NumericLocale(const char* name)
        : mBefore(std::setlocale(LC_NUMERIC, nullptr))
        , mSet(std::setlocale(LC_NUMERIC, name) != nullptr)
    {
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, mBefore.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    /** Whether the locale is installed (when not, LC_NUMERIC stays as it was). */
    bool set() const { return mSet; }

private:
    std::string mBefore;
    bool mSet;
};

} // namespace kt_test
