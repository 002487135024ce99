// The current preset's name as PCore's "PFile" text holds it.
#include "SmallProduct.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

// Stores the preset name through either setter and reads it back through either getter, showing
// that both pairs share one text, which drops preset extensions, replaces an empty or dots-only
// name with a default and cuts long names.
TEST(AudioManPresetName, FileNameAndNameShareThePFileText)
{
    TempHome home;
    defineSmallProduct();
    SmallProduct engine;
    engine.engage();
    engine.setPresetFileName("");
    EXPECT_STREQ(engine.getPresetFileName(), "initialize");
    engine.setPresetFileName("..");
    EXPECT_STREQ(engine.getPresetFileName(), "initialize");

    engine.setPresetName("Warm Tape.vstpreset");
    EXPECT_STREQ(engine.getPresetFileName(), "Warm Tape");
    engine.setPresetFileName("Dub Echo.z2i");
    char name[64];
    EXPECT_EQ(engine.getPresetName(name, sizeof name), 8);
    EXPECT_STREQ(name, "Dub Echo");
    // Five bytes hold four characters and the terminator, so the 8-character name is cut and the
    // call returns the 4 characters copied.
    char small[5];
    EXPECT_EQ(engine.getPresetName(small, sizeof small), 4);
    EXPECT_STREQ(small, "Dub ");
    engine.setPresetFileName("Take.wav");
    engine.getPresetName(name, sizeof name);
    EXPECT_STREQ(name, "Take.wav") << "only preset extensions are removed";

    // A name longer than the field is cut, not refused.
    const std::string longName(100, 'n');
    engine.setPresetFileName(longName.c_str());
    EXPECT_EQ(std::string(engine.getPresetFileName()), std::string(63, 'n'));
    engine.disengage();
}
