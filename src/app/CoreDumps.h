#pragma once

namespace tallyvane {

// Keeps the process's memory, which holds API keys in clear once they are read, out of core files and away from
// other processes of the same user (debuggers, /proc readers), as password managers do. The sanitizers' leak check
// still runs: it makes the process dumpable for its own look and back.
class CoreDumps {
public:
    CoreDumps() = delete;

    // Makes the process non-dumpable; answers whether it now is. Called first thing at start.
    static bool forbid();
};

} // namespace tallyvane
