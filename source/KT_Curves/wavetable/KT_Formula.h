#pragma once
// Wave formulas: an expression text compiled once into a tree of nodes and
// evaluated many times (once per sample) while the caller changes the
// variables it bound. Arithmetic is in double precision; evaluation re-reads
// every bound variable, allocates nothing and keeps no state of its own.
//
// Grammar, loosest first: list (a, b: value of b), comparison (< <= > >= ==
// !=, left), sum (+ -), product (* / %), factor (^, right), power (signs),
// base (number, variable, call, parenthesised list). A leading negation of a
// ^ chain is taken around the whole chain: -2^2 and (-2)^2 are both -4.
// Identifiers are lower-case letters, digits and '_'; the caller's bindings
// are searched first, so they shadow the 30 built-ins.
#include <cstdint>

namespace KT_Formula {

enum Kind : int32_t {
    Variable = 0, // the binding's address is a double read at every evaluation
    Constant = 1, // nodes only
    Function0 = 8, // + n: a function of n doubles (n = 0..7)
    Closure0 = 16, // + n: as a function, called with the binding's context first
    Pure = 32, // flag: no side effects, depends only on its arguments; folded at compile time
};

/** The arity of a function or closure kind. */
constexpr int arityOf(int32_t kind) { return kind & 7; }
/** The kind without the Pure flag. */
constexpr int32_t baseKind(int32_t kind) { return kind & 31; }

/** Any function pointer; a node calls it through the type its kind names, for example
    double (*)(double, double) for Function2 and double (*)(void*, double) for Closure1. */
using AnyFunction = void (*)();

/** One name the expression may use. */
struct Binding {
    const char* name;
    const double* variable; // Variable
    AnyFunction function; // function and closure kinds
    int32_t kind;
    void* context; // closures: handed as the first argument
};

/** Binds a variable. */
inline Binding bindVariable(const char* name, const double* variable) { return { name, variable, nullptr, Variable, nullptr }; }
/** Binds a function or closure of the given kind; f must have the signature the kind names. */
template <class F>
Binding bindFunction(const char* name, F* f, int32_t kind, void* context = nullptr)
{
    return { name, nullptr, reinterpret_cast<AnyFunction>(f), kind, context };
}

struct Node;

/** Parses expression against bindings (count entries, searched in order before the built-ins) and folds the
    constant parts. [any] On failure returns null and sets errorPosition (if given) to the characters consumed up
    to and including the token where parsing stopped (at least 1); on success errorPosition is 0. The bindings
    and the variables they name must outlive the tree. Nesting deeper than kMaxDepth fails. */
Node* compile(const char* expression, const Binding* bindings, int count, int* errorPosition);

/** The value of a compiled tree with the variables as they are now. [one thread per tree] Allocates nothing;
    NaN and infinities pass through. A null node gives NaN. */
double evaluate(const Node* node);

/** Frees a tree; nothing for null. [any] */
void release(Node* node);

/** Operator nodes and calls that may be nested (parentheses, signs, one-argument calls). */
constexpr int kMaxDepth = 1000;

} // namespace KT_Formula
