/*
 * Runs short script blocks and checks the variables, result codes and log lines they leave behind.
 * A block is compiled as a whole before it runs, so a compile error anywhere in it means that none
 * of its statements take effect. Variables carry over from one block to the next on the same
 * machine, which some tests rely on and the table-driven ones prevent by calling fresh() before
 * each script.
 */
#include "ScriptFixture.h"

#include <cmath>
#include <limits>


class CompilerTest : public ScriptTest {};

TEST_F(CompilerTest, DeclarationsAndOperatorsGiveTheirValues)
{
    // The left operand decides the arithmetic: 7 / 2 is computed in integers and gives 3 even
    // though the target is a float, while 7.0 / 2 gives 3.5. Comparisons give 1 or 0. A right
    // shift keeps the sign, so -16 >> 2 is -4. The last row traces as 2 * 2 + 2 / 2 - 1 = 4 and
    // proves that products and quotients bind tighter than sums.
    expectFloats({
        {"float x = 3; x += 2 * x;", "x", 9.0f},
        {"float x = 1 + 2 * 3;", "x", 7.0f},
        {"float x = (1 + 2) * 3;", "x", 9.0f},
        {"float x = 10 - 4 - 3;", "x", 3.0f},
        {"float x = 3.5; float y = 2 * x;", "y", 6.0f},   // int left operand: computed in ints
        {"float x = 3.5; float y = x * 2;", "y", 7.0f},   // float left operand
        {"float f = 7 / 2;", "f", 3.0f},
        {"float f = 7.0 / 2;", "f", 3.5f},
        {"float x = .5;", "x", 0.5f},
        {"float x = 1.5f;", "x", 1.5f},
        {"float a = 2; float b = -a;", "b", -2.0f},
        {"float b = -3;", "b", -3.0f},
        {"float a = 1; float c = 2; float b = -(a + c);", "b", -3.0f},
        {"float x = 0.5; float y = -sin(x);", "y", -std::sin(0.5f)},
        {"float x = 1 < 2;", "x", 1.0f},
        {"float x = 2 <= 1;", "x", 0.0f},
        {"float x = 3 > 2;", "x", 1.0f},
        {"float x = 2 >= 3;", "x", 0.0f},
        {"float x = 2 == 2;", "x", 1.0f},
        {"float x = 2 != 2;", "x", 0.0f},
        {"float x = 1 << 4;", "x", 16.0f},
        {"float x = -16 >> 2;", "x", -4.0f},
        {"float a = 3; float b = 1; float c = 1; float x = a < b == c;", "x", 0.0f}, // (a < b) == c
        {"float x = 1 + 2 < 4;", "x", 1.0f},
        {"float x = 1; x -= 3;", "x", -2.0f},
        {"float x = 2; x *= 4;", "x", 8.0f},
        {"float x = 9; x /= 2;", "x", 4.5f},
        {"float x = 2; float y = x++;", "y", 2.0f},
        {"float x = 2; float y = x++;", "x", 3.0f},
        {"float x = 2; float y = ++x;", "y", 3.0f},
        {"float x = 2; float y = --x;", "x", 1.0f},
        {"float x = 2; float y = x--;", "x", 1.0f},
        {"float x = 0; float y = !x;", "y", 1.0f},
        {"float x = 5; float y = !x;", "y", 0.0f},
        {"float y = !0.0;", "y", 1.0f},
        {"const float x = 4;", "x", 4.0f},
        {"float x = 2; float y = x * x + x / 2 - 1;", "y", 4.0f},
    });
}

TEST_F(CompilerTest, IntegerOperatorsAndConversions)
{
    struct Case {
        const char* script;
        int expected;
    };
    // Conversion to int and integer division both cut towards zero, so -2.9 gives -2 and -7 / 2
    // gives -3. The shift by 33 acts as a shift by 1 and gives 2. In a * 2.5 the factor becomes 2
    // first, so 6 * 2 = 12 and not 15.
    const Case cases[] = {
        {"int r = 7 / 2;", 3},
        {"int r = -7 / 2;", -3},
        {"int r = 2.9;", 2},
        {"int r = -2.9;", -2},
        {"int a = 5; int r = a++ + a;", 10}, // every operand is loaded before the increment
        {"int a = 5; int r = -a;", -5},
        {"int a = 0; int r = !a;", 1},
        {"int r = 1 << 33;", 2}, // shift count taken modulo 32
        {"int a = 6; a += 2.5;", 8},
        {"int a = 6; int r = a * 2.5;", 12}, // the right operand becomes an int first
        {"int a = 5 % 2;", 2},                // "%" is not an operator: the 2 replaces the 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fresh();
        ASSERT_EQ(run(c.script), 0);
        // Scripts without an "int r" declaration leave their result in a.
        const char* name = std::string(c.script).find("int r") != std::string::npos ? "r" : "a";
        EXPECT_EQ(i(name), c.expected);
    }
}

TEST_F(CompilerTest, ArraysWithInitialisersAndBounds)
{
    // The second array has four elements and two initialisers; the remaining elements are 0. The
    // sum is 2 + 3 = 5.
    ASSERT_EQ(run("float a[3] = { 1, 2, 3 }; int k[4] = {4, 5}; float b = a[1] + a[2];"), 0);
    EXPECT_FLOAT_EQ(f("a", 0), 1.0f);
    EXPECT_FLOAT_EQ(f("a", 2), 3.0f);
    EXPECT_EQ(i("k", 1), 5);
    EXPECT_EQ(i("k", 3), 0);
    EXPECT_FLOAT_EQ(f("b"), 5.0f);

    // Works on the array from the block above. With j = 1, a[1] becomes 2 + 10 = 12 and a[2]
    // becomes 1 * 7 = 7. Indices 5 and -1 are outside, yet the block still compiles and runs to
    // its end.
    ASSERT_EQ(run("int j = 1; a[j] += 10; a[j + 1] = a[0] * 7; float out = a[5]; a[5] = 9; a[-1] = 9;"), 0);
    EXPECT_FLOAT_EQ(f("a", 1), 12.0f);
    EXPECT_FLOAT_EQ(f("a", 2), 7.0f);
    EXPECT_FLOAT_EQ(f("out"), 0.0f); // outside the array: reads 0, writes nothing
    EXPECT_FLOAT_EQ(f("a", 0), 1.0f);
}

TEST_F(CompilerTest, VariablesPersistBetweenBlocks)
{
    ASSERT_EQ(run("float g = 2; int n = 3;"), 0);
    ASSERT_EQ(run("g = g * n;"), 0);
    EXPECT_FLOAT_EQ(f("g"), 6.0f);
    // The inner block can assign the outer g, and the assignment remains after its own variable is
    // gone.
    ASSERT_EQ(run("{ float inner = 4; g = inner; }"), 0);
    EXPECT_FLOAT_EQ(f("g"), 4.0f);
    // The second argument is the length of the name.
    EXPECT_EQ(machine->findVariable("inner", 5), nullptr); // its scope ended
}

TEST_F(CompilerTest, CompileErrorsGiveTheirCodeAndLogLine)
{
    struct Case {
        const char* script;
        int code;
    };
    const Case cases[] = {
        {"x = 1;", -42},
        {"float a[2] = { 1, 2, 3 };", -53},
        {"float a[3], b;", -12},
        {"float x = 1; float y = x + 2f;", -8},
        {"float x = 1.2.3;", -7},
        {"float x; float x;", -3},
        {"float x; x = 1; float y = 2; int q = y float;", -2},
        {"floatx;", 0},
        {"float a[0];", -13},
        {"float a[];", -15},
        {"float a[3;", -51},
        {"float a[123456789];", -51},
        {"const y;", -14},
        {"float x y;", -52},
        {"string s;", -15},
        {"float x = 1; x[1] = 2;", -6},
        {"float x = 1; ] ", -17},
        {"float x = 1; x = x (1);", -21},
        {"float a[2]; float b = a;", -23},
        {"float x = );", -24},
        {"float x = 1 . 2;", -25},
        {"float x = 1 + ;", -47},
        {"float x = + 1;", -30},
        {"float x = * 1;", -32},
        {"float x = / 1;", -33},
        {"float x = 1; 3 += x;", -31},
        {"float x = 1; (x) = 2;", -31},
        {"float x = 1; float y = (x)++;", -29},
        {"{ float x = 1; float y = 2 {", -37},
        {"float x = 1 };", -38},
        {"}", -38},
        {"float x = 1; x = 1, 2;", -39},
        {"float x = (1;2);", -28},
        {"float x = ();", -55},
        {"float x = 1; float y = x !;", -59},
        {"float x = 1; ++float y;", -44},
        {"float x = 1; ++ if (x) x = 2;", -45},
        {"float x = 1; x = 2 if (x) x = 3;", -46},
        {"float x = 1; x = sin(x ?> ", -50},
        {"else x = 1;", -58},
        {"float x = 1; x = sin((x));", -66},
        {"float x = 1; x = nosuch(x);", -63},
        {"float x = max(1);", -67},
        {"float x = sin(1, 2);", -67},
        {"float x = sin();", -67},
        {"float x = Nowhere.Thing;", -68},
        {"break;", -62},
        {"float f(float a) { break; }", -73},
        {"return 1;", -74},
        {"float f(float a) { for (return 1; a < 1; a++) a = 2; }", -75},
        {"float f() { return 1; }", -71},
        {"float f(float a[2]) { return 1; }", -71},
        {"float f(float a, , float b) { return 1; }", -71},
        {"float f(float a) { return a; } float g(float b) { return b; }", -70},
        {"if((1)) x = 1;", -56},
        {"if 1 x = 1;", -56},
        {"float x; x = 1 = 2;", -31},
        {"float x; float y; x = y = 2;", -48},
        {"float x = 1; for (x = 0; x < 3; x = x + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1) x = 2;", -60},
        {"float x = 1; for (x = 0; x < 3; x = x + 1) { break x; }", -61},
        {"float x = 1; x = 1 ?> more", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Needed for the codes to be right: an x left over from an earlier script would let "x =
        // 1;" compile and would turn "float x" into the duplicate error -3.
        fresh();
        const std::string log = runLogged(c.script);
        EXPECT_EQ(machine->lastResult(), c.code);
        // A successful script has no error line to look for.
        if (c.code < 0) {
            EXPECT_NE(log.find("Error in Line 1: Code " + std::to_string(c.code) + "\n"), std::string::npos) << log;
        }
    }
}

TEST_F(CompilerTest, ErrorsReportTheirLineAfterComments)
{
    const std::string log = runLogged("// a comment\n/* two\nlines */ float x = 1;\r\n\nx = ;");
    EXPECT_EQ(machine->lastResult(), -47);
    EXPECT_NE(log.find("Error in Line 5: Code -47\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Commented out 13 chars in line 1!\n"), std::string::npos) << log;
}

TEST_F(CompilerTest, FailedBlockRunsNothingAndLeavesNoFunction)
{
    ASSERT_EQ(run("float x = 1;"), 0);
    // The failure is in the last statement, but x keeps its 1 because the assignment at the front
    // was compiled and not run.
    EXPECT_EQ(run("x = 5; float f(float a) { return a; } x = nosuch(1);"), -63);
    EXPECT_FLOAT_EQ(f("x"), 1.0f);
    EXPECT_EQ(run("x = f(2);"), -63); // the failed block's function is gone
    // The machine needs no reset after a failed block; the next valid one runs as usual.
    ASSERT_EQ(run("x = 3;"), 0);
    EXPECT_FLOAT_EQ(f("x"), 3.0f);
}

TEST_F(CompilerTest, IgnoredCharactersAreLoggedAndSkipped)
{
    // The unsupported characters do not fail the block. For "5 % 2" the sign is dropped and the 2
    // replaces the 5. The declaration of z at the end shows that compiling went on past all of
    // them.
    const std::string log = runLogged("int a = 5 % 2; float q = 1 ? 2; \"s\"; 'c'; float z = 4;");
    EXPECT_EQ(machine->lastResult(), 0);
    EXPECT_EQ(i("a"), 2);
    EXPECT_FLOAT_EQ(f("z"), 4.0f);
    EXPECT_NE(log.find("ERROR: Unknown instruction in Line 1: '%'\n"), std::string::npos);
    EXPECT_NE(log.find("Conditional Operator not yet implemented. Line 1\n"), std::string::npos);
    EXPECT_NE(log.find("oh, a constant integer array"), std::string::npos);
    EXPECT_NE(log.find("oh, an integer constant"), std::string::npos);
}

TEST_F(CompilerTest, BlockEndsAtCloseMarkAndReportsCharactersConsumed)
{
    const char* text = "float x = 2; ?> rest of the preset";
    // The count includes the close mark: 12 characters for the statement, one space and two for
    // the mark.
    EXPECT_EQ(machine->compileAndRun(text, 1, 0), 15);
    EXPECT_FLOAT_EQ(f("x"), 2.0f);
    // A length cuts the text: the close mark beyond it is not seen and the block runs to the cut.
    EXPECT_EQ(machine->compileAndRun("float y = 3; float z = 4;", 1, 12), 12);
    EXPECT_FLOAT_EQ(f("y"), 3.0f);
    // The declaration beyond the cut was not compiled, so the variable does not exist.
    EXPECT_EQ(machine->findVariable("z", 1), nullptr);
}
