// The script machine: opcode table, handlers, run loop, built-in functions.
#include "KT_Log.h"
#include "KT_MachineCompiler.h"
#include "KT_NameCell.h"
#include "KT_ScriptMath.h"
#include "KT_FastRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using M = KT_MachineCompiler;
namespace SM = KT_ScriptMath;

namespace {

// Upper bound on the instructions of one chain, so that a loop built from branches cannot hang the
// caller. A branch with offset 0, for example, keeps landing on itself until this limit cuts it.
constexpr int kMaxChainSteps = 1000000;
// Register numbers are wrapped by this mask instead of being range checked, which only works while
// kRegisters is a power of two. If there were 16 registers, number 17 would select register 1.
constexpr int kRegisterMask = M::kRegisters - 1;
// Must equal the row that OpcodeTable names "RTS"; handleJSR compares opcodes with it to find the
// end of a function body.
constexpr uint8_t kOpRTS = 8;

// Does no range check: runChain has checked InstructionPointer before it calls a handler. Handlers
// therefore fetch their instruction first and move the pointer last.
inline KTM_Instruction& cur(M& m) { return m.mCode[m.InstructionPointer]; }
inline float& F(M& m, int r) { return m.mFloatRegisters[r & kRegisterMask]; }
inline int32_t& I(M& m, int r) { return m.mIntRegisters[r & kRegisterMask]; }
// Returns true so that a handler can finish with "return next(m)", which steps by one and keeps
// the chain running. opReturn instead returns false and leaves the pointer on its own instruction.
inline bool next(M& m)
{
    ++m.InstructionPointer;
    return true;
}

// ---- control -------------------------------------------------------------------------------------------
bool opReturn(M&) { return false; }
bool opNop(M& m) { return next(m); }
// The offset counts from the branch itself, not from the instruction after it: at position 10,
// operand 5 leads to 15 and operand -4 to 6. The target is range checked by runChain before the
// next fetch.
bool opBranch(M& m)
{
    m.InstructionPointer += cur(m).operand.i;
    return true;
}
// Conditions are read from the integer registers only, so a float condition has to be moved to an
// integer register first. Every nonzero value counts as true, negative ones too.
bool opBranchTrue(M& m)
{
    if (I(m, cur(m).Register) != 0)
        return opBranch(m);
    return next(m);
}
bool opBranchFalse(M& m)
{
    if (I(m, cur(m).Register) == 0)
        return opBranch(m);
    return next(m);
}

// ---- loads and stores ----------------------------------------------------------------------------------
bool loadF(M& m)
{
    auto& in = cur(m);
    // The slot wraps into the range 0 to kFloatMemory - 1, which needs kFloatMemory to be a power
    // of two. The integer memory and the array numbers below follow the same rule.
    F(m, in.Register) = m.mFloatMemory[in.operand.i & (M::kFloatMemory - 1)];
    return next(m);
}
bool loadI(M& m)
{
    auto& in = cur(m);
    I(m, in.Register) = m.mIntMemory[in.operand.i & (M::kIntMemory - 1)];
    return next(m);
}
// The operand names the array and IndexRegister the integer register that holds the element
// number. A missing array, a negative index or one at or past the length loads 0, and the script
// carries on.
bool loadFElement(M& m)
{
    auto& in = cur(m);
    const int a = in.operand.i & (M::kArrays - 1);
    const int k = I(m, in.IndexRegister);
    F(m, in.Register) = (m.mFloatArrays[a] && k >= 0 && k < m.mFloatArrayLength[a]) ? m.mFloatArrays[a][k] : 0.0f;
    return next(m);
}
bool loadIElement(M& m)
{
    auto& in = cur(m);
    const int a = in.operand.i & (M::kArrays - 1);
    const int k = I(m, in.IndexRegister);
    I(m, in.Register) = (m.mIntArrays[a] && k >= 0 && k < m.mIntArrayLength[a]) ? m.mIntArrays[a][k] : 0;
    return next(m);
}
bool loadFConst(M& m)
{
    auto& in = cur(m);
    F(m, in.Register) = in.operand.f;
    return next(m);
}
bool loadIConst(M& m)
{
    auto& in = cur(m);
    I(m, in.Register) = in.operand.i;
    return next(m);
}
// A component whose indexRegister is negative keeps the index it already has. The others are
// refreshed before each access, because the property object keeps its index between executions
// while the register may have changed. Only the low 16 bits survive: 65537 becomes 1 and -1
// becomes 65535.
void setIndices(M& m, KTM_ObjectProperty& p)
{
    for (int k = 0; k < KTM_ObjectProperty::kComponents; ++k)
        if (p.indexRegister[k] >= 0)
            p.index[k] = uint16_t(uint32_t(I(m, p.indexRegister[k])) & 0xFFFFu);
}
// With no property attached, the target register keeps its old value, unlike the array loads,
// which write 0.
bool loadObjF(M& m)
{
    auto& in = cur(m);
    if (KTM_ObjectProperty* p = in.operand.property) {
        setIndices(m, *p);
        F(m, in.Register) = p->getFloat();
    }
    return next(m);
}
bool loadObjI(M& m)
{
    auto& in = cur(m);
    if (KTM_ObjectProperty* p = in.operand.property) {
        setIndices(m, *p);
        I(m, in.Register) = p->getInt();
    }
    return next(m);
}
bool storeF(M& m)
{
    auto& in = cur(m);
    m.mFloatMemory[in.operand.i & (M::kFloatMemory - 1)] = F(m, in.Register);
    return next(m);
}
bool storeI(M& m)
{
    auto& in = cur(m);
    m.mIntMemory[in.operand.i & (M::kIntMemory - 1)] = I(m, in.Register);
    return next(m);
}
// A store outside the array, or to an array that does not exist, is dropped without a message; the
// array never grows here.
bool storeFElement(M& m)
{
    auto& in = cur(m);
    const int a = in.operand.i & (M::kArrays - 1);
    const int k = I(m, in.IndexRegister);
    if (m.mFloatArrays[a] && k >= 0 && k < m.mFloatArrayLength[a])
        m.mFloatArrays[a][k] = F(m, in.Register);
    return next(m);
}
bool storeIElement(M& m)
{
    auto& in = cur(m);
    const int a = in.operand.i & (M::kArrays - 1);
    const int k = I(m, in.IndexRegister);
    if (m.mIntArrays[a] && k >= 0 && k < m.mIntArrayLength[a])
        m.mIntArrays[a][k] = I(m, in.Register);
    return next(m);
}
bool storeObjF(M& m)
{
    auto& in = cur(m);
    if (KTM_ObjectProperty* p = in.operand.property) {
        setIndices(m, *p);
        p->setFloat(F(m, in.Register));
    }
    return next(m);
}
bool storeObjI(M& m)
{
    auto& in = cur(m);
    if (KTM_ObjectProperty* p = in.operand.property) {
        setIndices(m, *p);
        p->setInt(I(m, in.Register));
    }
    return next(m);
}

// ---- one-operand operations ----------------------------------------------------------------------------
bool incF(M& m) { F(m, cur(m).Register) += 1.0f; return next(m); }
// Integer steps go through the SM helpers, the same ones writeLine uses to fold constants, so a
// value computed while compiling matches the one computed at run time. Keep both sides on the same
// helpers.
bool incI(M& m) { int32_t& r = I(m, cur(m).Register); r = SM::add(r, 1); return next(m); }
bool decF(M& m) { F(m, cur(m).Register) -= 1.0f; return next(m); }
bool decI(M& m) { int32_t& r = I(m, cur(m).Register); r = SM::sub(r, 1); return next(m); }
bool negF(M& m) { float& r = F(m, cur(m).Register); r = -r; return next(m); }
bool negI(M& m) { int32_t& r = I(m, cur(m).Register); r = SM::neg(r); return next(m); }
// Logical not in both types: 1 for zero, else 0.
bool notF(M& m) { float& r = F(m, cur(m).Register); r = (r == 0.0f) ? 1.0f : 0.0f; return next(m); }
bool notI(M& m) { int32_t& r = I(m, cur(m).Register); r = (r == 0) ? 1 : 0; return next(m); }
// Complement needs an integer, so the float makes a round trip through toInt: 5.0 becomes 5, then
// -6, then -6.0.
bool complF(M& m) { float& r = F(m, cur(m).Register); r = float(~SM::toInt(r)); return next(m); }
bool complI(M& m) { int32_t& r = I(m, cur(m).Register); r = ~r; return next(m); }

// ---- moves ---------------------------------------------------------------------------------------------
bool moveFF(M& m) { auto& in = cur(m); F(m, in.Register) = F(m, in.IndexRegister); return next(m); }
bool moveII(M& m) { auto& in = cur(m); I(m, in.Register) = I(m, in.IndexRegister); return next(m); }
// A float has 24 significant bits, so large integers can lose their lowest digits: 16777217
// arrives as 16777216.
bool moveFI(M& m) { auto& in = cur(m); F(m, in.Register) = float(I(m, in.IndexRegister)); return next(m); }
bool moveIF(M& m) { auto& in = cur(m); I(m, in.Register) = SM::toInt(F(m, in.IndexRegister)); return next(m); }

// ---- two-operand operations: four typed variants of each ---------------------------------------------
inline float b2f(bool b) { return b ? 1.0f : 0.0f; }

// Each of these structs gives one operation in a float form f and an integer form i. The handler
// templates below choose the form by the type of the left operand, whose register also takes the
// returned value.
struct OpMul { static float f(float a, float b) { return a * b; } static int32_t i(int32_t a, int32_t b) { return SM::mul(a, b); } };
// Float division by zero follows the usual float rules and gives an infinity or NaN; the integer
// case is left to SM::div.
struct OpDiv { static float f(float a, float b) { return a / b; } static int32_t i(int32_t a, int32_t b) { return SM::div(a, b); } };
// The float form works on the integer conversions of both operands, so its result is a whole
// number. The shifts and bitwise operations below do the same.
struct OpMod { static float f(float a, float b) { return float(SM::mod(SM::toInt(a), SM::toInt(b))); } static int32_t i(int32_t a, int32_t b) { return SM::mod(a, b); } };
struct OpAdd { static float f(float a, float b) { return a + b; } static int32_t i(int32_t a, int32_t b) { return SM::add(a, b); } };
struct OpSub { static float f(float a, float b) { return a - b; } static int32_t i(int32_t a, int32_t b) { return SM::sub(a, b); } };
struct OpShl { static float f(float a, float b) { return float(SM::shiftLeft(SM::toInt(a), SM::toInt(b))); } static int32_t i(int32_t a, int32_t b) { return SM::shiftLeft(a, b); } };
struct OpShr { static float f(float a, float b) { return float(SM::shiftRight(SM::toInt(a), SM::toInt(b))); } static int32_t i(int32_t a, int32_t b) { return SM::shiftRight(a, b); } };
// Comparisons answer in the type of their operands, 1.0 or 0.0 and 1 or 0, so the result can go
// straight into further arithmetic.
struct OpLt { static float f(float a, float b) { return b2f(a < b); } static int32_t i(int32_t a, int32_t b) { return a < b; } };
struct OpLe { static float f(float a, float b) { return b2f(a <= b); } static int32_t i(int32_t a, int32_t b) { return a <= b; } };
struct OpGt { static float f(float a, float b) { return b2f(a > b); } static int32_t i(int32_t a, int32_t b) { return a > b; } };
struct OpGe { static float f(float a, float b) { return b2f(a >= b); } static int32_t i(int32_t a, int32_t b) { return a >= b; } };
struct OpEq { static float f(float a, float b) { return b2f(a == b); } static int32_t i(int32_t a, int32_t b) { return a == b; } };
struct OpNe { static float f(float a, float b) { return b2f(a != b); } static int32_t i(int32_t a, int32_t b) { return a != b; } };
struct OpAnd { static float f(float a, float b) { return float(SM::toInt(a) & SM::toInt(b)); } static int32_t i(int32_t a, int32_t b) { return a & b; } };
struct OpXor { static float f(float a, float b) { return float(SM::toInt(a) ^ SM::toInt(b)); } static int32_t i(int32_t a, int32_t b) { return a ^ b; } };
struct OpOr { static float f(float a, float b) { return float(SM::toInt(a) | SM::toInt(b)); } static int32_t i(int32_t a, int32_t b) { return a | b; } };
// Both operands are already in registers when this runs, so there is no short circuit: a call on
// the right side takes place even when the left side is zero.
struct OpLAnd { static float f(float a, float b) { return b2f(a != 0.0f && b != 0.0f); } static int32_t i(int32_t a, int32_t b) { return a != 0 && b != 0; } };
struct OpLOr { static float f(float a, float b) { return b2f(a != 0.0f || b != 0.0f); } static int32_t i(int32_t a, int32_t b) { return a != 0 || b != 0; } };

// The left register is both operand and destination, the right one is only read. With 5 in
// register 1 and 3 in register 2, opFF<OpSub> leaves 2 in register 1 and 3 in register 2.
template <class Op> bool opFF(M& m) { auto& in = cur(m); float& r = F(m, in.Register); r = Op::f(r, F(m, in.IndexRegister)); return next(m); }
template <class Op> bool opII(M& m) { auto& in = cur(m); int32_t& r = I(m, in.Register); r = Op::i(r, I(m, in.IndexRegister)); return next(m); }
template <class Op> bool opFI(M& m) { auto& in = cur(m); float& r = F(m, in.Register); r = Op::f(r, float(I(m, in.IndexRegister))); return next(m); }
// The right operand is converted before the operation, not the result after it: an integer 7
// divided by 2.5 is divided by toInt(2.5).
template <class Op> bool opIF(M& m) { auto& in = cur(m); int32_t& r = I(m, in.Register); r = Op::i(r, SM::toInt(F(m, in.IndexRegister))); return next(m); }

// ---- chains --------------------------------------------------------------------------------------------
// Runs one chain: handlers follow each other until one returns. A chain that never meets an end (which the
// compiler never produces) is cut after kMaxChainSteps instructions.
void runChain(M& m)
{
    // When opReturn ends the chain, InstructionPointer still stands on that instruction. The loops
    // in run and handleJSR rely on this and add one to reach the next chain.
    for (int steps = 0;; ++steps) {
        // A branch may have led outside the code. Setting mStopped, rather than just returning,
        // also ends the handleJSR loops and the run loop around this chain.
        if (m.InstructionPointer < 0 || m.InstructionPointer >= M::kCodeSize) {
            m.mStopped = true;
            return;
        }
        KTM_Handler h = m.mCode[m.InstructionPointer].handler;
        if (!h || !h(m) || m.mStopped)
            return;
        if (steps >= kMaxChainSteps) {
            debugPrint("stopped machine after an endless chain at %d\n", m.InstructionPointer);
            m.mStopped = true;
            return;
        }
    }
}

// ---- object function call ------------------------------------------------------------------------------
bool callObj(M& m)
{
    // Arguments were placed in consecutive registers, floats from Register on and integers from
    // IndexRegister on. They are copied into the method object, which is then called with the
    // machine.
    auto& in = cur(m);
    KT_AudioObjectMethod* method = in.operand.method;
    if (!method)
        return next(m);
    setIndices(m, *method);
    int fr = in.Register, ir = in.IndexRegister;
    // signatureLength includes the result, hence the minus one. The two register sequences advance
    // separately: kinds F, I, F with Register 2 and IndexRegister 1 read float 2, integer 1 and
    // float 3.
    for (int k = 0; k < method->signatureLength - 1 && k < KT_AudioObjectMethod::kMaxArguments; ++k) {
        const char c = method->argumentKinds[k];
        if (c == 'F')
            method->arguments[k].f = F(m, fr++);
        else if (c == 'I' || c == 'f' || c == 'i')
            method->arguments[k].i = I(m, ir++);
        else
            debugPrint(KT_LogLevel::error, "ERROR: unknown ObjFunc Attribute '%c' on execution\n", c);
    }
    debugPrint("exectuting inst_objectFunc f: %d, i: %d, mode = '%c'\n", int(in.Register), int(in.IndexRegister),
               method->resultKind);
    // The result lands in the first register of its type, where the first argument of that type
    // was. This does no harm, since the arguments have been copied into the method by now.
    if (method->resultKind == 'F')
        F(m, in.Register) = method->callFloat(m);
    else if (method->resultKind == 'I')
        I(m, in.IndexRegister) = method->callInt(m);
    return next(m);
}

// ---- built-in functions --------------------------------------------------------------------------------
template <float (*Fn)(float)> bool builtin1(M& m)
{
    // Argument and result share one register. Fn is a template parameter, so each function gets
    // its own handler of the plain KTM_Handler form and nothing has to be looked up at run time.
    float& r = F(m, cur(m).Register);
    r = Fn(r);
    return next(m);
}
// The std functions are overloaded for several types; these wrappers give the template one
// function with exactly the float signature it needs.
float fnAbs(float x) { return std::fabs(x); }
float fnAtan(float x) { return std::atan(x); }
float fnCos(float x) { return std::cos(x); }
float fnSin(float x) { return std::sin(x); }
float fnTan(float x) { return std::tan(x); }
float fnTanh(float x) { return std::tanh(x); }
float fnLn(float x) { return std::log(x); }
// The factor is 1 / ln 2: for x = 8, 2.0794 * 1.4427 gives 3. As with the other logarithms, 0
// gives minus infinity and a negative x gives NaN.
float fnLog2(float x) { return std::log(x) * 1.4426950f; }
float fnLog10(float x) { return std::log(x) * 0.43429446f; }
float fnPow2(float x) { return std::pow(2.0f, x); }
// Negative input and NaN both fail the comparison and are replaced by 0, so the result is never
// NaN.
float fnSqrt(float x) { return std::sqrt(x > 0.0f ? x : 0.0f); }

template <float (*Fn)(float, float)> bool builtin2(M& m)
{
    // The two arguments sit in neighbouring float registers and the result replaces the first. For
    // pow, 3 in register 2 and 2 in register 3 leave 9 in register 2.
    const int r = cur(m).Register;
    F(m, r) = Fn(F(m, r), F(m, r + 1));
    return next(m);
}
// The range is symmetric around zero: with limit 2, 5 becomes 2 and -5 becomes -2. Since fmin
// ignores a NaN operand, a NaN x comes out as limit.
float fnClamp(float x, float limit) { return std::fmax(-limit, std::fmin(limit, x)); }
float fnMax(float a, float b) { return a > b ? a : b; }
float fnMin(float a, float b) { return a < b ? a : b; }
float fnPow(float a, float b) { return std::pow(a, b); }
// One random draw is scaled to the span from a to b and shifted by a; equal bounds give a.
float fnRand(float a, float b) { return a + (b - a) * KT_FastRandom::next(); }

// Reads its six arguments in the order F, I, F, I, I, F, which shows how both register sequences
// are counted side by side. It writes no register, so the float result is simply the first
// argument.
bool builtinParamTest(M& m)
{
    auto& in = cur(m);
    const int r = in.Register, x = in.IndexRegister;
    debugPrint("paramTest( %.2f, %d, %.2f, %d, %d, %.2f )\n", double(F(m, r)), I(m, x), double(F(m, r + 1)),
               I(m, x + 1), I(m, x + 2), double(F(m, r + 2)));
    return next(m);
}

// In a signature the first letter is the result and the rest are parameters; the number beside it
// is the whole length, so clamp with FFF and 3 takes two floats. The last row, with length 0 and
// no handler, lets the list be walked without a count.
const KTM_FunctionInfo kBuiltins[] = {
    {"abs", "FF", 2, &builtin1<fnAbs>, nullptr},       {"atan", "FF", 2, &builtin1<fnAtan>, nullptr},
    {"cos", "FF", 2, &builtin1<fnCos>, nullptr},       {"clamp", "FFF", 3, &builtin2<fnClamp>, nullptr},
    {"ln", "FF", 2, &builtin1<fnLn>, nullptr},         {"log2", "FF", 2, &builtin1<fnLog2>, nullptr},
    {"log10", "FF", 2, &builtin1<fnLog10>, nullptr},   {"max", "FFF", 3, &builtin2<fnMax>, nullptr},
    {"min", "FFF", 3, &builtin2<fnMin>, nullptr},      {"pow", "FFF", 3, &builtin2<fnPow>, nullptr},
    {"pow2", "FF", 2, &builtin1<fnPow2>, nullptr},     {"rand", "FFF", 3, &builtin2<fnRand>, nullptr},
    {"sin", "FF", 2, &builtin1<fnSin>, nullptr},       {"sqrt", "FF", 2, &builtin1<fnSqrt>, nullptr},
    {"tan", "FF", 2, &builtin1<fnTan>, nullptr},       {"tanh", "FF", 2, &builtin1<fnTanh>, nullptr},
    {"paramTest", "FFIFIIF", 7, &builtinParamTest, nullptr},
    {"", "", 0, nullptr, nullptr},
};

// ---- the opcode table ----------------------------------------------------------------------------------
struct OpcodeTable {
    // The index is the opcode itself, and writeLine reads rows by it directly, so rows cannot be
    // moved or inserted without changing the opcode numbers used elsewhere.
    KTM_OpcodeInfo rows[175];

    // writeLine is driven by these values. Access kinds 1, 3 and 4 load the operand, 2 only
    // reserves a register for it, and 2 and 3 store after the operation; 4 marks increments and
    // decrements, which store as well. Lower levels bind tighter: 4 is prefix, 5 to 12 are
    // two-operand operators, 13 ends an expression.
    void set(int op, int access, int two, int level, KTM_Handler h, const char* name)
    {
        KTM_OpcodeInfo& r = rows[op];
        r.opcode = op;
        r.accessKind = access;
        r.twoOperand = two;
        r.precedence = level;
        r.handler = h;
        copyName(r.name, name);
    }
    // The order float-float, int-int, float-int, int-float is fixed: writeLine adds 0, 1, 2 or 3
    // to the first opcode to select the form. With op 69, an integer compared to a float becomes
    // 72.
    template <class Op> void four(int op, int access, int level, const char* symbol)
    {
        static const char* const kForms[4] = {"f %s f", "i %s i", "f %s i", "i %s f"};
        const KTM_Handler h[4] = {&opFF<Op>, &opII<Op>, &opFI<Op>, &opIF<Op>};
        for (int k = 0; k < 4; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, kForms[k], symbol);
            set(op + k, access, 1, level, h[k], name);
        }
    }
    // Same four forms in the same order as four, but with complete names from the caller, and with
    // access kind 1 and level 5 built in.
    template <class Op> void compact(int op, const char* f0, const char* f1, const char* f2, const char* f3)
    {
        const char* names[4] = {f0, f1, f2, f3};
        const KTM_Handler h[4] = {&opFF<Op>, &opII<Op>, &opFI<Op>, &opIF<Op>};
        for (int k = 0; k < 4; ++k)
            set(op + k, 1, 1, 5, h[k], names[k]);
    }

    OpcodeTable()
    {
        // Clearing first gives the last row, which never goes through set, a null handler and zero
        // fields.
        std::memset(rows, 0, sizeof rows);
        set(0, 1, 0, 2, &opReturn, "end of line");
        set(1, 0, 0, 2, &opReturn, "stop");
        set(2, 0, 0, 2, &opNop, "nop");
        set(3, 0, 0, 2, &opBranch, "Jump");
        set(4, 0, 0, 2, &opBranch, "branch");
        set(5, 0, 0, 2, &opBranchTrue, "branch equal/true");
        set(6, 0, 0, 2, &opBranchFalse, "branch not equal/false");
        set(7, 0, 0, 2, &M::handleJSR, "JSR");
        set(8, 0, 0, 2, &opReturn, "RTS");
        set(9, 1, 0, 3, &loadF, "Load f");
        set(10, 1, 0, 3, &loadI, "Load I");
        set(11, 1, 0, 3, &loadFElement, "Load f[i]");
        set(12, 1, 0, 3, &loadIElement, "Load i[i]");
        set(13, 1, 0, 3, &loadFConst, "Load #f");
        set(14, 1, 0, 3, &loadIConst, "Load #i");
        set(15, 1, 0, 3, &loadObjF, "Load Obj f");
        set(16, 1, 0, 3, &loadObjI, "Load Obj I");
        set(17, 2, 0, 3, &storeF, "Store f");
        set(18, 2, 0, 3, &storeI, "Store i");
        set(19, 2, 0, 3, &storeFElement, "Store f[i]");
        set(20, 2, 0, 3, &storeIElement, "Store i[i]");
        set(21, 2, 0, 3, &storeObjF, "Store Obj f");
        set(22, 2, 0, 3, &storeObjI, "Store Obj i");
        set(23, 1, 0, 13, &opReturn, "ix->ix(result)");
        set(24, 1, 0, 13, &opReturn, "ix->ix(result(ix))");
        set(25, 4, 0, 4, &incF, "++f");
        set(26, 4, 0, 4, &incI, "++i");
        set(27, 4, 0, 4, &decF, "--f");
        set(28, 4, 0, 4, &decI, "--i");
        set(29, 1, 0, 4, &negF, "-f");
        set(30, 1, 0, 4, &negI, "-i");
        set(31, 1, 0, 4, &notF, "!f");
        set(32, 1, 0, 4, &notI, "!i");
        set(33, 1, 0, 4, &complF, "~f");
        set(34, 1, 0, 4, &complI, "~i");
        set(35, 0, 0, 2, &opReturn, "&f[0]->ix");
        set(36, 0, 0, 2, &opReturn, "&i[0]->ix");
        set(37, 0, 0, 2, &moveFF, "f<-f");
        set(38, 0, 0, 2, &moveII, "i<-i");
        set(39, 0, 0, 2, &moveFI, "f<-i");
        set(40, 0, 0, 2, &moveIF, "i<-f");
        compact<OpMul>(41, "f*f", "i*i", "f*i", "i*f");
        compact<OpDiv>(45, "f/f", "i/i", "f/i", "i/f");
        four<OpMod>(49, 1, 5, "mod");
        compact<OpAdd>(53, "f+f", "i+i", "f+i", "i+f");
        // compact has set level 5 as for products; raising sums to 6 makes writeLine finish a * b
        // before it adds. The differences below need the same change.
        for (int k = 53; k < 57; ++k)
            rows[k].precedence = 6;
        compact<OpSub>(57, "f-f", "i-i", "f-i", "i-f");
        for (int k = 57; k < 61; ++k)
            rows[k].precedence = 6;
        four<OpShl>(61, 1, 7, "<<");
        four<OpShr>(65, 1, 7, ">>");
        four<OpLt>(69, 1, 8, "<");
        four<OpLe>(73, 1, 8, "<=");
        four<OpGt>(77, 1, 8, ">");
        four<OpGe>(81, 1, 8, ">=");
        four<OpEq>(85, 1, 8, "==");
        four<OpNe>(89, 1, 8, "!=");
        four<OpAnd>(93, 1, 9, "&");
        four<OpXor>(97, 1, 9, "^");
        four<OpOr>(101, 1, 9, "|");
        four<OpLAnd>(105, 1, 10, "&&");
        four<OpLOr>(109, 1, 10, "||");
        four<OpAdd>(113, 1, 11, "?");
        four<OpAdd>(117, 1, 11, ":");
        // four installed the add handlers in these eight rows; they are replaced so that running
        // one of them ends the chain instead of adding.
        for (int k = 113; k < 121; ++k)
            rows[k].handler = &opReturn;
        set(121, 4, 0, 1, &incF, "f ++");
        set(122, 4, 0, 1, &incI, "i ++");
        set(123, 4, 0, 1, &decF, "f --");
        set(124, 4, 0, 1, &decI, "i --");
        set(125, 2, 1, 12, &moveFF, "f = f");
        set(126, 2, 1, 12, &moveII, "i = i");
        set(127, 2, 1, 12, &moveFI, "f = i");
        set(128, 2, 1, 12, &moveIF, "i = f");
        // The compound assignments reuse the arithmetic handlers. Access kind 3 makes the
        // difference: the left operand is loaded, changed in its register and then stored back,
        // whereas plain assignment, kind 2, skips the load.
        four<OpAdd>(129, 3, 12, "+=");
        four<OpSub>(133, 3, 12, "-=");
        four<OpMul>(137, 3, 12, "*=");
        four<OpDiv>(141, 3, 12, "/=");
        four<OpMod>(145, 3, 12, "mod=");
        four<OpAnd>(149, 3, 12, "&=");
        four<OpOr>(153, 3, 12, "|=");
        four<OpXor>(157, 3, 12, "^=");
        four<OpShl>(161, 3, 12, "<<=");
        four<OpShr>(165, 3, 12, ">>=");
        set(169, 1, 0, 3, &opReturn, "f()");
        set(170, 1, 0, 3, &opReturn, "i()");
        set(171, 1, 0, 3, &callObj, "f callObj()");
        set(172, 1, 0, 3, &callObj, "i callObj()");
        set(173, 0, 0, 0, &opReturn, "done");
        // Opcode -1 closes the table, as the callers of opcodeTable get a pointer without a
        // length.
        rows[174].opcode = -1;
    }
};

} // namespace

// Built once at the first call and kept until the program ends, so the returned pointer may be
// held.
const KTM_OpcodeInfo* KT_MachineCompiler::opcodeTable()
{
    static const OpcodeTable sTable;
    return sTable.rows;
}

const KTM_FunctionInfo* KeyWordMan::builtinFunctions()
{
    return kBuiltins;
}

// Runs a script function inside the handler of the calling instruction: parameters go into their
// variables' memory slots, the body runs chain by chain up to RTS, then the result is delivered
// and the caller's state restored. Nested script calls come back here through runChain, so each
// level has its own saved copies on the native stack.
bool KT_MachineCompiler::handleJSR(KT_MachineCompiler& m)
{
    const int callIndex = m.InstructionPointer;
    const KTM_Instruction& in = m.mCode[callIndex];
    KT_Symbol* s = in.operand.symbol;
    if (!s)
        return next(m);
    // This limit bounds native stack use as well, because every script call nests another
    // handleJSR with its save arrays.
    if (m.mCallDepth >= kMaxCallDepth) {
        debugPrint("stopped machine: function calls nested deeper than %d\n", kMaxCallDepth);
        m.mStopped = true;
        return false;
    }
    const int R = in.Register & kRegisterMask, X = in.IndexRegister & kRegisterMask;
    // The caller's live registers lie below the arguments; the save areas cover the whole register file.
    float savedF[kRegisters];
    int32_t savedI[kRegisters];
    // Only registers below R and X are saved. Those from R and X upwards hold the arguments, which
    // are used up by the call, so the body may overwrite them.
    std::memcpy(savedF, m.mFloatRegisters, sizeof(float) * size_t(R));
    std::memcpy(savedI, m.mIntRegisters, sizeof(int32_t) * size_t(X));

    // signature[0] is the result, so parameter p is described by signature[p + 1].
    const int parameters = std::min(s->signatureLength - 1, KT_Symbol::kMaxParameters);
    for (int p = 0; p < parameters; ++p) {
        const char c = s->signature[p + 1];
        if (c != 'F' && c != 'I')
            debugPrint(KT_LogLevel::error, "ERROR: unknown ObjFunc Attribute '%c' on execution\n", c);
    }
    float savedFloatParams[KT_Symbol::kMaxParameters];
    int32_t savedIntParams[KT_Symbol::kMaxParameters];
    int fr = R, ir = X;
    for (int p = 0; p < parameters; ++p) {
        const KT_ScriptVariable* v = s->parameters[p];
        const char c = s->signature[p + 1];
        if (!v)
            continue;
        if (c == 'I') {
            // A parameter lives in a fixed memory slot, so a recursive call would overwrite the
            // outer call's value. If f(3) calls f(2), the 3 is kept here while the slot holds 2
            // and is put back afterwards.
            savedIntParams[p] = m.mIntMemory[v->slot];
            m.mIntMemory[v->slot] = I(m, ir++);
        } else if (c == 'F') {
            savedFloatParams[p] = m.mFloatMemory[v->slot];
            m.mFloatMemory[v->slot] = F(m, fr++);
        } else {
            debugPrint(KT_LogLevel::error, "ERROR: unknown ObjFunc Attribute '%c' on execution\n", c);
        }
    }

    ++m.mCallDepth;
    m.InstructionPointer = s->codeStart;
    for (;;) {
        if (m.InstructionPointer < 0 || m.InstructionPointer >= kCodeSize)
            break;
        const KTM_Instruction& body = m.mCode[m.InstructionPointer];
        // Tested before running anything, so a body that consists of RTS alone executes no chain.
        if (body.opcode == kOpRTS && body.handler)
            break;
        if (!body.handler) {
            debugPrint(KT_LogLevel::warning, "returning from function after missing callback in %d\n", m.InstructionPointer);
            break;
        }
        runChain(m);
        // The counter is shared with run and all nested calls and is not reset here, so the limit
        // covers the whole run and not each function.
        if (m.mChainCounter++ >= kMaxChains) {
            debugPrint("returning from function after 100000 instruction chains\n");
            m.mStopped = true;
            break;
        }
        if (m.mStopped)
            break;
        // The chain was ended by RTS itself. Leaving before the increment below matters, since
        // stepping past RTS would run into whatever code follows the function.
        if (m.InstructionPointer >= 0 && m.InstructionPointer < kCodeSize &&
            m.mCode[m.InstructionPointer].opcode == kOpRTS)
            break;
        ++m.InstructionPointer;
    }
    --m.mCallDepth;

    // The body leaves its result in register 0 of the matching type. It must be moved to R or X
    // before the registers are restored, because restoring overwrites register 0 whenever R or X
    // is above 0; the target itself lies just outside the restored range.
    const char result = s->signature[0];
    if (result == 'I')
        I(m, X) = m.mIntRegisters[0];
    else if (result == 'F')
        F(m, R) = m.mFloatRegisters[0];
    else
        debugPrint(KT_LogLevel::error, "ERROR: unknown ObjFunc Attribute '%c' on execution\n", result);

    std::memcpy(m.mFloatRegisters, savedF, sizeof(float) * size_t(R));
    std::memcpy(m.mIntRegisters, savedI, sizeof(int32_t) * size_t(X));
    // Restored in reverse order, so that if two parameters share a slot, the value saved first,
    // which is the caller's, is written last.
    for (int p = parameters - 1; p >= 0; --p) {
        const KT_ScriptVariable* v = s->parameters[p];
        if (!v)
            continue;
        if (s->signature[p + 1] == 'I')
            m.mIntMemory[v->slot] = savedIntParams[p];
        else if (s->signature[p + 1] == 'F')
            m.mFloatMemory[v->slot] = savedFloatParams[p];
    }
    // The body moved InstructionPointer, so it is set from the remembered position. Returning true
    // lets the caller's chain go on right after the call, while a stopped machine ends that chain
    // too.
    m.InstructionPointer = callIndex + 1;
    return !m.mStopped;
}

// Executes chains from "from" on until the pointer reaches end. The end is only checked between
// chains, so a chain that starts before it still runs to its own finish. Counters and the stop
// flag are reset, so a stop in an earlier run has no effect on this one.
void KT_MachineCompiler::run(int from, int end)
{
    mChainCounter = 0;
    mCallDepth = 0;
    mStopped = false;
    InstructionPointer = from;
    while (InstructionPointer < end && InstructionPointer >= 0 && InstructionPointer < kCodeSize) {
        if (!mCode[InstructionPointer].handler) {
            debugPrint(KT_LogLevel::warning, "stopped machine after missing callback in %d\n", InstructionPointer);
            break;
        }
        runChain(*this);
        if (mChainCounter++ >= kMaxChains) {
            debugPrint("stopped machine after 100000 instruction chains\n");
            break;
        }
        if (mStopped)
            break;
        // Steps over the instruction that ended the chain, such as an end of line, to the start of
        // the next one.
        ++InstructionPointer;
    }
    // Whatever ended the loop, the pointer is parked behind the code written so far.
    InstructionPointer = mCodeLength;
}

void KT_MachineCompiler::dumpCode(int from)
{
    const KTM_OpcodeInfo* table = opcodeTable();
    for (int k = std::max(from, 0); k < mCodeLength && k < kCodeSize; ++k) {
        const KTM_Instruction& in = mCode[k];
        const char* name = in.opcode < 174 ? table[in.opcode].name : "?";
        // For the branches the number in brackets is the absolute target: offset 5 at position 10
        // prints 15.
        if (in.opcode >= 4 && in.opcode <= 6)
            debugPrint("%d:\t %s %d (%d)\n", k, name, in.operand.i, k + in.operand.i);
        else if (in.opcode == 0)
            debugPrint("%d:\t eol\n", k);
        else
            debugPrint("%d:\t %d %s %d\n", k, int(in.Register), name, int(in.IndexRegister));
    }
}
