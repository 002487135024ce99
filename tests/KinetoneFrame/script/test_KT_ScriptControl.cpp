/*
 * Checks how scripts branch, loop and call functions, and how the machine ends scripts that would
 * run forever. Results are read from the variables a block leaves behind, and limits are
 * recognised by their log messages. Reaching a limit is not a compile error: the result stays 0
 * and the values computed so far remain readable.
 */
#include "ScriptFixture.h"

class ControlTest : public ScriptTest {};

TEST_F(ControlTest, IfElseAndLoopsGiveTheirResults)
{
    // In the row that gives 12, m goes 1, 2, then 10 + 1 = 11, then 12, because the addition runs
    // on every pass. A break leaves the innermost loop only, so the nested loops add 1 in each of
    // three outer passes. The last row checks x alone, since the conditional operator is merely
    // logged.
    expectFloats({
        {"float x = 0; float y; if (x > 0) y = 1; else y = 2;", "y", 2.0f},
        {"float x = 1; float y; if (x > 0) y = 1; else y = 2;", "y", 1.0f},
        {"float x = 1; float y = 5; if ((x > 1)) y = 1;", "y", 5.0f},
        {"float y = 0; if (1) { y = y + 1; y = y + 2; }", "y", 3.0f},
        {"float y = 0; int k; for (k = 0; k < 5; k++) y = y + k;", "y", 10.0f},
        // The statement after an if belongs to the loop body.
        {"int i; float m = 0; for (i = 0; i < 4; i++) if (i == 9) m = 10; m = m + 1;", "m", 4.0f},
        {"int i; float m = 0; for (i = 0; i < 4; i++) if (i == 2) m = 10; m = m + 1;", "m", 12.0f},
        {"float y = 0; for (int j = 0; j < 10; j++) { if (j == 3) break; y = y + 1; }", "y", 3.0f},
        {"float y = 0; int a; int b; for (a = 0; a < 3; a++) { for (b = 0; b < 3; b++) { if (b == 1) break; y = y + 1; } }",
         "y", 3.0f},
        {"float y = 0; for (;;) { y = y + 1; if (y > 4) break; }", "y", 5.0f},
        {"float x = 0.5; float y = x > 0 ? 1 : 2;", "x", 0.5f},
    });
}

TEST_F(ControlTest, UserFunctionsReturnTheirValues)
{
    ASSERT_EQ(run("float f(float x) { return x * 2; } float y = f(3);"), 0);
    EXPECT_FLOAT_EQ(f("y"), 6.0f);
    // A second definition in a later block compiles.
    ASSERT_EQ(run("int g(int x) { if (x > 0) return x; return 0; } int a = g(7); int b = g(-2);"), 0);
    EXPECT_EQ(i("a"), 7);
    EXPECT_EQ(i("b"), 0);
    // Recursion sees its own parameters.
    ASSERT_EQ(run("int fact(int n) { if (n < 2) return 1; return n * fact(n - 1); } int r = fact(6);"), 0);
    EXPECT_EQ(i("r"), 720);
    // A body that ends in an if that is not taken returns the last value, not the code behind it.
    ASSERT_EQ(run("float h(float x) { float t = x + 1; if (x > 100) t = 0; } float z = 1; float w = h(2); z = 5;"), 0);
    EXPECT_FLOAT_EQ(f("z"), 5.0f);
    // Mixed parameters and a caller's live register below the arguments.
    ASSERT_EQ(run("float mix(float pa, int pb, float pc) { return pa * pb + pc; } float m = 2.5 + mix(2, 3, 0.5);"), 0);
    EXPECT_FLOAT_EQ(f("m"), 9.0f);
}

TEST_F(ControlTest, BuiltInFunctions)
{
    struct Case {
        const char* expression;
        float expected;
    };
    // The second argument of clamp is a symmetric limit, so -5 with a limit of 2 gives -2. The
    // root of a negative number gives 0 instead of NaN. paramTest returns its first argument, and
    // integer arguments are accepted where a float function expects floats.
    const Case cases[] = {
        {"abs(-2.5)", 2.5f},       {"atan(1.0)", std::atan(1.0f)}, {"cos(0.0)", 1.0f},
        {"clamp(5.0, 2.0)", 2.0f}, {"clamp(-5.0, 2.0)", -2.0f},    {"ln(1.0)", 0.0f},
        {"log2(8.0)", std::log(8.0f) * 1.4426950f},                  {"log10(100.0)", std::log(100.0f) * 0.43429446f},
        {"max(1.0, 3.0)", 3.0f},   {"min(1.0, 3.0)", 1.0f},        {"pow(2.0, 10.0)", 1024.0f},
        {"pow2(3.0)", 8.0f},       {"sin(0.0)", 0.0f},             {"sqrt(-4.0)", 0.0f},
        {"sqrt(9.0)", 3.0f},       {"tan(0.0)", 0.0f},             {"tanh(0.0)", 0.0f},
        {"paramTest(1.5, 2, 3.5, 4, 5, 6.5)", 1.5f},               {"max(1, 2) + 1", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        fresh();
        ASSERT_EQ(run(std::string("float r = ") + c.expression + ";"), 0);
        EXPECT_FLOAT_EQ(f("r"), c.expected);
    }
    // Runs again with the log captured. Integer parameters print without decimals and float ones
    // with two, so the text shows that each argument arrived with its own type.
    const std::string log = runLogged("float q = paramTest(1.5, 2, 3.5, 4, 5, 6.5);");
    EXPECT_NE(log.find("paramTest( 1.50, 2, 3.50, 4, 5, 6.50 )\n"), std::string::npos) << log;
}

TEST_F(ControlTest, RandDrawsFromTheSharedGeneratorInRange)
{
    // lo starts above the range so that the first draw replaces it. hi is kept 10 too high
    // throughout, starting from 0 + 10, and the check below takes the 10 off again. The upper
    // bound of 4 is exclusive.
    ASSERT_EQ(run("float lo = 10; float hi = 10; float k; for (k = 0; k < 200; k++) { float r = rand(2, 4); "
                  "lo = min(lo, r); hi = max(hi - 10, r) + 10; }"),
              0);
    EXPECT_GE(f("lo"), 2.0f);
    EXPECT_LT(f("hi") - 10.0f, 4.0f);
}

TEST_F(ControlTest, EndlessLoopStopsAtTheChainLimit)
{
    // The step i = i changes nothing, so the condition stays true and only the chain limit ends
    // the loop.
    const std::string log = runLogged("float x = 0; int i; for (i = 0; i < 1; i = i) x = x + 1;");
    EXPECT_EQ(machine->lastResult(), 0);
    EXPECT_NE(log.find("stopped machine after 100000 instruction chains\n"), std::string::npos);
    EXPECT_GT(f("x"), 1000.0f); // the values reached stay
}

TEST_F(ControlTest, EndlessRecursionStopsCleanly)
{
    const std::string log = runLogged("float down(float x) { return down(x + 1); } float y = down(0); float after = 1;");
    EXPECT_EQ(machine->lastResult(), 0);
    EXPECT_NE(log.find("stopped machine: function calls nested deeper than 64\n"), std::string::npos);
    // The limit stops the whole machine and not just the function, so the last assignment does not
    // run and the variable reads 0.
    EXPECT_FLOAT_EQ(f("after"), 0.0f);
    // Wide recursion ends at the chain limit.
    const std::string wide =
        runLogged("int w(int n) { if (n > 20) return 0; return w(n + 1) + w(n + 1); } int q = w(0);");
    // The calls nest about 22 deep, well below 64, but each level doubles them to roughly four
    // million, so the chain limit is reached first and logs a different message.
    EXPECT_NE(wide.find("returning from function after 100000 instruction chains\n"), std::string::npos);
}

// An else must directly follow the statement of its if. In the second script one further statement
// in between is enough to break the link.
TEST_F(ControlTest, ElseAfterIfOnly)
{
    EXPECT_EQ(run("float y = 1; y = 2; else y = 3;"), -58);
    EXPECT_EQ(run("float z; if (1) z = 1; z = 2; else z = 3;"), -58);
}
