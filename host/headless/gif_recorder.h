// Writes a sequence of screens as an animated GIF that loops forever.
//
// Each frame holds only the bounding box of what changed since the previous
// one, with the unchanged pixels inside it transparent and nothing disposed,
// so a few moving balls on a still screen cost a few bytes a frame. A frame
// equal to the previous one is not written: its time goes to the one before.
// The colours are those of a fixed palette (the 16 standard colours, a colour
// cube and grey shades); any other colour takes the nearest.
//
// The file appears only when finish() succeeds: it is written under a
// temporary name in the same folder and renamed into place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();  // without finish(): the temporary file is removed
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Creates the temporary file and writes the header for a width by height
    // screen. start_ms is the time of the first frame.
    bool begin(const std::string& path, int width, int height, uint64_t start_ms, std::string* error);
    // The screen (pixels 0x00RRGGBB, pitch in pixels) as it is at time_ms; times
    // must not go back. GIF counts in centiseconds, so frames should come at
    // least 20 ms apart: viewers slow shorter delays down.
    void frame(const uint32_t* pixels, int pitch, uint64_t time_ms);
    // The last frame lasts until end_ms. Closes the file and moves it into place.
    bool finish(uint64_t end_ms, std::string* error);
    // Gives the recording up: the temporary file is removed, nothing appears.
    void abandon();

    int frames_written() const;

    struct State;  // opaque; public only for giflib's write callback

private:
    std::unique_ptr<State> s_;
};
