/*
 * Holds the preferences of each plug-in name in a store found through a fixed process-wide table.
 * A store keeps two linked lists, one for the kinds that go into the preferences file and one for
 * the rest, and a search tries them in that order. Setting a value updates or creates an entry,
 * marks whether the file still owes it, writes the file when asked and then tells the entry's
 * listeners. The author text and its unsaved flag are shared by the stores, so whichever store
 * writes next also delivers the author. Nothing here locks, so calls must stay on the main thread.
 */
#include "KT_PreferencesView.h"

#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_ObjectHost.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cstring>

namespace {

// Process-wide table of the stores, one per plug-in name; main thread only.
KT_PreferencesView* sInstances[KT_PreferencesView::kMaxInstances] = {};
int sNumInstances = 0;
char sAuthor[127] = {};
// Cleared by the first successful write of whichever store, after which other stores pass no
// author to the merge.
bool sAuthorUnsaved = false;

// Null type or property counts as an empty string, so both address the same entry.
bool matches(const PrefRec& r, const char* type, const char* property, int id)
{
    return r.id == id && std::strcmp(r.type, type ? type : "") == 0 && std::strcmp(r.key, property ? property : "") == 0;
}

KT_PreferenceEntry* findIn(KT_PreferenceEntry* first, const char* type, const char* property, int id)
{
    for (KT_PreferenceEntry* e = first; e; e = e->nextEntry())
        if (matches(*e, type, property, id))
            return e;
    return nullptr;
}

// The successor is read before the entry is freed. Entries are deleted as KT_PreferenceEntry, not
// PrefRec, so that their vectors and strings are released; listeners are not owned and are left
// alone.
void deleteList(KT_PreferenceEntry* first)
{
    while (first) {
        KT_PreferenceEntry* next = first->nextEntry();
        delete first;
        first = next;
    }
}

bool isStoredKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 3;
}

} // namespace

KT_PreferencesView* KT_PreferencesView::getInstance(const char* name)
{
    const char* wanted = name ? name : "";
    for (KT_PreferencesView* view : sInstances)
        if (view && std::strcmp(view->mName, wanted) == 0) {
            debugPrint("found existing KT_PreferencesView");
            return view;
        }
    // A free slot is looked for only after the whole table was searched for the name: destroy can
    // leave a hole in front of an existing store, and stopping there would make a second store for
    // the same plug-in.
    for (KT_PreferencesView*& slot : sInstances) {
        if (slot)
            continue;
        slot = new KT_PreferencesView(wanted);
        return slot;
    }
    debugPrint(KT_LogLevel::error, "ERROR more than %d %s KT_PreferencesView instances!", kMaxInstances, wanted);
    return nullptr;
}

void KT_PreferencesView::destroy(KT_PreferencesView* view)
{
    if (!view)
        return;
    // Only a pointer found in the table is deleted; an unknown one is ignored without being
    // dereferenced. The emptied slot can be taken by a later getInstance.
    for (KT_PreferencesView*& slot : sInstances) {
        if (slot != view)
            continue;
        debugPrint("KT_PreferencesView::destroy instance destroyed");
        if (view->host)
            view->setHost(nullptr);
        delete view;
        slot = nullptr;
        return;
    }
}

int KT_PreferencesView::getNumInstances()
{
    return sNumInstances;
}

KT_PreferencesView::KT_PreferencesView(const char* name)
{
    copyName(mName, name);
    ++sNumInstances;
    debugPrint("new instance of KT_PreferencesView created for %s # %d, %d", mName, sNumInstances,
        static_cast<int>(reinterpret_cast<uintptr_t>(this)));
    sAuthor[0] = 0;
}

KT_PreferencesView::~KT_PreferencesView()
{
    --sNumInstances;
    debugPrint("KT_PreferencesView::~KT_PreferencesView(), instanceCount after destruction: %d", sNumInstances);
    delete mMidiAssignMap;
    deleteList(mStored);
    deleteList(mSetup);
    debugPrint("KT_PreferencesView::~KT_PreferencesView(), all preference entries in this instance deleted");
}

KT_PreferenceEntry* KT_PreferencesView::findPreference(const char* type, const char* property, int id)
{
    if (!mStored)
        debugPrint("KT_PreferencesView::getSetupPreferences: NO PREFS LOADED");
    // A stored entry hides a setup entry with the same type, property and id.
    if (KT_PreferenceEntry* e = findIn(mStored, type, property, id))
        return e;
    return findIn(mSetup, type, property, id);
}

const char* KT_PreferencesView::getPreferenceValue(const char* type, const char* property, int id)
{
    const KT_PreferenceEntry* e = findPreference(type, property, id);
    return e ? e->value : nullptr;
}

void KT_PreferencesView::setPreference(const char* type, const char* property, const char* value, int id, int kind,
    const KT_ProcessDescription* description, bool save, bool notify)
{
    KT_PreferenceEntry* entry = findPreference(type, property, id);
    const bool existed = entry != nullptr;
    bool changed = !existed;
    if (entry) {
        // Copied first because copyName overwrites the text in place. The comparison runs on the
        // cut text, so a new value that differs only after its 31st character counts as unchanged.
        const std::string before = entry->value;
        copyName(entry->value, value);
        changed = before != entry->value;
    } else {
        entry = new KT_PreferenceEntry;
        // Only the plain record part is zeroed; clearing the whole object would overwrite the
        // vectors and strings already constructed in it.
        std::memset(static_cast<PrefRec*>(entry), 0, sizeof(PrefRec));
        copyName(entry->type, type);
        copyName(entry->key, property);
        copyName(entry->value, value);
        entry->id = id;
        entry->kind = kind;
        // A reference to the list head, so assigning it below puts the new entry in front of the
        // chosen list.
        KT_PreferenceEntry*& head = isStoredKind(kind) ? mStored : mSetup;
        entry->next = head;
        head = entry;
    }
    // A value set again as it stands leaves the file as it is: an editor opening sets a dozen of them, and each
    // write is a synced replace of the file. (The last editor closing writes the file in any case.)
    if (changed)
        entry->unsaved = save;
    // The unsaved mark has to be set before this call, because the write reads it to decide which
    // records replace those in the file. While a file is being read, or without a description, the
    // change stays marked and waits for a later write.
    if (save && changed && !KT_Preferences::isReading.load() && description)
        writePreferencesFile(description);
    // An entry made just now has no listeners yet. For an existing one they are called even when
    // the value did not change.
    if (!existed || !notify)
        return;
    // A copy: a listener may unregister itself (or another) while it hears of the change.
    const std::vector<KT_View_IPreferenceListener*> listeners = entry->listeners;
    // Copied as well, so that a listener setting the same preference does not alter the text the
    // remaining listeners receive. One that is unregistered during the round is still called from
    // the copied list and must stay alive until the round ends.
    const std::string text = entry->value;
    for (KT_View_IPreferenceListener* listener : listeners)
        listener->notifyPreferenceChanged(property, text.c_str());
}

void KT_PreferencesView::setPreferenceUIInf(KT_PreferenceEntry* entry, const KT_PreferenceDescriptor* description)
{
    if (!entry) {
        if (description)
            debugPrint(KT_LogLevel::warning, "KT_PreferencesView::setPreferenceUIInf: can't set description because preference is null: %s",
                description->section);
        else
            debugPrint(KT_LogLevel::warning, "KT_PreferencesView::setPreferenceUIInf: can't set description because preference is null");
        return;
    }
    if (!description)
        return;
    // Replaces earlier choices; a negative count is treated as 0.
    entry->options.assign(static_cast<size_t>(std::max(description->numOptions, 0)), KT_NameCell {});
    for (int i = 0; description->options && i < description->numOptions; ++i)
        copyName(entry->options[static_cast<size_t>(i)].text, description->options[i]);
    // A count without an option array would leave blank choices, so they are dropped. The entry
    // still becomes a choice entry, with optionCount() 0.
    if (!description->options)
        entry->options.clear();
    entry->uiType = KT_PreferenceEntry::kChoices;
}

void KT_PreferencesView::registerListenerToPreference(KT_PreferenceEntry* entry, KT_View_IPreferenceListener* listener)
{
    if (!entry || !listener) {
        debugPrint("KT_PreferencesView::registerListenerToPreference: why are you passing NULLs?");
        return;
    }
    // The list holds plain pointers, so a listener must be unregistered before it is deleted.
    auto& list = entry->listeners;
    if (std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

void KT_PreferencesView::unregisterListenerToPreference(KT_PreferenceEntry* entry,
    KT_View_IPreferenceListener* listener)
{
    if (!entry || !listener) {
        debugPrint("KT_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?");
        return;
    }
    auto& list = entry->listeners;
    const auto at = std::find(list.begin(), list.end(), listener);
    if (at != list.end())
        list.erase(at);
}

int KT_PreferencesView::getNumPreferences() const
{
    int count = 0;
    for (const KT_PreferenceEntry* e = mStored; e; e = e->nextEntry())
        ++count;
    return count;
}

KT_PreferenceEntry* KT_PreferencesView::getPreferenceAt(int index) const
{
    if (index < 0)
        return nullptr;
    // New entries go to the front, so creating a stored preference moves each existing one up by
    // one: the entry at 0 is then at 1. An index past the end runs out of list and gives null.
    KT_PreferenceEntry* e = mStored;
    for (; e && index > 0; --index)
        e = e->nextEntry();
    return e;
}

void KT_PreferencesView::writePreferencesFile(const KT_ProcessDescription* description)
{
    if (!description)
        return;
    // Only what this store changed goes over the file's records: the store may have been read long before
    // the engine or another process stored theirs.
    std::vector<KT_Preferences::RecordChange> changes;
    // Setup entries are not passed on. The changes point at the live entries, so the list must not
    // change until the merge returns.
    for (const KT_PreferenceEntry* e = mStored; e; e = e->nextEntry())
        changes.push_back({ e, e->unsaved });
    if (!KT_Preferences::mergePreferences(KT_Preferences::ProductNames::of(*description), changes,
            sAuthorUnsaved ? sAuthor : nullptr))
        return;
    // Reached only after a successful merge; on failure the marks remain and the next write tries
    // the same changes again.
    for (KT_PreferenceEntry* e = mStored; e; e = e->nextEntry())
        e->unsaved = false;
    sAuthorUnsaved = false;
}

void KT_PreferencesView::outputDefaults(std::FILE* file)
{
    if (!mSetup || !file)
        return;
    const std::string stars(56, '*');
    // One star, 55 spaces and one star make 57 characters, the width of the slash and 56 stars
    // above, so the box lines up.
    const std::string blank = "\n*" + std::string(55, ' ') + "*";
    std::fprintf(file, "\n\n/%s", stars.c_str());
    std::fputs(blank.c_str(), file);
    std::fputs("\n*\t\t\t\t\t   Default/Pref Properties           *", file);
    std::fputs(blank.c_str(), file);
    std::fprintf(file, "\n%s/", stars.c_str());
    int count = 0;
    // Walks from the list head, so the newest default is written first.
    for (const KT_PreferenceEntry* e = mSetup; e; e = e->nextEntry(), ++count)
        std::fprintf(file, "\n\nDEFAULT type='%s' property='%s' id='%d' value='%s'", e->type, e->key, e->id, e->value);
    debugPrint("%d preferences written", count);
}

MidiAssignMap* KT_PreferencesView::getMidiAssignMap()
{
    // The store owns the map and deletes it in its destructor; callers must not keep the pointer
    // beyond that.
    if (!mMidiAssignMap)
        mMidiAssignMap = new MidiAssignMap;
    return mMidiAssignMap;
}

void KT_PreferencesView::loadMidiAssignMap(const char* path, KT_IParameterProvider* provider)
{
    // Fetched before the path is checked, so a null path still creates an empty map.
    MidiAssignMap* map = getMidiAssignMap();
    if (path)
        MidiAssignMap::readMidiAssignFile(boost::filesystem::path(path), map, provider);
}

void KT_PreferencesView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The ping is answered with a log line and goes no further; other messages pass to the base
    // class.
    if (message == kMessagePing) {
        debugPrint("got the message! Host= %s", host ? host->getHostName() : "");
        return;
    }
    KT_Object::receiveMessage(sender, message, value, data);
}

const char* KT_PreferencesView::getAuthorText()
{
    // Points at the shared buffer, whose content changes in place with setAuthorText or a new
    // store; copy the text to keep it.
    return sAuthor;
}

void KT_PreferencesView::setAuthorText(const char* text)
{
    const std::string before = sAuthor;
    // Whole characters only: a name typed longer than the store holds is cut, never inside a character.
    KT_ViewMan::copyEnteredText(sAuthor, int(sizeof sAuthor), text ? text : "");
    // Compared after cutting, so the same long name entered twice is no change. A different text
    // taken in while a file is being read clears the flag, as the file already has it.
    if (before != sAuthor)
        sAuthorUnsaved = !KT_Preferences::isReading.load();
}
