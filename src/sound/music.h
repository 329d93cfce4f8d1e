// FM music through the resident driver.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/text.h"

namespace sound {

void initMusic();
void startSong(int songNumber);  // 1 voc1.cmf, 2 voc2.cmf, 3 voc3.cmf
void continueSong();
void stopSong();
bool fileExists(std::string_view name);

// The module's state, readable by the rest of the game and by tests.
extern uint16_t musicError;       // last error number; 0 after a good load and after initMusic
extern bool driverFound;          // the driver was found and its reset succeeded
extern uint16_t driverInterrupt;  // the vector the driver is called through (low byte)
extern platform::Text<255> songFileName;  // the song file last started

// The driver's status byte: non-zero while music plays. Read afresh on each
// call, since the driver writes it on its own.
uint8_t musicStatus();

// A song held in a memory block: its segment, offset 0.
struct SongBlock {
    uint16_t segment = 0;
    bool held = false;
};

// The steps the operations above are made of.
bool findDriver();
void registerStatusByte();
bool loadSong(std::string_view name, SongBlock &block);
SongBlock allocateSongBlock(uint32_t size);
bool freeSongBlock(SongBlock &block);
bool setInstruments(const SongBlock &block);
void setClock(uint16_t ticksPerSecond);
void transpose(int16_t semitones);
bool playMusic(const SongBlock &block);
bool stopMusic();
bool resetFmDriver();
void musicExitHandler();

// Writes " Error #NNN: message" on one console line and ends the program
// with the error number as exit status.
[[noreturn]] void raiseMusicError();
std::string_view musicErrorText(uint16_t errorNumber);

}  // namespace sound
