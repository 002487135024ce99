// Preset text as a host's state or a preset file hands it to the engine: meta block, headers,
// parameter lines, binary section and script blocks. Every value must stay within its parameter's range,
// and the description fields must read back as they were read once the engine has saved them: in the
// engine, in the preset database's block reader and in the NKS export.
#include "FuzzSupport.h"

#include "KT_MetaFields.h"
#include "KT_PresetMetaData.h"
#include "KT_Tags.h"
#include "NKS_Chunks.h"
#include "NKS_PresetConverter.h"
#include "KT_parameter.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using MetaTexts = std::array<std::string, 7>;

// The engine keeps one line break, the carriage return: a pair of line ends, or a line feed, reads as one.
std::string oneLineBreak(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if ((p[1] == '\r' || p[1] == '\n') && p[1] != *p)
                ++p;
            out += '\r';
        } else {
            out += *p;
        }
    }
    return out;
}

MetaTexts metaTexts(Brindlesky_AudioMan& engine)
{
    static const char* const kNames[7] = { "MetaB", "MetaA", "MetaD", "MetaH", "MetaCat", "MetaF", "MetaCha" };
    MetaTexts texts;
    for (size_t k = 0; k < texts.size(); ++k) {
        const KT_parameter* p = engine.findParameter("PCore", kNames[k]);
        const auto* text = p ? static_cast<const char*>(engine.getParameterValueComplex(p->ParamID)) : nullptr;
        texts[k] = text ? oneLineBreak(text) : std::string();
    }
    return texts;
}

// Bank, Author, Description and Usage of the saved text as the preset database and the NKS export read them.
void checkOtherReaders(const std::vector<char>& saved, const MetaTexts& engineTexts)
{
    const std::string text(saved.data(), strnlen(saved.data(), saved.size()));
    const KT_Presets::MetaData meta(text.data(), text.size());
    const std::string database[4] = { meta.bank, meta.author, meta.description, meta.usage };
    for (size_t k = 0; k < 4; ++k)
        if (oneLineBreak(KT_STD::unescapeMetaValue(database[k], '\r').c_str()) != engineTexts[k])
            std::abort();

    NKS_Data data;
    NKS_BaseSoundInfo info { "Fuzz", "y-zo", "FX", { "Brindlesky" } };
    KT_Tags::Description tags;
    if (!NKS_PresetConverter::convertMetaData(&data, info, nullptr, text.c_str(), text.size(), tags))
        std::abort();
    const std::vector<std::string>& chain = data.soundInfo.bankChain;
    const std::string bank = chain.size() > 1 ? chain.back() : std::string();
    const MsgPackChunk::Value* author = data.soundInfo.findValue(&SoundInfoChunkProperty::kAuthor);
    if (oneLineBreak(bank.c_str()) != engineTexts[0]
        || oneLineBreak(author ? author->stringValue.c_str() : "") != engineTexts[1])
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    // The first byte picks an ordinary load or the host's first restore (locked parameters are read too).
    const bool initial = size > 0 && (data[0] & 1);
    const std::vector<uint8_t> input = kt_fuzz::bytes(data, size);
    engine.setStateInfo(input.data(), int(input.size()), initial);
    for (int i = 0; i < engine.getNumParameters(false); ++i) {
        const KT_parameter* p = engine.getParamInfo(i);
        const int kind = p->kind();
        if (kind > KT_parameter::kKindContinuous2 && kind != KT_parameter::kKindReference)
            continue;
        const float v = engine.getParameterValue(i, false);
        if (!std::isfinite(v) || v < p->min || v > p->max)
            std::abort();
    }

    const MetaTexts loaded = metaTexts(engine);
    int length = 0;
    const char* text = engine.getStateInfo(length, false, nullptr);
    const std::vector<char> saved(text, text + std::max(length, 0));
    engine.setStateInfo(saved.data(), int(saved.size()), false);
    if (metaTexts(engine) != loaded)
        std::abort();
    checkOtherReaders(saved, loaded);
    return 0;
}
