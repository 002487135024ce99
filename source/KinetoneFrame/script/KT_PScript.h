#pragma once
// The symbol side of the preset script language: declared variables, user
// functions, the accessors through which compiled code reaches engine objects,
// the keyword manager that finds functions and objects by name, and the scope
// counter of the compiler.

#include <cstdint>

class KT_MachineCompiler;

/** A script machine handler: performs its instruction and returns true to go on with the instruction at
    the machine's instruction pointer, false to end the chain. */
using KTM_Handler = bool (*)(KT_MachineCompiler&);

/** One declared variable of a script. */
struct KT_ScriptVariable {
    static constexpr int kFloat = 0;
    static constexpr int kInt = 1;
    static constexpr int kFloatArray = 2;
    static constexpr int kIntArray = 3;

    char name[32];   // 1 to 31 characters
    int slot;        // index into the memory or array table of its type
    int type;        // kFloat .. kIntArray
    int arrayLength; // 0 for scalars
    int level;       // scope level at declaration
    KT_ScriptVariable* next;
};

/** A user function: where its code starts, its signature and its parameter variables. */
class KT_Symbol {
public:
    static constexpr int kMaxParameters = 14;

    KT_Symbol() = default;
    KT_Symbol(const KT_Symbol&) = delete;
    KT_Symbol& operator=(const KT_Symbol&) = delete;
    /** Deletes the rest of the chain behind this symbol too (iteratively). [reader] */
    virtual ~KT_Symbol();

    int codeStart = 0;
    char name[64] = {};
    int signatureLength = 1;  // 1 + parameters
    char signature[16] = {};  // result letter ('F', 'I', 'C'), then 'F' or 'I' per parameter
    KT_ScriptVariable* parameters[kMaxParameters] = {};
    KT_Symbol* next = nullptr;
};

/** A function record: a row of the built-in table, or a user function found by name. */
struct KTM_FunctionInfo {
    char name[32];
    char signature[16];
    int signatureLength;
    KTM_Handler handler;
    KT_Symbol* symbol; // null for built-ins
};

/** Base of everything compiled code holds of the engine; owned by the keyword manager's chain. */
class KTM_ObjectAccessor {
public:
    KTM_ObjectAccessor() = default;
    KTM_ObjectAccessor(const KTM_ObjectAccessor&) = delete;
    KTM_ObjectAccessor& operator=(const KTM_ObjectAccessor&) = delete;
    /** Deletes the rest of the chain behind this accessor too (iteratively). [reader] */
    virtual ~KTM_ObjectAccessor();

    KTM_ObjectAccessor* next = nullptr;
};

/** A value of the engine that compiled code loads and stores (a parameter, an attribute, a count). */
class KTM_ObjectProperty : public KTM_ObjectAccessor {
public:
    static constexpr int kComponents = 8;

    KTM_ObjectProperty();

    /** The value as an int. [reader] */
    virtual int getInt() = 0;
    /** The value as a float. [reader] */
    virtual float getFloat() = 0;
    /** Writes an int (by default as a float). [reader] Unwritable: nothing happens. */
    virtual void setInt(int value);
    /** Writes a float. [reader] Unwritable (the default): nothing happens. */
    virtual void setFloat(float value);

    uint16_t index[kComponents];        // run-time component indices, written by the machine
    int8_t indexRegister[kComponents];  // int register of each component's index, -1 for none
    int valueKind = 0;                  // 0 float, 1 int
};

/** A function of an engine module that compiled code calls with arguments. */
class KT_AudioObjectMethod : public KTM_ObjectProperty {
public:
    static constexpr int kMaxModules = 8;
    static constexpr int kMaxArguments = 14;

    union Argument {
        float f;
        int32_t i;
    };

    int getInt() override { return 0; }
    float getFloat() override { return 0.0f; }
    /** Performs the call for an int result with the arguments set. [reader] */
    virtual int callInt(KT_MachineCompiler& machine);
    /** Performs the call for a float result with the arguments set. [reader] */
    virtual float callFloat(KT_MachineCompiler& machine);

    int moduleCount = 0;
    int modules[kMaxModules] = {};
    int signatureLength = 1;        // 1 + arguments
    char resultKind = 'F';          // 'F' or 'I'
    char argumentKinds[16] = {};    // 'F', 'I', 'f' (float array number), 'i' (int array number)
    Argument arguments[kMaxArguments] = {};
};

/** Finds functions and engine objects by name for the compiler, and owns what it hands out. */
class KeyWordMan {
public:
    static constexpr int kSegments = 8;
    static constexpr int kSegmentSize = 32;

    /** Starts with an empty accessor chain and the function chain holding "main". [reader] */
    KeyWordMan();
    KeyWordMan(const KeyWordMan&) = delete;
    KeyWordMan& operator=(const KeyWordMan&) = delete;
    /** Frees both chains. [reader] */
    virtual ~KeyWordMan();

    /** The built-in function, or else the newest user function, of that name; null when there is none
        (logged). [reader] */
    virtual const KTM_FunctionInfo* lookupFunction(const char* name);
    /** The accessor of a dotted name whose bracketed indices are written "@"; null when unknown. [reader] */
    virtual KTM_ObjectProperty* findObjectProperty(const char* name);
    /** The method object of a dotted name; null when unknown. [reader] */
    virtual KT_AudioObjectMethod* findObjectFunction(const char* name);
    /** Takes ownership of an accessor (front of the chain). [reader] */
    virtual void adoptAccessor(KTM_ObjectAccessor* accessor);
    /** Takes ownership of a user function (front of the chain). [reader] */
    virtual void addFunctionSymbol(KT_Symbol* symbol);
    /** Frees every accessor and every user function ("main" too) and clears the user value. [reader] */
    virtual void reset();
    /** The read position of the preset text being read. [reader] */
    virtual int getReadPosition() = 0;
    /** Moves the read position of the preset text being read. [reader] */
    virtual void setReadPosition(int position) = 0;
    /** Reads an engine value by dotted name into out. [reader] False when the name resolves to nothing. */
    virtual bool getObjectValue(const char* name, float* out) = 0;
    /** Writes an engine value by dotted name. [reader] False when nothing was written. */
    virtual bool setObjectValue(const char* name, float value) = 0;
    /** Calls an engine method by dotted name. [reader] False here: the base knows no methods. */
    virtual bool callObjectMethod(const char* name, const float* arguments, int count);
    /** Stores the user value. [reader] */
    virtual void setUserValue(void* value);
    /** The user value. [reader] */
    virtual void* getUserValue();

    /** Unlinks and frees one user function (a block that failed to compile). [reader] No-op when absent. */
    void dropFunctionSymbol(KT_Symbol* symbol);
    /** Head of the user-function chain. [reader] */
    const KT_Symbol* functionChain() const { return mFunctions; }
    /** Head of the accessor chain. [reader] */
    const KTM_ObjectAccessor* accessorChain() const { return mAccessors; }

    /** The built-in function table, ended by a row with an empty name. [any] */
    static const KTM_FunctionInfo* builtinFunctions();

protected:
    char mSegments[kSegments][kSegmentSize] = {};

private:
    KTM_ObjectAccessor* mAccessors = nullptr;
    void* mUserValue = nullptr;
    KT_Symbol* mFunctions = nullptr;
    KTM_FunctionInfo mFoundFunction = {};
};

/** One open scope of the compiler: a depth counter the compiler reads to find a scope's end. */
class ExpScope {
public:
    ExpScope(ExpScope* parent, int depth, KT_MachineCompiler* owner)
        : parent(parent), depth(depth), owner(owner)
    {
    }
    virtual ~ExpScope() = default;

    /** The enabled byte. [reader] */
    virtual bool isEnabled() { return enabled != 0; }
    /** Depth + 1; returns true. [reader] */
    virtual bool enter()
    {
        ++depth;
        return true;
    }
    /** Depth - 1; true when the depth was above 1 before. [reader] */
    virtual bool leave() { return depth-- > 1; }
    /** Whether the marker is set. [reader] */
    virtual bool isMarked() { return marker != 0; }

    ExpScope* parent;
    int depth;
    KT_MachineCompiler* owner;
    int marker = 0;
    uint8_t enabled = 1;
};
