// RGBA8 pictures in memory, row 0 at the top, and their PNG files (screenshots, textures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

    // False with a sentence in `error` when the file cannot be written or read.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    static bool LoadPng(const std::string& path, Image& out, std::string* error = nullptr);
};

}  // namespace engine::render
