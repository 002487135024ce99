/*
 * Stores the message by value, so what() stays readable while the exception lives.
 */
#include "KT_Exception.h"

#include <utility>

KT_Exception::KT_Exception(std::string message)
    : mMessage(std::move(message))
{
}

KT_Exception::~KT_Exception() = default;

const char* KT_Exception::what() const noexcept
{
    return mMessage.c_str();
}
