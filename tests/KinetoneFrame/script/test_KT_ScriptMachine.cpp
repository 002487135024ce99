/*
 * Tests the script machine at its edges: integer and float arithmetic, the opcode table, the code
 * dump, the capacities of code, variables and arrays, and the release. Scripts go through run,
 * whose result is 0 or a negative code, and f and i read the variables afterwards. Variables live
 * on from one run to the next until fresh() or a release, and the capacity tests build on that to
 * fill a store in steps. Errors and releases are reported in the log, so a LogCapture has to exist
 * before the call whose lines are wanted.
 */
#include "ScriptFixture.h"

#include <limits>

class MachineTest : public ScriptTest {};

TEST_F(MachineTest, IntegerEdgeCasesNeverTrap)
{
    struct Case {
        const char* script;
        int expected;
    };
    // Integer results wrap at 32 bits: 65536 * 65536 is 2^32, whose low 32 bits are 0. The
    // smallest int is written as 0 - 2147483647 - 1, because 2147483648 does not fit an int.
    // Dividing it by -1 would overflow and can trap on the processor, so the machine has to handle
    // that case itself, as it does division by zero. A float turned into an int stops at the
    // limits, and NaN becomes 0, so adding it to 3 leaves 3.
    const Case cases[] = {
        {"int z = 0; int r = 7 / z;", 0},
        {"int m = 0 - 2147483647 - 1; int r = m / -1;", std::numeric_limits<int>::min()},
        {"int m = 2147483647; int r = m + 1;", std::numeric_limits<int>::min()},
        {"int m = 0 - 2147483647 - 1; int r = m - 1;", std::numeric_limits<int>::max()},
        {"int m = 65536; int r = m * m;", 0},
        {"int m = 0 - 2147483647 - 1; int r = -m;", std::numeric_limits<int>::min()},
        {"int m = 2147483647; m++; int r = m;", std::numeric_limits<int>::min()},
        {"int r = -1 << 31;", std::numeric_limits<int>::min()},
        {"int r = 1 / 0.5;", 0}, // the float divisor truncates to 0
        {"int r = 1.0e9;", 1},   // "e" ends the number: no exponents
        {"float big = 1; int k; for (k = 0; k < 40; k++) big = big * 10; int r = big;", std::numeric_limits<int>::max()},
        {"float n = 0.0 / 0; int r = n;", 0},
        {"float n = -1.0 / 0; int r = n;", std::numeric_limits<int>::min()},
        {"float n = 0.0 / 0; int r = 3; r += n;", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fresh();
        run(c.script);
        EXPECT_EQ(i("r"), c.expected);
    }
}

TEST_F(MachineTest, FloatDivisionAndNaNFollowIEEE)
{
    // One float operand makes the division a float one, so the rule that an integer division by
    // zero gives 0 does not apply. max has to pass on a NaN in its second place, where std::fmax
    // would return 1.
    ASSERT_EQ(run("float inf = 1.0 / 0; float n = 0.0 / 0; float m = max(1, n);"), 0);
    EXPECT_TRUE(std::isinf(f("inf")));
    EXPECT_TRUE(std::isnan(f("m")));
}

TEST_F(MachineTest, OpcodeTableRowsAreNumberedAndNamed)
{
    const KTM_OpcodeInfo* t = KT_MachineCompiler::opcodeTable();
    // Row k describes opcode k, so an opcode can serve as the index into the table. There are 174
    // rows, and a row with opcode -1 marks the end; a new opcode changes both numbers here.
    for (int k = 0; k < 174; ++k) {
        EXPECT_EQ(t[k].opcode, k);
        EXPECT_NE(t[k].name[0], 0) << k;
        EXPECT_NE(t[k].handler, nullptr) << k;
    }
    EXPECT_EQ(t[174].opcode, -1);
    // Single rows are pinned by name and precedence, which catches rows that were swapped and then
    // renumbered.
    EXPECT_STREQ(t[50].name, "i mod i");
    EXPECT_STREQ(t[140].name, "i *= f");
    EXPECT_EQ(t[125].precedence, 12);
    EXPECT_EQ(t[41].precedence, 5);
    EXPECT_EQ(t[57].precedence, 6);
}

TEST_F(MachineTest, CodeDumpShowsBranchesAndEndsOfLine)
{
    // The literals 0 and 2 are integers and y is a float, so the dump shows the mixed assignment "
    // f = i ".
    const std::string log = runLogged("float y = 0; if (y > 1) y = 2;");
    EXPECT_NE(log.find(":\t eol\n"), std::string::npos);
    EXPECT_NE(log.find("branch not equal/false"), std::string::npos);
    EXPECT_NE(log.find(" f = i "), std::string::npos);
}

TEST_F(MachineTest, CodeArrayFullIsACompileError)
{
    // v is declared once in a block of its own, so the repeated text consists of assignments
    // alone.
    ASSERT_EQ(run("float v = 0;"), 0);
    std::string text;
    for (int k = 0; k < 2000; ++k)
        text += "v = 1 + 2 * 3 - 4; ";
    int rc = 0;
    // Stops at the first error or after ten blocks, which is 20000 statements. If no limit is met,
    // rc stays 0 and the test fails instead of going on.
    for (int block = 0; block < 10 && rc == 0; ++block)
        rc = run(text);
    EXPECT_EQ(rc, KT_MachineCompiler::kErrCodeFull);
    EXPECT_LE(machine->mCodeLength, KT_MachineCompiler::kCodeSize - 2);
}

TEST_F(MachineTest, VariableStoreCapacityAndRedeclaration)
{
    // Asking for an existing name with the same type gives back the same variable; asking with the
    // other type gives null and a log line.
    KT_ScriptVariable* a = machine->createVariable("same", 0, 0);
    EXPECT_EQ(machine->createVariable("same", 0, 0), a);
    {
        LogCapture capture;
        EXPECT_EQ(machine->createVariable("same", 1, 0), nullptr);
        EXPECT_NE(capture.take().find("ERROR can't redeclare variable same\n"), std::string::npos);
    }
    // "same" already takes one place, so these 255 bring the store to 256, and the next variable
    // is refused.
    for (int k = 1; k < 256; ++k)
        ASSERT_NE(machine->createVariable(("f" + std::to_string(k)).c_str(), 0, 0), nullptr);
    LogCapture capture;
    EXPECT_EQ(machine->createVariable("oneTooMany", 0, 0), nullptr);
    EXPECT_NE(capture.take().find("OUT OF MEMORY ERROR: can't create float oneTooMany\n"), std::string::npos);
}

TEST_F(MachineTest, AnArrayPastTheLongestIsRefusedAsWhenMemoryRunsOut)
{
    constexpr int kLongest = KT_MachineCompiler::kMaxArrayLength;
    const std::string longest = std::to_string(kLongest), last = std::to_string(kLongest - 1);
    // At the bound an array of either kind is made and holds its last element.
    ASSERT_EQ(run("float f1[" + longest + "]; int i1[" + longest + "]; f1[" + last + "] = 2.5; i1[" + last + "] = 7;"),
              0);
    EXPECT_FLOAT_EQ(f("f1", kLongest - 1), 2.5f);
    EXPECT_EQ(i("i1", kLongest - 1), 7);

    // One element more, or the longest a declaration can ask for: the allocation failure's line, and nothing of
    // the block runs.
    struct Case {
        const char* kind;
        int length;
    };
    const Case cases[] = {{"float", kLongest + 1}, {"int", kLongest + 1}, {"float", 99999999}, {"int", 99999999}};
    for (const Case& c : cases) {
        const std::string length = std::to_string(c.length);
        SCOPED_TRACE(std::string(c.kind) + " " + length);
        LogCapture capture;
        // The declaration fails the whole block. f1 still exists from the first run, and its
        // element 0 has to stay 0, because the assignment behind the declaration may not run.
        ASSERT_EQ(run(std::string(c.kind) + " big[" + length + "]; f1[0] = 1;"), -15);
        const std::string log = capture.take();
        EXPECT_NE(log.find("OUT OF MEMORY ERROR: can't create " + std::string(c.kind) + " array big[ " + length +
                           " ]\n"),
                  std::string::npos)
            << log;
        // A refused array leaves no variable behind under its name.
        EXPECT_EQ(machine->findVariable("big", 3), nullptr);
        EXPECT_FLOAT_EQ(f("f1", 0), 0.0f);
    }
    // The next block runs as before.
    ASSERT_EQ(run("f1[0] = 1;"), 0);
    EXPECT_FLOAT_EQ(f("f1", 0), 1.0f);
    LogCapture dump; // the release logs every element
    fresh();
}

TEST_F(MachineTest, ArraysTogetherStopAtTheirTotalLength)
{
    constexpr int kLongest = KT_MachineCompiler::kMaxArrayLength;
    // The sums below count on the total being four of the longest arrays; with another ratio the
    // test does not compile.
    static_assert(KT_MachineCompiler::kMaxArrayElements == 4 * kLongest);
    const std::string longest = std::to_string(kLongest);
    // Four of the longest arrays of both kinds, less one element.
    ASSERT_EQ(run("float a[" + longest + "]; int b[" + longest + "]; float c[" + longest + "]; int d[" +
                  std::to_string(kLongest - 1) + "]; a[0] = 1; d[" + std::to_string(kLongest - 2) + "] = 4;"),
              0);
    {
        LogCapture capture;
        // All but one element of the total is used, so an array of two does not fit. The refusal
        // must not use anything up: g then takes the last element, and after it even h with a
        // single element is refused.
        ASSERT_EQ(run("int e[2];"), -15); // one element past the bound
        EXPECT_NE(capture.take().find("OUT OF MEMORY ERROR: can't create int array e[ 2 ]\n"), std::string::npos);
    }
    ASSERT_EQ(run("float g[1]; g[0] = 3;"), 0); // the element left
    {
        LogCapture capture;
        ASSERT_EQ(run("float h[1];"), -15);
        EXPECT_NE(capture.take().find("OUT OF MEMORY ERROR: can't create float array h[ 1 ]\n"), std::string::npos);
    }
    // The arrays made before keep their storage and values.
    EXPECT_FLOAT_EQ(f("a", 0), 1.0f);
    EXPECT_EQ(i("d", kLongest - 2), 4);
    EXPECT_FLOAT_EQ(f("g", 0), 3.0f);

    // A new preset text has the whole bound again.
    LogCapture dump; // the release logs every element
    fresh();
    // Four full arrays match the total exactly, one element more than the first block of this test
    // took.
    EXPECT_EQ(
        run("float a[" + longest + "]; int b[" + longest + "]; float c[" + longest + "]; int d[" + longest + "];"), 0);
    fresh();
}

TEST_F(MachineTest, ReleaseDumpsVariablesAndEmptiesTheKeywordManager)
{
    ASSERT_EQ(run("float ab = 1.5; int c = 2; float arr[2] = {1, 2}; float f(float x) { return x; }"), 0);
    // Capturing starts after the run, so the log holds the lines of the release and none from
    // compiling.
    LogCapture capture;
    machine->releaseVariables();
    const std::string log = capture.take();
    EXPECT_NE(log.find("c = 2\n"), std::string::npos);
    EXPECT_NE(log.find("ab = 1.50\n"), std::string::npos);
    EXPECT_NE(log.find("arr[  1 ] = 2.00\n"), std::string::npos) << log;
    EXPECT_LT(log.find("c = 2\n"), log.find("ab = 1.50\n")); // short names first
    // The block declared a function as well, yet after the release both chains of the keyword
    // manager have to be empty.
    EXPECT_EQ(keywords->functionChain(), nullptr);
    EXPECT_EQ(keywords->accessorChain(), nullptr);
}
