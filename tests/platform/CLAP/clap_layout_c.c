// Compiled as C: the layout assertions in the headers run under the C compiler
// too, and the table below lets the test compare C's view with C++'s.
#include "ClapFactories.h"
#include "ClapLayoutRecords.h"

#define KT_C_ENTRY(T) { #T, sizeof(T), _Alignof(T) },
const struct KtClapLayoutEntry ktClapLayoutFromC[] = { KT_CLAP_RECORDS(KT_C_ENTRY) { 0, 0, 0 } };
