/*
 * Shrinks a picture by averaging 2x2 blocks and writes pictures as PNG files.
 */
#include "backend/Image.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/Log.h"

namespace iron::backend {

Image HalveImage(const Image& image) {
    if (image.Empty()) return {};
    Image out(std::max(image.width / 2, 1), std::max(image.height / 2, 1));
    for (int y = 0; y < out.height; ++y) {
        // The clamps take effect just on a side of 1: a width of 1 gives x0 = x1 = 0, so that
        // pixel counts twice and the sum still has four terms to divide by 4.
        int y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            int x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
            const uint8_t* a = image.At(x0, y0);
            const uint8_t* b = image.At(x1, y0);
            const uint8_t* c = image.At(x0, y1);
            const uint8_t* d = image.At(x1, y1);
            uint8_t* o = out.At(x, y);
            // Rounded to nearest, so a flat colour keeps its value all the way down.
            for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return out;
}

bool WritePng(const std::string& path, const Image& image) {
    // The encoder gets a bare pointer and trusts width and height, so a buffer of another size
    // must be turned away here.
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        Log::Write("screenshot: nothing to write to " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        Log::Write("screenshot: could not write " + path);
        return false;
    }
    return true;
}

}  // namespace iron::backend
