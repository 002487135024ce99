// The script compiler's calls, control statements and function definitions.
#include "KTM_Compiling.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"

#include <cstdio>
#include <cstring>

using M = KT_MachineCompiler;
using C = KTM_Compiling;

namespace {
constexpr const char* kSourcePath = "source/KinetoneFrame/KT_MachineCompiler";
constexpr int kOpBranch = 4, kOpBranchTrue = 5, kOpBranchFalse = 6, kOpRTS = 8, kOpLoadIConst = 14;
constexpr int kOpCallF = 169, kOpCallI = 170, kOpCallObjF = 171, kOpCallObjI = 172;
// kTagBreak marks a branch whose target is not known yet; forStatement gives it an offset and
// turns it into kTagBranch.
constexpr int kTagBranch = 16, kTagBreak = 25;
// Counted in characters of text between the condition's semicolon and the closing parenthesis of
// the for.
constexpr int kMaxIncrement = 64;

/** An argument list from the tracked allocator, released when it goes out of scope. */
struct ArgumentList {
    // Null when the allocation failed, so callers test it before they write to it. Otherwise it
    // holds one entry more than there are arguments.
    KTM_AccType* list = nullptr;
    explicit ArgumentList(int arguments)
    {
        // An allocator that throws is turned into a null list, so the compiler can report failure
        // through its negative return codes.
        try {
            list = static_cast<KTM_AccType*>(
                KT_STD::trackedAlloc(sizeof(KTM_AccType) * size_t(arguments + 1), 16, kSourcePath, __LINE__));
        } catch (...) {
            list = nullptr;
        }
        // The extra entry is the end mark. With 2 arguments, list[2] has type -2 and stops whoever
        // walks the list without knowing its length.
        if (list)
            list[arguments] = {-2, 0};
    }
    ~ArgumentList()
    {
        if (list)
            KT_STD::trackedFree(list, kSourcePath, __LINE__);
    }
    // A copy would free the same list a second time.
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;
};

// Maps a signature letter to the register type of KTM_AccType: capitals are scalars, small letters
// are arrays, and -1 means the letter is unknown.
int kindOfLetter(char c)
{
    switch (c) {
    case 'F': return 0;
    case 'I': return 1;
    case 'f': return 2;
    case 'i': return 3;
    default: return -1;
    }
}
} // namespace

// Compiles an argument list into the registers at the counters' values and finds the first argument register
// of each kind, where the callee expects its arguments.
int C::compileArguments(M& m, KTM_AccType* list, int arguments, int parenPos, const char* name, int* fr, int* ir)
{
    // The counters before the arguments are compiled are the fallback: when no argument of a kind
    // exists, that kind's first register is simply the next free one.
    const int fBefore = m.f_ix, iBefore = m.i_ix;
    m.mReadPos = parenPos + 1;
    // Compiling replaces the zero registers in the list with the ones where the values were
    // delivered, and leaves the number of arguments found in mArgumentCount.
    if (int rc = m.compile(7, list); rc < 0)
        return rc;
    if (m.mArgumentCount != arguments) {
        debugPrint(KT_LogLevel::error, "ERROR: %s takes %d arguments, not %d, in Line %d\n", name, arguments, m.mArgumentCount, m.mLine);
        return -67;
    }
    debugPrint("NumArguments: %d - f_ix: %d, i_ix:%d\n", m.mArgumentCount, m.f_ix, m.i_ix);
    *fr = fBefore;
    *ir = iBefore;
    // For arguments of kinds float, int, float this takes the register of list[0]; the search
    // below takes that of list[1].
    for (int k = 0; k < arguments; ++k)
        if (list[k].RegisterType == 0) {
            *fr = list[k].Register;
            break;
        }
    // Types 1, 2 and 3 all count here: an array argument is passed through an int register, like a
    // plain int.
    for (int k = 0; k < arguments; ++k)
        if (list[k].RegisterType >= 1) {
            *ir = list[k].Register;
            break;
        }
    return 0;
}

// Emits a call whose first argument registers are fr and ir; the current entry becomes its result.
int C::emitCall(M& m, KTM_Instruction in, char result, int fr, int ir, int* resultRegister)
{
    // Going back to the first argument registers frees the arguments, and the result then takes
    // over the first register of its kind. With float arguments in 3 and 4 and ir at 2, a float
    // result lands in 3 and leaves f_ix at 4 and i_ix at 2.
    m.f_ix = fr;
    m.i_ix = ir;
    *resultRegister = result == 'F' ? m.f_ix++ : m.i_ix++;
    // Tested before the narrowing to uint8_t below. Both kinds must have a free register, even if
    // the call uses just one of them; the result register is covered because it equals fr or ir.
    if (fr >= M::kRegisters || ir >= M::kRegisters)
        return M::kErrOutOfRegisters;
    in.Register = uint8_t(fr);
    in.IndexRegister = uint8_t(ir);
    const int pos = m.emit(in);
    if (pos < 0)
        return pos;
    // The operand being compiled turns into a register value, so the rest of the expression can
    // use the call like any other operand.
    m.clearEntry(m.PrePointer);
    m.entry().ByteCodeType = uint8_t(result == 'F' ? M::kFloatResult : M::kIntResult);
    m.entry().Register = uint8_t(*resultRegister);
    return pos;
}

int C::call(M& m, KTM_Statement& st, const char* name, int parenPos)
{
    // Two opening parentheses directly after the name are refused, while a blank before the first
    // one lets them through: "f((1))" fails and "f ((1))" goes on.
    if (at(m, parenPos + 1) == '(' && parenPos == m.mReadPos)
        return -66;
    const KTM_FunctionInfo* found = m.mKeywords ? m.mKeywords->lookupFunction(name) : nullptr;
    if (!found) {
        // An unknown name is an error unless the statement expects a name at this point; then it
        // starts a function definition.
        if (st.expectName)
            return defineFunction(m, st, name, parenPos);
        debugPrint(KT_LogLevel::error, "ERROR: unknown function '%s' in Line %d\n", name, m.mLine);
        return -63;
    }
    const KTM_FunctionInfo info = *found; // the keyword manager's record is reused by nested lookups
    // The signature begins with the result letter, so "FFI" has length 3 and describes a float
    // function with 2 arguments.
    const int arguments = info.signatureLength - 1;
    if (arguments < 0 || arguments > KT_Symbol::kMaxParameters)
        return -64;
    const char result = info.signature[0];
    if (result != 'F' && result != 'I')
        return -64;
    ArgumentList args(arguments);
    if (!args.list)
        return -64;
    // Functions called by plain name accept scalar arguments only; the array letters, which
    // objectCall admits, are refused here.
    for (int k = 0; k < arguments; ++k) {
        const int kind = kindOfLetter(info.signature[k + 1]);
        if (kind != 0 && kind != 1)
            return -64;
        args.list[k] = {kind, 0};
    }
    int fr = 0, ir = 0, resultRegister = 0;
    if (int rc = compileArguments(m, args.list, arguments, parenPos, name, &fr, &ir); rc < 0)
        return rc;
    // The two register zeros are placeholders that emitCall overwrites with the first float and
    // int argument registers.
    KTM_Instruction in = make(result == 'F' ? kOpCallF : kOpCallI, result == 'F' ? 12 : 13, 0, 0);
    in.handler = info.handler;
    in.operand.symbol = info.symbol;
    const int pos = emitCall(m, in, result, fr, ir, &resultRegister);
    if (pos < 0)
        return pos;
    debugPrint("Creating %s f:%d, i:%d at code pos %d\n", name, fr, ir, pos);
    debugPrint("result register: %d\n", resultRegister);
    debugPrint("after function -> read: '%c' next: '%c'\n", at(m, m.mReadPos), at(m, m.mReadPos + 1));
    return 0;
}

int C::objectCall(M& m, KTM_Statement& st, const char* name, const int* registers, int components, int parenPos)
{
    (void)st;
    debugPrint("find '%s' for function\n", name);
    KT_AudioObjectMethod* method = m.mKeywords ? m.mKeywords->findObjectFunction(name) : nullptr;
    if (!method)
        return -68;
    // The indices of the dotted name travel in the method record, because the instruction's two
    // register bytes are taken by the first arguments.
    for (int k = 0; k < components && k < KTM_ObjectProperty::kComponents; ++k)
        method->indexRegister[k] = int8_t(registers[k]);
    const int arguments = method->signatureLength - 1;
    if (arguments < 0 || arguments > KT_AudioObjectMethod::kMaxArguments)
        return -64;
    const char result = method->resultKind;
    if (result != 'F' && result != 'I')
        return -64;
    // Without arguments these stay as they are, and the result goes into the next free register of
    // its kind.
    int fr = m.f_ix, ir = m.i_ix;
    // An empty list is read here by hand and never reaches compileArguments; anything but blanks
    // before the closing parenthesis is refused.
    if (arguments == 0) {
        int q = parenPos + 1;
        while (isBlank(at(m, q)))
            ++q;
        if (at(m, q) != ')')
            return -66;
        m.mReadPos = q + 1;
    } else {
        ArgumentList args(arguments);
        if (!args.list)
            return -64;
        for (int k = 0; k < arguments; ++k) {
            const int kind = kindOfLetter(method->argumentKinds[k]);
            if (kind < 0)
                return -64;
            args.list[k] = {kind, 0};
        }
        if (int rc = compileArguments(m, args.list, arguments, parenPos, name, &fr, &ir); rc < 0)
            return rc;
    }
    KTM_Instruction in = make(result == 'F' ? kOpCallObjF : kOpCallObjI, result == 'F' ? 10 : 11, 0, 0);
    // The instruction keeps a bare pointer, so the method record must live as long as the code
    // does.
    in.operand.method = method;
    int resultRegister = 0;
    if (int pos = emitCall(m, in, result, fr, ir, &resultRegister); pos < 0)
        return pos;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Function definitions.

int C::parameterList(M& m, KT_Symbol& symbol)
{
    int count = 0;
    bool afterComma = false;
    for (;;) {
        char c;
        while ((c = at(m, m.mReadPos)) == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // Line breaks go through lineBreak instead of a plain step, so that the line number in
            // later messages stays right.
            if (c == '\n' || c == '\r')
                lineBreak(m);
            else
                ++m.mReadPos;
        }
        // The list can end only here. "()" fails because count is 0, and "(float a,)" fails
        // because a comma is still waiting for its parameter.
        if (c == ')' && count > 0 && !afterComma) {
            ++m.mReadPos;
            debugPrint("returning from Compile_Scope in line %d\n", m.mLine);
            return 0;
        }
        if (!isIdentStart(c)) {
            if (c == ',')
                debugPrint("ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n", c,
                           at(m, m.mReadPos + 1), m.mLine);
            else
                debugPrint("parsing into Compile_FunctionArgs: '%c' '%c'\n", c, at(m, m.mReadPos + 1));
            return -71;
        }
        // Room for the 31 characters an identifier may have, plus the terminating NUL.
        char type[32];
        int length = 0;
        if (int rc = readIdentifier(m, type, &length); rc < 0)
            return rc;
        const int kind = !std::strcmp(type, "float") ? 0 : !std::strcmp(type, "int") ? 1 : -1;
        if (kind < 0) {
            debugPrint("parsing into Compile_FunctionArgs: '%c' '%c'\n", at(m, m.mReadPos), at(m, m.mReadPos + 1));
            return -71;
        }
        if (!isBlank(at(m, m.mReadPos)))
            return -4;
        while (isBlank(at(m, m.mReadPos)))
            ++m.mReadPos;
        char name[32];
        if (!isIdentStart(at(m, m.mReadPos)))
            return -71;
        if (int rc = readIdentifier(m, name, &length); rc < 0)
            return rc;
        if (!m.mFunctionDefined)
            return -72;
        // A parameter may not share its name with any visible variable. createVariable returns an
        // existing variable of the same name, type and length, so without this test the parameter
        // would become an alias of it.
        if (m.findVariable(name, length))
            return -3;
        // Checked before the variable is created and before parameters and signature are written,
        // which keeps both arrays within bounds.
        if (count >= KT_Symbol::kMaxParameters)
            return -71;
        KT_ScriptVariable* v = m.createVariable(name, kind, 0);
        if (!v)
            return -15;
        v->level = m.mLevel;
        symbol.parameters[count] = v;
        symbol.signature[count + 1] = kind == 0 ? 'F' : 'I';
        ++symbol.signatureLength;
        ++count;
        while (isBlank(at(m, m.mReadPos)))
            ++m.mReadPos;
        c = at(m, m.mReadPos);
        if (c == ',') {
            ++m.mReadPos;
            afterComma = true;
            continue;
        }
        afterComma = false;
        // The parenthesis is left unread, and the test at the top of the loop consumes it.
        if (c == ')')
            continue;
        debugPrint("ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n", c, at(m, m.mReadPos + 1),
                   m.mLine);
        return -71;
    }
}

int C::defineFunction(M& m, KTM_Statement& st, const char* name, int parenPos)
{
    // Set before the parameters and the body are compiled, so a definition inside another function
    // is refused.
    if (m.mFunctionDefined)
        return -70;
    if (st.pendingType != 0 && st.pendingType != 1)
        return -64; // a function of the string kind could never be called
    debugPrint("entering Function definition for '%s'", name);
    // The body sits in the middle of the block's code. This branch carries normal execution past
    // it, and its distance is filled in once the body's length is known.
    const int skip = m.emit(make(kOpBranch, kTagBranch, 0, 0));
    if (skip < 0)
        return skip;
    auto* symbol = new KT_Symbol;
    symbol->codeStart = skip + 1;
    std::snprintf(symbol->name, sizeof symbol->name, "%s", name);
    symbol->signatureLength = 1;
    symbol->signature[0] = st.pendingType == 0 ? 'F' : 'I';
    // Kept aside because the statement is cleared next and the body's result descriptor needs the
    // type.
    const int resultType = st.pendingType;
    st.clearStatement();
    m.mFunctionDefined = symbol;
    m.mFunctionRegistered = false;
    m.beginScope();
    debugPrint("gonna Compile_FunctionArgs\n");
    m.mReadPos = parenPos + 1;
    if (int rc = parameterList(m, *symbol); rc < 0) {
        // Until it is registered the symbol belongs to this function, which has to delete it when
        // the parameter list fails.
        delete symbol;
        m.mFunctionDefined = nullptr;
        return rc;
    }
    debugPrint("Okay, Symbol '%s' has %d Arguments: %s\n", symbol->name, symbol->signatureLength, symbol->signature);
    if (m.mKeywords) {
        // Registered before the body is compiled, so a call to the function from its own body
        // finds it. From here on the keyword manager holds the symbol.
        m.mKeywords->addFunctionSymbol(symbol);
        m.mFunctionRegistered = true;
    }
    m.f_ix = m.i_ix = 0;
    m.mInFunction = true;
    // Carried down through the nested statements as their results, this tells a return statement
    // which kind of value to produce.
    KTM_AccType desc[2] = {{resultType, 0}, {-2, 0}};
    const int rc = m.compile(1, desc);
    m.mInFunction = false;
    if (!m.mKeywords)
        delete symbol;
    if (rc < 0)
        return rc;
    m.endScope();
    if (m.mCodeLength == 0 || m.mCode[m.mCodeLength - 1].opcode != kOpRTS) {
        if (int at = m.emit(make(kOpRTS, kTagBranch, 0, 0)); at < 0)
            return at;
    }
    // Branch distances count from the branch itself. With skip at 10 and a body in 11 to 19, the
    // code length is 20 and the operand 10, which leads to 20.
    m.mCode[skip].operand.i = m.mCodeLength - skip;
    m.f_ix = m.i_ix = 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Control statements.

int C::openParenthesis(M& m, int* parenPos)
{
    int q = m.mReadPos;
    // A blank after the keyword permits a doubled parenthesis: "if ((a))" passes, "if((a))" gives
    // -56.
    const bool separated = isBlank(at(m, q));
    while (isBlank(at(m, q)))
        ++q;
    if (at(m, q) != '(' || (!separated && at(m, q + 1) == '('))
        return -56;
    *parenPos = q;
    return 0;
}

int C::controlStatement(M& m, KTM_Statement& st, const char* keyword)
{
    const bool isElse = !std::strcmp(keyword, "else");
    // Control statements are no operands; one in the middle of an expression is refused.
    if (!statementStart(m, st))
        return -46;
    if (!std::strcmp(keyword, "if"))
        return ifStatement(m, st);
    if (isElse)
        return elseStatement(m, st);
    if (!std::strcmp(keyword, "for"))
        return forStatement(m, st);
    if (!std::strcmp(keyword, "break"))
        return breakStatement(m, st);
    // Whatever is not one of the four keywords tested above is handled as a return, so callers
    // must pass no other word.
    return returnStatement(m, st);
}

// Lays out the condition, a branch over the body, the body, and an instruction that sets the
// condition register to 1. An else that follows relies on that register.
int C::ifStatement(M& m, KTM_Statement& st)
{
    int paren = 0;
    if (int rc = openParenthesis(m, &paren); rc < 0)
        return rc;
    m.mReadPos = paren + 1;
    KTM_AccType desc[2] = {{1, 0}, {-2, 0}};
    if (int rc = m.compile(4, desc); rc < 0)
        return rc;
    if (m.mArgumentCount == 0)
        return -55;
    const int r = desc[0].Register;
    m.clearEntry(m.PrePointer); // the condition's entries are written: the body starts a statement
    KTM_Instruction branch = make(kOpBranchFalse, kTagBranch, r, 0);
    const int a = m.emit(branch);
    if (a < 0)
        return a;
    // The enclosing results are passed on so that a return inside the body still knows the
    // function's result kind.
    if (int rc = m.compile(1, st.results); rc < 0)
        return rc;
    // The body may have reused the condition register, so it is set to 1 again. On the other path
    // the branch skips this load and the register keeps its 0, which is how an else tells the two
    // apart.
    KTM_Instruction taken = make(kOpLoadIConst, M::kIntConst, r, 0);
    taken.operand.i = 1;
    const int c = m.emit(taken);
    if (c < 0)
        return c;
    // With the branch at 5 and the load at 9, the operand is 5 and execution continues at 10,
    // right behind the load.
    m.mCode[a].operand.i = c + 1 - a;
    debugPrint("if not taken branches %d ByteCodes to to %d\n", c + 1 - a, c + 1);
    m.clearEntry(m.PrePointer);
    st.clearStatement();
    // Leaves the mark and the register that elseStatement needs to attach itself to this if.
    st.ifEnded = true;
    st.ifRegister = r;
    return 0;
}

int C::elseStatement(M& m, KTM_Statement& st)
{
    // An else is accepted only while the mark of a finished if stands, and it uses that mark up.
    if (!st.ifEnded)
        return -58;
    st.ifEnded = false;
    const int r = st.ifRegister;
    // Jumps over the else body when the register says the if body ran.
    const int d = m.emit(make(kOpBranchTrue, kTagBranch, r, 0));
    if (d < 0)
        return d;
    if (int rc = m.compile(1, st.results); rc < 0)
        return rc;
    m.mCode[d].operand.i = m.mCodeLength - d;
    debugPrint("if taken branches else %d ByteCodes to to %d\n", m.mCodeLength - d, m.mCodeLength);
    m.clearEntry(m.PrePointer);
    st.clearStatement();
    return 0;
}

// The code order is initialiser, condition, exit branch, body, increment, branch back. The text
// has the increment before the body, so the reader skips it, compiles the body and then returns
// for it.
int C::forStatement(M& m, KTM_Statement& st)
{
    int paren = 0;
    if (int rc = openParenthesis(m, &paren); rc < 0)
        return rc;
    m.mReadPos = paren + 1;
    // Opened before the initialiser, so a variable declared there lives until the loop ends and is
    // gone after it.
    m.beginScope();
    const bool savedLoop = m.mInLoop;
    m.mInLoop = true;
    // Null results make a return statement fail in the initialiser, as they do in the increment
    // further down.
    if (int rc = m.compile(1, nullptr); rc < 0)
        return rc;
    // The branch back comes here, behind the initialiser, so the condition is evaluated anew on
    // each pass.
    const int top = m.mCodeLength;
    int r = 0;
    {
        int q = m.mReadPos;
        while (isBlank(at(m, q)))
            ++q;
        if (at(m, q) == ';') {
            // No condition: the loop runs until a break or the chain limit.
            m.mReadPos = q + 1;
            // Loads 1 into int register 0, which is the register r still names, so the exit branch
            // below is not taken.
            KTM_Instruction one = make(kOpLoadIConst, M::kIntConst, 0, 0);
            one.operand.i = 1;
            if (int at = m.emit(one); at < 0)
                return at;
            if (int rc = emitEndOfLine(m); rc < 0)
                return rc;
        } else {
            KTM_AccType desc[2] = {{1, 0}, {-2, 0}};
            if (int rc = m.compile(1, desc); rc < 0)
                return rc;
            r = desc[0].Register;
        }
    }
    const int a = m.emit(make(kOpBranchFalse, kTagBranch, r, 0));
    if (a < 0)
        return a;
    // The increment is compiled after the body; find the ")" that closes the statement's parenthesis.
    const int incStart = m.mReadPos;
    int incEnd = incStart;
    // In "i = f(2))" the first closing parenthesis brings depth from 1 back to 0, and the second
    // meets depth 0 and ends the search.
    for (int depth = 0;; ++incEnd) {
        const char c = at(m, incEnd);
        if (!c)
            return M::kErrUnclosed;
        if (c == '(')
            ++depth;
        else if (c == ')' && depth-- == 0)
            break;
    }
    if (incEnd - incStart > kMaxIncrement)
        return -60;
    // The increment may stand on an earlier line than the end of the body, so both the position
    // and the line are saved and put back.
    const int incLine = m.mLine;
    m.mReadPos = incEnd + 1;
    debugPrint("Starting FOR in line %d\n", m.mLine);
    if (int rc = m.compile(1, st.results); rc < 0)
        return rc;
    debugPrint("Finished FOR in line %d\n", m.mLine);
    const int bodyEnd = m.mReadPos;
    const int bodyLine = m.mLine;
    {
        // The increment as a statement of its own: its ")" becomes ";" and the text ends behind it.
        const char saved = m.mText[size_t(incEnd) + 1 < m.mText.size() ? size_t(incEnd) + 1 : size_t(incEnd)];
        // When the parenthesis is the last character there is nothing behind it to cut off, and
        // writing there would fall outside the text.
        const bool hasNext = size_t(incEnd) + 1 < m.mText.size();
        m.mText[size_t(incEnd)] = ';';
        if (hasNext)
            m.mText[size_t(incEnd) + 1] = '\0';
        m.mReadPos = incStart;
        m.mLine = incLine;
        const int rc = m.compile(1, nullptr);
        // The text is repaired before rc is looked at, so it is whole again after a failed
        // increment too.
        m.mText[size_t(incEnd)] = ')';
        if (hasNext)
            m.mText[size_t(incEnd) + 1] = saved;
        m.mReadPos = bodyEnd;
        m.mLine = bodyLine;
        if (rc < 0)
            return rc;
    }
    KTM_Instruction back = make(kOpBranch, kTagBranch, 0, 0);
    const int b = m.emit(back);
    if (b < 0)
        return b;
    // With top at 4, the exit branch at 6 and this branch at 12, the operand is -8 and leads back
    // to 4; the exit branch gets 7 and leads to 13.
    m.mCode[b].operand.i = top - b;
    m.mCode[a].operand.i = b + 1 - a;
    // Gives this loop's breaks their target behind the loop. Breaks of an inner loop were already
    // retagged when that loop was finished, so they are not touched. With b at 12, a break at 9
    // gets 4 and goes to 13.
    for (int k = a + 1; k < b; ++k) {
        KTM_Instruction& in = m.mCode[k];
        if (in.opcode == kOpBranch && in.kindTag == kTagBreak) {
            in.kindTag = kTagBranch;
            in.operand.i = b + 1 - k;
        }
    }
    m.mInLoop = savedLoop;
    m.endScope();
    m.clearEntry(m.PrePointer);
    st.clearStatement();
    return 0;
}

int C::breakStatement(M& m, KTM_Statement& st)
{
    if (st.mode == 0)
        return -62;
    if (!m.mInLoop)
        return -73;
    int q = m.mReadPos;
    if (isBlank(at(m, q)))
        ++q;
    while (isBlank(at(m, q)))
        ++q;
    // The semicolon is looked for but not consumed; mReadPos is not moved here.
    if (at(m, q) != ';')
        return -61;
    KTM_Instruction in = make(kOpBranch, kTagBreak, 0, 0);
    // A provisional distance of 1 leads to the next instruction; forStatement replaces it.
    in.operand.i = 1;
    if (int at = m.emit(in); at < 0)
        return at;
    return 0;
}

int C::returnStatement(M& m, KTM_Statement& st)
{
    if (!m.mInFunction)
        return -74;
    // Refused where the surrounding statement asks for no value, such as the initialiser or
    // increment of a for.
    if (!st.results)
        return -75;
    // The result expression starts again from register 0 of both kinds, whatever the enclosing
    // statements had in use.
    m.f_ix = m.i_ix = 0;
    if (int rc = m.compile(1, st.results); rc < 0)
        return rc;
    if (int at = m.emit(make(kOpRTS, kTagBranch, 0, 0)); at < 0)
        return at;
    m.clearEntry(m.PrePointer);
    st.clearStatement();
    st.returned = true;
    return 0;
}
