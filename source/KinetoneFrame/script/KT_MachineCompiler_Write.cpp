// The script expression writer: pending operands of a statement become instructions.
#include "KTM_Compiling.h"
#include "KT_Log.h"
#include "KT_ScriptMath.h"

#include <cstring>

using M = KT_MachineCompiler;
using C = KTM_Compiling;

namespace {
// These are row numbers of the opcode table and have to change together with it, as do the literal
// opcodes in the tables and moves below.
constexpr int kOpDeclared = 2, kOpExprEnd = 23, kOpArgEnd = 24, kOpDone = 173;
// Each number is the float form; the integer form is the next one, so adding 1 for an integer
// operand selects it.
constexpr int kOpPostInc = 121, kOpPreInc = 25, kOpPreDec = 27;
} // namespace

// Emits the instruction that writes register reg back to the operand of e. Returns 0 on success
// and the negative code from emit on failure. Kinds that cannot be stored, such as constants and
// array references, emit nothing and still return 0.
int C::store(M& m, const KTM_PreCode& e, int reg)
{
    // Indexed by ByteCodeType: variables, array elements and object properties come in float and
    // integer pairs, and -1 marks kinds without a store.
    static const int kStoreOp[10] = {17, 18, 19, 20, -1, -1, -1, -1, 21, 22};
    const int kind = e.ByteCodeType;
    if (kind == M::kFloatResult || kind == M::kIntResult) {
        debugPrint(KT_LogLevel::warning, "WARNING: Can't store a Result Code\n");
        return 0;
    }
    if (kind < 0 || kind > 9 || kStoreOp[kind] < 0)
        return 0;
    KTM_Instruction in = make(kStoreOp[kind], kind, reg, (kind == 2 || kind == 3) ? e.indexRegister : 0);
    if (kind >= 8)
        in.operand.property = e.item.property;
    else
        in.operand.i = e.item.variable ? e.item.variable->slot : 0;
    const int at = m.emit(in);
    return at < 0 ? at : 0;
}

// Turns the entries from startEntry to PrePointer inclusive into code, each entry being an operand
// with the operator after it. For floats in a = b + c * 2.0 with registers free from 0, a reserves
// 0, then b, c and 2.0 load into 1, 2 and 3. Level 5 multiplies 2 by 3, level 6 adds 2 to 1, level
// 12 moves 1 to 0 and stores it in a. Returns 0 or a negative error.
int M::writeLine(int startEntry, KTM_AccType* results)
{
    using KTM = KTM_Compiling;
    debugPrint("Writing Line %d from %d to %d \t\t f_ix=%d, i_ix=%d\n", mLine, startEntry, PrePointer, f_ix, i_ix);
    const int end = PrePointer;
    if (startEntry < 0 || end >= kPreCodeSize || startEntry > end)
        return -34;
    const KTM_OpcodeInfo* table = opcodeTable();

    // 1. Placeholders take the data of their operand; declared variables become expression ends; registers
    //    are reserved for every result but the last.
    for (int j = end - 1; j >= startEntry; --j) {
        KTM_PreCode& e = PreCode[j];
        if (e.ByteCodeType == kPrefix) {
            const KTM_PreCode& after = PreCode[j + 1];
            e.ByteCodeType = after.ByteCodeType;
            e.item = after.item;
            e.indexRegister = after.indexRegister;
            e.Register = after.Register;
        }
        if (e.opcode == kOpDeclared)
            e.opcode = kOpExprEnd;
    }
    // The reservation below starts at these values, and step 7 hands out result registers from
    // them again. With f_ix at 2 and three results, 2 and 3 stay reserved and temporaries begin at
    // 4, so delivering an early result cannot overwrite a later one still waiting.
    const int fSaved = f_ix, iSaved = i_ix;
    for (int j = startEntry; j < end; ++j)
        if (table[PreCode[j].opcode].precedence == 13) {
            ++f_ix;
            ++i_ix;
        }
    int error = 0;
    // Hands out the next register of the type. When none is left, it records the error once and
    // returns 0 as a dummy, so callers have to test error before they use the number.
    auto allocate = [&](bool isInt) -> int {
        int& counter = isInt ? i_ix : f_ix;
        if (counter >= kRegisters) {
            if (!error) {
                debugPrint(KT_LogLevel::error, "ERROR: expression needs more than %d registers in Line %d\n", kRegisters, mLine);
                error = kErrOutOfRegisters;
            }
            return 0;
        }
        return counter++;
    };
    // Keeps the first error only, so later failures do not hide the cause.
    auto emitChecked = [&](const KTM_Instruction& in) -> int {
        const int at = emit(in);
        if (at < 0 && !error)
            error = at;
        return at;
    };
    if (f_ix > kRegisters || i_ix > kRegisters)
        error = kErrOutOfRegisters;

    // 2. and 3. Loading, with the prefix operators applied to each operand as it is loaded.
    for (int j = startEntry; j <= end && !error; ++j) {
        KTM_PreCode& e = PreCode[j];
        const KTM_OpcodeInfo& op = table[e.opcode];
        // Prefix entries load nothing themselves; they are applied below, from the operand they
        // stand in front of.
        if (op.precedence == 4)
            continue;
        const int kind = e.ByteCodeType;
        int loadAt = -1;
        if (op.accessKind == 1 || op.accessKind == 3 || op.accessKind == 4) {
            // Array references, kinds 4 and 5, use the integer constant load with the array's slot
            // as the value, so they travel in integer registers.
            static const int kLoadOp[10] = {9, 10, 11, 12, 14, 14, 13, 14, 15, 16};
            if (kind >= 0 && kind <= 9) {
                const int reg = allocate(KTM::isIntKind(kind));
                KTM_Instruction in = KTM::make(kLoadOp[kind], kind, reg, (kind == 2 || kind == 3) ? e.indexRegister : 0);
                switch (kind) {
                case kFloatVar:
                    in.operand.i = e.item.variable->slot;
                    debugPrint("> %d: Loading float %s -> %d\n", j, e.item.variable->name, reg);
                    break;
                case kIntVar:
                    in.operand.i = e.item.variable->slot;
                    debugPrint("Must be hier?");
                    debugPrint("i = %d InstructionPointer = %d", j, mCodeLength);
                    break;
                case kFloatElement:
                    in.operand.i = e.item.variable->slot;
                    debugPrint("Was it hier?");
                    debugPrint("> %d: Loading float %s[] %d -> %d\n", j, e.item.variable->name, int(e.indexRegister), reg);
                    break;
                case kIntElement:
                    in.operand.i = e.item.variable->slot;
                    debugPrint("> %d: Loading int %s[] %d -> %d\n", j, e.item.variable->name, int(e.indexRegister), reg);
                    break;
                case kFloatArrayRef:
                case kIntArrayRef:
                    in.operand.i = e.item.variable->slot;
                    break;
                case kFloatConst:
                    in.operand.f = e.item.f;
                    debugPrint("> %d: Loading %.2f -> %d\n", j, double(e.item.f), reg);
                    break;
                case kIntConst:
                    in.operand.i = e.item.i;
                    debugPrint("> %d: Loading %d -> %d\n", j, e.item.i, reg);
                    break;
                case kFloatObject:
                    in.operand.property = e.item.property;
                    debugPrint("> %d: Loading Object -> f %d\n", j, reg);
                    break;
                case kIntObject:
                    in.operand.property = e.item.property;
                    debugPrint("> %d: Loading Object -> i %d\n", j, reg);
                    break;
                }
                if (error)
                    break;
                loadAt = emitChecked(in);
                e.Register = uint8_t(reg);
            } else {
                debugPrint(KT_LogLevel::error, "BUG: Can't load specified type %d\n", kind);
                // Result kinds are no error: nothing is loaded and the entry keeps the register it
                // already names.
                if (kind != kFloatResult && kind != kIntResult && !error)
                    error = kErrOperatorWithoutOperand;
            }
        } else if (op.accessKind == 2) {
            // The target of a plain assignment only needs a register; its old value is not loaded,
            // as the move in step 4 fills the register before the store.
            if (kind == 0 || kind == 2 || kind == 8)
                e.Register = uint8_t(allocate(false));
            else if (kind == 1 || kind == 3 || kind == 9)
                e.Register = uint8_t(allocate(true));
        }
        if (error)
            break;
        // Prefix operators in front of this operand, nearest first.
        for (int p = j - 1; p >= startEntry && table[PreCode[p].opcode].precedence == 4 && !error; --p) {
            debugPrint("found Prefix\n");
            debugPrint("Prefixing!\n");
            const int prefix = PreCode[p].opcode;
            if (KTM::isValueKind(kind) && kind != kFloatConst && kind != kIntConst) {
                const bool isInt = KTM::isIntKind(kind);
                // The prefix opcode is the float form, and the integer form follows it. Only
                // increments and decrements, access kind 4, are then stored back; negation, not
                // and complement change just the loaded copy.
                emitChecked(KTM::make(prefix + (isInt ? 1 : 0), kind, e.Register, 0));
                if (table[prefix].accessKind == 4 && !error)
                    if (int rc = KTM::store(*this, e, e.Register); rc < 0)
                        error = rc;
            } else if (kind == kFloatConst && loadAt >= 0) {
                // Constants are folded into the load already emitted, so -5 becomes one load of -5
                // with no extra instruction.
                float& v = mCode[loadAt].operand.f;
                switch (prefix) {
                case 25: v += 1.0f; break;
                case 27: v -= 1.0f; break;
                case 29: v = -v; break;
                case 31: v = (v == 0.0f) ? 1.0f : 0.0f; break;
                case 33: v = float(~KT_ScriptMath::toInt(v)); break;
                }
            } else if (kind == kIntConst && loadAt >= 0) {
                int32_t& v = mCode[loadAt].operand.i;
                switch (prefix) {
                case 25: v = KT_ScriptMath::add(v, 1); break;
                case 27: v = KT_ScriptMath::sub(v, 1); break;
                case 29: v = KT_ScriptMath::neg(v); break;
                case 31: v = (v == 0) ? 1 : 0; break;
                case 33: v = ~v; break;
                }
            } else {
                debugPrint(KT_LogLevel::warning, "WARNING: Prefixing non-Value Type in Line %d\n", mLine);
            }
        }
    }

    // 4. Two-operand operators, level by level, grouping from the left.
    for (int lv = 5; lv <= 12 && !error; ++lv) {
        // The inner loops include the entry at end, since it holds the last operand.
        for (int j = startEntry; j <= end && !error; ++j) {
            KTM_PreCode& e = PreCode[j];
            if (table[e.opcode].precedence != lv)
                continue;
            int k = j + 1;
            // Entries of a lower level are passed over, among them finished ones, whose level is
            // 0, so k stops at the next operand still in play.
            while (k <= end && table[PreCode[k].opcode].precedence < lv)
                ++k;
            if (k > end) {
                error = kErrOperatorWithoutOperand;
                break;
            }
            KTM_PreCode& right = PreCode[k];
            const KTM_OpcodeInfo& op = table[e.opcode];
            if (KTM::isValueKind(e.ByteCodeType)) {
                int variant = e.opcode;
                if (op.twoOperand) {
                    const bool leftInt = KTM::isIntKind(e.ByteCodeType);
                    const bool rightInt = KTM::isIntKind(right.ByteCodeType);
                    if (leftInt != rightInt)
                        debugPrint("type cast!\n");
                    // Selects the form in the order used by OpcodeTable::four: an integer on the
                    // left and a float on the right give 1 + 2 = 3, the int-float form.
                    variant += (leftInt ? 1 : 0) + (leftInt != rightInt ? 2 : 0);
                }
                debugPrint("%d performing %d: %d -> %s -> %d: %d\n", mCodeLength, j, int(right.Register),
                           table[variant].name, k, int(e.Register));
                KTM_Instruction in = KTM::make(variant, e.ByteCodeType, e.Register, right.Register);
                std::memcpy(&in.operand, &e.item, sizeof(int32_t));
                emitChecked(in);
            }
            if ((op.accessKind == 2 || op.accessKind == 3) && !error)
                if (int rc = KTM::store(*this, e, e.Register); rc < 0)
                    error = rc;
            // The left entry now stands for the combined value and continues with the right
            // entry's operator, so a - b - c becomes (a - b) - c. The index register is replaced
            // only after the store above, which still needed the entry's own.
            e.opcode = right.opcode;
            e.indexRegister = right.indexRegister;
            right.opcode = kOpDone;
            --j; // the same entry again at this level
        }
    }

    // 5. Postfix increments and decrements: the expression used the copy taken before them.
    for (int j = startEntry; j <= end && !error; ++j) {
        KTM_PreCode& e = PreCode[j];
        if (table[e.opcode].precedence != 1)
            continue;
        const int kind = e.ByteCodeType;
        if (KTM::isAssignable(kind)) {
            const int base = e.opcode == kOpPostInc ? kOpPreInc : kOpPreDec;
            emitChecked(KTM::make(base + (KTM::isIntKind(kind) ? 1 : 0), kind, e.Register, 0));
            if (!error)
                if (int rc = KTM::store(*this, e, e.Register); rc < 0)
                    error = rc;
        }
        e.opcode = kOpDone;
    }

    // 6. Temporaries are free again.
    f_ix = fSaved;
    i_ix = iSaved;

    // 7. Results into the registers the caller asked for.
    if (results && !error) {
        int current = 0;
        if (results[0].RegisterType == -1) {
            results[0].RegisterType = KTM::isIntKind(PreCode[startEntry].ByteCodeType) ? 1 : 0;
            debugPrint("switched result->RegisterType to %d\n", results[0].RegisterType);
        }
        // Set in advance because an entry with kOpExprEnd does not write Register below; only
        // argument ends do.
        results[0].Register = results[0].RegisterType == 0 ? f_ix : i_ix;
        for (int j = startEntry; j <= end && !error; ++j) {
            const KTM_PreCode& e = PreCode[j];
            if (e.opcode != kOpExprEnd && e.opcode != kOpArgEnd)
                continue;
            KTM_AccType& want = results[current];
            if (want.RegisterType == -2)
                break;
            if (want.RegisterType == -1)
                want.RegisterType = KTM::isIntKind(e.ByteCodeType) ? 1 : 0;
            const bool toInt = want.RegisterType != 0;
            if (want.RegisterType == 2 && e.ByteCodeType != kFloatArrayRef)
                debugPrint(KT_LogLevel::warning, "WARNING: expected float[]\n");
            if (want.RegisterType == 3 && e.ByteCodeType != kIntArrayRef)
                debugPrint(KT_LogLevel::warning, "WARNING: expected int[]\n");
            // Results take consecutive registers per type, the layout callObj and handleJSR expect
            // for arguments. The counters are not reset afterwards, so these registers stay
            // occupied for the caller.
            const int target = allocate(toInt);
            if (error)
                break;
            const bool fromInt = KTM::isIntKind(e.ByteCodeType);
            // No move is needed when the value already sits in the right register of the right
            // type.
            if (!(toInt == fromInt && target == e.Register)) {
                const int move = toInt ? (fromInt ? 38 : 40) : (fromInt ? 39 : 37);
                emitChecked(KTM::make(move, want.RegisterType, target, e.Register));
            }
            if (e.opcode == kOpArgEnd) {
                want.Register = target;
                debugPrint("result[ %d ].Register = %d\n", current, target);
                // current never moves onto the terminator, so further arguments update the last
                // wanted entry again.
                if (results[current + 1].RegisterType != -2)
                    ++current;
            }
        }
    }

    // 8. Stores still pending.
    for (int j = startEntry; j <= end && !error; ++j) {
        KTM_PreCode& e = PreCode[j];
        // Store opcodes have access kind 2 but level 3, outside the levels handled in step 4, so
        // their entries are stored here.
        const int a = table[e.opcode].accessKind;
        if ((a == 2 || a == 3) && KTM::isAssignable(e.ByteCodeType)) {
            if (int rc = KTM::store(*this, e, e.Register); rc < 0)
                error = rc;
            e.opcode = kOpDone;
        }
    }

    // 9.
    PrePointer = startEntry;
    return error;
}
