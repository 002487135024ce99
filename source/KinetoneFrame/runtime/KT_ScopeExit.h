#pragma once
// Runs a function as the scope ends, however it ends (a throw included): the one
// shape for "undo this on the way out" instead of a guard struct per call site.

#include <utility>

namespace KT_STD {

template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F&& f)
        : mAction(std::forward<F>(f))
    {
    }
    ~ScopeExit() { mAction(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F mAction;
};

template <typename F>
ScopeExit(F&&) -> ScopeExit<F>;

} // namespace KT_STD
