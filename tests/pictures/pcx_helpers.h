// Shared helpers of the picture tests: temporary files, netpbm runs, PPM
// reading and plane unpacking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures::testhelp {

std::string tempPath(const std::string &name);
void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> readBytes(const std::string &path);
bool haveProgram(const std::string &name);
int run(const std::string &command);

struct Ppm {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
};
bool readPpm(const std::string &path, Ppm &out);
void writePpm(const std::string &path, const Ppm &image);

// Colour index of pixel x of a decoded line of 4 planes.
int pixelOfLine(const uint8_t *line, int bytesPerLine, int x);

}  // namespace pictures::testhelp
