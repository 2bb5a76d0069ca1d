#include "backend/Image.h"

#include <stb_image_write.h>

#include "engine/Log.h"

namespace iron::backend {

bool WritePng(const std::string& path, const Image& image) {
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
