/*
 * Reads and writes PNG files through libpng, with pictures held as four 8-bit channels per pixel.
 * Both directions check their input, create the libpng structures and then set a setjmp point, to
 * which libpng jumps when it meets an error. LoadPng fills a local picture and moves it into the
 * caller's only after the whole file has been read.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace engine::render {

namespace {
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;
// A null error pointer means the caller does not want the message.
void Say(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
}  // namespace

bool Image::SavePng(const std::string& path, std::string* error) const {
    // The width is widened to size_t first, so the product is not computed in int. A larger buffer
    // passes; the surplus is ignored.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height * 4) {
        Say(error, "the picture for " + path + " is empty");
        return false;
    }
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        Say(error, "cannot open " + path + " for writing");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Also reached with png null, which the destroy call accepts.
        png_destroy_write_struct(&png, nullptr);
        Say(error, "out of memory writing " + path);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        Say(error, "writing " + path + " failed");
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(At(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Image::LoadPng(const std::string& path, Image& out, std::string* error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        Say(error, "cannot open " + path);
        return false;
    }
    unsigned char sig[8] = {};
    if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        Say(error, path + " is not a PNG file");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        Say(error, "out of memory reading " + path);
        return false;
    }
    Image img;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        Say(error, path + " is damaged");
        return false;
    }
    png_init_io(png, f.get());
    // The signature check has already consumed these 8 bytes, so libpng must not expect them
    // again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // Palette, grey, 16-bit and alpha-less files all become RGBA8 from here, with missing alpha
    // set to opaque. The update call must follow, so that the rows libpng delivers match the 4
    // bytes per pixel allocated below.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    img.width = static_cast<int>(png_get_image_width(png, info));
    img.height = static_cast<int>(png_get_image_height(png, info));
    // At the upper limit the buffer takes 16384 * 16384 * 4 bytes, which is 1 GiB.
    if (img.width <= 0 || img.height <= 0 || img.width > 16384 || img.height > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        Say(error, path + " has an unusable size");
        return false;
    }
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    std::vector<png_bytep> rows(img.height);
    for (int y = 0; y < img.height; ++y)
        rows[y] = img.At(0, y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(img);
    return true;
}

}  // namespace engine::render
