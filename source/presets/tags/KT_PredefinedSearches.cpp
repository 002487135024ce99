/*
 * Gives callers a function that ignores both arguments and does nothing.
 */
#include "KT_PredefinedSearches.h"

namespace KT_Presets {

void createPredefinedSearches(const KT_Sqlite::Database&, const std::string&) {}

} // namespace KT_Presets
