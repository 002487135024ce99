/*
 * Keeps one preferences object per product sub-name, each with a list of chosen enumeration
 * members and a MIDI assignment map. The constructor installs the defaults, and
 * readStoredPreferences replaces them through AudioPreferenceExtractor. The list entries are
 * atomic pointers, so a reader gets either the old or the new member while one is exchanged. Edits
 * of the map arrive as text in receiveCom, which changes the map, has the file written and then
 * tells the editor and the audio manager.
 */
#include "KT_PreferencesAudio.h"

#include "AudioPrefEnum.h"
#include "KT_InterComObject.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_ObjectHost.h"
#include "KT_Printf.h"
#include "KT_ProcessDescription.h"
#include "KT_Text.h"

#include <algorithm>
#include <cstring>

namespace {

// Owns the instances: getInstance fills the first free slot and destroy deletes the object and
// frees the slot for reuse.
KT_PreferencesAudio* sInstances[KT_PreferencesAudio::kMaxInstances] {};
std::atomic<int> sInstanceCount { 0 };

constexpr int kMaxIndexText = 21;
constexpr int kMaxAssignLine = 499;

std::string subNameOf(const KT_ProcessDescription* description)
{
    return description ? KT_DataFolders::nameCell(description->sub) : std::string();
}

// The row index at the start of text (at most kMaxIndexText characters), -1 without a number.
int scanIndex(const char* text, size_t length)
{
    // The copy ends the number where the caller says, so "12->..." with length 2 is read as 12.
    // Text without a leading number gives -1, which the callers' range checks reject.
    const std::string part(text, std::min(length, size_t(kMaxIndexText)));
    int index = -1;
    if (SScanf(part.c_str(), "%d", &index) < 1)
        index = -1;
    return index;
}

// The instance's slot in the process table (the number its log lines carry), -1 when it has none.
int slotOf(const KT_PreferencesAudio* instance)
{
    for (int i = 0; i < KT_PreferencesAudio::kMaxInstances; ++i)
        if (sInstances[i] == instance)
            return i;
    return -1;
}

} // namespace

KT_PreferencesAudio* KT_PreferencesAudio::getInstance(const KT_ProcessDescription* description)
{
    const std::string sub = subNameOf(description);
    // Only the sub-name identifies an instance. Descriptions that differ in main or manufacturer
    // name but share it get the same object, with the names of the first caller.
    for (KT_PreferencesAudio* instance : sInstances)
        if (instance && instance->mSub == sub)
            return instance;
    for (KT_PreferencesAudio*& slot : sInstances) {
        if (!slot) {
            slot = new KT_PreferencesAudio(description);
            return slot;
        }
    }
    // Callers have to cope with null once every slot is taken.
    debugPrint(KT_LogLevel::error, "ERROR more than %d %s KT_PreferencesAudio instances!", kMaxInstances, sub.c_str());
    return nullptr;
}

void KT_PreferencesAudio::destroy(KT_PreferencesAudio* instance)
{
    for (KT_PreferencesAudio*& slot : sInstances) {
        if (!slot || slot != instance)
            continue;
        debugPrint("KT_PreferencesAudio::destroy instance destroyed");
        // The host has to let go of the object before the delete, or it would keep a dangling
        // pointer. An instance that is not in the table is left alone.
        if (slot->host)
            slot->host->removeObject(slot);
        delete slot;
        slot = nullptr;
    }
}

int KT_PreferencesAudio::getInstanceCount()
{
    return sInstanceCount.load();
}

KT_PreferencesAudio::KT_PreferencesAudio(const KT_ProcessDescription* description)
{
    if (description) {
        mMain = KT_DataFolders::nameCell(description->main);
        mManufacturer = KT_DataFolders::nameCell(description->manufacturer);
        mSub = KT_DataFolders::nameCell(description->sub);
    }
    const int count = ++sInstanceCount;
    debugPrint("new instance of  KT_PreferencesAudio created for %s # %d", mSub.c_str(), count);

    // Both controller-default enumerations exist from the first instance on, whatever the product declares.
    ControlADefaultCC::buildMembers();
    ControlBDefaultCC::buildMembers();
    const bool modSources = description && description->hasModSources;
    const bool synth = description && description->isSynth;
    // The order of the add calls fixes the indices getPreference takes, and the two flags shift
    // the later ones. A synth with modulation sources gets 2 + 2 + 3 = 7 entries, a product with
    // neither flag 2 + 1 + 3 = 6.
    add(MidiControlSmoothing::member(1)); // LIGHT
    add(BaseLatency::yes());
    if (modSources) {
        add(ControlADefaultCC::member(2));  // "CC 2 Breath"
        add(ControlBDefaultCC::member(11)); // "CC 11 Expression"
    }
    if (!synth)
        add(RT_LatencyCompensation::no());
    add(PrefixParameterWithModuleName::no());
    add(ShortModuleName::yes());
    add(ShowAlternativeParameterValueStrings::member(0)); // off
}

KT_PreferencesAudio::~KT_PreferencesAudio()
{
    const int count = --sInstanceCount;
    debugPrint("KT_PreferencesAudio::~KT_PreferencesAudio(), instanceCount after destruction: %d", count);
}

void KT_PreferencesAudio::add(AudioPrefEnum& member)
{
    // Only the member's address is kept, so the member must outlive this object. Taking a
    // reference also means that no entry below mNumPreferences is null, which is why the searches
    // use entries unchecked.
    mPreferences[mNumPreferences++].store(&member);
}

void KT_PreferencesAudio::receiveMessage(KT_Object*, int message, int, void*)
{
    if (message == kMessageAssignmentsChanged)
        debugPrint("got the message! Host= %s", host ? host->getHostName() : "");
}

const char* KT_PreferencesAudio::getName() const
{
    return "Preferences";
}

void KT_PreferencesAudio::readStoredPreferences()
{
    // A stored entry whose key or value matches nothing leaves the constructor's default in place.
    AudioPreferenceExtractor extractor(*this);
    KT_Preferences::readPreferences(KT_Preferences::ProductNames { mManufacturer, mMain, mSub }, &extractor);
}

void KT_PreferencesAudio::storePreference(const char* key, const char* value) const
{
    // Writes to the store only. The member in use changes through setPreference, so a change that
    // should take effect and last needs both calls.
    KT_Preferences::storePreference(KT_Preferences::ProductNames { mManufacturer, mMain, mSub }, "AudioPrefs", key,
                                    value, 0);
}

AudioPrefEnum* KT_PreferencesAudio::getPreference(int i) const
{
    return i >= 0 && i < mNumPreferences ? mPreferences[i].load() : nullptr;
}

AudioPrefEnum* KT_PreferencesAudio::findPreference(const char* key) const
{
    if (!key)
        return nullptr;
    for (int i = 0; i < mNumPreferences; ++i) {
        AudioPrefEnum* current = mPreferences[i].load();
        if (current->getPreferenceName() == key)
            return current;
    }
    return nullptr;
}

AudioPrefEnum* KT_PreferencesAudio::setPreference(const char* key, const char* value)
{
    if (!key)
        return nullptr;
    for (int i = 0; i < mNumPreferences; ++i) {
        AudioPrefEnum* current = mPreferences[i].load();
        if (current->getPreferenceName() != key)
            continue;
        // The current member searches its own enumeration for the new name, so an entry can never
        // move to a member of another preference. An unknown value keeps the current member and
        // returns null, just as an unknown key does.
        AudioPrefEnum* member = value ? current->findByName(value) : nullptr;
        if (!member) {
            debugPrint("KT_AudioMan::setPreference called but didn't find matching preference value for \"%s\"",
                       value ? value : "");
            return nullptr;
        }
        mPreferences[i].store(member);
        return member;
    }
    return nullptr;
}

bool KT_PreferencesAudio::getPreferenceState(std::string& out, const char* key) const
{
    const AudioPrefEnum* current = findPreference(key);
    if (!current)
        return false;
    // The same key:value form that decodeAudioPreferenceStateIntercomMessage takes apart.
    out = current->getPreferenceName() + ":" + current->getName();
    return true;
}

namespace {
bool splitAtFirstColon(const char* text, std::string& left, std::string& right, const char* decoder)
{
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon) {
        debugPrint(KT_LogLevel::error, "error: KT_PreferencesAudio::%s no delimiter ':' found", decoder);
        return false;
    }
    // Only the first colon separates: "a:b:c" gives "a" and "b:c". A key therefore must not
    // contain a colon, while a value may. Without a colon both outputs keep their old contents.
    left.assign(text, size_t(colon - text));
    right.assign(colon + 1);
    return true;
}
} // namespace

bool KT_PreferencesAudio::decodeIntercomMessage(const char* text, std::string& left, std::string& right)
{
    return splitAtFirstColon(text, left, right, "decodeIntercomMessage");
}

bool KT_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(const char* text, std::string& key,
    std::string& value)
{
    return splitAtFirstColon(text, key, value, "decodeAudioPreferenceStateIntercomMessage");
}

MidiAssignMap* KT_PreferencesAudio::getMidiAssignMap()
{
    // Made on first use. Code that must not create a map, such as the change and delete branches
    // of receiveCom, tests mMap itself.
    if (!mMap)
        mMap = std::make_unique<MidiAssignMap>();
    return mMap.get();
}

bool KT_PreferencesAudio::loadMidiAssignments(const boost::filesystem::path& path, KT_IParameterProvider* provider)
{
    return MidiAssignMap::readMidiAssignFile(path, getMidiAssignMap(), provider);
}

void KT_PreferencesAudio::sendUpdateMessage(KT_InterComObject* intercom)
{
    const std::string version = std::to_string(MidiAssignMap::getFileVersion());
    if (!intercom) {
        debugPrint(KT_LogLevel::warning, "KT_PreferencesAudio::sendUpdateMessage: can't send message because intercom pointer is NULL!");
        return;
    }
    // The editor's panes get a queued text with the file version, while the audio manager gets a
    // numbered message.
    for (const char* addressee : { "Preferences", "MidiLearnPane", "MidiAssignMenu" })
        intercom->queueMessage(addressee, "MIDI_ASSIGN_MAP_CHANGED", version.c_str());
    intercom->sendMessage(kFlagAudioManager, kMessageAssignmentsChanged, 0, nullptr);
}

void KT_PreferencesAudio::saveAndAnnounce(const char* failure, KT_InterComObject* intercom, KT_IParameterProvider* provider)
{
    // Without a path the write is skipped and the failure is logged, but the announcement still
    // goes out.
    const auto path = MidiAssignMap::getFilePath(mManufacturer, mMain, mSub);
    // A failed write keeps the old file and version; the announcement then repeats the version in place.
    if (!path || !MidiAssignMap::writeMidiAssignFile(*path, mMap.get(), provider))
        debugPrint(KT_LogLevel::error, "%s", failure);
    sendUpdateMessage(intercom);
}

void KT_PreferencesAudio::receiveCom(const char* subject, const char* text, KT_InterComObject* intercom,
                                     KT_IParameterProvider* provider)
{
    if (!subject)
        return;
    if (!text)
        text = "";
    // The subject decides the form of the text: a row, "->" and an assignment line for a change,
    // the line alone for an addition, the row alone for a deletion. Any other subject is only
    // logged.
    debugPrint("KT_PreferencesAudio::receiveCom %d, %s %s", slotOf(this), subject, text);

    if (std::strcmp(subject, "SINGLE_MIDI_ASSIGN_CHANGED") == 0) {
        const int arrow = KT_STD::findString("->", text);
        if (arrow < 0) {
            debugPrint(KT_LogLevel::error, "ERROR: KT_PreferencesAudio::receiveCom no delimiter '->' found");
            return;
        }
        // In "3->abc" the arrow is at 1, so the row is read from the first character and the line
        // starts at 1 + 2 = 3.
        const int index = scanIndex(text, size_t(arrow));
        const std::string line(text + arrow + 2, strnlen(text + arrow + 2, kMaxAssignLine));
        if (!provider) {
            debugPrint(KT_LogLevel::error, "ERROR: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi assign");
            return;
        }
        MidiAssignMap::Assign entry {};
        // Parsed into a local entry before the lock is taken, which keeps the lock short and
        // leaves the row untouched when the line is bad.
        const bool parsed = MidiAssignMap::parseAssign(line.c_str(), &entry, provider);
        {
            std::unique_lock<std::mutex> lock;
            // The row is checked under the map's mutex: MIDI learn may add rows meanwhile.
            if (mMap)
                lock = std::unique_lock<std::mutex>(mMap->getMutex());
            // Without a map the lock above stays empty and this test returns. With 4 rows, indices
            // 0 to 3 pass.
            if (!mMap || index < 0 || index >= mMap->getNumberOfMIDIassigns()) {
                debugPrint(KT_LogLevel::error, "ERROR: KT_PreferencesAudio::receiveCom -> wtf are you sending me?");
                return;
            }
            if (parsed) {
                MidiAssignMap::Assign& row = mMap->getAssigns()[index];
                row.channel = entry.channel;
                row.controller = entry.controller;
                row.parameter = entry.parameter;
                row.mode = entry.mode;
                row.page = entry.page;
                row.controllerType = entry.controllerType;
                row.flag1 = entry.flag1;
                row.pageBound = entry.pageBound;
            }
        }
        // The lock taken for the row has ended with its scope, so this function does not hold the
        // map's mutex while the file is written and the messages go out. A line that could not be
        // parsed still leads to a write and an announcement, with the row unchanged.
        saveAndAnnounce("ERROR: Can't write MIDI Assign file. (1)", intercom, provider);
    } else if (std::strcmp(subject, "ADD_MIDI_ASSIGN") == 0) {
        const std::string line(text, strnlen(text, kMaxAssignLine));
        if (!provider) {
            debugPrint(KT_LogLevel::error, "ERROR: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi assign");
            return;
        }
        MidiAssignMap::Assign entry {};
        // The editor only sends edits once the engine has loaded its map; one that comes earlier starts it.
        MidiAssignMap* map = getMidiAssignMap();
        // A bad line adds no row, but the file is written and announced all the same.
        if (MidiAssignMap::parseAssign(line.c_str(), &entry, provider)) {
            std::lock_guard<std::mutex> lock(map->getMutex());
            map->addAssign(entry);
        }
        saveAndAnnounce("ERROR: Can't write MIDI Assign file. (2)", intercom, provider);
    } else if (std::strcmp(subject, "SINGLE_MIDI_ASSIGN_DELETED") == 0) {
        if (!provider)
            return;
        // The whole text is the row number here. Unlike a change, a deletion without a provider, a
        // map or a valid row ends silently, with nothing written or announced.
        const int index = scanIndex(text, std::strlen(text));
        if (!mMap || index < 0 || index >= mMap->getNumberOfMIDIassigns())
            return;
        mMap->removeAssign(mMap->getAssigns() + index);
        saveAndAnnounce("ERROR: Can't write MIDI Assign file. (3)", intercom, provider);
    }
}

void AudioPreferenceExtractor::setPreference(const char*, const char* key, const char* value, int, int kind, bool)
{
    // Entries of another kind are not audio preferences for this list and pass without a log line.
    if (kind != 3 || !key)
        return;
    KT_PreferencesAudio& p = mPreferences;
    for (int i = 0; i < p.mNumPreferences; ++i) {
        AudioPrefEnum* current = p.mPreferences[i].load();
        if (current->getPreferenceName() != key)
            continue;
        // A null value is treated like an unknown one: the entry keeps its member and a warning is
        // logged.
        if (AudioPrefEnum* member = value ? current->findByName(value) : nullptr) {
            p.mPreferences[i].store(member);
            return;
        }
        debugPrint(KT_LogLevel::warning, "Warning! AudioPreferenceExtractor::setPreference didn't find matching preference value for \"%s\"",
                   value ? value : "");
    }
    // Reached whenever nothing was stored, so it also follows the warning about an unmatched
    // value.
    debugPrint("Warning! AudioPreferenceExtractor::setPreference didn't find matching preference for \"%s\"", key);
}
