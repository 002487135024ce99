// The product's engine as a host makes it (VST 3 here), engaged, and the state text it hands out.
#pragma once

#include "Brindlesky_AudioMan.h"

#include "KT_FourCC.h"

#include <memory>
#include <string>

inline std::unique_ptr<Brindlesky_AudioMan> engagedEngine()
{
    auto engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
    engine->setPluginAPI("VST3");
    engine->engage();
    return engine;
}

inline std::string stateText(Brindlesky_AudioMan& engine, bool flag, const char* header)
{
    int length = 0;
    const char* text = engine.getStateInfo(length, flag, header);
    return std::string(text, size_t(length));
}
