#pragma once

// What a fuzz harness does when a property it checks fails: say which and stop, so that libFuzzer
// keeps the input and the seed driver fails its test.

#include <cstdio>
#include <cstdlib>

inline void fuzzRequire(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "propiedad incumplida: %s\n", property);
        std::abort();
    }
}
