// What the build-time tools share: a made file written only when what it
// holds changed, so that what is built from it is not built again for nothing.
#pragma once

#include <cstdio>
#include <string>

namespace tools {

// Writes text to path unless path already holds exactly text; 0 when path
// holds it, 1 (said on stderr after the tool's name) when it cannot be written.
inline int write_if_changed(const char* path, const std::string& text, const char* tool)
{
    std::string old;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) old.append(buf, n);
        std::fclose(f);
    }
    if (old == text) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path);
        return 1;
    }
    return 0;
}

}  // namespace tools
