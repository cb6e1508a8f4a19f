/*
 * Compares each screen with the one before, turns what changed into palette indices and hands them
 * to giflib, whose output goes through write_out into a temporary file. A frame is held as pending
 * until the next visible change or finish() tells when it ends, because a GIF stores the delay
 * ahead of the image. The order is begin, any number of frames, then finish, with the State made
 * by begin carrying the descriptor, the encoder and the previous screen between them. The first
 * failure is kept there: later frames are ignored, and finish reports it.
 */
#include "host/headless/gif_recorder.h"

#include "platform/host.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kTransparent = 255;  // the palette's last entry, never a colour of the screen
constexpr int kMaxDelay = 65535;   // centiseconds, what the format holds

struct Rgb {
    uint8_t r, g, b;
};

// The 16 standard colours and the 6 by 6 by 6 cube take entries 0 to 231, the greys fill 232 to
// 254, and 255 is left for transparency.
std::array<Rgb, 256> make_palette()
{
    static const uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::array<Rgb, 256> p{};
    int n = 0;
    for (uint32_t c : standard) p[n++] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++) p[n++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
    // Greys between the cube's, for the smoothed edges of text.
    for (int i = 1; n < kTransparent; i++) {
        // Here i runs from 1 to 23, giving greys from 10 to 244; black and white are in the
        // palette already.
        uint8_t v = uint8_t(i * 255 / 24);
        p[n++] = {v, v, v};
    }
    p[kTransparent] = {0, 0, 0};
    return p;
}

}  // namespace

// Owns the descriptor, the encoder and the temporary file. Dropping it at any point before the
// rename leaves nothing behind under the final name.
struct GifRecorder::State {
    std::string path;
    std::string temp_path;
    int fd = -1;
    GifFileType* gif = nullptr;
    int io_errno = 0;
    int width = 0, height = 0;
    uint64_t start_ms = 0;
    std::array<Rgb, 256> palette = make_palette();

    struct CacheEntry {
        uint32_t key = 0;  // the colour with bit 31 set; 0 for empty
        uint8_t index = 0;
    };
    // One slot per hash value: colours that collide overwrite each other, which costs a new search
    // but never gives a wrong index.
    std::vector<CacheEntry> cache = std::vector<CacheEntry>(4096);

    // The previous screen is kept twice: its pixels tell cheaply where to look, its indices tell
    // whether a change shows in the palette at all.
    bool have_previous = false;
    std::vector<uint32_t> prev_pixels;
    std::vector<uint8_t> prev_index;

    struct Frame {
        bool valid = false;
        int left = 0, top = 0, w = 0, h = 0;
        bool transparent = false;
        std::vector<uint8_t> index;
        uint64_t cs = 0;  // start, centiseconds since start_ms
    } pending;

    int written = 0;
    bool failed = false;
    std::string error;

    ~State() { abandon(); }

    // May be called again, as the destructor does after a failed finish(): each handle is reset
    // once it is released.
    void abandon()
    {
        if (gif) {
            int err = 0;
            // Closing the encoder still writes the GIF's trailer through write_out, so it has to
            // come before the descriptor is closed.
            EGifCloseFile(gif, &err);
            gif = nullptr;
        }
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
        if (!temp_path.empty()) {
            unlink(temp_path.c_str());
            temp_path.clear();
        }
    }

    // Rounds the time since the start, not each delay, so rounding does not add up. Frames at 0,
    // 16, 32 and 48 ms start at 0, 2, 3 and 5, which gives delays of 2, 1 and 2.
    uint64_t centis(uint64_t t) const { return t < start_ms ? 0 : (t - start_ms + 5) / 10; }

    uint8_t nearest(uint32_t pixel)
    {
        // Bit 31 keeps black, whose colour is 0, apart from an empty slot.
        uint32_t key = (pixel & 0xFFFFFF) | 0x80000000u;
        // The product wraps at 32 bits and its top 12 bits pick one of the 4096 slots.
        CacheEntry& e = cache[((pixel & 0xFFFFFF) * 2654435761u) >> 20];
        if (e.key == key) return e.index;
        int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        int best = 0;
        long best_d = -1;
        // Stops short of the transparent entry, so no colour can turn into a hole. On a tie the
        // lowest index wins: pure blue gives 12, not the cube's 21.
        for (int i = 0; i < kTransparent; i++) {
            long dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
            long d = dr * dr + dg * dg + db * db;
            if (best_d < 0 || d < best_d) {
                best_d = d;
                best = i;
                if (d == 0) break;
            }
        }
        e.key = key;
        e.index = uint8_t(best);
        return e.index;
    }

    // Keeps the first failure only. A saved system error explains more than giflib's code, so it
    // goes first; callers without a giflib code set io_errno before they call.
    void fail(const std::string& what, int gif_error)
    {
        if (failed) return;
        failed = true;
        const char* why = io_errno ? std::strerror(io_errno) : GifErrorString(gif_error);
        error = what + ": " + (why ? why : "error");
    }

    // Writes one image with its delay. Nothing is disposed, so the image is drawn over what is
    // already shown and its transparent pixels keep the old picture.
    void put_image(int left, int top, int w, int h, const uint8_t* index, bool transparent, int delay)
    {
        GraphicsControlBlock gcb;
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delay;
        gcb.TransparentColor = transparent ? kTransparent : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_ERROR ||
            EGifPutImageDesc(gif, left, top, w, h, false, nullptr) == GIF_ERROR) {
            fail("writing the recording", gif->Error);
            return;
        }
        for (int y = 0; y < h; y++) {
            if (EGifPutLine(gif, const_cast<GifPixelType*>(index + size_t(y) * w), w) == GIF_ERROR) {
                fail("writing the recording", gif->Error);
                return;
            }
        }
        // Counts images in the file, those that only carry time included, so it can differ from
        // the number of frame() calls.
        written++;
    }

    void flush_pending(uint64_t until_cs)
    {
        if (!pending.valid || failed) return;
        // A frame whose end rounds to its own start still gets one centisecond.
        uint64_t delay = until_cs > pending.cs ? until_cs - pending.cs : 1;
        // Of a delay of 70000, 65535 goes here and 4465 is left for the loop below.
        int first = int(std::min<uint64_t>(delay, kMaxDelay));
        put_image(pending.left, pending.top, pending.w, pending.h, pending.index.data(), pending.transparent, first);
        // A still picture longer than one delay can say: empty frames carry the rest.
        static const uint8_t clear = kTransparent;
        for (delay -= uint64_t(first); delay > 0 && !failed;) {
            int d = int(std::min<uint64_t>(delay, kMaxDelay));
            put_image(0, 0, 1, 1, &clear, true, d);
            delay -= uint64_t(d);
        }
        pending.valid = false;
    }
};

namespace {

// giflib's output callback. It goes on after short and interrupted writes; on a real error it
// returns fewer bytes than asked, which giflib takes as a failure, and leaves the cause in
// io_errno for fail().
int write_out(GifFileType* gif, const GifByteType* bytes, int len)
{
    auto* s = static_cast<GifRecorder::State*>(gif->UserData);
    int done = 0;
    while (done < len) {
        ssize_t n = write(s->fd, bytes + done, size_t(len - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s->io_errno = n < 0 ? errno : EIO;
            return done;
        }
        done += int(n);
    }
    return done;
}

// Where the recording goes, checked before anything is recorded. A link is
// followed, so the file it names is replaced and the link stays. Anything
// but a regular file that may be written is refused: the rename would put
// the picture in place of a FIFO, a folder, a read-only file or, for root, a
// device node such as /dev/full.
bool recording_target(const std::string& path, std::string* target, std::string* error)
{
    int err = platform_follow_links(path, target);
    if ((err == ENOENT || err == ENOTDIR) && *target == path)
        return true;  // a new file; a missing folder is mkstemp's to report
    if (err == ENOENT) {
        *error = "cannot record to " + path + ": it is a link to " + *target + ", which does not exist";
        return false;
    }
    struct stat st;
    if (!err && stat(target->c_str(), &st) != 0) err = errno;
    if (err) {
        *error = "cannot record to " + path + ": " + std::strerror(err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "cannot record to " + path + ": it is not a regular file";
        return false;
    }
    if (!platform_may_replace(*target, st)) {
        *error = "cannot record to " + path + ": it is read-only";
        return false;
    }
    return true;
}

// "a.gif" gives ".", "/a.gif" gives "/" and "/tmp/a.gif" gives "/tmp".
std::string folder_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

GifRecorder::GifRecorder() = default;
GifRecorder::~GifRecorder() = default;

void GifRecorder::abandon() { s_.reset(); }

int GifRecorder::frames_written() const { return s_ ? s_->written : 0; }

bool GifRecorder::begin(const std::string& path, int width, int height, uint64_t start_ms, std::string* error)
{
    // A recording still under way is given up here, as the old State is destroyed.
    s_ = std::make_unique<State>();
    State& s = *s_;
    if (!recording_target(path, &s.path, error)) {
        s_.reset();
        return false;
    }
    s.width = width;
    s.height = height;
    s.start_ms = start_ms;
    // GIF stores width and height in 16 bits each.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        *error = "cannot record a screen of that size";
        s_.reset();
        return false;
    }
    // Built from the resolved target, so that the later rename stays within one folder and one
    // file system.
    std::string temp = s.path + ".XXXXXX";
    s.fd = mkstemp(temp.data());
    if (s.fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        s_.reset();
        return false;
    }
    fchmod(s.fd, 0644);  // mkstemp's 0600 is for secrets; a picture is for sharing
    // Set only once the file exists, so a failed mkstemp leaves abandon() nothing to unlink.
    s.temp_path = temp;

    int err = 0;
    // giflib keeps this address as UserData, so the State must stay where it is until the encoder
    // is closed.
    s.gif = EGifOpen(&s, write_out, &err);
    if (!s.gif) {
        *error = std::string("cannot start the recording: ") + GifErrorString(err);
        s_.reset();
        return false;
    }
    // Selects GIF89a, which the extensions need. The header goes out with the screen descriptor,
    // so this must come first.
    EGifSetGifVersion(s.gif, true);
    GifColorType colors[256];
    for (int i = 0; i < 256; i++) colors[i] = {s.palette[i].r, s.palette[i].g, s.palette[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    int rc = map ? EGifPutScreenDesc(s.gif, width, height, 8, 0, map) : GIF_ERROR;
    // giflib has made its own copy of the map by now.
    GifFreeMapObject(map);
    static const GifByteType netscape[] = "NETSCAPE2.0";
    // Sub-block number 1, then a 16-bit loop count of 0, which means without end.
    static const GifByteType loop_forever[3] = {1, 0, 0};
    if (rc == GIF_ERROR || EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(s.gif, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(s.gif, 3, loop_forever) == GIF_ERROR || EGifPutExtensionTrailer(s.gif) == GIF_ERROR) {
        s.fail("writing the recording", s.gif->Error);
        *error = s.error;
        s_.reset();
        return false;
    }
    s.prev_pixels.assign(size_t(width) * height, 0);
    s.prev_index.assign(size_t(width) * height, 0);
    return true;
}

void GifRecorder::frame(const uint32_t* pixels, int pitch, uint64_t time_ms)
{
    if (!s_ || !s_->gif || s_->failed) return;
    State& s = *s_;
    const int w = s.width, h = s.height;
    auto row = [&](int y) { return pixels + size_t(y) * pitch; };
    auto prev_row = [&](int y) { return s.prev_pixels.data() + size_t(y) * w; };

    // Rows and columns where any pixel differs from the previous frame.
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (s.have_previous) {
        // The box starts inside out, so the first changed row sets all four sides and an unchanged
        // screen leaves it empty.
        x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; y++) {
            if (std::memcmp(row(y), prev_row(y), size_t(w) * 4) == 0) continue;
            y0 = std::min(y0, y);
            y1 = y + 1;
            const uint32_t* a = row(y);
            const uint32_t* b = prev_row(y);
            // Neither scan needs a bound: memcmp has just shown that the row holds a difference.
            int l = 0;
            while (a[l] == b[l]) l++;
            int r = w;
            while (a[r - 1] == b[r - 1]) r--;
            x0 = std::min(x0, l);
            x1 = std::max(x1, r);
        }
        if (y0 >= y1) return;  // nothing changed: the pending frame lasts longer
    }

    // Palette indices of the changed box; where the index did not change the
    // pixel stays transparent, and the box shrinks to what really differs.
    const bool first = !s.have_previous;
    int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
    std::vector<uint8_t> box(size_t(x1 - x0) * (y1 - y0));
    for (int y = y0; y < y1; y++) {
        const uint32_t* a = row(y);
        uint8_t* out = box.data() + size_t(y - y0) * (x1 - x0);
        uint8_t* prev = s.prev_index.data() + size_t(y) * w;
        for (int x = x0; x < x1; x++) {
            uint8_t i = s.nearest(a[x]);
            // On the first frame prev holds zeros, which is also black's index; without the test
            // for first, black pixels would be left transparent with nothing beneath them.
            if (!first && i == prev[x]) {
                out[x - x0] = kTransparent;
                continue;
            }
            out[x - x0] = i;
            prev[x] = i;
            bx0 = std::min(bx0, x);
            bx1 = std::max(bx1, x + 1);
            by0 = std::min(by0, y);
            by1 = std::max(by1, y + 1);
        }
        // The exact colours are remembered even where the index stayed the same, so the next frame
        // does not look at that change again.
        std::memcpy(prev_row(y) + x0, a + x0, size_t(x1 - x0) * 4);
    }
    s.have_previous = true;
    if (first) {
        bx0 = 0, by0 = 0, bx1 = w, by1 = h;
    } else if (bx0 >= bx1) {
        return;  // changes too small for the palette to show
    }

    uint64_t cs = s.centis(time_ms);
    // This frame's start is the pending one's end. It must be written out before its fields are
    // filled anew below.
    s.flush_pending(cs);
    State::Frame& f = s.pending;
    f.valid = true;
    f.left = bx0;
    f.top = by0;
    f.w = bx1 - bx0;
    f.h = by1 - by0;
    f.transparent = !first;
    f.cs = cs;
    f.index.resize(size_t(f.w) * f.h);
    // Cuts the smaller box out of the larger one. With x0 = 10, x1 = 20, y0 = 5, bx0 = 12 and by0
    // = 6, the first row is copied from offset 1 * 10 + 2 = 12.
    for (int y = by0; y < by1; y++)
        std::memcpy(f.index.data() + size_t(y - by0) * f.w, box.data() + size_t(y - y0) * (x1 - x0) + (bx0 - x0),
                    size_t(f.w));
}

bool GifRecorder::finish(uint64_t end_ms, std::string* error)
{
    // Also the answer to a second finish(), since the first one clears gif.
    if (!s_ || !s_->gif) {
        *error = "no recording was started";
        return false;
    }
    State& s = *s_;
    s.flush_pending(s.centis(end_ms));
    int err = 0;
    // Writes the trailer, so it can fail like any other write.
    int rc = EGifCloseFile(s.gif, &err);
    s.gif = nullptr;
    if (rc == GIF_ERROR) s.fail("writing the recording", err);
    if (!s.failed && s.written == 0) {
        s.failed = true;
        s.error = "nothing to record: no frame came";
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!s.failed && fsync(s.fd) != 0) {
        s.io_errno = errno;
        s.fail("writing the recording", 0);
    }
    if (!s.failed && close(s.fd) != 0) {
        // Forgotten even though close failed, so that abandon() does not close the same number
        // again.
        s.fd = -1;
        s.io_errno = errno;
        s.fail("writing the recording", 0);
    }
    s.fd = -1;
    // Replaces an older recording in one step; until then that file is untouched.
    if (!s.failed && rename(s.temp_path.c_str(), s.path.c_str()) != 0) {
        s.io_errno = errno;
        s.fail("cannot move the recording to " + s.path, 0);
    }
    if (s.failed) {
        *error = s.error;
        s.abandon();
        return false;
    }
    s.temp_path.clear();
    // The rename itself is only durable once the folder is.
    int dir = open(folder_of(s.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure to open or sync the folder is not reported, as the recording is already in place.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
