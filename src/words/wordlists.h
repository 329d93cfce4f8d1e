// The eight category word lists and the category names.
#pragma once

namespace words {

// Read f3.001 ... f6.001 into the word lists; an I/O failure ends the program
// with the run-time error report.
void loadWordLists();

}  // namespace words
