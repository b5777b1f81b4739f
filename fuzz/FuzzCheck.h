#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property of a decoder: say which and abort, so libFuzzer keeps the input that showed it.
#define TALLYVANE_FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
