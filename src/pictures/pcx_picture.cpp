#include "pictures/pcx_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "files/regular_file.h"
#include "pictures/pictures.h"
#include "pictures/vga_registers.h"
#include "platform/dos/vga.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/screen.h"

namespace pictures {

namespace {
constexpr std::size_t MaxLoadName = 50;
constexpr uint8_t AllPlanesCount = 4;
}  // namespace

std::unique_ptr<PcxPicture> PcxPicture::construct() {
    if (!vgaPresent) return nullptr;
    std::unique_ptr<PcxPicture> picture(new (std::nothrow) PcxPicture());
    if (!picture || !picture->buildRowTable()) return nullptr;
    picture->status = pcxOk;
    return picture;
}

PcxPicture::PcxPicture() {
    displayOffset = screen.page0Offset;
}

PcxPicture::~PcxPicture() {
    loaded = false;
    rowTable.reset();
    fileData.reset();
    if (file) std::fclose(file);
}

void PcxPicture::putColormap(const uint8_t (&colours)[48]) {
    std::memcpy(header.colormap, colours, sizeof header.colormap);
    applyColormap();
}

void PcxPicture::getColormap(uint8_t (&colours)[48]) const {
    std::memcpy(colours, header.colormap, sizeof header.colormap);
}

void PcxPicture::applyColormap() {
    auto &colours = platform::screen::colours();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {header.colormap[3 * i], header.colormap[3 * i + 1],
                      header.colormap[3 * i + 2]};
    }
    platform::screen::markChanged();
}

void PcxPicture::display() {
    lineBuffer.reset(new (std::nothrow) std::array<uint8_t, LineBufferSize>{});
    if (!lineBuffer) return;
    int lastRow = std::min<int>(header.yMax, platform::GetMaxY());
    lastRow = std::min(lastRow, screen.height - 1);
    displayRows(header.yMin, lastRow);
    lineBuffer.reset();
    enableAllPlanes();
}

// Rows whose data run out before the line is complete are not drawn.
void PcxPicture::displayRows(int firstRow, int lastRow) {
    std::size_t position = PcxHeaderSize;
    int planes = drawablePlanes();
    for (int row = firstRow; row <= lastRow; ++row) {
        if (!decodeLine(position)) return;
        if (header.nPlanes > 1) {
            for (int plane = 0; plane < planes; ++plane) {
                selectWritePlane(static_cast<uint8_t>(plane));
                copyPlaneRow(row, plane);
            }
        } else {
            for (uint8_t plane = 0; plane < AllPlanesCount; ++plane) {
                selectWritePlane(plane);
                copyPlaneRow(row, 0);
            }
        }
    }
}

bool PcxPicture::buildRowTable() {
    rowTable.reset(new (std::nothrow) uint32_t[screen.height]);
    if (!rowTable) {
        status = pcxNoRowTableMemory;
        return false;
    }
    for (uint32_t r = 0; r < screen.height; ++r) rowTable[r] = r * screen.bytesPerLine;
    return true;
}

bool PcxPicture::save(std::string_view name) {
    return writePcxFile(std::string(name), platform::screen::pixels(), platform::screen::Width,
                        platform::screen::Height);
}

void PcxPicture::load(std::string_view name) {
    if (!readFile(name.substr(0, MaxLoadName))) return;
    parseHeader();
    display();
    loaded = true;
}

bool PcxPicture::readFile(std::string_view name) {
    // Opened without blocking, so that a FIFO named like a picture cannot
    // hold the game; only a regular file is read.
    int fd = files::openRegularFile(std::string(name));
    file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file && fd >= 0) ::close(fd);
    if (!file) {
        status = pcxCannotOpen;
        return false;
    }
    bool read = readWholeFile(file);
    std::fclose(file);
    file = nullptr;
    return read;
}

// The size limit is tested before memory is asked for, so a huge file never
// reaches the allocator.
bool PcxPicture::readWholeFile(std::FILE *f) {
    struct stat info {};
    fstat(fileno(f), &info);
    if (info.st_size > static_cast<off_t>(MaxPictureFileSize)) {
        fileSize = static_cast<int32_t>(std::min<off_t>(info.st_size, INT32_MAX));
        status = pcxFileTooLarge;
        return false;
    }
    fileSize = static_cast<int32_t>(info.st_size);
    fileData.reset(new (std::nothrow) uint8_t[fileSize > 0 ? fileSize : 1]);
    if (!fileData) {
        status = pcxNoFileMemory;
        return false;
    }
    std::size_t got = std::fread(fileData.get(), 1, static_cast<std::size_t>(fileSize), f);
    if (got != static_cast<std::size_t>(fileSize)) {
        status = pcxShortRead;
        return false;
    }
    return true;
}

void PcxPicture::parseHeader() {
    header = parsePcxHeader(fileBytes());
}

bool PcxPicture::decodeLine(std::size_t &position) {
    return decodePcxLine(fileBytes(), position, lineLength(), *lineBuffer);
}

// BytesPerLine - 1 bytes of the plane's part of the line buffer: the last byte
// of each plane row is not drawn. Never more than a screen line, never past
// the line buffer.
void PcxPicture::copyPlaneRow(int row, int plane) {
    if (!lineBuffer || row < 0 || row >= screen.height) return;
    std::size_t start = static_cast<std::size_t>(plane) * header.bytesPerLine;
    if (header.bytesPerLine == 0 || start >= LineBufferSize) return;
    std::size_t count = header.bytesPerLine - 1u;
    count = std::min<std::size_t>(count, screen.bytesPerLine);
    count = std::min(count, LineBufferSize - start);
    platform::WriteVideoMemory(static_cast<uint16_t>(rowTable[row] + displayOffset),
                               lineBuffer->data() + start, count);
}

FileBytes PcxPicture::fileBytes() const {
    return FileBytes{fileData.get(), fileData ? static_cast<std::size_t>(fileSize) : 0};
}

// The planes of a line that copyPlaneRow can draw: those that start inside
// the line buffer, and none when a plane row is a byte or less (its last
// byte is never drawn). A header that claims 255 planes costs no more than
// the planes the buffer holds.
int PcxPicture::drawablePlanes() const {
    if (header.bytesPerLine <= 1) return 0;
    std::size_t inBuffer = (LineBufferSize + header.bytesPerLine - 1) / header.bytesPerLine;
    return static_cast<int>(std::min<std::size_t>(header.nPlanes, inBuffer));
}

std::size_t PcxPicture::lineLength() const {
    return static_cast<std::size_t>(header.nPlanes) * header.bytesPerLine;
}

}  // namespace pictures
