/*
 * Turns one line of script text into values stored through the pointers its command's arguments
 * hold. parseLine picks the command, fillTokens cuts the rest into the shared token slots, and
 * parseArguments resets the arguments, sets the named ones and then checks the required ones. The
 * slots are reused for each line, so text handed out by a StringArgument must be used or copied
 * before the next one. Values are stored as they are read, so a line that fails halfway leaves the
 * earlier ones in place.
 */
#include "qz_CLP.h"

#include "KT_Log.h"
#include "KT_Printf.h"

#include <cstring>

namespace qz_CLP {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Writes a parser message into the caller's buffer (cut to fit) and the log.
template <class... A>
void report(char* error, size_t size, const char* format, const A&... args)
{
    debugPrint(KT_LogLevel::warning, format, args...);
    if (error && size > 0)
        KT_STD::sprintv(error, size, format, args...);
}

} // namespace

// A null on either side, or on both, counts as unequal. The loop stops at the end of the shorter
// text, and the last comparison then rejects a mere beginning such as "gain" against "Gains".
bool equalNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (upper(*a) != upper(*b))
            return false;
    }
    return *a == *b;
}

// ---- arguments ----

iArgument::iArgument(const char* n, bool r)
    : name(n)
    , required(r)
{
}

iArgument::~iArgument() = default;

void iArgument::reset()
{
    found = false;
    // A required argument keeps whatever its variable held before, until set succeeds.
    if (!required)
        setDefault();
}

int iArgument::check() const { return required && !found ? kMissingArgument : kOk; }

StringArgument::StringArgument(const char* n, const char** destination, bool r)
    : iArgument(n, r)
    , mDestination(destination)
{
}

void StringArgument::printHelp() const { debugPrint("\tstring %s [%s]", name, requiredText()); }

int StringArgument::set(const char* value)
{
    *mDestination = value;
    return kOk;
}

void StringArgument::setDefault() { *mDestination = nullptr; }

IntArgument::IntArgument(const char* n, int* destination, bool r, const int* defaultReference)
    : iArgument(n, r)
    , mDestination(destination)
    , mDefault(*destination)
    , mDefaultReference(defaultReference)
{
}

// Shows the default stored at construction, even when a reference supplies the one used by reset.
void IntArgument::printHelp() const { debugPrint("\tint %s [%s, default=%d]", name, requiredText(), mDefault); }

int IntArgument::set(const char* value)
{
    return SScanf(value, "%d", mDestination) == 1 ? kOk : kBadValue;
}

// All resets run before a line's values are set, so a reference to another argument's variable
// does not see the value given for it on the same line.
void IntArgument::setDefault() { *mDestination = mDefaultReference ? *mDefaultReference : mDefault; }

FloatArgument::FloatArgument(const char* n, float* destination, bool r)
    : iArgument(n, r)
    , mDestination(destination)
    , mDefault(*destination)
{
}

void FloatArgument::printHelp() const
{
    debugPrint("\tfloat %s [%s, default=%f]", name, requiredText(), double(mDefault));
}

int FloatArgument::set(const char* value)
{
    return SScanf(value, "%f", mDestination) == 1 ? kOk : kBadValue;
}

void FloatArgument::setDefault() { *mDestination = mDefault; }

// Keeps the entries pointer without copying, so the table must outlive the argument.
ListArgument::ListArgument(const char* n, const ListEntry* entries, int count, int* destination, bool r)
    : iArgument(n, r)
    , mEntries(entries)
    , mCount(count)
    , mDestination(destination)
    , mDefault(*destination)
{
}

void ListArgument::printHelp() const
{
    debugPrint("\tlist %s [%s]", name, requiredText());
    for (int i = 0; i < mCount; ++i)
        debugPrint("\t\t%s %s", mEntries[i].name, mEntries[i].code == mDefault ? "(default)" : "");
}

int ListArgument::set(const char* value)
{
    for (int i = 0; i < mCount; ++i) {
        if (equalNoCase(mEntries[i].name, value)) {
            *mDestination = mEntries[i].code;
            return kOk;
        }
    }
    return kBadValue;
}

void ListArgument::setDefault() { *mDestination = mDefault; }

// ---- one command ----

argumentParser::argumentParser(const char* n, int c)
    : name(n)
    , code(c)
{
}

void argumentParser::addString(const char* n, const char** destination, bool required)
{
    arguments.push_back(std::make_shared<StringArgument>(n, destination, required));
}

void argumentParser::addInt(const char* n, int* destination, bool required, const int* defaultReference)
{
    arguments.push_back(std::make_shared<IntArgument>(n, destination, required, defaultReference));
}

void argumentParser::addList(const char* n, const ListEntry* entries, int count, int* destination, bool required)
{
    arguments.push_back(std::make_shared<ListArgument>(n, entries, count, destination, required));
}

void argumentParser::addFloat(const char* n, float* destination, bool required)
{
    arguments.push_back(std::make_shared<FloatArgument>(n, destination, required));
}

int argumentParser::parseArguments(const Token* tokens, int count, char* error, size_t size)
{
    for (auto& a : arguments)
        a->reset();
    // Comes after the resets, so a command without tokens still puts its optional arguments back
    // to their defaults.
    if (count < 1)
        return kNoArgument;
    // With a single argument the token's name is not compared, and if several tokens follow, the
    // last one wins. Adding a second argument to a command therefore changes how its lines are
    // read.
    const bool oneArgument = arguments.size() == 1;
    bool anyNamed = false;
    for (int i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        // Nameless slots come from a value without a name: "=5" for a command with several
        // arguments is skipped here and, standing alone, ends in kNoArgument.
        if (t.name[0] == 0)
            continue;
        anyNamed = true;
        if (oneArgument) {
            if (arguments[0]->set(t.value) != kOk) {
                report(error, size, "ERROR: Unidentified argument '%s' with value '%s'", t.name, t.value);
                return kUnknownArgument;
            }
            arguments[0]->found = true;
            continue;
        }
        iArgument* match = nullptr;
        for (auto& a : arguments) {
            if (equalNoCase(a->name, t.name)) {
                match = a.get();
                break;
            }
        }
        if (!match) {
            report(error, size, "ERROR: Unidentified argument '%s' with value '%s'", t.name, t.value);
            return kUnknownArgument;
        }
        match->found = true;
        const int status = match->set(t.value);
        if (status != kOk) {
            report(error, size, "ERROR: Unidentified value '%s' for argument '%s'", t.value, t.name);
            return status;
        }
    }
    if (!anyNamed)
        return kNoArgument;
    // The first missing required argument ends the check; this status comes without a message.
    for (auto& a : arguments) {
        const int status = a->check();
        if (status != kOk)
            return status;
    }
    return kOk;
}

void argumentParser::printHelp() const
{
    debugPrint("");
    debugPrint("---------------------------------------------------");
    debugPrint("> %s", name);
    debugPrint("");
    for (const auto& a : arguments)
        a->printHelp();
}

// ---- the command set ----

parserSet::parserSet()
    : mTokens(new Token[kMaxTokens])
{
}

argumentParser* parserSet::addCommand(const char* name, int code)
{
    mParsers.push_back(std::make_shared<argumentParser>(name, code));
    // The pointer stays valid when more commands are added, since the vector holds shared pointers
    // and moves only those.
    return mParsers.back().get();
}

void parserSet::printHelp() const
{
    for (const auto& p : mParsers)
        p->printHelp();
}

namespace {

// Reads a value at t into out (at most Token::kSize - 1 characters kept); returns the position after it.
const char* readValue(const char* t, char* out)
{
    int n = 0;
    // Drops characters beyond the limit while the reader moves on, so a long value is cut but
    // parsing resumes after its real end.
    auto put = [&](char c) {
        if (n < Token::kSize - 1)
            out[n++] = c;
    };
    if (*t == '"' || *t == '\'') {
        const char quote = *t++;
        while (*t && *t != quote) {
            // A backslash takes the next character literally, except for n, r and t, so an escaped
            // quote does not end the text. A backslash at the very end of the line is kept as it
            // is.
            if (*t == '\\' && t[1]) {
                ++t;
                put(*t == 'n' ? '\n' : *t == 'r' ? '\r' : *t == 't' ? '\t' : *t);
                ++t;
                continue;
            }
            put(*t++);
        }
        if (*t == quote)
            ++t;
    } else {
        // Only a blank ends an unquoted value, so a=b=c gives a the value b=c.
        while (*t && !isBlank(*t))
            put(*t++);
    }
    out[n] = 0;
    return t;
}

} // namespace

// current is the slot being filled, and a name keeps its slot open until a value completes it. For
// gain = 3 "x" slot 0 gets gain and 3, slot 1 gets value and x, and the result is 2. A last word
// without a value is not counted, and text after the twentieth slot is ignored.
int parserSet::fillTokens(const char* t, bool oneArgument)
{
    int current = 0;
    while (*t && current < kMaxTokens) {
        while (isBlank(*t))
            ++t;
        if (!*t)
            break;
        Token& slot = mTokens[current];
        if (*t == '=') {
            // Replaces any name written before the equals sign and gives a bare "=5" the name it
            // needs to pass the check in parseArguments.
            if (oneArgument)
                std::strcpy(slot.name, "value");
            ++t;
            while (isBlank(*t))
                ++t;
            t = readValue(t, slot.value);
            ++current;
        } else if (*t == '"' || *t == '\'') {
            // A name still open here gets no value: its slot is closed with an empty one and the
            // quoted text takes the next slot.
            if (slot.name[0] != 0 && ++current >= kMaxTokens)
                break;
            Token& named = mTokens[current];
            std::strcpy(named.name, "value");
            t = readValue(t, named.value);
            ++current;
        } else {
            if (slot.name[0] != 0 && ++current >= kMaxTokens)
                break;
            Token& named = mTokens[current];
            int n = 0;
            while (*t && !isBlank(*t) && *t != '=') {
                if (n < Token::kSize - 1)
                    named.name[n++] = *t;
                ++t;
            }
            named.name[n] = 0;
        }
    }
    return current;
}

int parserSet::parseLine(const char* line, int* code, char* error, size_t size)
{
    if (!line)
        line = "";
    // fillTokens takes a non-empty name as a slot in use, so leftovers of the previous line would
    // shift the new tokens.
    for (int i = 0; i < kMaxTokens; ++i) {
        mTokens[i].name[0] = 0;
        mTokens[i].value[0] = 0;
    }
    for (const auto& p : mParsers) {
        const char* l = line;
        const char* n = p->name;
        // The character after the name is not looked at. A command whose name begins another's
        // must be added after it: with "set" first, "setall x" would run "set" with "all x".
        while (*n && upper(*l) == upper(*n)) {
            ++l;
            ++n;
        }
        if (*n != 0)
            continue;
        const int count = fillTokens(l, p->arguments.size() == 1);
        const int status = p->parseArguments(mTokens.get(), count, error, size);
        // Stored on failure too, so the caller can tell which command failed; an unknown command
        // leaves it unchanged.
        if (code)
            *code = p->code;
        return status;
    }
    debugPrint(KT_LogLevel::warning, "unknown parser command: %s", line);
    if (error && size > 0) {
        char word[100];
        int n = 0;
        while (line[n] && line[n] != ' ' && n < 99) {
            word[n] = line[n];
            ++n;
        }
        word[n] = 0;
        KT_STD::sprintv(error, size, "ERROR: Unknown command: %s", word);
    }
    return kUnknownCommand;
}

} // namespace qz_CLP
