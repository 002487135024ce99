/*
 * Holds the storage behind a script machine: named variables in typed memory tables, nested
 * scopes, and the chains of user functions and engine accessors. Variables hang in hash-like
 * buckets chosen by name length, and each one refers to its value by a slot number in the table of
 * its type. A machine becomes usable through init, which hands it the keyword manager and a root
 * scope; closing a scope only retires variables, and freeStore later deletes them together with
 * the array blocks. Functions and accessors belong to the keyword manager, whose reset runs when
 * the machine releases its variables.
 */
#include "KT_PScript.h"

#include "KT_Log.h"
#include "KT_MachineCompiler.h"
#include "KT_MemoryRecord.h"
#include "KT_NameCell.h"

#include <cstring>

namespace {
constexpr const char* kSourcePath = "source/KinetoneFrame/KT_PScript";

// Cutting next before each delete is what keeps this flat: the destructors of both chain types
// call deleteChain on their own next, so a node deleted while still linked would take its
// successors with it and leave the saved pointer dangling. An empty chain is a no-op.
template <class T>
void deleteChain(T* head)
{
    // Chains can be long (one function per block of a long preset text): free them without recursion.
    while (head) {
        T* next = static_cast<T*>(head->next);
        head->next = nullptr;
        delete head;
        head = next;
    }
}
} // namespace

// Deleting a symbol deletes everything linked behind it, so a single symbol must be unlinked and
// its next cleared first, as dropFunctionSymbol does.
KT_Symbol::~KT_Symbol()
{
    deleteChain(next);
}

KTM_ObjectAccessor::~KTM_ObjectAccessor()
{
    deleteChain(next);
}

KTM_ObjectProperty::KTM_ObjectProperty()
{
    for (int k = 0; k < kComponents; ++k) {
        index[k] = 0;
        // Register 0 is a valid index, so -1 has to mark a component that has no register.
        indexRegister[k] = -1;
    }
}

// Goes through the virtual setFloat, so a subclass that overrides only that one also receives
// ints. A float holds whole numbers exactly only up to 16777216; 16777217 arrives as 16777216.
void KTM_ObjectProperty::setInt(int value)
{
    setFloat(float(value));
}

void KTM_ObjectProperty::setFloat(float) {}

int KT_AudioObjectMethod::callInt(KT_MachineCompiler&)
{
    return 0;
}

float KT_AudioObjectMethod::callFloat(KT_MachineCompiler&)
{
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------------------
// KeyWordMan

KeyWordMan::KeyWordMan()
{
    // This entry starts at code position 0, where init also sets the instruction pointer.
    // Functions added later go in front of it.
    auto* main = new KT_Symbol;
    std::strcpy(main->name, "main");
    main->codeStart = 0;
    main->signatureLength = 0;
    mFunctions = main;
}

KeyWordMan::~KeyWordMan()
{
    deleteChain(mAccessors);
    mAccessors = nullptr;
    deleteChain(mFunctions);
    mFunctions = nullptr;
    mUserValue = nullptr;
}

// Built-ins are searched first, so a user function with the same name as one is not reachable
// here. User functions are copied into the single mFoundFunction record: the next successful user
// lookup overwrites the result, and its symbol pointer is good only while that symbol lives.
const KTM_FunctionInfo* KeyWordMan::lookupFunction(const char* name)
{
    debugPrint("searching function '%s'\n", name);
    for (const KTM_FunctionInfo* row = builtinFunctions(); row->name[0]; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    for (KT_Symbol* s = mFunctions; s; s = s->next) {
        // Only the first 63 characters count, which is what the 64-byte name field can hold
        // besides its terminator.
        if (std::strncmp(s->name, name, 63) == 0) {
            debugPrint("found Symbol '%s'\n", s->name);
            std::memset(&mFoundFunction, 0, sizeof mFoundFunction);
            copyName(mFoundFunction.name, s->name);
            std::memcpy(mFoundFunction.signature, s->signature, sizeof mFoundFunction.signature);
            mFoundFunction.signature[sizeof mFoundFunction.signature - 1] = 0;
            mFoundFunction.signatureLength = s->signatureLength;
            // Every user function shares this one handler; the symbol field tells which function
            // is meant.
            mFoundFunction.handler = &KT_MachineCompiler::handleJSR;
            mFoundFunction.symbol = s;
            return &mFoundFunction;
        }
    }
    debugPrint("Not found... returning NULL\n");
    return nullptr;
}

KTM_ObjectProperty* KeyWordMan::findObjectProperty(const char*)
{
    return nullptr;
}

KT_AudioObjectMethod* KeyWordMan::findObjectFunction(const char*)
{
    return nullptr;
}

// The accessor's own next is overwritten, so pass a single, unlinked object. Adopting one twice
// could close the chain into a loop.
void KeyWordMan::adoptAccessor(KTM_ObjectAccessor* accessor)
{
    if (!accessor)
        return;
    accessor->next = mAccessors;
    mAccessors = accessor;
}

void KeyWordMan::addFunctionSymbol(KT_Symbol* symbol)
{
    if (!symbol)
        return;
    // The newest symbol comes first, so of two functions with the same name lookupFunction finds
    // the later one.
    symbol->next = mFunctions;
    mFunctions = symbol;
}

void KeyWordMan::dropFunctionSymbol(KT_Symbol* symbol)
{
    // Walking the links instead of the nodes lets the head and inner nodes be unlinked the same
    // way.
    for (KT_Symbol** link = &mFunctions; *link; link = &(*link)->next) {
        if (*link == symbol) {
            *link = symbol->next;
            // Without this, the destructor would also delete all older functions, which are still
            // in the chain.
            symbol->next = nullptr;
            delete symbol;
            return;
        }
    }
}

void KeyWordMan::reset()
{
    deleteChain(mAccessors);
    mAccessors = nullptr;
    deleteChain(mFunctions);
    mFunctions = nullptr;
    mUserValue = nullptr;
}

bool KeyWordMan::callObjectMethod(const char*, const float*, int)
{
    return false;
}

void KeyWordMan::setUserValue(void* value)
{
    mUserValue = value;
}

void* KeyWordMan::getUserValue()
{
    return mUserValue;
}

// ---------------------------------------------------------------------------------------------------------
// The machine's variable store

namespace {
// Reads values through the variable's slot, so it has to run before the array blocks are freed.
void dumpVariable(const KT_MachineCompiler& m, const KT_ScriptVariable& v)
{
    switch (v.type) {
    case 0:
        debugPrint("%s = %.2f\n", v.name, double(m.mFloatMemory[v.slot]));
        break;
    case 1:
        debugPrint("%s = %d\n", v.name, m.mIntMemory[v.slot]);
        break;
    case 2:
        if (!m.mFloatArrays[v.slot])
            debugPrint("Aaargh! %s is NULL\n", v.name);
        else
            // Indices are never negative: the blank a sign would take comes first.
            for (int k = 0; k < v.arrayLength; ++k)
                debugPrint("%s[  %d ] = %f\n", v.name, k, double(m.mFloatArrays[v.slot][k]));
        break;
    case 3:
        if (!m.mIntArrays[v.slot])
            debugPrint("Aaargh! %s is NULL\n", v.name);
        else
            for (int k = 0; k < v.arrayLength; ++k)
                debugPrint("%s[  %d ] = %d\n", v.name, k, m.mIntArrays[v.slot][k]);
        break;
    }
}
} // namespace

// The array pointers must be null before the first init, because freeStore frees every non-null
// one.
KT_MachineCompiler::KT_MachineCompiler()
{
    std::memset(mFloatMemory, 0, sizeof mFloatMemory);
    std::memset(mIntMemory, 0, sizeof mIntMemory);
    std::memset(mFloatArrays, 0, sizeof mFloatArrays);
    std::memset(mFloatArrayLength, 0, sizeof mFloatArrayLength);
    std::memset(mIntArrays, 0, sizeof mIntArrays);
    std::memset(mIntArrayLength, 0, sizeof mIntArrayLength);
    std::memset(mFloatRegisters, 0, sizeof mFloatRegisters);
    std::memset(mIntRegisters, 0, sizeof mIntRegisters);
    std::memset(mCode, 0, sizeof mCode);
    std::memset(mBuckets, 0, sizeof mBuckets);
    std::memset(mSlotCounters, 0, sizeof mSlotCounters);
    for (int k = 0; k < kPreCodeSize; ++k)
        clearEntry(k);
}

KT_MachineCompiler::~KT_MachineCompiler()
{
    releaseVariables();
}

void KT_MachineCompiler::clearEntry(int index)
{
    std::memset(&PreCode[index], 0, sizeof PreCode[index]);
    PreCode[index].ByteCodeType = kEmpty;
}

void KT_MachineCompiler::init(KeyWordMan* keywords)
{
    // A machine may be initialised again: free what an earlier use left behind first.
    freeStore(false);
    std::memset(mFloatMemory, 0, sizeof mFloatMemory);
    std::memset(mIntMemory, 0, sizeof mIntMemory);
    std::memset(mSlotCounters, 0, sizeof mSlotCounters);
    std::memset(mFloatRegisters, 0, sizeof mFloatRegisters);
    std::memset(mIntRegisters, 0, sizeof mIntRegisters);
    // Zeroed memory and slot counters belong together with the emptied buckets: slots are handed
    // out again from 0.
    InstructionPointer = 0;
    mChainCounter = 0;
    mCodeLength = 0;
    mCallDepth = 0;
    mStopped = false;

    mKeywords = keywords;
    // The root scope starts at depth 1, so a balanced beginScope and endScope take it to 2 and
    // back to 1 without deleting it.
    mScope = new ExpScope(nullptr, 1, this);
    mLevel = 0;
}

// The name need not end at length, so a piece of a longer text can be looked up. A 4-letter name
// is sought in bucket 3, and the terminator check keeps longer names from matching. Retired
// variables are not found.
KT_ScriptVariable* KT_MachineCompiler::findVariable(const char* name, int length) const
{
    if (length < 1 || length > kNameBuckets)
        return nullptr;
    for (KT_ScriptVariable* v = mBuckets[length - 1]; v; v = v->next)
        if (std::strncmp(v->name, name, size_t(length)) == 0 && v->name[length] == 0)
            return v;
    return nullptr;
}

KT_ScriptVariable* KT_MachineCompiler::createVariable(const char* name, int baseType, int arrayLength)
{
    const size_t length = name ? std::strlen(name) : 0;
    if (length == 0)
        return nullptr;
    if (length > size_t(kNameBuckets)) {
        // The compiler refuses such identifiers; other callers get the same answer.
        debugPrint(KT_LogLevel::error, "ERROR can't create variable %s of type %d\n", name, baseType);
        return nullptr;
    }
    // Array types follow the scalar ones: an int (1) with a positive length becomes type 3.
    const int type = arrayLength > 0 ? baseType + 2 : baseType;
    if (KT_ScriptVariable* existing = findVariable(name, int(length))) {
        // Repeating an identical declaration returns the existing variable with its present value;
        // nothing is zeroed.
        if (existing->type == type && existing->arrayLength == arrayLength)
            return existing;
        debugPrint(KT_LogLevel::error, "ERROR can't redeclare variable %s\n", name);
        return nullptr;
    }
    if (type < 0 || type > 3) {
        debugPrint(KT_LogLevel::error, "ERROR can't create variable %s of type %d\n", name, type);
        return nullptr;
    }
    static const char* const kFull[4] = {
        "OUT OF MEMORY ERROR: can't create float %s\n", "OUT OF MEMORY ERROR: can't create int %s\n",
        "OUT OF MEMORY ERROR: can't create float array %s\n", "OUT OF MEMORY ERROR: can't create int array %s\n"};
    static const int kCapacity[4] = {kFloatMemory, kIntMemory, kArrays, kArrays};
    // The counter moves on only once the variable is linked, so a failed array allocation does not
    // use up a slot.
    const int slot = mSlotCounters[type];
    if (slot >= kCapacity[type]) {
        debugPrint(KT_LogLevel::error, kFull[type], name);
        return nullptr;
    }
    switch (type) {
    case 0:
        mFloatMemory[slot] = 0.0f;
        break;
    case 1:
        mIntMemory[slot] = 0;
        break;
    default: {
        int held = 0;
        // Float and int arrays share one element budget. Comparing against what remains of it,
        // after the single-array limit, avoids adding a huge requested length to the sum.
        for (int a = 0; a < kArrays; ++a)
            held += mFloatArrayLength[a] + mIntArrayLength[a];
        void* block = nullptr;
        if (arrayLength <= kMaxArrayLength && arrayLength <= kMaxArrayElements - held) {
            try {
                block = KT_STD::trackedAlloc(size_t(arrayLength) * 4, 16, kSourcePath, __LINE__);
            } catch (...) {
                // An allocator that throws is treated like one that returns null, so both end in
                // the logged failure below.
                block = nullptr;
            }
        }
        if (!block) {
            debugPrint(KT_LogLevel::error, type == 2 ? "OUT OF MEMORY ERROR: can't create float array %s[ %d ]\n"
                                 : "OUT OF MEMORY ERROR: can't create int array %s[ %d ]\n",
                       name, arrayLength);
            return nullptr;
        }
        std::memset(block, 0, size_t(arrayLength) * 4);
        if (type == 2) {
            mFloatArrays[slot] = static_cast<float*>(block);
            mFloatArrayLength[slot] = arrayLength;
        } else {
            mIntArrays[slot] = static_cast<int32_t*>(block);
            mIntArrayLength[slot] = arrayLength;
        }
    }
    }
    auto* v = new KT_ScriptVariable{};
    std::memcpy(v->name, name, length + 1);
    v->slot = slot;
    v->type = type;
    v->arrayLength = arrayLength;
    // endScope compares this level with the current one, so a variable left at 0 outlives every
    // scope opened above level 0.
    v->level = 0;
    v->next = mBuckets[length - 1];
    mBuckets[length - 1] = v;
    ++mSlotCounters[type];
    return v;
}

void KT_MachineCompiler::beginScope()
{
    ++mLevel;
    // With no scope left, a new one starts at 0 and enter raises it to 1, so its matching endScope
    // deletes it.
    if (!mScope)
        mScope = new ExpScope(nullptr, 0, this);
    mScope->enter();
}

void KT_MachineCompiler::endScope()
{
    // leave returns false when the depth was 1 or less before the call; the scope is then finished
    // and its parent takes over.
    if (mScope && !mScope->leave()) {
        ExpScope* parent = mScope->parent;
        delete mScope;
        mScope = parent;
    }
    for (int b = 0; b < kNameBuckets; ++b) {
        // New variables go to the bucket's front, so the walk stops at the first one from another
        // level.
        while (mBuckets[b] && mBuckets[b]->level == mLevel) {
            KT_ScriptVariable* v = mBuckets[b];
            mBuckets[b] = v->next;
            // Retired variables stay allocated because pointers to them, such as a symbol's
            // parameters, may still be in use. Their slots are not reused before the next init.
            v->next = mRetired;
            mRetired = v;
        }
    }
    --mLevel;
}


// Dumping comes first, since it reads the arrays released further down. Every pointer and length
// is cleared afterwards, so a second call finds nothing to free.
void KT_MachineCompiler::freeStore(bool dump)
{
    auto freeList = [this, dump](KT_ScriptVariable*& head) {
        if (dump)
            for (KT_ScriptVariable* v = head; v; v = v->next)
                dumpVariable(*this, *v);
        while (head) {
            KT_ScriptVariable* v = head;
            head = v->next;
            delete v;
        }
    };
    for (int b = 0; b < kNameBuckets; ++b)
        freeList(mBuckets[b]);
    freeList(mRetired);
    // The array storage goes with the machine: nothing else refers to it.
    for (int a = 0; a < kArrays; ++a) {
        if (mFloatArrays[a])
            KT_STD::trackedFree(mFloatArrays[a], kSourcePath, __LINE__);
        if (mIntArrays[a])
            KT_STD::trackedFree(mIntArrays[a], kSourcePath, __LINE__);
        mFloatArrays[a] = nullptr;
        mIntArrays[a] = nullptr;
        mFloatArrayLength[a] = mIntArrayLength[a] = 0;
    }
    while (mScope) {
        ExpScope* parent = mScope->parent;
        delete mScope;
        mScope = parent;
    }
}

// Also runs from the destructor, so the keyword manager must outlive the machine. Its reset
// removes "main" as well.
void KT_MachineCompiler::releaseVariables()
{
    freeStore(true);
    if (mKeywords)
        mKeywords->reset();
}

// The name must not be null. Nothing is converted: an int variable reads as 0 here, as do an
// unknown name and an element out of range. For a scalar the element is ignored.
float KT_MachineCompiler::floatValue(const char* name, int element) const
{
    const KT_ScriptVariable* v = findVariable(name, int(std::strlen(name)));
    if (!v)
        return 0.0f;
    if (v->type == 0)
        return mFloatMemory[v->slot];
    if (v->type == 2 && element >= 0 && element < mFloatArrayLength[v->slot] && mFloatArrays[v->slot])
        return mFloatArrays[v->slot][element];
    return 0.0f;
}

// Mirrors floatValue for ints: a float variable gives 0 rather than a rounded value.
int KT_MachineCompiler::intValue(const char* name, int element) const
{
    const KT_ScriptVariable* v = findVariable(name, int(std::strlen(name)));
    if (!v)
        return 0;
    if (v->type == 1)
        return mIntMemory[v->slot];
    if (v->type == 3 && element >= 0 && element < mIntArrayLength[v->slot] && mIntArrays[v->slot])
        return mIntArrays[v->slot][element];
    return 0;
}
