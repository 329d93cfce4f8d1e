// Our song notation, compiled to a Creative Music File.
//
//   # comment (a "#" that starts a word)
//   title Greensleeves
//   tempo 96                 quarter notes per minute
//   ticks 96                 clock ticks per second (default 96)
//   instrument NAME b0 .. b10    an OPL2 patch: the 11 register bytes of a CMF record (hex)
//   channel N NAME           MIDI channel N (0-15) plays instrument NAME
//   part NAME                a section; its lines "N: tokens" append notes to channel N
//   end
//   song NAME NAME ...       the order the sections play in
//
// Tokens: a note "c4", "f#3", "bb2" (octave 4 holds middle C), a rest "r", a
// chord "a3+c4+e4", each with an optional length "/4" (1, 2, 4, 8, 16, 32;
// "." dots it, "3" after the number makes a triplet) that stays in force;
// "vNN" sets the velocity. Every channel of a section must come to the same length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fmdriver {

// False with `error` ("line N: ...") when the text is not a valid song.
bool compileSong(const std::string &text, std::vector<uint8_t> &cmf, std::string &error);

}  // namespace fmdriver
