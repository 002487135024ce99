#pragma once
// The CLAP state-converter factory: for every plug-in definition one converter
// from the VST 2 and one from the VST 3 form of the plug-in. Every format saves
// the same host state envelope, which the CLAP state load accepts wherever its
// program line starts, so the converters copy states byte for byte and keep
// parameter ids and values.

#include "ClapFactories.h"

#include <cstdint>
#include <string>

struct KT_PluginDefinition;

/** One converter record, owned by the factory from entry init to entry deinit. */
struct KT_CLAP_StateConverter {
    int32_t kind = 0; // 0 from VST 2, 1 from VST 3
    std::string converterId;
    std::string converterName;
    std::string destinationId;
    std::string sourceId;
    clap_plugin_state_converter_descriptor_t descriptor {};
    clap_plugin_state_converter_t converter {};
};

namespace KT_CLAP {

/** Builds the converter list from the counted definitions. [main, from entry init] True. */
bool initStateConverters() noexcept;
/** Frees every converter record. [main, from entry deinit] */
void clearStateConverters() noexcept;
/** The factory record answered for "clap.plugin-state-converter-factory/1". [any] */
const clap_plugin_state_converter_factory_t& stateConverterFactory() noexcept;

/** The VST 3 registry form of a class identifier: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the bytes in
    stored order, upper-case hexadecimal. [any] */
std::string classIdText(const uint8_t bytes[16]);

} // namespace KT_CLAP
