/*
 * Checks what three parameter modules hand out by index: descriptions, storage pointers, value
 * names and log messages. The first two modules are engaged through TreeMemory with the process
 * info before their storage is used. The layer memory has a further step, because it has no
 * parameters until setCharacteristics describes them. Indexes without a parameter must give null,
 * and calls that only leave a message are observed through LogCapture.
 */
#include "EngineFixtures.h"
#include "KT_StandardModules.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StickerData, ResetEmptiesTextsAndPositionsAndOnlyFourParametersExist)
{
    TempHome home;
    TestProcess process;
    KT_StickerData sticker(nullptr, "Sticker: Sticker");
    TreeMemory memory;
    memory.engage(&sticker, process.info.get());
    // Dirties the first text, so that the empty string checked after resetState comes from the
    // reset and not from a fresh buffer.
    std::strcpy(static_cast<char*>(sticker.getParameterPointer(0)), "hello");
    sticker.resetState(process.info.get());
    EXPECT_STREQ(static_cast<char*>(sticker.getParameterPointer(0)), "");
    EXPECT_STREQ(static_cast<char*>(sticker.getParameterPointer(1)), "");
    // The two positions reset to -1 and not to 0, so a reset position differs from one at the
    // origin.
    EXPECT_EQ(*static_cast<float*>(sticker.getParameterPointer(2)), -1.0f);
    EXPECT_EQ(*static_cast<float*>(sticker.getParameterPointer(3)), -1.0f);
    EXPECT_EQ(sticker.getOwnParameterInfo(4), nullptr);
    EXPECT_EQ(sticker.getParameterPointer(4), nullptr);
    EXPECT_STREQ(sticker.getOwnParameterInfo(0)->shortName, "stkrTxt");
    EXPECT_EQ(sticker.getOwnParameterInfo(0)->max, 17.0f);
    EXPECT_EQ(sticker.getOwnParameterInfo(0)->flags2, 0x800u);

    // Starts capturing only now, so the searched text holds the output of setParameter alone.
    LogCapture log;
    int index = 0;
    sticker.setParameter(&index, nullptr, nullptr);
    EXPECT_NE(log.take().find("KT_StickerData::setParameter: ich werde gecalled"), std::string::npos);
}

TEST(StandAloneParams, InterfaceIndexAndListText)
{
    TestProcess process;
    KT_StandAloneParams module(nullptr, "StdAlne: StandAloneParams");
    TreeMemory memory;
    memory.engage(&module, process.info.get());
    EXPECT_STREQ(module.getShortName(), "StdAlne");
    EXPECT_EQ(module.getParameterPointer(0), module.paramValues);
    // The second parameter's storage begins four elements into paramValues, not at the next
    // element.
    EXPECT_EQ(module.getParameterPointer(1), module.paramValues + 4);
    EXPECT_EQ(module.getParameterPointer(2), nullptr);
    EXPECT_EQ(module.getOwnParameterInfo(2), nullptr);
    EXPECT_EQ(module.getOwnParameterInfo(-1), nullptr);
    EXPECT_STREQ(static_cast<char*>(module.getParameterData(1)), "comma separated,list");
    EXPECT_EQ(module.getParameterData(0), nullptr);
    EXPECT_EQ(module.getOwnParameterInfo(1)->type, KT_parameter::kTypeTextBlock);
}

TEST(LayerMemory, CharacteristicsAndBounds)
{
    TempHome home;
    TestProcess process;
    KT_LayerMemory<1> memoryModule(nullptr, "LMem: LayerMem");
    EXPECT_STREQ(memoryModule.getOwnParameterInfo(0)->shortName, "LayMem1");
    EXPECT_STREQ(memoryModule.getOwnParameterInfo(0)->longName, "Layer Memory 1");
    EXPECT_EQ(memoryModule.getOwnParameterInfo(1), nullptr);
    const KT_NameCell* names = nullptr;
    EXPECT_EQ(memoryModule.getValueStrings(0, &names), 0);
    // The names of parameter 0 are readable although the module still counts none.
    EXPECT_EQ(memoryModule.numParameters, 0);

    {
        // This capture ends with its scope, before the one further down begins.
        LogCapture log;
        memoryModule.getParameterPointer(0);
        EXPECT_NE(log.take().find("please call setCharacteristics!"), std::string::npos);
    }
    // From here on index 0 counts as a parameter and its two value names can be read; the same
    // getValueStrings call gave 0 above.
    memoryModule.setCharacteristics(0, "Layer Switch", 0.0f, 1.0f, -1.0f, { "Off", "On" });
    EXPECT_EQ(memoryModule.numParameters, 1);
    EXPECT_EQ(memoryModule.getOwnParameterInfo(0)->defaultValue, 0.0f);
    EXPECT_EQ(memoryModule.getValueStrings(0, &names), 2);
    EXPECT_STREQ(names[1].text, "On");

    TreeMemory memory;
    memory.engage(&memoryModule, process.info.get());
    // Only the two pointer calls below are captured: the valid index must not ask for
    // setCharacteristics again, and index 1 must be named as out of bounds.
    LogCapture log;
    EXPECT_EQ(memoryModule.getParameterPointer(0), memoryModule.paramValues);
    EXPECT_EQ(memoryModule.getParameterPointer(1), nullptr);
    const std::string text = log.take();
    EXPECT_EQ(text.find("please call"), std::string::npos);
    EXPECT_NE(text.find("KT_LayerMemory::getParameterPointer index out of bounds 1!!"), std::string::npos);
}

} // namespace
