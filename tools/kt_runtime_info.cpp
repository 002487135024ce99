// Prints a few facts of this process and a sample through the framework's
// printf engine: a quick check that the runtime links and formats.
#include "KT_Log.h"
#include "KT_Printf.h"

#include <cstdio>

int main()
{
    char line[256];
    KT_STD::sprintv(line, "product: %s\n", "Brindlesky");
    std::fputs(line, stdout);
    KT_STD::sprintv(line, "process id: %d\n", KT_STD::getProcessID());
    std::fputs(line, stdout);
    KT_STD::sprintv(line, "host clock: %u ticks (low 32 bits)\n", unsigned(KT_STD::absoluteTime()));
    std::fputs(line, stdout);
    KT_STD::sprintv(line, "sample: note %M, %m, %.3f, %f, %X\n", 60, 69, 2.0 / 3.0, 3e9, 48879);
    std::fputs(line, stdout);
    return 0;
}
