// Reads a recording back the way a viewer shows it.
#pragma once

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The picture after each frame, composed the way a viewer does with frames
// that are not disposed and have a transparent colour.
struct Decoded {
    int width = 0, height = 0;
    int frames = 0;
    std::vector<int> delays;
    std::vector<GifImageDesc> boxes;
    std::vector<std::vector<uint32_t>> pictures;
    bool loops_forever = false;
};

inline Decoded decode(const std::string& path)
{
    Decoded d;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot read " << path;
        if (gif) DGifCloseFile(gif, &err);
        return d;
    }
    std::vector<uint32_t> canvas(size_t(gif->SWidth) * gif->SHeight, 0);
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    d.frames = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage& img = gif->SavedImages[i];
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
        d.delays.push_back(gcb.DelayTime);
        d.boxes.push_back(img.ImageDesc);
        const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < img.ImageDesc.Height; y++)
            for (int x = 0; x < img.ImageDesc.Width; x++) {
                int idx = img.RasterBits[y * img.ImageDesc.Width + x];
                if (idx == gcb.TransparentColor) continue;
                GifColorType c = map->Colors[idx];
                canvas[size_t(img.ImageDesc.Top + y) * gif->SWidth + img.ImageDesc.Left + x] =
                    uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        d.pictures.push_back(canvas);
        // The loop block comes before the first image, so giflib files it with it.
        for (int e = 0; e + 1 < img.ExtensionBlockCount; e++) {
            const ExtensionBlock& a = img.ExtensionBlocks[e];
            const ExtensionBlock& b = img.ExtensionBlocks[e + 1];
            if (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(a.Bytes), 11) == "NETSCAPE2.0" && b.ByteCount == 3)
                d.loops_forever = b.Bytes[0] == 1 && b.Bytes[1] == 0 && b.Bytes[2] == 0;
        }
    }
    DGifCloseFile(gif, &err);
    return d;
}
