#pragma once
// A preset adapter translates the module and parameter names of presets written
// by another product. The engine keeps the adapters registered with it and the
// preset text reader asks for one by the product name of a text ("#KT=").

class KT_PresetAdapter {
public:
    /** An adapter for presets of the named product (at most 63 characters are kept). [main] */
    explicit KT_PresetAdapter(const char* productName);
    virtual ~KT_PresetAdapter() = default;

    /** The product whose presets the adapter understands. [any] */
    const char* getName() const { return mName; }

    /** Called at each "#cm" header; bit 0 of the result: translate this module's parameter names. [reader] */
    virtual int beginModule(const char* moduleName) = 0;
    /** The parameter name to look up in place of the line's name. [reader] */
    virtual const char* translateName(const char* line) = 0;
    /** Called once at the end of the reading. [reader] */
    virtual void finish() = 0;
    /** False: parameters the text does not set keep their values. [reader] */
    virtual bool usesDefaults() = 0;
    /** Called when the reader chooses the adapter. [reader] */
    virtual void begin() = 0;
    /** The value of the text's "#Vers" header. [reader] */
    virtual void setVersion(int value) = 0;

private:
    char mName[64] {};
};
