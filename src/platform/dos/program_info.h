// "--help" and "--version" as the first word of one of our programs: the
// usage or the version on standard output and exit status 0, before the
// program does anything else. Every other first word keeps its meaning.
#pragma once

#include <cstdio>
#include <cstring>

#ifndef VERBORA_VERSION
#define VERBORA_VERSION "unknown"
#endif

namespace platform {

// True when the first word asked for help or the version and the answer was
// written; the program then ends with status 0.
inline bool AnswerInfoRequest(int argc, char **argv, const char *name, const char *usage) {
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Verbora) %s\n", name, VERBORA_VERSION);
    } else {
        return false;
    }
    std::fflush(stdout);
    return true;
}

}  // namespace platform
