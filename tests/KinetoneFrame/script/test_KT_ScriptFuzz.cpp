// The compiler meets preset text from anywhere: no input may crash it, overrun a buffer or run for ever.
#include "ScriptFixture.h"

#include <random>

class ScriptFuzz : public ScriptTest {};

// Where a limit is tested, accepted and refused lengths stand close together: a 32-character name
// is refused and a 31-character one is taken. 100 nested parentheses are refused, while the sum
// with eight open levels compiles.
TEST_F(ScriptFuzz, BoundsAreCompileErrors)
{
    struct Case {
        std::string script;
        int code;
    };
    const Case cases[] = {
        {"float " + std::string(32, 'a') + " = 1;", KT_MachineCompiler::kErrIdentifierTooLong},
        {"float " + std::string(31, 'a') + " = 1;", 0},
        {"float x = " + std::string(200, '1') + ";", KT_MachineCompiler::kErrNumberTooLong},
        {"float x = " + std::string(100, '(') + "1" + std::string(100, ')') + ";", KT_MachineCompiler::kErrNestingTooDeep},
        {std::string(100, '{'), 0},
        {"float x = 1" + std::string(130, '+').substr(0, 0) + [] {
             std::string s;
             // Appends 130 copies of " + 1", so the row's script is one sum of 131 ones, which has
             // to be refused with -34 rather than evaluated.
             for (int k = 0; k < 130; ++k)
                 s += " + 1";
             return s;
         }() + ";", -34},
        {"float x = (1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + 1))))))));", 0},
        {"float x = sin(", KT_MachineCompiler::kErrUnclosed},
        {"float a[200]; a[0] = 1;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 60));
        // Several rows use the names x and a, so each row starts without the variables of the row
        // before.
        fresh();
        EXPECT_EQ(run(c.script), c.code);
    }
    fresh();
    // Forty levels lie below the nesting limit that the row with 100 exceeds, and the 2 has to
    // come out of all of them unchanged.
    ASSERT_EQ(run("float x = " + std::string(40, '(') + "2" + std::string(40, ')') + ";"), 0);
    EXPECT_FLOAT_EQ(f("x"), 2.0f);
}

TEST_F(ScriptFuzz, NastyInputsNeverCrash)
{
    const char* const nasty[] = {
        "", "?>", "?", ";", ";;;;", "}", "{", "{{{{}}}}", "(", ")", "[", "]", "((((", "))))", "[[[[", "]]]]",
        "float", "float ", "float x", "float x =", "float x = ;", "int a[", "int a[5", "int a[5]", "int a[5] =",
        "int a[5] = {", "int a[5] = {1,", "int a[5] = {1,2,3,4,5,6,7}", "float a[2] = {,};", "float a[2] = {};",
        "x++", "++", "--x", "- - - -", "!!!!", "= = =", "a.b", "a.b.", "a..b", ".a", "a[1].", "a[1][2].b",
        "Module[].x", "Global.Parameter[", "Global.Parameter[].id", "for", "for(", "for (;;", "for (;;)",
        "for (;;) break", "for (;;) ;", "if", "if (", "if ()", "if (1)", "if (1) else", "else", "return",
        "return;", "break", "float f(", "float f(float", "float f(float x", "float f(float x)",
        "float f(float x) {", "float f(float x) { return", "int g(int a) { return g(a); } int q = g(1);",
        "float h(float a) { return h(a) + h(a); } float z = h(1);", "sin", "sin(", "sin()", "sin(,)",
        "paramTest(1,2,3,4,5,6,7,8)", "\x01\x02\x7f\x80\xff", "/*", "//", "/* unterminated", "\"", "'", "@#$%^&|~:\\",
        "float x = 1 << 40 >> 50;", "int i = 0 - 2147483647 - 1; i = i / -1; i = i % -1; i = i * i;",
        "float f = 3e38 * 10; int i = f; int j = -f; float n = 0.0/0; int k = n;",
        "float x; x = x = x;", "float q = (((((((((((((((((((((((((((((1)))))))))))))))))))))))))))));",
        "float x = 1; x[x] = 2;", "int a[2]; a = 3;", "int a[2]; float b = sin(a);",
        "$ = 1; _ = 2; float $a = 3;", "float x = .;", "float x = 1.;", "float x = 1..2;", "float x = 1.f;",
        "float x = 12345678901234567890;", "int big = 99999999999;",
    };
    // There is no fresh() in this loop: what one text declares is still there when the next is
    // compiled.
    for (const char* text : nasty) {
        SCOPED_TRACE(text);
        machine->compileAndRun(text, 1, 0);
        // Which code a text gives is left open; the rule is that the result is 0 or negative. "for
        // (;;) ;" and the function g that calls itself have no exit of their own, so getting past
        // them shows that the machine refused or stopped them.
        EXPECT_LE(machine->lastResult(), 0);
        EXPECT_LE(machine->mCodeLength, KT_MachineCompiler::kCodeSize - 2);
    }
}

TEST_F(ScriptFuzz, RandomInputLoopWithFixedSeed)
{
    // The raw output of mt19937 is fixed by the standard, so one seed gives the same texts with
    // any library. A distribution object would not promise that.
    std::mt19937 rng(20240611u);
    static const char* const kPieces[] = {
        "float ", "int ", "const ", "x", "y", "a", "f", "g", "Delay", ".", "[", "]", "(", ")", "{", "}", ";", ",",
        "=", "+", "-", "*", "/", "<", ">", "!", "++", "--", "+=", "==", "<<", "if", "else", "for", "break",
        "return", "sin", "max", "rand", "1", "2.5", ".5", "0", " ", "\n", "//c\n", "/*c*/", "?>", "?", "%", "\"",
        "a[3]", "x = 1;", "float x;", "int a[3] = {1,2,3};", "float f(float q) { return q * 2; }",
    };
    constexpr int kPieceCount = int(sizeof kPieces / sizeof kPieces[0]);
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        const int length = int(rng() % 40);
        for (int k = 0; k < length; ++k) {
            // About one piece in 16 is an arbitrary byte. It may be zero, and then c_str() shows
            // the compiler just the part before it.
            if (rng() % 16 == 0)
                text += char(rng() % 256);
            else
                text += kPieces[rng() % kPieceCount];
        }
        // Rounds 0, 200, 400 and so on start clean; the 199 rounds after each run against whatever
        // earlier texts declared.
        if (round % 200 == 0) {
            fresh();
        }
        machine->compileAndRun(text.c_str(), 1, 0);
        ASSERT_LE(machine->lastResult(), 0) << text;
        ASSERT_LE(machine->mCodeLength, KT_MachineCompiler::kCodeSize - 2);
    }
}
