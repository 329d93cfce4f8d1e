// songc: compiles a song text into a CMF file at build time.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fmdriver/songs.h"

// Reads the whole song text, compiles it in memory and writes the result; the exit status is 2 for
// wrong arguments and 1 when a step fails.
int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: songc SONG.txt OUT.cmf\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "songc: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> cmf;
    std::string error;
    if (!fmdriver::compileSong(text, cmf, error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
        return 1;
    }
    // Opened only after compiling has succeeded, because opening empties the file: a song with
    // errors leaves an earlier output untouched.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(cmf.data()), static_cast<std::streamsize>(cmf.size()));
    if (!out) {
        std::fprintf(stderr, "songc: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
