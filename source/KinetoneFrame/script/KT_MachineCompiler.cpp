// The script compiler: one pass over the characters of a block.
#include "KT_MachineCompiler.h"

#include "KTM_Compiling.h"
#include "KT_Log.h"
#include "KT_Printf.h"

#include <cstring>

using M = KT_MachineCompiler;
using C = KTM_Compiling;

namespace {
// These numbers index M::opcodeTable(), so each must match its row there. The order at the bottom
// matters too: the compile loop reads an opcode below 3 (in places below 2) as "no operator set
// yet" and replaces it with an end marker.
constexpr int kOpEndOfLine = 0, kOpStop = 1, kOpDeclared = 2, kOpExprEnd = 23, kOpArgEnd = 24;
constexpr int kOpPreInc = 25, kOpPreDec = 27, kOpNeg = 29, kOpNot = 31;
constexpr int kOpMul = 41, kOpDiv = 45, kOpAdd = 53, kOpSub = 57, kOpShl = 61, kOpShr = 65;
constexpr int kOpLt = 69, kOpLe = 73, kOpGt = 77, kOpGe = 81, kOpEq = 85, kOpNe = 89;
constexpr int kOpPostInc = 121, kOpPostDec = 123, kOpAssign = 125;
constexpr int kOpAddTo = 129, kOpSubFrom = 133, kOpMulBy = 137, kOpDivBy = 141;
constexpr int kOpLoadIConst = 14, kOpStoreFElement = 19, kOpStoreIElement = 20;
} // namespace

// Zeroes the whole instruction first, so an operand that the caller does not fill in is 0. Opcode,
// kind and both registers are cut to 8 bits, and the handler comes from the table row, so opcode
// must be a valid row number.
KTM_Instruction C::make(int opcode, int kindTag, int reg, int indexReg)
{
    KTM_Instruction in;
    std::memset(&in, 0, sizeof in);
    in.opcode = uint8_t(opcode);
    in.kindTag = uint8_t(kindTag);
    in.Register = uint8_t(reg);
    in.IndexRegister = uint8_t(indexReg);
    in.handler = M::opcodeTable()[opcode].handler;
    return in;
}

// The instruction carries the current source line as its operand. emit returns a position, which
// may be above 0; it is turned into 0 here so that callers get a plain success value.
int C::emitEndOfLine(M& m)
{
    KTM_Instruction in = make(kOpEndOfLine, 16, 0, 0);
    in.operand.i = m.mLine;
    const int at = m.emit(in);
    return at < 0 ? at : 0;
}

// Returns the position of the stored instruction, or a negative code when the array is full.
// Callers therefore test for a value below 0, since position 0 is a valid result.
int M::emit(const KTM_Instruction& instruction)
{
    // Two places stay free for the end of the block and its stop sentinel.
    if (mCodeLength >= kCodeSize - 2) {
        debugPrint(KT_LogLevel::error, "ERROR: script code array full in Line %d\n", mLine);
        return kErrCodeFull;
    }
    mCode[mCodeLength] = instruction;
    return mCodeLength++;
}

// Returns how many characters were read, blanks on both sides included, and puts the size into
// count, or 0 when there are no digits. At most eight digits are taken, so the value stays within
// 99999999 and fits an int. A ninth digit stays unread, and declareName then misses its "]" and
// fails with -51.
int M::readArraySize(const char* text, int* count)
{
    int pos = 0;
    while (text[pos] == ' ' || text[pos] == '\t')
        ++pos;
    char digits[9] = {};
    int n = 0;
    while (n < 8 && text[pos] >= '0' && text[pos] <= '9')
        digits[n++] = text[pos++];
    *count = 0;
    if (n > 0)
        SScanf(digits, "%d", count);
    while (text[pos] == ' ' || text[pos] == '\t')
        ++pos;
    return pos;
}

int M::compile(int mode, KTM_AccType* results)
{
    return C::compile(*this, mode, results);
}

// Returns the read position in text both on success and on failure; the error code is found in
// mLastResult, which is 0 after a good block. A length of 0 or less means text is read up to its
// terminator. Null text returns 0 at once and leaves mLastResult as it was.
int M::compileAndRun(const char* text, int startLine, int length)
{
    if (!text)
        return 0;
    const size_t size = length > 0 ? strnlen(text, size_t(length)) : std::strlen(text);
    mText.assign(text, size);
    mLine = startLine;
    mReadPos = 0;
    for (int k = 0; k < kPreCodeSize; ++k)
        clearEntry(k);
    PrePointer = 0;
    mCompileDepth = 0;
    mFunctionDefined = nullptr;
    mFunctionRegistered = false;
    // Both values are kept to undo a failed block: the code length goes back to codeStart, and
    // scopes are closed until the level is that of the start.
    const int codeStart = mCodeLength;
    const int levelAtStart = mLevel;

    const int rc = compile(0, nullptr);
    mLastResult = rc < 0 ? rc : 0;
    if (rc < 0) {
        debugPrint(KT_LogLevel::error, "Error in Line %d: Code %d\n", mLine, rc);
        // Nothing of a failed block may be reached later: its function, its code and its open scopes go.
        if (mFunctionDefined && mFunctionRegistered && mKeywords)
            mKeywords->dropFunctionSymbol(mFunctionDefined);
        mFunctionDefined = nullptr;
        mFunctionRegistered = false;
        while (mLevel > levelAtStart)
            endScope();
        mCodeLength = codeStart;
        mInFunction = mInLoop = false;
        return mReadPos;
    }
    // The block ends with a line marker and then a stop instruction. The marker is counted in
    // mCodeLength but the stop is not, so mCodeLength names the place of the stop when run gets it
    // as the end. run is reached only after the whole block has compiled.
    KTM_Instruction eol = C::make(kOpEndOfLine, 16, 0, 0);
    eol.operand.i = mLine;
    mCode[mCodeLength++] = eol;
    KTM_Instruction stop = C::make(kOpStop, 16, 0, 0);
    // make has filled in the handler from the table; the sentinel must carry none.
    stop.handler = nullptr;
    mCode[mCodeLength] = stop;
    dumpCode(codeStart);
    run(codeStart, mCodeLength);
    return mReadPos;
}

// ---------------------------------------------------------------------------------------------------------

void C::lineBreak(M& m)
{
    // Only two different characters form a pair. "\n\n" is two lines, and "\n\r\n" is also two:
    // the first two characters are one break, the last one another.
    const char c = at(m, m.mReadPos), n = at(m, m.mReadPos + 1);
    m.mReadPos += ((c == '\r' && n == '\n') || (c == '\n' && n == '\r')) ? 2 : 1;
    ++m.mLine;
}

// out must hold 32 characters. The first character is not tested for being a digit, so callers
// check isIdentStart before they call. 31 characters are accepted; a 32nd ends the compile with an
// error, with the read position behind the 31st.
int C::readIdentifier(M& m, char* out, int* length)
{
    int n = 0;
    while (isIdentChar(at(m, m.mReadPos))) {
        if (n >= 31) {
            out[31] = 0;
            debugPrint(KT_LogLevel::error, "ERROR: identifier '%s...' longer than 31 characters in Line %d\n", out, m.mLine);
            return M::kErrIdentifierTooLong;
        }
        out[n++] = at(m, m.mReadPos++);
    }
    out[n] = 0;
    *length = n;
    return 0;
}

// Looks ahead without moving the read position. For "f(x)" pos stays as it is; for "f  (x)" it
// moves on two places to the "(". Only blanks and tabs are skipped, so a name and its "(" must be
// on the same line. "f((x))" gives -66, but "f ((x))" gives 1, because the second path does not
// look behind the parenthesis.
int C::callFollows(const M& m, int* pos)
{
    const char c = at(m, *pos);
    if (c == '(')
        return at(m, *pos + 1) == '(' ? -66 : 1;
    if (isBlank(c)) {
        int q = *pos;
        while (isBlank(at(m, q + 1)))
            ++q;
        if (at(m, q + 1) == '(') {
            *pos = q + 1;
            return 1;
        }
    }
    return 0;
}

// Looks for an assigning operator (access kind 2 or 3 in the table) in the entries of this
// statement before the current one. Entries below startPointer belong to an enclosing expression
// and are not looked at, so an assignment within parentheses is judged on its own.
bool C::assignmentPending(const M& m, const KTM_Statement& st)
{
    for (int j = st.startPointer; j < m.PrePointer; ++j) {
        const int a = access(m.PreCode[j].opcode);
        if (a == 2 || a == 3)
            return true;
    }
    return false;
}

// An entry holds an operand together with the operator that follows it. This sets the operator and
// opens an empty entry for the next operand: "a + b" becomes entry 0 with a and kOpAdd, and entry
// 1 with b, whose opcode is set when the expression ends. The size test comes before the step, so
// PrePointer stays inside the array; -34 means there is no entry left.
int C::acceptOperator(M& m, int opcode)
{
    m.entry().opcode = uint8_t(opcode);
    if (m.PrePointer + 1 >= M::kPreCodeSize)
        return -34;
    ++m.PrePointer;
    m.clearEntry(m.PrePointer);
    return 0;
}

// Reads an unsigned constant into the current entry; a minus sign is an operator of its own,
// handled in operatorChar. A point makes it a float, otherwise it is an int. "5." and ".5" are
// floats, "1.5f" is accepted, "2f" gives -8 and "1.2.3" gives -7.
int C::number(M& m, KTM_Statement& st)
{
    if (st.identPending) {
        debugPrint(KT_LogLevel::error, "ERROR: number behind '%s' in Line %d\n", st.ident, m.mLine);
        return -10;
    }
    char token[M::kTokenSize];
    int n = 0;
    bool point = false;
    // ".5" is turned into "0.5" before conversion; the added zero counts towards the token length.
    if (at(m, m.mReadPos) == '.')
        token[n++] = '0';
    for (;;) {
        const char c = at(m, m.mReadPos);
        if (isDigit(c) || c == '.') {
            if (c == '.') {
                if (point)
                    return -7;
                point = true;
            }
            if (n >= M::kTokenSize - 1) {
                debugPrint(KT_LogLevel::error, "ERROR: number longer than %d characters in Line %d\n", M::kTokenSize - 1, m.mLine);
                return M::kErrNumberTooLong;
            }
            token[n++] = c;
            ++m.mReadPos;
            continue;
        }
        // The suffix is consumed but not copied into the token, and it ends the number.
        if (c == 'f') {
            if (!point)
                return -8;
            ++m.mReadPos;
        }
        break;
    }
    token[n] = 0;
    KTM_PreCode& e = m.entry();
    if (point) {
        float f = 0.0f;
        SScanf(token, "%f", &f);
        e.ByteCodeType = M::kFloatConst;
        e.item.f = f;
    } else {
        int i = 0;
        SScanf(token, "%d", &i);
        e.ByteCodeType = M::kIntConst;
        e.item.i = i;
    }
    e.opcode = 0;
    return 0;
}

// A dotted object name: components separated by ".", each an identifier with at most one bracketed index.
int C::objectName(M& m, KTM_Statement& st)
{
    debugPrint("Object detected\n");
    if (st.expectName)
        return -1;
    // Each component needs at most 31 characters of name, one "@" and one ".", which makes the 33.
    // The name built here is the search key, with "@" in place of each bracketed index:
    // "Osc[2].Gain" is looked up as "Osc@.Gain", and the register that holds the 2 goes into
    // registers[0].
    char lookup[M::kMaxNameComponents * 33 + 8];
    int registers[M::kMaxNameComponents];
    // -1 marks a component without an index.
    for (int& r : registers)
        r = -1;
    std::strcpy(lookup, st.ident);
    int components = 1;
    bool bracketed = false;
    st.identPending = false;
    for (;;) {
        const char c = at(m, m.mReadPos);
        if (c == '[') {
            if (bracketed) {
                debugPrint("Huh? We should have a point here\n");
                return -26;
            }
            ++m.mReadPos;
            // The index is compiled as an expression of its own, up to its "]". Type 1 asks for an
            // int result, and desc[0].Register then tells where that value is when the code runs.
            KTM_AccType desc[2] = {{1, 0}, {-2, 0}};
            const int rc = m.compile(3, desc);
            if (rc < 0)
                return rc;
            registers[components - 1] = desc[0].Register;
            std::strcat(lookup, "@");
            bracketed = true;
            continue;
        }
        if (c == '.') {
            const char n = at(m, m.mReadPos + 1);
            if (isDigit(n)) {
                debugPrint("UGH! in '%s' read '%c' next '%c'\n", lookup, c, n);
                return -9;
            }
            if (components >= M::kMaxNameComponents) {
                debugPrint(KT_LogLevel::error, "ERROR: object name '%s' has more than %d parts in Line %d\n", lookup,
                           M::kMaxNameComponents, m.mLine);
                return M::kErrNameTooDeep;
            }
            ++m.mReadPos;
            if (!isIdentStart(n))
                return n == '(' ? -19 : -27;
            char part[32];
            int length = 0;
            if (int rc = readIdentifier(m, part, &length); rc < 0)
                return rc;
            std::strcat(lookup, ".");
            std::strcat(lookup, part);
            ++components;
            bracketed = false;
            continue;
        }
        break;
    }
    // Without a point this is no object name, whatever brackets were read.
    if (!std::strchr(lookup, '.'))
        return -27;
    int paren = m.mReadPos;
    const int follows = callFollows(m, &paren);
    if (follows < 0)
        return follows;
    if (follows == 0 && at(m, m.mReadPos) && at(m, m.mReadPos + 1) == '(')
        return -66;
    if (follows == 1)
        return objectCall(m, st, lookup, registers, components, paren);
    // The index registers are stored in the property object itself; the entry holds only a pointer
    // to it.
    KTM_ObjectProperty* p = m.mKeywords ? m.mKeywords->findObjectProperty(lookup) : nullptr;
    if (!p) {
        debugPrint(KT_LogLevel::error, "ERROR: unknown object '%s' in Line %d\n", lookup, m.mLine);
        return -68;
    }
    for (int k = 0; k < components && k < KTM_ObjectProperty::kComponents; ++k)
        p->indexRegister[k] = int8_t(registers[k]);
    // Index expressions were compiled starting at this same entry, so their leftovers must go
    // before it describes the property.
    m.clearEntry(m.PrePointer);
    KTM_PreCode& e = m.entry();
    e.ByteCodeType = uint8_t(M::kFloatObject + (p->valueKind ? 1 : 0));
    e.item.property = p;
    return 0;
}

// Creates the variable named in st.ident and puts it into the current entry. The "[" of an array
// must follow the name directly: "a [3]" is taken as a plain variable and then fails with -52,
// because "[" is none of the characters allowed behind a declarator.
int C::declareName(M& m, KTM_Statement& st)
{
    const char* name = st.ident;
    st.identPending = false;
    st.expectName = false;
    if (at(m, m.mReadPos) == '[') {
        ++m.mReadPos;
        const char* rest = m.mText.c_str() + m.mReadPos;
        int blanks = 0;
        while (isBlank(rest[blanks]))
            ++blanks;
        // Remembered apart from the count to tell a missing size from a zero: "[]" and "[n]" give
        // -15, while "[0]" gives -13.
        const bool digits = isDigit(rest[blanks]);
        int count = 0;
        m.mReadPos += M::readArraySize(rest, &count);
        if (!digits)
            return -15;
        if (at(m, m.mReadPos) != ']')
            return -51;
        ++m.mReadPos;
        if (count < 1)
            return -13;
        KT_ScriptVariable* v = m.createVariable(name, st.pendingType, count);
        if (!v)
            return -15;
        v->level = m.mLevel;
        st.arraySeen = true;
        // operatorChar compares the entry's variable with this pointer to see that a "=" starts an
        // initialiser.
        st.freshArray = v;
        m.clearEntry(m.PrePointer);
        m.entry().ByteCodeType = uint8_t(v->type == 2 ? M::kFloatArrayRef : M::kIntArrayRef);
        m.entry().item.variable = v;
    } else {
        // arraySeen lasts until the statement ends, so "int a[3], b;" fails with -12 while "int b,
        // a[3];" is accepted.
        if (st.arraySeen)
            return -12;
        KT_ScriptVariable* v = m.createVariable(name, st.pendingType, 0);
        if (!v)
            return -15;
        v->level = m.mLevel;
        st.freshArray = nullptr;
        m.clearEntry(m.PrePointer);
        m.entry().ByteCodeType = uint8_t(v->type);
        m.entry().item.variable = v;
        // Still below 3, so the entry counts as having no operator. A bare "int a;" therefore
        // leaves nothing to write at the ";".
        m.entry().opcode = kOpDeclared;
    }
    // Only a look ahead; the compile loop reads the character itself. A line break or a comment
    // between the name and the next "," "=" or ";" gives -52.
    int q = m.mReadPos;
    while (isBlank(at(m, q)))
        ++q;
    const char next = at(m, q);
    if (next != ',' && next != '=' && next != ';')
        return -52;
    return 0;
}

// Compiles the brace list with mode 6, which leaves the values in consecutive registers from
// desc[0].Register on, then emits one index load and one store per value. For "{5, 6, 7}" that is
// six instructions, with the indices 0, 1 and 2. A list shorter than the array writes just its own
// elements; a longer one fails with -53.
int C::initialiser(M& m, KTM_Statement& st)
{
    KT_ScriptVariable* v = st.freshArray;
    st.freshArray = nullptr;
    m.clearEntry(m.PrePointer);
    ++m.mReadPos; // the "="
    // An array's type is its element type plus 2, so 2 asks for float values (0) and 3 for int
    // values (1).
    KTM_AccType desc[2] = {{v->type - 2, 0}, {-2, 0}};
    const int rc = m.compile(6, desc);
    if (rc < 0)
        return rc;
    const int count = m.mArgumentCount;
    if (count > v->arrayLength) {
        debugPrint("NumArguments %d -> %s length %d\n", count, v->name, v->arrayLength);
        return -53;
    }
    debugPrint("Array init with %d arguments.... '%c' '%c'\n", count, at(m, m.mReadPos), at(m, m.mReadPos + 1));
    // One int register holds the index for all stores in turn. The counter is not advanced for it,
    // so the bound has to be tested here before the register number is used.
    const int indexReg = m.i_ix;
    if (count > 0 && indexReg >= M::kRegisters)
        return M::kErrOutOfRegisters;
    for (int l = 0; l < count; ++l) {
        KTM_Instruction load = make(kOpLoadIConst, M::kIntConst, indexReg, 0);
        load.operand.i = l;
        if (int at = m.emit(load); at < 0)
            return at;
        KTM_Instruction store = make(v->type == 2 ? kOpStoreFElement : kOpStoreIElement, v->type,
                                     desc[0].Register + l, indexReg);
        store.operand.i = v->slot;
        if (int at = m.emit(store); at < 0)
            return at;
    }
    // With the entry empty again, the "," or ";" that follows finds nothing left to write.
    m.clearEntry(m.PrePointer);
    return 0;
}

// Decides what the name just read stands for. The order of the tests sets the priority: dotted
// object, type keyword, visible variable, control keyword, call, new declarator. A variable thus
// hides a function of the same name. Returns 0 or a negative error.
int C::resolveIdentifier(M& m, KTM_Statement& st)
{
    const char* name = st.ident;
    // A dotted object name: the identifier, any bracketed parts, then ".".
    {
        // Looks past balanced brackets without consuming them, so "a[b[1]].c" is seen as an object
        // name and "a[b[1]] + c" is not. At the end of the text depth stays above 0, and the break
        // below ends the outer loop, which would otherwise not advance.
        int q = m.mReadPos;
        while (at(m, q) == '[') {
            int depth = 0;
            do {
                const char c = at(m, q);
                if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
                else if (!c)
                    break;
                ++q;
            } while (depth > 0);
            if (depth > 0)
                break;
        }
        if (at(m, q) == '.')
            return objectName(m, st);
    }
    const bool isType = !std::strcmp(name, "float") || !std::strcmp(name, "int") || !std::strcmp(name, "string");
    if (isType || !std::strcmp(name, "const")) {
        st.identPending = false;
        if (st.prefix)
            return -44;
        // Lets a kind follow "const", as in "const float x". The reverse order, "float const x",
        // gives -2, as does a second kind.
        const bool onlyConst = st.declKeyword && st.pendingType < 0;
        if (!(statementStart(m, st) || onlyConst) || (isType && st.pendingType >= 0))
            return -2;
        if (!isBlank(at(m, m.mReadPos)))
            return -4;
        st.declKeyword = true;
        st.expectName = true;
        if (!std::strcmp(name, "float"))
            st.pendingType = 0;
        else if (!std::strcmp(name, "int"))
            st.pendingType = 1;
        else if (!std::strcmp(name, "string"))
            st.pendingType = 18;
        return 0;
    }
    if (KT_ScriptVariable* v = m.findVariable(name, st.identLength)) {
        st.identPending = false;
        // A declarator whose name findVariable already finds is an error, not a new variable.
        if (st.expectName)
            return -3;
        if (v->type >= 2) {
            // The "[" must follow the name directly. Without an index, an array is accepted only
            // as a call argument (mode 7), where the entry refers to the whole array; anywhere
            // else it gives -23.
            if (at(m, m.mReadPos) == '[') {
                ++m.mReadPos;
                KTM_AccType desc[2] = {{1, 0}, {-2, 0}};
                const int rc = m.compile(3, desc);
                if (rc < 0)
                    return rc;
                debugPrint("PrePointer after Arrayauswertung: %d, i_ix: %d r.Register: %d\n", m.PrePointer, m.i_ix,
                           desc[0].Register);
                // The index expression used this entry too. It now describes one element: the
                // array variable plus the register that holds the index.
                m.clearEntry(m.PrePointer);
                m.entry().ByteCodeType = uint8_t(v->type);
                m.entry().indexRegister = uint8_t(desc[0].Register);
                m.entry().item.variable = v;
                return 0;
            }
            if (st.mode != 7)
                return -23;
            m.clearEntry(m.PrePointer);
            m.entry().ByteCodeType = uint8_t(v->type == 2 ? M::kFloatArrayRef : M::kIntArrayRef);
            m.entry().item.variable = v;
            return 0;
        }
        KTM_PreCode& e = m.entry();
        e.ByteCodeType = uint8_t(v->type);
        e.item.variable = v;
        e.opcode = 0;
        return 0;
    }
    static const char* const kControl[] = {"return", "else", "if", "for", "break"};
    for (const char* k : kControl)
        if (!std::strcmp(name, k)) {
            st.identPending = false;
            if (st.prefix)
                return -45;
            char keyword[8];
            std::strcpy(keyword, k);
            return controlStatement(m, st, keyword);
        }
    int paren = m.mReadPos;
    const int follows = callFollows(m, &paren);
    if (follows < 0)
        return follows;
    if (follows == 1) {
        st.identPending = false;
        char copy[32];
        std::strcpy(copy, name);
        return call(m, st, copy, paren);
    }
    // A name followed by "(" has gone to call above, even after a type keyword, so only names of
    // variables and arrays get here.
    if (st.expectName) {
        if (st.pendingType < 0)
            return -14; // "const" without a kind
        return declareName(m, st);
    }
    // An unknown name is not reported here. What follows it does that: a number gives -10, and a
    // "(" on a later line gives -63.
    return 0; // stays pending
}

// Handles the operator c, with n as the character behind it so that two-character operators are
// tested first; otherwise "<=" would be read as "<" and then "=". An entry without an operand
// turns "-", "!", "++" and "--" into prefixes. e keeps referring to the entry that was current on
// the call, also after acceptOperator has opened the next one.
int C::operatorChar(M& m, KTM_Statement& st, char c, char n)
{
    KTM_PreCode& e = m.entry();
    const bool operand = e.ByteCodeType != M::kEmpty;
    const bool assignable = isAssignable(e.ByteCodeType);
    auto binary = [&](int opcode, int width, int missing) {
        if (!operand)
            return missing;
        m.mReadPos += width;
        return acceptOperator(m, opcode);
    };
    auto compound = [&](int opcode) {
        if (!assignable)
            return -31;
        if (assignmentPending(m, st))
            return M::kErrChainedAssignment;
        m.mReadPos += 2;
        return acceptOperator(m, opcode);
    };
    auto prefixOp = [&](int opcode, int width, const char* log) {
        debugPrint("%s", log);
        m.mReadPos += width;
        st.prefix = true;
        // A prefix takes an entry of its own without an operand: "-a" becomes a kPrefix entry with
        // kOpNeg, followed by an entry with a.
        e.ByteCodeType = M::kPrefix;
        return acceptOperator(m, opcode);
    };
    // "++" and "--": a prefix on an empty entry; after an assignable operand a postfix whose operand is
    // copied into the next entry, so the expression uses the value from before the step.
    auto incrementOrDecrement = [&](int postOpcode, int preOpcode, const char* log) {
        if (!operand)
            return prefixOp(preOpcode, 2, log);
        if (!assignable)
            return -29;
        m.mReadPos += 2;
        // Copied before acceptOperator changes the opcode. "i++ * 2" gives i with kOpPostInc, then
        // i again with kOpMul, then 2; the copy starts with opcode 0 so that it can take the "*".
        const KTM_PreCode copy = e;
        if (int rc = acceptOperator(m, postOpcode); rc < 0)
            return rc;
        m.entry() = copy;
        m.entry().opcode = 0;
        return 0;
    };
    switch (c) {
    case '*':
        return n == '=' ? compound(kOpMulBy) : binary(kOpMul, 1, -32);
    case '/':
        return n == '=' ? compound(kOpDivBy) : binary(kOpDiv, 1, -33);
    case '+':
        if (n == '+')
            return incrementOrDecrement(kOpPostInc, kOpPreInc, "PreInc!\n");
        return n == '=' ? compound(kOpAddTo) : binary(kOpAdd, 1, -30);
    case '-':
        if (n == '-')
            return incrementOrDecrement(kOpPostDec, kOpPreDec, "PreDec!\n");
        if (n == '=')
            return compound(kOpSubFrom);
        if (operand)
            return binary(kOpSub, 1, 0);
        return prefixOp(kOpNeg, 1, "Negative!\n");
    case '<':
        if (n == '<')
            return binary(kOpShl, 2, M::kErrOperatorWithoutOperand);
        if (n == '=')
            return binary(kOpLe, 2, M::kErrOperatorWithoutOperand);
        return binary(kOpLt, 1, M::kErrOperatorWithoutOperand);
    case '>':
        if (n == '>')
            return binary(kOpShr, 2, M::kErrOperatorWithoutOperand);
        if (n == '=')
            return binary(kOpGe, 2, M::kErrOperatorWithoutOperand);
        return binary(kOpGt, 1, M::kErrOperatorWithoutOperand);
    case '!':
        if (n == '=')
            return binary(kOpNe, 2, M::kErrOperatorWithoutOperand);
        if (operand)
            return -59;
        return prefixOp(kOpNot, 1, "Not!\n");
    case '=':
        if (n == '=')
            return binary(kOpEq, 2, M::kErrOperatorWithoutOperand);
        if (!operand)
            return -42;
        // Must come before the assignable test, because whole-array kinds are not assignable and
        // would end in -31.
        if (st.freshArray && (e.ByteCodeType == M::kFloatArrayRef || e.ByteCodeType == M::kIntArrayRef) &&
            e.item.variable == st.freshArray)
            return initialiser(m, st);
        if (!assignable) {
            debugPrint("it's a constant...\n");
            return -31;
        }
        if (assignmentPending(m, st))
            return M::kErrChainedAssignment;
        m.mReadPos += 1;
        return acceptOperator(m, kOpAssign);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The compile loop.

int C::compile(M& m, int mode, KTM_AccType* results)
{
    // Reads from the current position until its mode is finished, and returns the number of
    // characters consumed or a negative error. Mode 0 is a whole block, 1 a single statement or
    // braced body, 3 an index up to "]", 4 an expression up to ")", 6 a value list in braces, 7
    // call arguments up to ")". Nested parts call it again, so the depth limit bounds the
    // recursion.
    if (m.mCompileDepth >= M::kMaxCompileDepth) {
        debugPrint(KT_LogLevel::error, "ERROR: script nested deeper than %d in Line %d\n", M::kMaxCompileDepth, m.mLine);
        return M::kErrNestingTooDeep;
    }
    // Lowers the depth again on each of the many return paths.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m.mCompileDepth);

    const int start = m.mReadPos;
    m.mArgumentCount = 0;
    // Only a block resets these shared counters. A nested call must leave them alone, because
    // entries below PrePointer and registers already in use belong to the expression around it.
    if (mode == 0) {
        m.PrePointer = 0;
        m.f_ix = m.i_ix = 0;
        m.mInFunction = m.mInLoop = false;
        m.mFunctionDefined = nullptr;
    }
    KTM_Statement st;
    st.mode = mode;
    st.results = results;
    // Entries from here up are this call's own; writing, counting and clearing all start at this
    // index.
    st.startPointer = m.PrePointer;
    st.startDepth = m.mScope ? m.mScope->depth : 0;
    auto depth = [&m] { return m.mScope ? m.mScope->depth : 0; };
    auto consumed = [&] { return m.mReadPos - start; };

    for (;;) {
        // Tested before each character, since any step of the previous round may have used up
        // entries or registers.
        if (m.PrePointer >= M::kPreCodeSize)
            return -34;
        if (m.i_ix >= M::kRegisters)
            return -35;
        if (m.f_ix >= M::kRegisters)
            return -36;

        const char c = at(m, m.mReadPos);
        const char n = c ? at(m, m.mReadPos + 1) : '\0';
        // A block or body may end with the text; an open bracket or list may not.
        if (!c) {
            if (mode == 0 || mode == 1)
                return consumed();
            debugPrint(KT_LogLevel::error, "ERROR: script text ends inside brackets in Line %d\n", m.mLine);
            return M::kErrUnclosed;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(u == 9 || u == 10 || u == 13 || (u >= 32 && u <= 127)))
            debugPrint(KT_LogLevel::warning, "Ouch, read character %d on line %d\n", int(static_cast<signed char>(c)), m.mLine);

        // Blanks, line breaks and comments.
        if (isBlank(c)) {
            ++m.mReadPos;
            continue;
        }
        if (c == '\n' || c == '\r') {
            lineBreak(m);
            continue;
        }
        if (c == '/' && (n == '/' || n == '*')) {
            const int from = m.mReadPos;
            // Kept for the log line, because lineBreak raises mLine while the comment is skipped.
            const int line = m.mLine;
            m.mReadPos += 2;
            if (n == '/') {
                char e;
                while ((e = at(m, m.mReadPos)) && e != '\n' && e != '\r')
                    ++m.mReadPos;
                if (e)
                    lineBreak(m);
            } else {
                char e;
                while ((e = at(m, m.mReadPos))) {
                    if (e == '*' && at(m, m.mReadPos + 1) == '/') {
                        m.mReadPos += 2;
                        break;
                    }
                    if (e == '\n' || e == '\r')
                        lineBreak(m);
                    else
                        ++m.mReadPos;
                }
            }
            debugPrint("Commented out %d chars in line %d!\n", m.mReadPos - from, line);
            continue;
        }

        // Identifiers.
        if (isIdentStart(c)) {
            // The mark that an if has just ended survives blanks, line breaks and comments, which
            // go round the loop earlier. Only an "else" as the very next token keeps it.
            const bool wasIf = st.ifEnded;
            st.ifEnded = false;
            if (int rc = readIdentifier(m, st.ident, &st.identLength); rc < 0)
                return rc;
            st.identPending = true;
            if (wasIf && !std::strcmp(st.ident, "else"))
                st.ifEnded = true;
            const int rc = resolveIdentifier(m, st);
            if (rc < 0)
                return rc;
            // A return ends a body compile only at the depth where it began. In "{ return 1; }"
            // the loop goes on to read the "}".
            if (st.returned) {
                st.returned = false;
                if (mode == 1 && depth() == st.startDepth) {
                    debugPrint("returning from Compile_Scope after RETURN(); in line %d\n", m.mLine);
                    return consumed();
                }
            }
            continue;
        }
        st.ifEnded = false;

        // Numbers.
        if (isDigit(c) || (c == '.' && isDigit(n))) {
            if (int rc = number(m, st); rc < 0)
                return rc;
            continue;
        }

        switch (c) {
        case '*': case '/': case '+': case '-': case '<': case '>': case '!': case '=': {
            const int rc = operatorChar(m, st, c, n);
            if (rc < 0)
                return rc;
            continue;
        }
        case '(': {
            KTM_PreCode& e = m.entry();
            if (st.identPending)
                return -63;
            if (e.ByteCodeType != M::kEmpty) {
                debugPrint("Parenthesis on ByteCodeType %d\n", int(e.ByteCodeType));
                return -21;
            }
            if (e.opcode >= 2) {
                debugPrint("Err: PreCode[ %d ].opcode = %d - %s\n", m.PrePointer, int(e.opcode),
                           M::opcodeTable()[e.opcode].name);
                return -22;
            }
            debugPrint("okay, going into Parens\n");
            ++m.mReadPos;
            // -1 leaves the type open; the type found afterwards decides whether the entry becomes
            // a float or an int result.
            KTM_AccType desc[2] = {{-1, 0}, {-2, 0}};
            const int rc = m.compile(4, desc);
            if (rc < 0)
                return rc;
            if (m.mArgumentCount == 0)
                return -55;
            // The inner expression was built from this entry on. It is replaced by a reference to
            // the register with the result, so the outer expression sees one ready operand.
            m.clearEntry(m.PrePointer);
            m.entry().ByteCodeType = uint8_t(M::kFloatResult + (desc[0].RegisterType == 0 ? 0 : 1));
            m.entry().Register = uint8_t(desc[0].Register);
            continue;
        }
        case ')': {
            if (mode != 4 && mode != 7)
                return -24;
            ++m.mReadPos;
            KTM_PreCode& e = m.entry();
            // Separates "()" and "f()", which give a count of 0, from an operator or comma with
            // nothing behind it: "(a +)" gives kErrOperatorWithoutOperand and "f(a,)" gives -41.
            if (e.ByteCodeType == M::kEmpty) {
                if (m.PrePointer > st.startPointer)
                    return mode == 7 ? -41 : M::kErrOperatorWithoutOperand;
                m.mArgumentCount = 0;
                return consumed();
            }
            int count = 0;
            if (mode == 7) {
                // Entries without an operator end an argument, and earlier commas have already set
                // kOpArgEnd. "f(a, b + c)" has the entries a (end), b (add) and c (end), so the
                // count is 2.
                for (int j = st.startPointer; j <= m.PrePointer; ++j)
                    if (m.PreCode[j].opcode < 2)
                        m.PreCode[j].opcode = kOpArgEnd;
                for (int j = st.startPointer; j <= m.PrePointer; ++j)
                    count += m.PreCode[j].opcode == kOpArgEnd;
                if (count)
                    debugPrint("found %d x ktm_AccTypeList\n", count);
            } else {
                debugPrint("Compile_Parenthesis startPointer: %d PrePointer: %d IP: %d\n", st.startPointer,
                           m.PrePointer, m.mCodeLength);
                for (int j = st.startPointer; j <= m.PrePointer; ++j) {
                    if (m.PreCode[j].opcode < 3) {
                        m.PreCode[j].opcode = kOpExprEnd;
                        ++count;
                    }
                    debugPrint("PreCode[ %d ].opcode = %d\n", j, int(m.PreCode[j].opcode));
                }
            }
            if (int rc = m.writeLine(st.startPointer, results); rc < 0)
                return rc;
            debugPrint("Compile_Parenthesis after Write startPointer: %d PrePointer: %d IP: %d\n", st.startPointer,
                       m.PrePointer, m.mCodeLength);
            // Set last from a local count, because each nested compile call sets mArgumentCount to
            // 0 when it starts.
            m.mArgumentCount = count;
            return consumed();
        }
        case '[':
            return -6;
        case ']': {
            if (mode != 3)
                return -17;
            ++m.mReadPos;
            if (!results)
                return -18;
            if (m.entry().ByteCodeType == M::kEmpty)
                return M::kErrOperatorWithoutOperand;
            if (m.entry().opcode < 3)
                m.entry().opcode = kOpExprEnd;
            if (int rc = m.writeLine(st.startPointer, results); rc < 0)
                return rc;
            m.mArgumentCount = 1;
            return consumed();
        }
        case '.':
            return -25;
        case ',': {
            KTM_PreCode& e = m.entry();
            // In "int a = 1, b = 2;" the comma writes the code for a, empties the entries and
            // waits for the next name, while pendingType stays int for b. Unlike ";", it emits no
            // line marker and does not reset the register counters.
            if ((mode == 0 || mode == 1) && st.pendingType >= 0) {
                // The next declarator of the same declaration: finish this one like a statement.
                ++m.mReadPos;
                if (e.ByteCodeType == M::kEmpty && m.PrePointer > st.startPointer)
                    return M::kErrOperatorWithoutOperand;
                // A declarator without an initial value has a single entry and needs no code.
                if (m.PrePointer > st.startPointer) {
                    if (e.opcode < 3)
                        e.opcode = kOpExprEnd;
                    if (int rc = m.writeLine(st.startPointer, nullptr); rc < 0)
                        return rc;
                }
                for (int j = st.startPointer; j <= m.PrePointer; ++j)
                    m.clearEntry(j);
                m.PrePointer = st.startPointer;
                st.freshArray = nullptr;
                st.expectName = true;
                continue;
            }
            if (mode != 6 && mode != 7)
                return -39;
            if (!results)
                return -40;
            if (e.ByteCodeType == M::kEmpty || e.ByteCodeType == M::kPrefix ||
                (mode == 6 && (e.ByteCodeType == M::kFloatArrayRef || e.ByteCodeType == M::kIntArrayRef)))
                return -41;
            if (mode == 6 && !st.listOpen)
                return -41;
            ++m.mReadPos;
            // Each comma closes one value with the end marker of its mode; the closing bracket
            // counts these markers.
            if (int rc = acceptOperator(m, mode == 7 ? kOpArgEnd : kOpExprEnd); rc < 0)
                return rc;
            continue;
        }
        case '{':
            // Only the first "{" opens the list. A second one inside it falls through to -37, so
            // lists do not nest.
            if (mode == 6 && !st.listOpen && m.entry().ByteCodeType == M::kEmpty &&
                m.PrePointer == st.startPointer) {
                st.listOpen = true;
                ++m.mReadPos;
                continue;
            }
            if ((mode == 0 || mode == 1) && statementStart(m, st) && !st.prefix) {
                debugPrint("{ in line %d PrePointer %d\n", m.mLine, m.PrePointer);
                ++m.mReadPos;
                m.beginScope();
                continue;
            }
            return -37;
        case '}':
            if (mode == 6 && st.listOpen) {
                ++m.mReadPos;
                KTM_PreCode& e = m.entry();
                // An empty list "{}" is accepted with a count of 0. A trailing comma, as in "{1,
                // 2,}", leaves an empty entry above the start and gives -41.
                if (e.ByteCodeType == M::kEmpty && m.PrePointer == st.startPointer) {
                    m.mArgumentCount = 0;
                    return consumed();
                }
                if (e.ByteCodeType == M::kEmpty || e.ByteCodeType == M::kPrefix ||
                    e.ByteCodeType == M::kFloatArrayRef || e.ByteCodeType == M::kIntArrayRef)
                    return -41;
                e.opcode = kOpExprEnd;
                // For "{1, 2 + 3}" the entries carry end, add and end, so the count is 2.
                int count = 0;
                for (int j = st.startPointer; j <= m.PrePointer; ++j)
                    count += m.PreCode[j].opcode == kOpExprEnd;
                if (int rc = m.writeLine(st.startPointer, results); rc < 0)
                    return rc;
                m.mArgumentCount = count;
                return consumed();
            }
            if ((mode == 0 || mode == 1) && statementStart(m, st) && !st.prefix) {
                // A "}" must close a scope this text opened: at block level, or in a body that did not
                // open it, it would close an outer scope.
                if (m.mLevel <= 0 || (mode == 1 && depth() <= st.startDepth))
                    return -38;
                debugPrint("} in line %d PrePointer %d\n", m.mLine, m.PrePointer);
                ++m.mReadPos;
                m.endScope();
                debugPrint("closing scope... line %d\n", m.mLine);
                if (mode == 1 && depth() == st.startDepth) {
                    debugPrint("returning from Compile_Scope in line %d\n", m.mLine);
                    return consumed();
                }
                continue;
            }
            return -38;
        case ';': {
            if (mode != 0 && mode != 1)
                return -28;
            ++m.mReadPos;
            KTM_PreCode& e = m.entry();
            const bool empty = e.ByteCodeType == M::kEmpty;
            if (empty && m.PrePointer > st.startPointer)
                return M::kErrOperatorWithoutOperand;
            if (!empty && e.opcode < 3)
                e.opcode = kOpExprEnd;
            // A lone operand, as in "a;", produces code only when the caller asked for a result; a
            // statement with an operator is written in either case.
            if (m.PrePointer > st.startPointer || (results && !empty)) {
                if (int rc = m.writeLine(st.startPointer, results); rc < 0)
                    return rc;
                // A statement's result belongs in register 0, where a function call takes it from and where
                // a call result inside the statement may have pushed the writer's counters above.
                if (results && (results[0].RegisterType == 0 || results[0].RegisterType == 1) &&
                    results[0].Register != 0) {
                    const bool isInt = results[0].RegisterType == 1;
                    // The fourth argument is the source register: a float result in register 2
                    // becomes opcode 37 with Register 0 and IndexRegister 2.
                    if (int at = m.emit(make(isInt ? 38 : 37, results[0].RegisterType, 0, results[0].Register)); at < 0)
                        return at;
                    results[0].Register = 0;
                }
                if (int rc = emitEndOfLine(m); rc < 0)
                    return rc;
            } else {
                debugPrint("nothing to write in Line %d\n", m.mLine);
            }
            for (int j = st.startPointer; j <= m.PrePointer && j < M::kPreCodeSize; ++j)
                m.clearEntry(j);
            m.PrePointer = st.startPointer;
            // No register value outlives a statement. The counters are shared, so this also drops
            // the registers of any code around a mode 1 call.
            m.f_ix = m.i_ix = 0;
            st.clearStatement();
            // Ends a body made of a single statement. Within braces the depth is higher, and the
            // loop goes on until the matching "}".
            if (mode == 1 && depth() == st.startDepth) {
                debugPrint("returning from Compile_Scope after ; in line %d\n", m.mLine);
                return consumed();
            }
            continue;
        }
        case '?':
            // Ends the block early. compileAndRun then returns the position just behind "?>",
            // where its caller can go on reading.
            if (n == '>') {
                if (mode != 0)
                    return -50;
                m.mReadPos += 2;
                debugPrint("finished compile in Line %d\n", m.mLine);
                return consumed();
            }
            debugPrint("Conditional Operator not yet implemented. Line %d\n", m.mLine);
            ++m.mReadPos;
            continue;
        case '"':
            debugPrint("oh, a constant integer array");
            ++m.mReadPos;
            continue;
        case '\'':
            debugPrint("oh, an integer constant");
            ++m.mReadPos;
            continue;
        default:
            debugPrint(KT_LogLevel::error, "ERROR: Unknown instruction in Line %d: '%c'\n", m.mLine, c);
            ++m.mReadPos;
            continue;
        }
    }
}
