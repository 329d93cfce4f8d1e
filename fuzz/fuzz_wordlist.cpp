// Any bytes as a word-list file: every field stays inside its limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "words/wordlists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static words::WordList list;
    words::parseWordList(std::string_view(reinterpret_cast<const char *>(data), size), list);
    for (int k = 1; k <= words::entriesPerList; ++k) {
        if (list[k].word.size() > words::wordLength) __builtin_trap();
        if (list[k].clue.size() > words::clueLength) __builtin_trap();
    }
    return 0;
}
