#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace iron::backend {

// An RGBA8 picture, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// The next smaller mip level: half the size in each direction (at least 1), each pixel the mean
// of the 2x2 (or 2x1 on an odd or single-pixel side) block it covers.
Image HalveImage(const Image& image);

// Writes a PNG; false (and a log line) when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

}  // namespace iron::backend
