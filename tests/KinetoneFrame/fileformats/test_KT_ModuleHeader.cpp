/*
 * Checks how module and product names are cut out of preset headers and then compared.
 * presetModuleName and presetModuleShortName shorten a module name, parseModuleHeader finds the
 * header lines and stores shortened names, and the compatibility functions take such names to
 * decide whether a preset fits. Their integer results count 0 as a fit.
 */
#include "KT_ModuleHeader.h"
#include "KT_PresetModuleNames.h"

#include <gtest/gtest.h>

using namespace KT_Parser;

TEST(KT_PresetModuleNames, CutStripAndEnvelopeNames)
{
    struct Case {
        const char* in;
        const char* name;
        const char* shortName;
    };
    // A name is cut at its number or slash and keeps its UTF-8 bytes. The two functions differ on
    // envelopes: Amp Envelope becomes Envelope only as the name, AmpEnv becomes Env only as the
    // short name.
    const Case cases[] = {
        { "LFO 2", "LFO", "LFO" },
        { "Env1", "Env", "Env" },
        { "Envelope 2/x", "Envelope", "Envelope" },
        { "Amp Envelope", "Envelope", "Amp Envelope" },
        { "AmpEnv", "AmpEnv", "Env" },
        { "ModEnv 3", "ModEnv", "Env" },
        { "Delay/Main ", "Delay", "Delay" },
        { "Fil\xc3\xa9", "Fil\xc3\xa9", "Fil\xc3\xa9" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presetModuleName(c.in), c.name) << c.in;
        EXPECT_EQ(presetModuleShortName(c.in), c.shortName) << c.in;
    }
}

TEST(KT_ModuleHeader, HeaderLinesGiveModuleAndProduct)
{
    struct Case {
        const char* text;
        const char* module;
        const char* product;
    };
    // The module is stored in its short form, so AmpEnv gives Env, and blanks are dropped from the
    // product. A header value needs a line break behind it, which is why the unfinished #cm=main
    // gives no module. M= counts only after a line break, and #KT= takes precedence over it.
    const Case cases[] = {
        { "/*@Meta\n*/\n#KT=Brindlesky\n#cm=main\n", "main", "Brindlesky" },
        { "#cm=AmpEnv\r\n#KT=X\n", "Env", "X" },
        { "#cm=LFO 2/alt\n", "LFO", "" },
        { "x\nM=Old\n#cm=main\n", "main", "Old" },
        { "M=Old\n#cm=main\n", "main", "" },
        { "#KT=New\nx\nM=Old\n", "", "New" },
        { "#KT=Marrow Quill\n#cm=main", "", "MarrowQuill" },
        { "#cm=", "", "" },
        { "", "", "" },
        // A header named in a description field or a value is no header line.
        { "/*@Meta\n\nAuthor:\n'#KT=Other'\n\nDescription:\n'Try #cm=LFO\\nM=Old'\n\n*/\n#KT=Brindlesky\n#cm=main\n",
          "main", "Brindlesky" },
        { "#pgm=A\n/*@Meta\n\nUsage:\n'x #KT=Other'\n\n*/\n#KT=Brindlesky\n", "", "Brindlesky" },
        { "CcnK..../*@meta\nAuthor:\n'#cm=LFO'\n*/\n#cm=main\n", "main", "" },
    };
    for (const Case& c : cases) {
        // Both start with a leftover, so a missing header must actively clear them; the call
        // returns true even for an empty text.
        std::string module = "stale", product = "stale";
        EXPECT_TRUE(parseModuleHeader(c.text, module, product));
        EXPECT_EQ(module, c.module) << c.text;
        EXPECT_EQ(product, c.product) << c.text;
    }
    std::string value = "kept";
    EXPECT_FALSE(findHeaderValue("#cm=main", "#cm=", value));
    EXPECT_EQ(value, "kept");
    // An empty key matches at the start of the text, so the whole first line is the value.
    EXPECT_TRUE(findHeaderValue("abc\n", "", value));
    EXPECT_EQ(value, "abc");
}

TEST(KT_ModuleHeader, AliasesAndSiblingsDecideCompatibility)
{
    // The order of the arguments matters: the same pair swapped does not fit.
    EXPECT_EQ(productsCompatible("TundrelHZ", "Tundrel2"), 0);
    EXPECT_EQ(productsCompatible("Tundrel2", "TundrelHZ"), 1);
    // Different products with module main give 0 or 1, other modules that do not fit give 2, and
    // Tuning fits across products.
    EXPECT_EQ(checkModuleCompatibility("Corvane", "DrumVane", "main", "main"), 0);
    EXPECT_EQ(checkModuleCompatibility("Tundrel2", "Corvane", "main", "main"), 1);
    EXPECT_EQ(checkModuleCompatibility("A", "B", "Tuning", "Tuning"), 0);
    EXPECT_EQ(checkModuleCompatibility("A", "A", "LFO", "LFO"), 0);
    EXPECT_EQ(checkModuleCompatibility("A", "B", "LFO", "LFO"), 2);
    EXPECT_EQ(checkModuleCompatibility("A", "A", "LFO", "main"), 2);
    EXPECT_EQ(modulesCompatible("Tundrel2", "Tundrify", "Env", "Env"), 0);
    EXPECT_EQ(modulesCompatible("Tundrel2", "Tundrify", "Env", "LFO"), 2);
    EXPECT_EQ(modulesCompatible("tundrel2", "Tundrify", "Env", "Env"), 2);

    // The number, the extension and the product decide together: .wav passes for 6 with Glisk, but
    // not with Brindlesky, nor for 8.
    EXPECT_TRUE(productAcceptsFile(6, ".QZM", "Glisk", "main"));
    EXPECT_TRUE(productAcceptsFile(6, ".wav", "Glisk", "main"));
    EXPECT_FALSE(productAcceptsFile(6, ".wav", "Brindlesky", "main"));
    EXPECT_FALSE(productAcceptsFile(8, ".wav", "Glisk", "main"));
    EXPECT_FALSE(productAcceptsFile(6, ".svg", "Glisk", "main"));
}
