// Packs PNG pictures into one Windows icon file (.ico), each image kept as
// its PNG, as Windows reads them since Vista: the icon of molvane.scr, made
// from icon_png's pictures at the sizes the desktop shows.
//
//   ico_pack OUT.ico IN.png...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void put16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

uint32_t big32(const std::string& s, size_t at)
{
    return uint32_t((unsigned char)s[at]) << 24 | uint32_t((unsigned char)s[at + 1]) << 16 |
           uint32_t((unsigned char)s[at + 2]) << 8 | uint32_t((unsigned char)s[at + 3]);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ico_pack OUT.ico IN.png...\n");
        return 2;
    }
    std::vector<std::string> images;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The signature, then IHDR with the width and the height.
        if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) {
            std::fprintf(stderr, "ico_pack: %s is not a PNG picture\n", argv[i]);
            return 1;
        }
        images.push_back(png);
    }
    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon
    put16(out, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const std::string& png : images) {
        const uint32_t w = big32(png, 16), h = big32(png, 20);
        out += char(w >= 256 ? 0 : w);  // 0 stands for 256
        out += char(h >= 256 ? 0 : h);
        out += char(0);  // no palette
        out += char(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, uint32_t(png.size()));
        put32(out, offset);
        offset += uint32_t(png.size());
    }
    for (const std::string& png : images) out += png;
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "ico_pack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
