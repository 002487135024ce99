/*
 * Compiles an expression text into a tree of nodes and computes the tree's value on demand. A
 * recursive-descent parser builds the tree: each grammar level asks the next tighter one for
 * operands, and names resolve to the caller's bindings or a sorted table of built-ins. A syntax
 * error leaves a lasting error token, so the parse loops stop and the partial tree is dropped. A
 * good tree is folded, which replaces constant subtrees by their values, and can then be evaluated
 * repeatedly until the caller releases it.
 */
#include "KT_Formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace KT_Formula {

// A node owns its children. The kind, Pure flag included, decides which fields count: value for
// constants, variable for variables, function and args for functions, context for closures as
// well. Unused args stay null, so release can walk all seven without knowing the arity.
struct Node {
    int32_t kind = Constant;
    double value = 0;
    const double* variable = nullptr;
    AnyFunction function = nullptr;
    void* context = nullptr;
    Node* args[7] = {};
};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using F0 = double (*)();
using F1 = double (*)(double);
using F2 = double (*)(double, double);
using F3 = double (*)(double, double, double);
using F4 = double (*)(double, double, double, double);
using F5 = double (*)(double, double, double, double, double);
using F6 = double (*)(double, double, double, double, double, double);
using F7 = double (*)(double, double, double, double, double, double, double);
using C0 = double (*)(void*);
using C1 = double (*)(void*, double);
using C2 = double (*)(void*, double, double);
using C3 = double (*)(void*, double, double, double);
using C4 = double (*)(void*, double, double, double, double);
using C5 = double (*)(void*, double, double, double, double, double);
using C6 = double (*)(void*, double, double, double, double, double, double);
using C7 = double (*)(void*, double, double, double, double, double, double, double);

// Erases the signature so that one table can hold functions of differing arity. evaluate casts
// back by kind, so a kind that does not match the real signature is undefined behaviour.
template <class F>
AnyFunction any(F f)
{
    return reinterpret_cast<AnyFunction>(f);
}

// Accepts 8 to 15 (functions) and 16 to 23 (closures) once Pure is stripped. Function0 + 2 with
// Pure is 42: 42 & 31 gives 10, which passes, and 42 & 7 gives arity 2.
bool isFunctionKind(int32_t kind)
{
    const int32_t k = baseKind(kind);
    return k >= Function0 && k < Closure0 + 8;
}

// ---- operators and built-ins ----
double opAdd(double a, double b) { return a + b; }
double opSub(double a, double b) { return a - b; }
double opMul(double a, double b) { return a * b; }
double opDiv(double a, double b) { return a / b; }
// The result takes the sign of the dividend: -5 % 3 is -2, not 1.
double opMod(double a, double b) { return std::fmod(a, b); }
double opPow(double a, double b) { return std::pow(a, b); }
double opLess(double a, double b) { return a < b ? 1.0 : 0.0; }
double opLessEq(double a, double b) { return a <= b ? 1.0 : 0.0; }
double opGreater(double a, double b) { return a > b ? 1.0 : 0.0; }
double opGreaterEq(double a, double b) { return a >= b ? 1.0 : 0.0; }
double opEqual(double a, double b) { return a == b ? 1.0 : 0.0; }
double opNotEqual(double a, double b) { return a != b ? 1.0 : 0.0; }
double opComma(double, double b) { return b; }
double opNegate(double a) { return -a; }

double fnAbs(double x) { return std::fabs(x); }
double fnAcos(double x) { return std::acos(x); }
double fnAsin(double x) { return std::asin(x); }
double fnAtan(double x) { return std::atan(x); }
double fnAtan2(double y, double x) { return std::atan2(y, x); }
double fnCeil(double x) { return std::ceil(x); }
double fnCos(double x) { return std::cos(x); }
double fnCosh(double x) { return std::cosh(x); }
// Undone by fnLinDb: 20 gives exp(2.302585) = 10, and fnLinDb(10) gives 20 back.
double fnDbLin(double x) { return std::exp(x * 0.11512925464970228); }
double fnE() { return 2.718281828459045; }
double fnExp(double x) { return std::exp(x); }
double fnFloor(double x) { return std::floor(x); }
double fnFrac(double x) { return x - std::floor(x); }
// The floor keeps zero and negative input away from the logarithm; NaN fails the test and passes
// through.
double fnLinDb(double x) { return x <= 3.162277660168381e-8 ? -150.0 : std::log(x) * 8.685889638065037; }
double fnLn(double x) { return std::log(x); }
double fnLog10(double x) { return std::log10(x); }
double fnPi() { return 3.141592653589793; }
double fnPow(double a, double b) { return std::pow(a, b); }
// Halves go up, not away from zero: 2.5 gives 3, -2.5 gives floor(-2) = -2.
double fnRound(double x) { return std::floor(x + 0.5); }
// A plain function, so evaluate has computed both a and b before c picks one; a NaN condition
// counts as true.
double fnSelect(double c, double a, double b) { return c != 0 ? a : b; }
double fnSign(double x) { return x < 0 ? -1.0 : 1.0; }
double fnSin(double x) { return std::sin(x); }
double fnSinh(double x) { return std::sinh(x); }
double fnSqrt(double x) { return std::sqrt(x); }
double fnTan(double x) { return std::tan(x); }
double fnTanh(double x) { return std::tanh(x); }

// Factorial of the whole part of x: 3.7 is cut to 3 and gives 6. The 64-bit product holds up to
// 20!; 21 overflows to infinity, which also ends the loop early for huge arguments.
double fnFac(double x)
{
    if (x < 0)
        return kNaN;
    if (x > 4294967295.0)
        return kInf;
    // NaN gets past both comparisons above. It and too large values must leave before the cast,
    // whose result would be undefined.
    if (std::isnan(x))
        return kNaN;
    const uint32_t n = static_cast<uint32_t>(x);
    uint64_t result = 1;
    for (uint32_t i = 2; i <= n; ++i) {
        if (__builtin_mul_overflow(result, uint64_t(i), &result))
            return kInf;
    }
    return static_cast<double>(result);
}

double fnNcr(double nd, double rd)
{
    if (rd > nd || nd < 0 || rd < 0)
        return kNaN;
    if (nd > 4294967295.0 || rd > 4294967295.0)
        return kInf;
    if (std::isnan(nd) || std::isnan(rd))
        return kNaN;
    const uint64_t n = static_cast<uint32_t>(nd);
    const uint64_t r = static_cast<uint32_t>(rd);
    // Choosing r items equals leaving out n - r, so the smaller count is used: 50 over 48 takes 2
    // steps, not 48.
    const uint64_t k = r > n / 2 ? n - r : r;
    if (k == 0)
        return 1;
    uint64_t result = 1;
    for (uint64_t i = 1; i <= k; ++i) {
        if (__builtin_mul_overflow(result, n - k + i, &result))
            return kInf;
        // Divides without remainder, since after step i the result is the number of ways to choose
        // i from n - k + i. For 5 over 2: 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10. The multiplication
        // must come first.
        result /= i;
    }
    return static_cast<double>(result);
}

double fnNpr(double n, double r) { return fnNcr(n, r) * fnFac(r); }

constexpr int32_t kP0 = Function0 | Pure;
constexpr int32_t kP1 = (Function0 + 1) | Pure;
constexpr int32_t kP2 = (Function0 + 2) | Pure;
constexpr int32_t kP3 = (Function0 + 3) | Pure;

// Sorted by name in byte order: searched by binary search.
const Binding kBuiltins[] = {
    { "abs", nullptr, any(&fnAbs), kP1, nullptr },
    { "acos", nullptr, any(&fnAcos), kP1, nullptr },
    { "asin", nullptr, any(&fnAsin), kP1, nullptr },
    { "atan", nullptr, any(&fnAtan), kP1, nullptr },
    { "atan2", nullptr, any(&fnAtan2), kP2, nullptr },
    { "ceil", nullptr, any(&fnCeil), kP1, nullptr },
    { "cos", nullptr, any(&fnCos), kP1, nullptr },
    { "cosh", nullptr, any(&fnCosh), kP1, nullptr },
    { "db_lin", nullptr, any(&fnDbLin), kP1, nullptr },
    { "e", nullptr, any(&fnE), kP0, nullptr },
    { "exp", nullptr, any(&fnExp), kP1, nullptr },
    { "fac", nullptr, any(&fnFac), kP1, nullptr },
    { "floor", nullptr, any(&fnFloor), kP1, nullptr },
    { "frac", nullptr, any(&fnFrac), kP1, nullptr },
    { "lin_db", nullptr, any(&fnLinDb), kP1, nullptr },
    { "ln", nullptr, any(&fnLn), kP1, nullptr },
    { "log", nullptr, any(&fnLn), kP1, nullptr },
    { "log10", nullptr, any(&fnLog10), kP1, nullptr },
    { "ncr", nullptr, any(&fnNcr), kP2, nullptr },
    { "npr", nullptr, any(&fnNpr), kP2, nullptr },
    { "pi", nullptr, any(&fnPi), kP0, nullptr },
    { "pow", nullptr, any(&fnPow), kP2, nullptr },
    { "round", nullptr, any(&fnRound), kP1, nullptr },
    { "select", nullptr, any(&fnSelect), kP3, nullptr },
    { "sign", nullptr, any(&fnSign), kP1, nullptr },
    { "sin", nullptr, any(&fnSin), kP1, nullptr },
    { "sinh", nullptr, any(&fnSinh), kP1, nullptr },
    { "sqrt", nullptr, any(&fnSqrt), kP1, nullptr },
    { "tan", nullptr, any(&fnTan), kP1, nullptr },
    { "tanh", nullptr, any(&fnTanh), kP1, nullptr },
};
constexpr int kBuiltinCount = sizeof(kBuiltins) / sizeof(kBuiltins[0]);
// Stops the build when the table's size changes. A new entry must also keep the byte order, or
// lookUp can miss names.
static_assert(kBuiltinCount == 30);

// Exact doubles 10^0 .. 10^-23 for the fraction digits.
const double kNegativePowers[24] = { 1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11,
                                     1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22,
                                     1e-23 };

int compareName(const char* name, const char* text, size_t length)
{
    const int c = std::strncmp(name, text, length);
    if (c != 0)
        return c;
    // The first length characters match, so a longer name sorts after the text: for text log,
    // entry log10 gives 1 and the search moves down to log.
    return name[length] == 0 ? 0 : 1;
}

enum class Tok { End, Number, Var, Func, Open, Close, Separator, Infix, Error };
// Binding strength of infix operators. Signs have no level of their own: they arrive as Sum and
// parsePower claims them.
enum class Level { Comparison, Sum, Product, Power };

// Holds one token of lookahead in mTok. Each parse method starts on its first token and returns on
// the first token it did not use. On a syntax error it still returns a node, so operators can be
// joined without null checks.
class Parser {
public:
    Parser(const char* text, const Binding* bindings, int count)
        : mText(text ? text : "")
        , mBindings(bindings)
        , mCount(bindings ? std::max(count, 0) : 0)
    {
    }

    // Text left over after a complete list is an error too, as in 1 2. Empty text fails because
    // parseBase finds no operand.
    Node* run()
    {
        next();
        Node* root = parseList();
        if (mTok != Tok::End) {
            release(root);
            return nullptr;
        }
        return root;
    }
    // mPos stands just past the last token read: 2+ gives 2. Empty text leaves it at 0, and the
    // lower limit keeps that failure distinct from compile's 0 for success.
    int position() const { return std::max(mPos, 1); }

private:
    static Node* make(int32_t kind) { return new Node { kind }; }
    static Node* makeConstant(double v)
    {
        Node* n = make(Constant);
        n->value = v;
        return n;
    }
    // Takes over both operands, also when the allocation throws, so callers must not release them
    // afterwards.
    static Node* makeBinary(AnyFunction f, Node* a, Node* b)
    {
        Node* n = nullptr;
        try {
            n = make((Function0 + 2) | Pure);
        } catch (...) {
            release(a);
            release(b);
            throw;
        }
        n->function = f;
        n->args[0] = a;
        n->args[1] = b;
        return n;
    }
    static Node* makeNegation(Node* a)
    {
        Node* n = nullptr;
        try {
            n = make((Function0 + 1) | Pure);
        } catch (...) {
            release(a);
            throw;
        }
        n->function = any(&opNegate);
        n->args[0] = a;
        return n;
    }
    static bool isNegation(const Node* n)
    {
        return n && n->kind == ((Function0 + 1) | Pure) && n->function == any(&opNegate);
    }

    // The NaN node is a placeholder that keeps the tree well formed until it is dropped.
    Node* fail()
    {
        mTok = Tok::Error;
        return makeConstant(kNaN);
    }

    void next()
    {
        if (mTok == Tok::Error)
            return; // the error token stays so every enclosing loop stops
        const char* t = mText;
        int p = mPos;
        while (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r')
            ++p;
        const char c = t[p];
        if (c == 0) {
            mTok = Tok::End; // trailing blanks are not counted as consumed
            return;
        }
        mPos = p;
        if ((c >= '0' && c <= '9') || c == '.') {
            mNumber = readNumber();
            mTok = Tok::Number;
            return;
        }
        if (c >= 'a' && c <= 'z') {
            const int start = mPos;
            // Takes the longest run, so sin2 is one name and not sin applied to 2.
            while ((t[mPos] >= 'a' && t[mPos] <= 'z') || (t[mPos] >= '0' && t[mPos] <= '9') || t[mPos] == '_')
                ++mPos;
            lookUp(t + start, size_t(mPos - start));
            return;
        }
        // Consumed before the switch, so t[mPos] is now the following character and can complete
        // <=, >=, == or !=.
        ++mPos;
        mTok = Tok::Infix;
        switch (c) {
        case '(': mTok = Tok::Open; return;
        case ')': mTok = Tok::Close; return;
        case ',': mTok = Tok::Separator; return;
        case '+': setInfix(any(&opAdd), Level::Sum); return;
        case '-': setInfix(any(&opSub), Level::Sum); return;
        case '*': setInfix(any(&opMul), Level::Product); return;
        case '/': setInfix(any(&opDiv), Level::Product); return;
        case '%': setInfix(any(&opMod), Level::Product); return;
        case '^': setInfix(any(&opPow), Level::Power); return;
        case '<':
            if (t[mPos] == '=') {
                ++mPos;
                setInfix(any(&opLessEq), Level::Comparison);
            } else {
                setInfix(any(&opLess), Level::Comparison);
            }
            return;
        case '>':
            if (t[mPos] == '=') {
                ++mPos;
                setInfix(any(&opGreaterEq), Level::Comparison);
            } else {
                setInfix(any(&opGreater), Level::Comparison);
            }
            return;
        case '=':
        case '!':
            if (t[mPos] == '=') {
                ++mPos;
                setInfix(c == '=' ? any(&opEqual) : any(&opNotEqual), Level::Comparison);
                return;
            }
            mTok = Tok::Error;
            return;
        default: mTok = Tok::Error; return;
        }
    }

    void setInfix(AnyFunction f, Level level)
    {
        mTok = Tok::Infix;
        mOperator = f;
        mLevel = level;
    }

    void lookUp(const char* name, size_t length)
    {
        const Binding* found = nullptr;
        // The first binding with the name wins. A match ends the search even when it proves
        // unusable below; the built-in of that name is then not tried.
        for (int i = 0; i < mCount && !found; ++i) {
            if (mBindings[i].name && compareName(mBindings[i].name, name, length) == 0)
                found = &mBindings[i];
        }
        if (!found) {
            int lo = 0, hi = kBuiltinCount - 1;
            while (lo <= hi && !found) {
                const int mid = (lo + hi) / 2;
                const int c = compareName(kBuiltins[mid].name, name, length);
                if (c == 0)
                    found = &kBuiltins[mid];
                else if (c < 0)
                    lo = mid + 1;
                else
                    hi = mid - 1;
            }
        }
        if (found && baseKind(found->kind) == Variable && found->variable) {
            mTok = Tok::Var;
            mVariable = found->variable;
        } else if (found && isFunctionKind(found->kind) && found->function) {
            mTok = Tok::Func;
            mFunction = *found;
        } else {
            mTok = Tok::Error;
        }
    }

    double readNumber()
    {
        const char* t = mText;
        bool negative = false;
        if (t[mPos] == '-') {
            negative = true;
            ++mPos;
        }
        // Runs longer than 19 digits: the integer part keeps its magnitude, later fraction digits are dropped.
        uint64_t integer = 0;
        double scale = 1;
        int integerDigits = 0;
        while (t[mPos] >= '0' && t[mPos] <= '9') {
            // Nineteen digits fit in 64 bits whatever they are; from the twentieth on, each digit
            // only multiplies the scale by ten.
            if (integerDigits < 19)
                integer = integer * 10 + uint64_t(t[mPos] - '0');
            else
                scale *= 10;
            ++integerDigits;
            ++mPos;
        }
        double value = double(integer) * scale;
        if (t[mPos] == '.') {
            ++mPos;
            uint64_t fraction = 0;
            int n = 0;
            while (t[mPos] >= '0' && t[mPos] <= '9') {
                if (n < 19) {
                    fraction = fraction * 10 + uint64_t(t[mPos] - '0');
                    ++n;
                }
                ++mPos;
            }
            value += double(fraction) * (n <= 23 ? kNegativePowers[n] : std::pow(10.0, -n));
        }
        if (t[mPos] == 'e' || t[mPos] == 'E') {
            ++mPos;
            bool negativeExponent = false;
            if (t[mPos] == '-') {
                negativeExponent = true;
                ++mPos;
            }
            int exponent = 0;
            while (t[mPos] >= '0' && t[mPos] <= '9') {
                // The cap prevents integer overflow on long exponents and is still far beyond the
                // range of a double, so the power becomes infinity or 0.
                exponent = std::min(exponent * 10 + (t[mPos] - '0'), 100000);
                ++mPos;
            }
            value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
        if (negative)
            value = -value;
        // Literals are rounded to single precision although the arithmetic is double: 0.1 becomes
        // about 0.10000000149, so 1/10 == 0.1 gives 0.
        return double(float(value));
    }

    bool isInfix(Level level) const { return mTok == Tok::Infix && mLevel == level; }

    Node* parseList()
    {
        Node* left = parseComparison();
        while (mTok == Tok::Separator) {
            next();
            left = makeBinary(any(&opComma), left, parseComparisonGuarded(left));
        }
        return left;
    }

    // Parses the right operand; frees left when that throws, so a failed allocation leaks nothing.
    template <class F>
    Node* guarded(Node* left, F parse)
    {
        try {
            return parse();
        } catch (...) {
            release(left);
            throw;
        }
    }
    Node* parseComparisonGuarded(Node* left)
    {
        return guarded(left, [this] { return parseComparison(); });
    }

    // Chained comparisons work on the earlier result: 3 > 2 > 1 becomes 1 > 1 and gives 0.
    Node* parseComparison()
    {
        Node* left = parseSum();
        while (isInfix(Level::Comparison)) {
            // Saved before next(), because reading the right operand can overwrite mOperator.
            const AnyFunction f = mOperator;
            next();
            left = makeBinary(f, left, guarded(left, [this] { return parseSum(); }));
        }
        return left;
    }

    Node* parseSum()
    {
        Node* left = parseProduct();
        while (isInfix(Level::Sum)) {
            const AnyFunction f = mOperator;
            next();
            left = makeBinary(f, left, guarded(left, [this] { return parseProduct(); }));
        }
        return left;
    }

    Node* parseProduct()
    {
        Node* left = parseFactor();
        while (isInfix(Level::Product)) {
            const AnyFunction f = mOperator;
            next();
            left = makeBinary(f, left, guarded(left, [this] { return parseFactor(); }));
        }
        return left;
    }

    // Collects the whole ^ chain, then joins it from the right, since the last power must be
    // computed first: 2^3^2 gives operands 2, 3, 2, then 3^2 = 9, then 2^9 = 512. A lone operand
    // returns before the vector is needed.
    Node* parseFactor()
    {
        Node* first = parsePower();
        if (!isInfix(Level::Power))
            return first;
        std::vector<Node*> operands;
        try {
            operands.push_back(first);
            while (isInfix(Level::Power)) {
                next();
                operands.push_back(parsePower());
            }
        } catch (...) {
            for (Node* n : operands)
                release(n);
            throw;
        }
        // A negation on the first operand is taken around the whole chain.
        bool negated = false;
        if (isNegation(operands[0])) {
            Node* bare = operands[0]->args[0];
            // Detached first, since release frees children and would take the bare operand with
            // the sign node.
            operands[0]->args[0] = nullptr;
            release(operands[0]);
            operands[0] = bare;
            negated = true;
        }
        size_t i = operands.size() - 1;
        Node* acc = operands[i];
        try {
            while (i > 0) {
                --i;
                Node* left = operands[i];
                // makeBinary now owns left and frees it on failure; the handler below must release
                // only the operands before i.
                operands[i] = nullptr;
                acc = makeBinary(any(&opPow), left, acc);
            }
        } catch (...) {
            for (size_t j = 0; j < i; ++j)
                release(operands[j]);
            throw;
        }
        return negated ? makeNegation(acc) : acc;
    }

    // Takes the signs in front of an operand. Each minus flips the flag, so --2 is 2. Exponents
    // get their signs here as well: 2^-1 is 0.5.
    Node* parsePower()
    {
        bool negative = false;
        while (isInfix(Level::Sum)) {
            if (mOperator == any(&opSub))
                negative = !negative;
            next();
        }
        Node* base = parseBase();
        return negative ? makeNegation(base) : base;
    }

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d)
            : depth(d)
        {
            ++depth;
        }
        ~DepthGuard() { --depth; }
    };

    Node* parseBase()
    {
        // Parentheses and call arguments come back here through the other parse methods, so this
        // one counter sees each nesting level.
        DepthGuard guard(mDepth);
        if (mDepth > kMaxDepth)
            return fail();
        switch (mTok) {
        case Tok::Number: {
            Node* n = makeConstant(mNumber);
            next();
            return n;
        }
        case Tok::Var: {
            Node* n = make(Variable);
            n->variable = mVariable;
            next();
            return n;
        }
        case Tok::Open: {
            next();
            Node* inner = parseList();
            if (mTok != Tok::Close) {
                release(inner);
                return fail();
            }
            next();
            return inner;
        }
        case Tok::Func: return parseCall();
        default: return fail();
        }
    }

    Node* parseCall()
    {
        // Copied because parsing the arguments can overwrite mFunction: in pow(sin(x), 2) the
        // inner sin replaces pow there.
        const Binding binding = mFunction;
        const int arity = arityOf(binding.kind);
        Node* n = make(binding.kind);
        n->function = binding.function;
        if (baseKind(binding.kind) >= Closure0)
            n->context = binding.context;
        next();
        try {
            if (arity == 0) {
                if (mTok == Tok::Open) {
                    next();
                    if (mTok != Tok::Close) {
                        release(n);
                        return fail();
                    }
                    next();
                }
                return n;
            }
            if (arity == 1) {
                // Takes one signed operand, parentheses optional, and no ^ chain: sin x^2 is
                // therefore (sin x)^2, and sin x * 2 doubles the sine.
                n->args[0] = parsePower();
                return n;
            }
            if (mTok != Tok::Open) {
                release(n);
                return fail();
            }
            next();
            for (int i = 0; i < arity; ++i) {
                if (i > 0) {
                    if (mTok != Tok::Separator) {
                        release(n);
                        return fail();
                    }
                    next();
                }
                // Arguments are sums, so a comparison needs its own parentheses: select((x < 1),
                // 2, 3). Parsing a list here would take the first comma as the comma operator.
                n->args[i] = parseSum();
            }
            if (mTok != Tok::Close) {
                release(n);
                return fail();
            }
            next();
            return n;
        } catch (...) {
            release(n);
            throw;
        }
    }

    const char* mText;
    const Binding* mBindings;
    int mCount;
    int mPos = 0;
    int mDepth = 0;
    Tok mTok = Tok::End;
    double mNumber = 0;
    const double* mVariable = nullptr;
    Binding mFunction {};
    AnyFunction mOperator = nullptr;
    Level mLevel = Level::Sum;
};

// Works bottom-up. 2 * 3 * x becomes 6 * x, while x * 2 * 3 stays as it is, since x sits inside
// the left product. A function without Pure stops the descent: it is not called at compile time
// and its arguments stay unfolded.
void fold(Node* n)
{
    if (!n || !(n->kind & Pure) || !isFunctionKind(n->kind))
        return;
    const int arity = arityOf(n->kind);
    // Stays true for a pure function without arguments, so pi becomes a constant.
    bool allConstant = true;
    for (int i = 0; i < arity; ++i) {
        fold(n->args[i]);
        if (!n->args[i] || n->args[i]->kind != Constant)
            allConstant = false;
    }
    if (!allConstant)
        return;
    const double v = evaluate(n);
    for (int i = 0; i < arity; ++i) {
        release(n->args[i]);
        n->args[i] = nullptr;
    }
    // The same node becomes the constant, so the parent's pointer stays valid. The new kind also
    // drops Pure, which the parent's test for exactly Constant needs.
    n->kind = Constant;
    n->value = v;
    n->function = nullptr;
    n->context = nullptr;
}

} // namespace

// Syntax errors and running out of memory both end as null with a position of at least 1. On
// success the caller owns the tree.
Node* compile(const char* expression, const Binding* bindings, int count, int* errorPosition)
{
    Parser parser(expression, bindings, count);
    Node* root = nullptr;
    try {
        root = parser.run();
    } catch (const std::bad_alloc&) {
        root = nullptr;
    }
    if (!root) {
        if (errorPosition)
            *errorPosition = parser.position();
        return nullptr;
    }
    fold(root);
    if (errorPosition)
        *errorPosition = 0;
    return root;
}

// Recurses over the tree and computes all arguments, left to right, before calling the node's
// function. The local array of seven matches the largest arity a kind can express.
double evaluate(const Node* n)
{
    if (!n)
        return kNaN;
    const int32_t kind = baseKind(n->kind);
    if (kind == Constant)
        return n->value;
    if (kind == Variable)
        return *n->variable;
    if (!isFunctionKind(kind))
        return kNaN;
    const int arity = arityOf(kind);
    double a[7];
    for (int i = 0; i < arity; ++i)
        a[i] = evaluate(n->args[i]);
    const AnyFunction f = n->function;
    // The kind alone fixes the pointer type: fnPow has base kind 10, below 16, and arity 2, so it
    // is called as F2.
    if (kind < Closure0) {
        switch (arity) {
        case 0: return reinterpret_cast<F0>(f)();
        case 1: return reinterpret_cast<F1>(f)(a[0]);
        case 2: return reinterpret_cast<F2>(f)(a[0], a[1]);
        case 3: return reinterpret_cast<F3>(f)(a[0], a[1], a[2]);
        case 4: return reinterpret_cast<F4>(f)(a[0], a[1], a[2], a[3]);
        case 5: return reinterpret_cast<F5>(f)(a[0], a[1], a[2], a[3], a[4]);
        case 6: return reinterpret_cast<F6>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
        default: return reinterpret_cast<F7>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        }
    }
    void* c = n->context;
    switch (arity) {
    case 0: return reinterpret_cast<C0>(f)(c);
    case 1: return reinterpret_cast<C1>(f)(c, a[0]);
    case 2: return reinterpret_cast<C2>(f)(c, a[0], a[1]);
    case 3: return reinterpret_cast<C3>(f)(c, a[0], a[1], a[2]);
    case 4: return reinterpret_cast<C4>(f)(c, a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<C5>(f)(c, a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<C6>(f)(c, a[0], a[1], a[2], a[3], a[4], a[5]);
    default: return reinterpret_cast<C7>(f)(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    }
}

// Frees children before their parent. A subtree must hang from only one parent, or it would be
// freed twice.
void release(Node* n)
{
    if (!n)
        return;
    for (Node* child : n->args)
        release(child);
    delete n;
}

} // namespace KT_Formula
