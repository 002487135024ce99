#pragma once
// The framework's exception base: one message, returned by what().

#include <exception>
#include <string>

class KT_Exception : public std::exception {
public:
    explicit KT_Exception(std::string message);
    ~KT_Exception() override;

    const char* what() const noexcept override;

private:
    std::string mMessage;
};
