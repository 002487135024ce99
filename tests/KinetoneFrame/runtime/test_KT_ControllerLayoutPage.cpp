/*
 * Checks how a controller page built from sections of slots counts, logs, copies and takes over
 * labels. Sections are built first and then handed to a page, which sums their slots against the
 * maximum given at construction. The maximum is a limit for the log, not for the contents.
 */
#include "KT_ControllerLayoutPage.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// All slots of a section get the same label and the same description pointer, which may be null.
KT_ControllerLayoutPageSection sectionOf(const char* name, int slots, KT_parameter* info)
{
    KT_ControllerLayoutPageSection section(name);
    for (int i = 0; i < slots; ++i)
        section.addParameter(KT_ControllerLayoutParameter("k", info));
    return section;
}

} // namespace

TEST(KT_ControllerLayoutPage, TooManySlotsAreKeptAndLoggedOnce)
{
    TempHome home;
    LogCapture log;
    KT_ControllerLayoutPage page("Main", 8);
    page.addSection(sectionOf("A", 5, nullptr));
    page.addSection(sectionOf("B", 5, nullptr));
    const std::string text = log.take();
    EXPECT_EQ(page.getSections().size(), 2u);
    EXPECT_EQ(page.getParameterCount(), 10);
    EXPECT_NE(text.find("More parameters set than expected! Count=10, Max=8"), std::string::npos);
    // Searching again from one past the first hit shows that 5 + 5 slots against 8 gave a single
    // message.
    EXPECT_EQ(text.find("Count=", text.find("Count=") + 1), std::string::npos);
}

TEST(KT_ControllerLayoutPage, EmptySectionCountsNothingAndLabelIsTakenOver)
{
    KT_ControllerLayoutPage page("P", 8);
    page.addSection(KT_ControllerLayoutPageSection("none"));
    EXPECT_EQ(page.getParameterCount(), 0);
    std::string label = "Mix";
    KT_ControllerLayoutParameter slot(label, nullptr);
    // The constructor empties the caller's string, so a label needed later must be copied
    // beforehand.
    EXPECT_TRUE(label.empty());
    EXPECT_EQ(slot.getLabel(), "Mix");
    EXPECT_EQ(slot.getParamInfo(), nullptr);
}

TEST(KT_ControllerLayoutPage, CopiesAreDeepButShareDescriptions)
{
    KT_parameter info("Mix", "Mix", KT_parameter::kKindContinuous, 0, 0, 100, 50);
    KT_ControllerLayoutPage page("Main", 8);
    page.addSection(sectionOf("S", 2, &info));
    KT_ControllerLayoutPage copy = page;
    page.addSection(sectionOf("T", 1, nullptr));
    EXPECT_EQ(copy.getSections().size(), 1u);
    EXPECT_EQ(copy.getParameterCount(), 2);
    EXPECT_EQ(copy.getSections()[0].getParameters()[1].getParamInfo(), &info);
    EXPECT_NE(&copy.getSections()[0], &page.getSections()[0]);
}
