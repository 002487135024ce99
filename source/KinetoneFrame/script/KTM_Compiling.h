#pragma once
// Internal to the script compiler: the state of one statement and the steps of
// the compile loop, shared by the files the compiler is split into.

#include "KT_MachineCompiler.h"

/** What one compile call knows of the statement it is reading. */
struct KTM_Statement {
    int mode = 0;
    KTM_AccType* results = nullptr;
    int startPointer = 0;
    int startDepth = 0;
    int pendingType = -1;                    // declared kind: 0 float, 1 int, 18 string; -1 none
    bool declKeyword = false;                // a type keyword or "const" began this statement
    bool expectName = false;                 // the next name is a declarator
    bool arraySeen = false;                  // an array declarator appeared in this declaration
    KT_ScriptVariable* freshArray = nullptr; // the array just declared (may take an initialiser)
    bool prefix = false;                     // a prefix operator appeared in this statement
    bool ifEnded = false;                    // an if statement has just ended
    int ifRegister = 0;
    bool listOpen = false; // mode 6: the "{" of the value list was read
    bool returned = false; // a return statement has just ended
    char ident[32] = {};
    int identLength = 0;
    bool identPending = false;

    void clearStatement()
    {
        pendingType = -1;
        declKeyword = false;
        expectName = false;
        arraySeen = false;
        freshArray = nullptr;
        prefix = false;
        identPending = false;
        identLength = 0;
    }
};

struct KTM_Compiling {
    using M = KT_MachineCompiler;

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool isIdentStart(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    }
    static bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isIntKind(int kind) { return kind == M::kFloatArrayRef || kind == M::kIntArrayRef || (kind & 1); }
    static bool isValueKind(int kind)
    {
        return (kind >= 0 && kind <= 3) || (kind >= 6 && kind <= 9) || kind == 14 || kind == 15;
    }
    static bool isAssignable(int kind) { return (kind >= 0 && kind <= 3) || kind == 8 || kind == 9; }
    static int level(int opcode) { return M::opcodeTable()[opcode].precedence; }
    static int access(int opcode) { return M::opcodeTable()[opcode].accessKind; }

    static char at(const M& m, int pos)
    {
        return (pos >= 0 && pos < int(m.mText.size())) ? m.mText[size_t(pos)] : '\0';
    }
    static bool statementStart(const M& m, const KTM_Statement& st)
    {
        return m.PrePointer == st.startPointer && m.PreCode[m.PrePointer].ByteCodeType == M::kEmpty &&
               !st.declKeyword && !st.identPending;
    }
    static KTM_Instruction make(int opcode, int kindTag, int reg, int indexReg);
    static int emitEndOfLine(M& m);

    /** Consumes one line break (CR LF and LF CR count as one) and counts the line. */
    static void lineBreak(M& m);
    /** Reads an identifier at the read position into out (at most 31 characters). */
    static int readIdentifier(M& m, char* out, int* length);
    /** 1 when "(" follows at pos directly or after one separator (pos then names the "("), 0 when not,
        -66 for "((" without a separator. */
    static int callFollows(const M& m, int* pos);

    static int compile(M& m, int mode, KTM_AccType* results);
    static int resolveIdentifier(M& m, KTM_Statement& st);
    static int number(M& m, KTM_Statement& st);
    static int objectName(M& m, KTM_Statement& st);
    static int declareName(M& m, KTM_Statement& st);
    static int initialiser(M& m, KTM_Statement& st);
    static int operatorChar(M& m, KTM_Statement& st, char c, char n);
    static int acceptOperator(M& m, int opcode);
    static bool assignmentPending(const M& m, const KTM_Statement& st);

    // Calls, control statements and function definitions.
    static int call(M& m, KTM_Statement& st, const char* name, int parenPos);
    static int objectCall(M& m, KTM_Statement& st, const char* name, const int* registers, int components,
                          int parenPos);
    static int compileArguments(M& m, KTM_AccType* list, int arguments, int parenPos, const char* name, int* fr,
                                int* ir);
    static int emitCall(M& m, KTM_Instruction in, char result, int fr, int ir, int* resultRegister);
    static int defineFunction(M& m, KTM_Statement& st, const char* name, int parenPos);
    static int parameterList(M& m, KT_Symbol& symbol);
    static int controlStatement(M& m, KTM_Statement& st, const char* keyword);
    static int ifStatement(M& m, KTM_Statement& st);
    static int elseStatement(M& m, KTM_Statement& st);
    static int forStatement(M& m, KTM_Statement& st);
    static int breakStatement(M& m, KTM_Statement& st);
    static int returnStatement(M& m, KTM_Statement& st);
    static int openParenthesis(M& m, int* parenPos);

    // Writer helpers.
    static int store(M& m, const KTM_PreCode& e, int reg);
};
