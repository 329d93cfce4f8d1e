// The picture object: reads a whole PCX file, decodes it line by line and
// writes each plane row straight into video memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "pictures/pcx_codec.h"

namespace pictures {

// Status codes; 0 means success.
enum PcxStatus : uint8_t {
    pcxOk = 0,
    pcxCannotOpen = 1,
    pcxNoFileMemory = 2,
    pcxShortRead = 3,
    pcxNoRowTableMemory = 7,
    pcxFileTooLarge = 10,
};

// The 640 x 480, 16-colour screen the pictures are written to.
struct ScreenDescription {
    uint16_t segment = 0xA000;
    uint16_t page0Offset = 0;
    uint16_t page1Offset = 0x8000;
    uint16_t width = 640;
    uint16_t height = 480;
    uint16_t bytesPerLine = 80;
    uint16_t colours = 16;
};

class PcxPicture {
public:
    // Answers no object without a VGA or without memory for the row table.
    static std::unique_ptr<PcxPicture> construct();

    // Slot 0: destroy. Lets go of the file image and the row table.
    virtual ~PcxPicture();
    virtual void putColormap(const uint8_t (&colours)[48]);
    virtual void getColormap(uint8_t (&colours)[48]) const;
    virtual void applyColormap();
    virtual void display();
    virtual bool buildRowTable();
    // Writes the screen's rows 0-479 to a PCX file; answers whether it was written.
    virtual bool save(std::string_view name);

    void load(std::string_view name);
    bool readFile(std::string_view name);
    void parseHeader();
    // Answers false when the file's data ended before the line was complete.
    bool decodeLine(std::size_t &position);
    void copyPlaneRow(int row, int plane);
    uint8_t fileByte(std::size_t i) const { return fileBytes().byte(i); }
    uint16_t fileWord(std::size_t i) const { return fileBytes().word(i); }

    uint8_t status = pcxOk;
    bool loaded = false;
    PcxHeader header{};
    uint16_t displayOffset = 0;
    std::unique_ptr<uint8_t[]> fileData;
    int32_t fileSize = 0;
    std::unique_ptr<std::array<uint8_t, LineBufferSize>> lineBuffer;
    std::unique_ptr<uint32_t[]> rowTable;
    ScreenDescription screen;
    std::FILE *file = nullptr;

protected:
    PcxPicture();

private:
    FileBytes fileBytes() const;
    std::size_t lineLength() const;
    int drawablePlanes() const;
    bool readWholeFile(std::FILE *f);
    void displayRows(int firstRow, int lastRow);
};

}  // namespace pictures
