#pragma once
// The wavetable script's argument parser: one argumentParser per command, each
// argument bound to the variable it writes. parseLine matches the command name
// (a to z without case, the line must begin with the whole name), splits the
// rest into name=value tokens and writes each value straight into its variable.
#include <cstddef>
#include <memory>
#include <vector>

namespace qz_CLP {

/** Status codes of parseLine and parseArguments. */
enum Status : int {
    kOk = 0,
    kUnknownArgument = 1, // a name the command does not have; a one-argument command's unreadable value
    kNoArgument = 2, // no named token on the line
    kBadValue = 3, // a value its argument cannot read
    kUnknownCommand = 4,
    kMissingArgument = 5, // a required argument not given
};

struct ListEntry {
    const char* name;
    int code;
};

class iArgument {
public:
    iArgument(const char* name, bool required);
    virtual ~iArgument();
    /** One help line to the log. */
    virtual void printHelp() const = 0;
    /** found := false; an optional argument also takes its default. */
    virtual void reset();
    /** kMissingArgument when required and not found, else 0. */
    virtual int check() const;
    /** Reads value into the bound variable; 0 on success. */
    virtual int set(const char* value) = 0;
    virtual void setDefault() = 0;

    const char* name;
    bool required;
    bool found = false;

protected:
    const char* requiredText() const { return required ? "required" : "optional"; }
};

/** Binds a text reference: it points into the parser's token slots until the next line is parsed. */
class StringArgument : public iArgument {
public:
    StringArgument(const char* name, const char** destination, bool required);
    void printHelp() const override;
    int set(const char* value) override;
    void setDefault() override;

private:
    const char** mDestination;
};

class IntArgument : public iArgument {
public:
    /** defaultReference (if given) is read at reset time instead of the stored default. */
    IntArgument(const char* name, int* destination, bool required, const int* defaultReference);
    void printHelp() const override;
    int set(const char* value) override;
    void setDefault() override;

private:
    int* mDestination;
    int mDefault;
    const int* mDefaultReference;
};

class FloatArgument : public iArgument {
public:
    FloatArgument(const char* name, float* destination, bool required);
    void printHelp() const override;
    int set(const char* value) override;
    void setDefault() override;

private:
    float* mDestination;
    float mDefault;
};

class ListArgument : public iArgument {
public:
    ListArgument(const char* name, const ListEntry* entries, int count, int* destination, bool required);
    void printHelp() const override;
    int set(const char* value) override;
    void setDefault() override;

private:
    const ListEntry* mEntries;
    int mCount;
    int* mDestination;
    int mDefault;
};

struct Token {
    static constexpr int kSize = 1024; // 1023 characters and the terminator
    char name[kSize];
    char value[kSize];
};

class argumentParser {
public:
    argumentParser(const char* name, int code);

    /** Each add takes the destination's current value as the default and appends the argument. [main] */
    void addString(const char* name, const char** destination, bool required);
    void addInt(const char* name, int* destination, bool required, const int* defaultReference = nullptr);
    void addList(const char* name, const ListEntry* entries, int count, int* destination, bool required);
    void addFloat(const char* name, float* destination, bool required);

    /** Resets every argument, then applies the named tokens in order. [main] Returns a Status; a failure with
        a message writes it into error (size bytes, cut to fit) when error is given. */
    int parseArguments(const Token* tokens, int count, char* error, size_t size);
    /** The command's help to the log. [main] */
    void printHelp() const;

    const char* name;
    int code;
    std::vector<std::shared_ptr<iArgument>> arguments;
};

class parserSet {
public:
    parserSet();
    /** A new command parser, appended (names are tried in the order added). [main] */
    argumentParser* addCommand(const char* name, int code);
    /** Parses one line: the first command whose name the line begins with takes the rest. [main] Returns a
        Status and the command's code; messages go to the log and into error (size bytes) when given. */
    int parseLine(const char* line, int* code, char* error, size_t size);
    /** Every command's help to the log. [main] */
    void printHelp() const;

    static constexpr int kMaxTokens = 20;

private:
    /** Fills the token slots from text; the number of complete slots. */
    int fillTokens(const char* text, bool oneArgument);

    std::unique_ptr<Token[]> mTokens;
    std::vector<std::shared_ptr<argumentParser>> mParsers;
};

/** Whether a and b are equal with the letters A to Z compared without case. [any] */
bool equalNoCase(const char* a, const char* b);

} // namespace qz_CLP
