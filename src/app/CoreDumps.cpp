/*
 * Clears the process's dumpable flag with prctl and reads it back to confirm.
 */
#include "app/CoreDumps.h"

#include <sys/prctl.h>

namespace tallyvane {

bool CoreDumps::forbid()
{
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

} // namespace tallyvane
