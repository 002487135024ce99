// The view interface's text messages with the engine, the XY-pad target slots,
// the parameter lock and the modulation source list.

#include "KT_View_Interface.h"

#include "KT_InterComMessage.h"
#include "KT_InterComRing.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ModMatrix.h"
#include "KT_ModuleInfo.h"
#include "KT_ParameterBounds.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Exchanges text messages with the engine through "iCom" parameters and keeps the XY-pad target
// slots, the parameter lock and the modulation source list. Parameters are looked up by name or
// id, new values go out through view_setParameter, and numbers read with getParameterValue are
// copied at once because its pointer lasts only until the next call. Locking a parameter also ends
// in a text message, so it shares the sending path. The source list must be built by
// createModulatorList before names can be matched or usage bits applied to sources.
constexpr const char* kSource = "source/KT_View/KT_View_Interface_Messages";
constexpr int kMaxName = 32;
constexpr int kMessageModuleFlag = 36;
constexpr int kMessageUsageApplied = 204;
constexpr int kControlClass = 2048;
constexpr int kMessageInterCom = 8;

} // namespace

void KT_View_Interface::sendInterComMessage(const char* addressee, const char* subject, const char* text)
{
    const KT_parameter* message = findParameter("iCom", "iMSG");
    // Exactly 32 characters still pass, and a null subject or addressee skips its check. Both
    // checks come before the buffer is built, so a refused message sends nothing.
    if (subject && std::strlen(subject) > size_t(kMaxName)) {
        debugPrint("this subject string will explode in your face (32 chars max). will return instead.. it's for "
                   "your own good. trust me.");
        return;
    }
    if (addressee && std::strlen(addressee) > size_t(kMaxName)) {
        debugPrint("this addressee string will explode in your face (32 chars max). will return instead.. it's "
                   "for your own good. trust me.");
        return;
    }
    if (!message) {
        debugPrint(KT_LogLevel::warning, "CAN'T FIND iCom:iMSG");
        return;
    }
    // The parameter's maximum is the size of its data block in bytes. At least one byte keeps the
    // buffer non-empty, and the zero fill defines the bytes after the text.
    const int size = std::max(1, static_cast<int>(message->max));
    std::vector<char> buffer(size_t(size), 0);
    formatInterComMessage(buffer.data(), size, addressee, subject, text);
    view_setParameter(message->ParamID, buffer.data());
}

void KT_View_Interface::pollInterComMessages()
{
    // Held until the method returns, so the receiveCom and sendMessage calls below run with the
    // lock taken.
    KT_InterComPollLock lock;
    const KT_parameter* queued = findParameter("iCom", "MSGqd");
    if (!queued) {
        debugPrint(KT_LogLevel::warning, "can't find InterCom message queue parameter");
        return;
    }
    const void* countValue = getParameterValue(queued->ParamID);
    if (!countValue) {
        debugPrint(KT_LogLevel::warning, "can't get InterCom message queue value");
        return;
    }
    float count = 0;
    std::memcpy(&count, countValue, sizeof count);
    const int n = static_cast<int>(count);
    auto parts = std::make_unique<KT_InterCom::Parts>();
    for (int i = 0; i < n; ++i) {
        // The same parameter is read once per counted message, so the loop relies on successive
        // reads yielding successive messages. A null read is skipped but still uses up one of the
        // n turns.
        const KT_parameter* transmit = findParameter("iCom", "iMSGt");
        if (!transmit) {
            debugPrint(KT_LogLevel::warning, "CAN'T FIND iCom:iMSG");
            return;
        }
        const char* message = static_cast<const char*>(getParameterValue(transmit->ParamID));
        if (!message)
            continue;
        const int addressees = parseInterComMessage(*parts, message, KT_InterCom::kEditorMessageSize);
        // The class broadcast below carries no text of its own; its receivers fetch subject and
        // text through the getters, so both must be set before it.
        mMessageSubject = parts->subject;
        mMessageText = parts->text;

        int mask = 0;
        bool viewManOnly = false;
        bool isClass[KT_InterCom::kMaxAddressees] {};
        // Class names are gathered into one mask, so a message to several classes is broadcast
        // once. The remaining addressees are looked up one by one afterwards.
        for (int a = 0; a < addressees; ++a) {
            const int bit = KT_InterCom::kindBit(parts->addressees[a]);
            if (bit < 0)
                continue;
            isClass[a] = true;
            mask |= 1 << bit;
            viewManOnly = viewManOnly || std::strcmp(parts->addressees[a], "ViewMan") == 0;
        }
        if (mask && mViewMan) {
            // One "ViewMan" among the addressees replaces the broadcast for the whole message,
            // even when other classes have set bits in the mask.
            if (viewManOnly)
                mViewMan->receiveCom(parts->subject, parts->text);
            else
                mViewMan->sendMessage(mask, kMessageInterCom, 0, nullptr);
        }
        for (int a = 0; a < addressees; ++a) {
            if (isClass[a] || !mViewMan || !mViewMan->getRootControl())
                continue;
            // Names nobody has are dropped silently: the engine addresses controls a skin may leave out.
            if (KT_GuiObject* found = KT_GuiObject::findByName(mViewMan->getRootControl(), parts->addressees[a]))
                found->receiveCom(parts->subject, parts->text);
        }
        // The parts are overwritten by the next message and freed on return, so the pointers must
        // not outlive this delivery.
        mMessageSubject = nullptr;
        mMessageText = nullptr;
    }
}

int KT_View_Interface::resetMetaIterator()
{
    // With -1 the next search starts at id 0.
    mMetaIterator = -1;
    return mMetaParameterCount;
}

const char* KT_View_Interface::getNextMetaName()
{
    const int n = getNumParameters();
    for (int step = 1; step <= n; ++step) {
        // With 10 parameters and the iterator at 8, the steps visit 9, 0, 1 and so on up to 8
        // itself, so a sole pad-axis parameter is found again. With no parameters the loop never
        // runs and the modulo never divides by zero.
        const int id = ((mMetaIterator + step) % n + n) % n;
        const KT_parameter* p = getParamInfo(id, false);
        if (p && p->kind() == KT_parameter::kKindContinuous2) {
            mMetaIterator = id;
            return p->longName;
        }
    }
    return "NoMeta";
}

namespace {

// Takes a 0-based axis but a 1-based slot: axis 0 and slot 3 with "MT%d%d" give "MT13". Null when
// there is no such parameter.
KT_parameter* slotParameter(KT_View_Interface& vi, const char* format, int axis, int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, format, axis + 1, slot);
    return vi.findParameter("PCore", name);
}

// A missing parameter or value reads as 0, which differs from the -1 that marks a free slot.
float valueOf(KT_View_Interface& vi, const KT_parameter* p)
{
    const void* value = p ? vi.getParameterValue(p->ParamID) : nullptr;
    float number = 0;
    if (value)
        std::memcpy(&number, value, sizeof number);
    return number;
}

} // namespace

int KT_View_Interface::getMetaTarget(int axis, int slot)
{
    const KT_parameter* p = slotParameter(*this, "MT%d%d", axis, slot + 1);
    // An empty slot holds -1 too, so callers cannot tell it from a missing one.
    return p ? static_cast<int>(valueOf(*this, p)) : -1;
}

void KT_View_Interface::assignMetaTarget(int axis, int target, int slot)
{
    int chosen = slot;
    if (target >= 1 && target <= 65534 && slot == -1) {
        chosen = -1;
        // Running downwards leaves the lowest free slot in chosen. With slots holding 12, -1, 7,
        // -1, target 20 ends at index 1, while target 7 stops at index 2 and turns into an
        // unassignment.
        for (int s = mMetaTargetSlots - 1; s >= 0; --s) {
            const KT_parameter* p = slotParameter(*this, "MT%d%d", axis, s + 1);
            if (!p)
                continue;
            const int held = static_cast<int>(valueOf(*this, p));
            if (held == target) {
                chosen = s;
                target = -1;
                break;
            }
            if (held == -1)
                chosen = s;
        }
        if (chosen < 0)
            return;
    }
    const int s = chosen + 1;
    KT_parameter* slotParam = slotParameter(*this, "MT%d%d", axis, s);
    KT_parameter* upper = slotParameter(*this, "ML%d%d", axis, s);
    KT_parameter* lower = slotParameter(*this, "MR%d%d", axis, s);
    // Looked up after the search, which may have changed the target to -1.
    const KT_parameter* assigned = target >= 0 ? getParamInfo(target, false) : nullptr;

    if (slotParam) {
        const bool unassign = target == 65535 || target == -1;
        const float value = unassign ? -1.0f : static_cast<float>(target);
        view_setParameter(slotParam->ParamID, &value);
        if (KT_DisplayRecord* hint = mViewMan ? mViewMan->getDisplayRecord(0) : nullptr) {
            hint->source = getModuleInfo(slotParam->moduleIndex);
            hint->setName(slotParam->longName);
            char text[160];
            if (!unassign && assigned)
                std::snprintf(text, sizeof text, "%s -> %s", slotParam->longName, assigned->longName);
            else
                std::snprintf(text, sizeof text, "%s unassigned", slotParam->longName);
            hint->setValue(text);
            mViewMan->commitDisplayRecord(0, true);
        }
    }

    // For a target ranging 0 to 10 that stands at 4, both depths get the bounds -10 to 10, the
    // upper becomes 6 and the lower -4: the distances to each end. Without a target the depths
    // become 100 and -100 within -200 to 200.
    const float minimum = assigned ? assigned->min : -100.0f;
    const float maximum = assigned ? assigned->max : 100.0f;
    const float current = assigned ? valueOf(*this, assigned) : 0.0f;
    const float width = maximum - minimum;
    auto setRange = [&](KT_parameter* p, float value) {
        if (!p)
            return;
        // The audio and host threads clamp this depth against its bounds meanwhile.
        KT_ParameterBounds::store(*p, -width, width, 0);
        view_setParameter(p->ParamID, &value);
    };
    setRange(upper, maximum - current);
    setRange(lower, minimum - current);
}

void KT_View_Interface::lockParameter(KT_parameter* p, bool lock)
{
    if (!p)
        return;
    const bool locked = (p->flags & KT_parameter::kLocked) != 0;
    // Repeated calls with the same state send no message to the engine.
    if (lock == locked)
        return;
    if (lock)
        p->flags |= KT_parameter::kLocked;
    else
        p->flags &= ~KT_parameter::kLocked;
    char id[16];
    std::snprintf(id, sizeof id, "%d", p->ParamID);
    sendInterComMessage("PCore,GC1", lock ? "lock Parameter" : "unlock Parameter", id);
}

KT_View_Interface::NameCell* KT_View_Interface::createValueNameList(const KT_parameter* p)
{
    if (!p)
        return nullptr;
    const int minimum = static_cast<int>(p->min);
    // A range of 0 to 3 gives four names and a fifth, empty cell that ends the list. A maximum
    // below the minimum gives only that empty cell.
    const int count = std::max(0, static_cast<int>(p->max) - minimum + 1);
    auto* list = static_cast<NameCell*>(
        KT_STD::trackedAlloc(sizeof(NameCell) * size_t(count + 1), 16, kSource, __LINE__));
    std::memset(list, 0, sizeof(NameCell) * size_t(count + 1));
    for (int i = 0; i < count; ++i) {
        const KT_ValueToString::Value value = KT_ValueToString::Value::fromFloat(static_cast<float>(minimum + i));
        const KT_ValueToString::Result text = getValueString(p->ParamID, &value, 0);
        // Cell i names the value minimum + i; longer texts are cut to 31 characters so the
        // terminator fits.
        std::snprintf(list[i], sizeof list[i], "%.31s", text.value);
    }
    return list;
}

void KT_View_Interface::freeValueNameList(NameCell* list)
{
    if (list)
        KT_STD::trackedFree(list, kSource, __LINE__);
}

void KT_View_Interface::createModulatorList(const KT_parameter* p)
{
    if (!p)
        return;
    if (mModSourceNames) {
        debugPrint(KT_LogLevel::warning, "Warning: KT_View_Interface::createModulatorList probably called multiple times ( "
                   "ModSourceString != nullptr )");
        // Pointers handed out earlier by getModSourceNames end here.
        freeValueNameList(mModSourceNames);
        mModSourceNames = nullptr;
    }
    // Counts from source 0, so a cell's index equals its source number only when the parameter's
    // minimum is 0.
    mModSourceCount = static_cast<int>(p->max) + 1;
    mModSourceNames = createValueNameList(p);
}

int KT_View_Interface::findModSourceIndex(const char* name, const int* sourceRecord)
{
    // A usable record wins without its name being compared; one at or above the count falls
    // through to the name search.
    if (sourceRecord && *sourceRecord < mModSourceCount)
        return *sourceRecord;
    if (name && mModSourceNames && mModSourceCount > 0)
        for (int i = 0; i < mModSourceCount; ++i)
            if (std::strncmp(mModSourceNames[i], name, sizeof(NameCell)) == 0)
                return i;
    return -1;
}

void KT_View_Interface::updateModulationSourceUsage(bool all)
{
    if (!mModules || !mModSourceNames)
        return;
    // The four bytes are taken as raw bits, not converted from a number. Without a parameter id
    // every source of that word counts as in use; a null value makes them all unused.
    auto word = [&](int id) -> uint32_t {
        if (id <= 0)
            return 0xffffffffu;
        const void* value = getParameterValue(id);
        uint32_t bits = 0;
        if (value)
            std::memcpy(&bits, value, sizeof bits);
        return bits;
    };
    const uint32_t words[2] = { word(mModU1Id), word(mModU2Id) };
    KT_ViewControl* root = mViewMan ? mViewMan->getRootControl() : nullptr;
    auto process = [&](int source, int wordIndex, int bit) {
        const bool inUse = (words[wordIndex] >> bit) & 1u;
        if (!all && inUse == (((mPreviousUsage[wordIndex] >> bit) & 1u) != 0))
            return;
        // The flag is set before the message, so a control that reads the module flags while
        // handling it finds the new state.
        setModuleFlag(mModSourceNames[source], inUse);
        if (root)
            root->sendMessage(kControlClass, kMessageModuleFlag, inUse, mModSourceNames[source]);
    };
    // Source 0 has no bit. Sources 1 to 23 use bits 0 to 22 of the first word.
    for (int source = 1; source <= std::min(mModSourceCount - 1, 23); ++source)
        process(source, 0, source - 1);
    // Sources 24 to 46 use bits 0 to 22 of the second word, so source 26 is bit 2. With 30 sources
    // the loop ends at 29; with 24 or fewer it does not run.
    for (int source = 24; source <= 23 + std::min(mModSourceCount - 24, 23); ++source)
        process(source, 1, source - 24);
    // Stored only after both loops, since process compares against the previous words.
    mPreviousUsage[0] = words[0];
    mPreviousUsage[1] = words[1];
    // Sent even when no bit changed.
    if (root)
        root->sendMessage(kControlClass, kMessageUsageApplied, 0, nullptr);
}

KT_ModMatrix* KT_View_Interface::getModulationMatrix()
{
    // The interface owns the matrix, so callers must not delete the returned pointer.
    if (!mModMatrix)
        mModMatrix = std::make_unique<KT_ModMatrix>(this);
    return mModMatrix.get();
}
