/*
 * Checks the formula compiler and evaluator by compiling short texts, evaluating the resulting
 * tree and comparing values, error positions and call counts. Compiled ties a tree to a scope, and
 * valueOf wraps it for texts without bindings. The binding tests keep the tree and change the
 * bound variables between evaluations, which separates work done while compiling from work done
 * while evaluating.
 */
#include "KT_Formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace KT_Formula;

// Owns the tree and hands node to release even when compiling gave null. Don't copy it: both
// copies would release the same node.
struct Compiled {
    int error = -1; // before node: compile writes it
    Node* node = nullptr;
    Compiled(const char* text, const Binding* bindings = nullptr, int count = 0)
        : node(compile(text, bindings, count, &error))
    {
    }
    ~Compiled() { release(node); }
};

double valueOf(const char* text)
{
    Compiled c(text);
    EXPECT_NE(c.node, nullptr) << text << " failed at " << c.error;
    // NaN fails the value comparisons as well, so a text that does not compile is reported and the
    // remaining rows still run.
    return c.node ? evaluate(c.node) : std::numeric_limits<double>::quiet_NaN();
}

TEST(KT_Formula, EvaluatesTheGrammarAndBuiltIns)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Rows chosen to tell groupings apart: 2^3^2 is 512 because it reads as 2^(3^2), and "sin 2*3"
    // is sin(2)*3 because a call without parentheses takes just the next operand. An exponent
    // takes no sign, so 1e+5 is 1 plus 5. Halves round upwards, giving -2 for -2.5 and 3 for 2.5.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        { "1,2", 2 },
        { "1+2<3*4", 1 },
        { "1 < 2 == 1", 1 },
        { "5 % 3", 2 },
        { "-5 % 3", -2 },
        { "2^3^2", 512 },
        { "-2^2", -4 },
        { "(-2)^2", -4 },
        { "2^-1", 0.5 },
        { "--2", 2 },
        { "e", 2.718281828459045 },
        { "e()", 2.718281828459045 },
        { "pi", 3.141592653589793 },
        { "sign(0)", 1 },
        { "round(-2.5)", -2 },
        { "round(2.5)", 3 },
        { "frac(-1.25)", 0.75 },
        { "lin_db(0)", -150 },
        { "lin_db(-1)", -150 },
        { "lin_db(1)", 0 },
        { "fac(20)", 2432902008176640000.0 },
        { "fac(21)", inf },
        { "fac(3.7)", 6 },
        { "fac(0)", 1 },
        { "ncr(5,2)", 10 },
        { "npr(5,2)", 20 },
        { "1e+5", 6 },
        { "1e5", 100000 },
        { "2e", 2 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "abs -3", 3 },
        { "sin 2*3", std::sin(2.0) * 3 },
        { "select((1 > 0), 1, 2)", 1 },
        { "select(0, 1, 2)", 2 },
        { "atan2(1, 0)", M_PI / 2 },
        { "log(e)", 1 },
        { "db_lin(20)", std::exp(20 * 0.11512925464970228) },
        { "3 != 3", 0 },
    };
    for (const auto& c : cases) {
        const double v = valueOf(c.text);
        // Infinity needs exact comparison, since infinity minus infinity is NaN and a tolerance
        // scaled by infinity would check nothing.
        if (std::isinf(c.expected))
            EXPECT_EQ(v, c.expected) << c.text;
        else
            EXPECT_NEAR(v, c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.text;
    }
    EXPECT_TRUE(std::isnan(valueOf("ncr(2,5)")));
    EXPECT_TRUE(std::isnan(valueOf("fac(-1)")));
    // Literals are rounded to single precision.
    EXPECT_EQ(valueOf("0.1"), double(0.1f));
    // Widened to double, 0.1f is about 0.1000000015, so the two checks cannot both hold by
    // accident.
    EXPECT_NE(valueOf("0.1"), 0.1);
}

TEST(KT_Formula, ReportsWhereCompilingStopped)
{
    // Positions count from 1: "pow(2)" stops at its closing parenthesis, the 6th character. "1+"
    // reports 2, its last character, not the one past it.
    const struct {
        const char* text;
        int position; // 0: only check that compiling fails
    } cases[] = {
        { "", 1 },     { "   ", 1 },          { "1+", 2 },        { "2x", 2 },      { "Sin(1)", 1 },
        { "pow(2)", 6 }, { "pow(1,2,3)", 0 }, { "pi(1)", 0 },     { "1 2", 0 },     { "(1", 0 },
        { "1)", 0 },   { "a = 1", 0 },        { "!1", 0 },        { "select(1 > 0, 1, 2)", 0 },
        { "sin", 0 },  { "#", 1 },
    };
    for (const auto& c : cases) {
        Compiled compiled(c.text);
        EXPECT_EQ(compiled.node, nullptr) << c.text;
        if (c.position)
            EXPECT_EQ(compiled.error, c.position) << c.text;
        else
            EXPECT_GE(compiled.error, 1) << c.text;
    }
}

// Multiplies by whatever double context points to, so changing that double between evaluations
// changes the result.
double twice(void* context, double v) { return *static_cast<double*>(context) * v; }
double constantSeven() { return 7; }

TEST(KT_Formula, BindingsAreReadAtEveryEvaluationAndShadowBuiltIns)
{
    double x = 2;
    double factor = 3;
    // The bindings hold the addresses of x and factor, so both have to outlive the evaluations
    // below.
    const Binding bindings[] = {
        bindVariable("x", &x),
        bindFunction("scale", &twice, Closure0 + 1, &factor),
        bindFunction("e", &constantSeven, Function0), // shadows the built-in constant
        bindVariable("Upper", &x), // never matches: identifiers are lower case
    };
    Compiled c("x*2 + scale x + e", bindings, 4);
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(evaluate(c.node), 2 * 2 + 3 * 2 + 7);
    x = 5;
    factor = 10;
    // Same tree, new values: 10 + 50 + 7 = 67, after 4 + 6 + 7 = 17 before.
    EXPECT_EQ(evaluate(c.node), 5 * 2 + 10 * 5 + 7);
    Compiled upper("Upper", bindings, 4);
    EXPECT_EQ(upper.node, nullptr);
}

int calls = 0;
double counted(double v)
{
    ++calls;
    return v;
}

TEST(KT_Formula, FoldsOnlyPureNodes)
{
    double x = 1;
    // Both names call the same function, so the Pure flag alone accounts for the difference in
    // calls.
    const Binding bindings[] = { bindVariable("x", &x), bindFunction("impure", &counted, Function0 + 1),
                                 bindFunction("pure", &counted, (Function0 + 1) | Pure) };
    calls = 0;
    Compiled c("sin(pi/2) + impure(2) + pure(3) + x", bindings, 3);
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(calls, 1); // pure(3) folded at compile time
    EXPECT_DOUBLE_EQ(evaluate(c.node), 1 + 2 + 3 + 1);
    EXPECT_EQ(calls, 2); // impure runs at every evaluation, the folded call never again
}

TEST(KT_Formula, DeepNestingCompilesOrFailsCleanly)
{
    // 511 nested parentheses compile and 5000 are refused. A run of 10000 minus signs still
    // compiles, and being even in number it cancels to 1, whereas 3000 chained calls are refused.
    std::string deep = std::string(511, '(') + "1" + std::string(511, ')');
    EXPECT_EQ(valueOf(deep.c_str()), 1);
    std::string tooDeep = std::string(5000, '(') + "1" + std::string(5000, ')');
    Compiled c(tooDeep.c_str());
    EXPECT_EQ(c.node, nullptr);
    std::string signs = std::string(10000, '-') + "1";
    EXPECT_EQ(valueOf(signs.c_str()), 1);
    std::string calls = "";
    for (int i = 0; i < 3000; ++i)
        calls += "abs ";
    calls += "1";
    Compiled chain(calls.c_str());
    EXPECT_EQ(chain.node, nullptr);
}

} // namespace
