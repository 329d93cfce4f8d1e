// Any bytes as a picture file: the header parsed, every line decoded and each
// plane row written through the VGA registers into video memory, as the game
// shows its pictures. Video memory is four bare planes here, so an input
// costs its decoding, not the drawing of a screen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pictures/pcx_codec.h"
#include "pictures/pcx_picture.h"
#include "pictures/pictures.h"
#include "platform/boot/testing.h"

namespace {

using platform::testing::BarePlanes;

constexpr std::size_t rowBytes = 80;
constexpr uint8_t untouched = 0x5A;

BarePlanes &videoMemory() {
    static BarePlanes *planes = [] {
        auto *made = new BarePlanes;
        for (auto &plane : *made) std::memset(plane.data(), untouched, plane.size());
        platform::testing::useBarePlanes(made);
        if (!pictures::detectAdapter() || !pictures::vgaPresent) __builtin_trap();
        return made;
    }();
    return *planes;
}

// Whether the last byte of every plane row (columns 632 to 639) is as it
// was; it is made so again for the next input. A check of the target's own,
// so the fuzzer's coverage does not count it.
__attribute__((no_sanitize("coverage"))) bool lastColumnsUntouched(BarePlanes &planes) {
    bool same = true;
    for (auto &plane : planes) {
        for (std::size_t at = rowBytes - 1; at < plane.size(); at += rowBytes) {
            same = same && plane[at] == untouched;
            plane[at] = untouched;
        }
    }
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BarePlanes &planes = videoMemory();
    // A larger file is refused before it is read.
    if (size > pictures::MaxPictureFileSize) return 0;
    // One picture object for every input: its construction does not depend on
    // the file.
    static pictures::PcxPicture *picture = pictures::PcxPicture::construct().release();
    if (!picture) __builtin_trap();
    // The file image exactly as large as the file, as the picture reads it.
    picture->fileSize = static_cast<int32_t>(size);
    picture->fileData.reset(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(picture->fileData.get(), data, size);
    picture->parseHeader();
    picture->display();
    // A picture of at most 640 pixels a line never draws the last 8 columns.
    bool narrow = picture->header.bytesPerLine <= rowBytes;
    if (!lastColumnsUntouched(planes) && narrow) __builtin_trap();
    return 0;
}
