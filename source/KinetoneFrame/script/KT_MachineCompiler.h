#pragma once
// The preset script compiler and machine. Script blocks of preset text are
// compiled in one pass to threaded code (each instruction carries its handler)
// and run at once; variables, user functions and code persist from block to
// block for as long as the object lives (one preset reading).
//
// Everything a script can reach is bounded: identifiers of 31 characters,
// dotted names of 8 components, 128 pending operands per statement, 128
// registers of each kind, 32,768 instructions, nesting and call depth,
// 100,000 instruction chains per block, and the length of its arrays, each
// and together.

#include "KT_PScript.h"

#include <cstdint>
#include <string>

class KeyWordMan;

/** One machine instruction. */
struct KTM_Instruction {
    uint8_t kindTag;       // operand kind of the compiler; 16 branches and block ends; 25 unpatched break
    uint8_t IndexRegister; // second register: array index, right operand, move source, first int argument
    uint8_t Register;      // first register: result and left operand, stored value, condition, first float argument
    uint8_t opcode;
    union {
        int32_t i;
        float f;
        KTM_ObjectProperty* property;
        KT_AudioObjectMethod* method;
        KT_Symbol* symbol;
    } operand;
    KTM_Handler handler; // null only in the stop sentinel
};

/** One pending operand of the statement being compiled, with the operator that follows it. */
struct KTM_PreCode {
    uint8_t ByteCodeType;
    uint8_t indexRegister;
    uint8_t Register;
    uint8_t opcode;
    union {
        KT_ScriptVariable* variable;
        KTM_ObjectProperty* property;
        int32_t i;
        float f;
    } item;
};

/** A result descriptor: which kind of register a value is wanted in, and where it was delivered. */
struct KTM_AccType {
    int RegisterType; // -2 end of list, -1 any, 0 float, 1 int, 2 float array, 3 int array
    int Register;
};

/** One row of the opcode table. */
struct KTM_OpcodeInfo {
    int opcode;
    int accessKind; // 0 none, 1 reads, 2 stores, 3 reads and stores, 4 increments in place
    int twoOperand;
    int precedence;
    KTM_Handler handler;
    char name[32];
};

class KT_MachineCompiler {
public:
    // Capacities.
    static constexpr int kFloatMemory = 256;
    static constexpr int kIntMemory = 256;
    static constexpr int kArrays = 16;
    // A script's tables follow what it addresses: a wavetable frame or FFT block of 2048 values, a MIDI table
    // of 128, one entry per parameter or per byte of a data block. 65,536 elements is the whole range of an
    // object index (16 bits); the arrays of one preset text together hold at most four such tables (1 MB).
    // Beyond either an array is refused as when memory runs out, and the rest of the text still reads.
    static constexpr int kMaxArrayLength = 65536;
    static constexpr int kMaxArrayElements = 4 * kMaxArrayLength;
    static constexpr int kCodeSize = 32768;
    static constexpr int kRegisters = 128;
    static constexpr int kPreCodeSize = 128;
    static constexpr int kNameBuckets = 31;
    static constexpr int kMaxChains = 100000;
    static constexpr int kMaxCallDepth = 64;
    static constexpr int kMaxCompileDepth = 64;
    static constexpr int kTokenSize = 128;
    static constexpr int kMaxNameComponents = 8;

    // Operand kinds (ByteCodeType).
    static constexpr int kFloatVar = 0, kIntVar = 1, kFloatElement = 2, kIntElement = 3, kFloatArrayRef = 4,
                         kIntArrayRef = 5, kFloatConst = 6, kIntConst = 7, kFloatObject = 8, kIntObject = 9,
                         kFloatResult = 14, kIntResult = 15, kPrefix = 17, kEmpty = 25;

    // Compile errors this implementation adds to the language's own.
    static constexpr int kErrOperatorWithoutOperand = -47; // an operator or prefix without its right operand
    static constexpr int kErrChainedAssignment = -48;      // a second assignment in one expression
    static constexpr int kErrIdentifierTooLong = -80;      // identifier over 31 characters
    static constexpr int kErrNumberTooLong = -81;          // number over the 128-character token buffer
    static constexpr int kErrNameTooDeep = -82;            // dotted name of more than 8 components
    static constexpr int kErrCodeFull = -83;               // the code array is full
    static constexpr int kErrNestingTooDeep = -84;         // brackets or bodies nested too deeply
    static constexpr int kErrOutOfRegisters = -85;         // an expression needs more registers than exist
    static constexpr int kErrUnclosed = -86;               // the text ends inside a bracket or list

    /** An empty machine; init must follow before use. [reader] */
    KT_MachineCompiler();
    KT_MachineCompiler(const KT_MachineCompiler&) = delete;
    KT_MachineCompiler& operator=(const KT_MachineCompiler&) = delete;
    /** Dumps and frees all variables and resets the keyword manager. [reader] */
    ~KT_MachineCompiler();

    /** Clears the variable store and machine state, keeps the keyword manager and opens the first scope.
        [reader] */
    void init(KeyWordMan* keywords);

    /** Compiles one block (the text after "<?"; length 0: up to the NUL) and runs it when it compiled.
        [reader] Returns the characters consumed, "?>" included; a compile error is logged with its code and
        nothing of the block runs. */
    int compileAndRun(const char* text, int startLine, int length);

    /** The code of the last compile of compileAndRun (0 or a negative compile error). [reader] */
    int lastResult() const { return mLastResult; }
    /** The current line of the block text. [reader] */
    int line() const { return mLine; }

    /** Creates a variable (base type 0 float, 1 int; length > 0 an array) or returns the existing one of the
        same name, type and length. [reader] None (logged) for a clash, an unknown type, full memory or an
        array past kMaxArrayLength or taking all arrays past kMaxArrayElements. */
    KT_ScriptVariable* createVariable(const char* name, int baseType, int arrayLength);
    /** Opens a scope level. [reader] */
    void beginScope();
    /** Closes a scope level; its variables are retired. [reader] */
    void endScope();
    /** Dumps and frees all variables, deletes the scopes and resets the keyword manager. [reader] */
    void releaseVariables();
    /** The visible variable of that name, or null. [reader] */
    KT_ScriptVariable* findVariable(const char* name, int length) const;

    /** Reads at most 8 digits between blanks into count (0 without digits); returns characters consumed.
        [any] */
    static int readArraySize(const char* text, int* count);

    /** Logs the instructions from index from to the code length. [reader] */
    void dumpCode(int from);
    /** Runs the instructions from from up to end in chains, at most 100,001 of them. [reader] */
    void run(int from, int end);

    /** The opcode table (174 rows and a row with opcode -1). [any] */
    static const KTM_OpcodeInfo* opcodeTable();
    /** The handler of a user-function call. [reader] */
    static bool handleJSR(KT_MachineCompiler& machine);

    // Convenience readers for callers and tests: the value of a visible scalar or array element.
    /** The float variable's value (an element of a float array with index), 0 when absent. [reader] */
    float floatValue(const char* name, int element = -1) const;
    /** The int variable's value (an element of an int array with index), 0 when absent. [reader] */
    int intValue(const char* name, int element = -1) const;

    // Machine state, read and written by the handlers.
    float mFloatMemory[kFloatMemory];
    int32_t mIntMemory[kIntMemory];
    float* mFloatArrays[kArrays];
    int mFloatArrayLength[kArrays];
    int32_t* mIntArrays[kArrays];
    int mIntArrayLength[kArrays];
    int InstructionPointer = 0;
    int mChainCounter = 0;
    int mCodeLength = 0;
    int mCallDepth = 0;
    bool mStopped = false; // a bound was hit: every chain and call ends at once
    float mFloatRegisters[kRegisters];
    int32_t mIntRegisters[kRegisters];
    KTM_Instruction mCode[kCodeSize];

private:
    friend struct KTM_Compiling;

    // Compiler.
    int compile(int mode, KTM_AccType* results);
    int writeLine(int startEntry, KTM_AccType* results);
    int emit(const KTM_Instruction& instruction);
    KTM_PreCode& entry() { return PreCode[PrePointer]; }
    void clearEntry(int index);
    void freeStore(bool dump);

    // Variable store.
    KeyWordMan* mKeywords = nullptr;
    ExpScope* mScope = nullptr;
    int mLevel = 0;
    KT_ScriptVariable* mBuckets[kNameBuckets];
    KT_ScriptVariable* mRetired = nullptr;
    int mSlotCounters[4];

    // Compiler state.
    std::string mText;
    int mReadPos = 0;
    int mLine = 0;
    int PrePointer = 0;
    KTM_PreCode PreCode[kPreCodeSize];
    int f_ix = 0;
    int i_ix = 0;
    int mArgumentCount = 0;
    bool mInFunction = false;
    bool mInLoop = false;
    KT_Symbol* mFunctionDefined = nullptr;
    bool mFunctionRegistered = false;
    int mCompileDepth = 0;
    int mLastResult = 0;
};
