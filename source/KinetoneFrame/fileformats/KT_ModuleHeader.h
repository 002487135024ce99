#pragma once
// The header lines of a preset text that name the product that wrote it and
// the module it is for ("#cm=", "#KT=", an "M=" line of older texts), and the
// fixed tables that decide whether a preset of one product and module fits a
// list of another: product aliases and sibling modules. Every table is built
// once and read without locks. [any]

#include <string>
#include <string_view>

namespace KT_Parser {

/** The bytes after the first occurrence of key outside the text's meta block (from its "@Meta" or "@meta"
    header to its end mark) up to the first CR or LF. False, value unchanged, when the key is missing or no
    line break follows it. [any] */
bool findHeaderValue(std::string_view text, std::string_view key, std::string& value);
/** Module (short name rule applied) from "#cm=", product from "#KT=", else from an "M=" line that is not the
    text's first; older product names renamed. Always true. [any] */
bool parseModuleHeader(std::string_view text, std::string& module, std::string& product);
/** 0 when a main-module preset of fileProduct fits a list of expected (equal, or an alias), 1 otherwise. [any] */
int productsCompatible(const std::string& expected, const std::string& fileProduct);
/** 0 when a preset of the file's product and module fits (same product and module, or a sibling record);
    2 otherwise and always for a "main" file module. [any] */
int modulesCompatible(const std::string& expectedProduct, const std::string& fileProduct,
                      const std::string& expectedModule, const std::string& fileModule);
/** productsCompatible when both modules are "main", else modulesCompatible. [any] */
int checkModuleCompatibility(const std::string& expectedProduct, const std::string& fileProduct,
                             const std::string& expectedModule, const std::string& fileModule);
/** The one product that takes other files into its patch list: "Glisk" takes ".wav" and ".qzm" (any case)
    into list type 6 of module "main". [any] */
bool productAcceptsFile(int listType, const std::string& extension, const std::string& product,
                        const std::string& module);

} // namespace KT_Parser
