// Any bytes as a word list file and as a plain text to make one from, for
// the three-letter and the six-letter category (the longest and the shortest
// draw range): the checks end with findings inside the file's lines, and
// a list that make writes checks without an error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wordcheck/wordcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (int number : {1, 8}) {
        const wordcheck::Category &category = wordcheck::categories()[number - 1];
        for (const wordcheck::Finding &f : wordcheck::checkList(bytes, category)) {
            if (f.line < 0 || static_cast<std::size_t>(f.line) > size + 1) __builtin_trap();
            if (f.message.empty()) __builtin_trap();
        }
        wordcheck::MadeList made = wordcheck::makeList(bytes, category);
        if (made.bytes.empty() != wordcheck::hasErrors(made.findings)) __builtin_trap();
        if (!made.bytes.empty() &&
            wordcheck::hasErrors(wordcheck::checkList(made.bytes, category))) {
            __builtin_trap();
        }
    }
    return 0;
}
