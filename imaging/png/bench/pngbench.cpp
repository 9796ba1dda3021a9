// pngbench [--runs N] [--only own|PEER] [FILE.png|DIR ...]
// pngbench --write-corpus DIR   (writes the generated images and exits)
// pngbench --write-limit-pictures DIR   (pictures at the size limit, for --peak-memory)
// pngbench --peak-memory FILE.png|DIR ...   (each decoder's peak memory, one
//   fresh process per decode; PNGBENCH_DECODERS=own,libpng,... picks some)
//
// Measures, interleaved in one run, the median output speed (MB/s, 10^6
// bytes per second of the decoding thread's CPU time) of
//   inflate of each file's IDAT stream, the Adler-32 checked by all: ours
//   (InflateChecked), zlib uncompress, libdeflate, ISA-L (isal_inflate) and,
//   when built with ZLIBNG_DIR, zlib-ng (zng_uncompress);
//   whole decode to 8-bit pixels: ours (premultiplied BGRA; own inflate, and
//   with zlib switched on), libpng, libspng (SPNG_FMT_RGBA8), stb_image (4 ch).
// Without files it uses its own corpus: the PngSuite beside the repository,
// large images it renders itself (gradients, noise, text-like strokes, flat
// shapes, a 16-bit gradient) and encodes with libpng at its default settings, and generic
// deflate streams (text and binary at zlib levels 1, 6 and 9; inflate only).
// A directory argument stands for the PNG files in it.
//
// Output: a table, then the summary lines of speed ratios (above 1: ours is
// faster). Each ratio is the median over the runs of the peer's time over
// the files divided by ours in the same run.
#include <libdeflate.h>
#include <png.h>
#include <spng.h>
#include <stb/stb_image.h>
#include <isa-l/igzip_lib.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Inflate.h"
#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "PngScanlineDecoder.h"
#include "clsPNGParser.h"
#ifdef PNGBENCH_WUFFS
#include "WuffsPeer.h"
#endif
#ifdef PNGBENCH_ZLIBNG
#include "ZlibNgPeer.h"
#endif

namespace {

using Bytes = std::vector<uint8_t>;
// The decoding thread's CPU time (user + system, page faults included):
// other work on a busy machine does not inflate it the way wall time is.
struct Clock {
    using time_point = std::chrono::duration<double>;
    static time_point now() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9);
    }
};

struct CorpusFile {
    std::string name;
    Bytes png;
    Bytes idat;
    int32_t width = 0, height = 0;
    int32_t expected = 0;     // decompressed IDAT size
    bool streamOnly = false;  // a generic deflate stream: no picture to decode
};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Gathers IDAT and reads the header; false for files the bench cannot use.
bool Prepare(CorpusFile& f) {
    const Bytes& b = f.png;
    if (b.size() < 8) return false;
    imaging::PngImageState s;
    size_t pos = 8;
    while (b.size() - pos >= 12) {
        const uint32_t len = BigEndian32(&b[pos]);
        if (len > b.size() - pos - 12) return false;
        const uint8_t* type = &b[pos + 4];
        const uint8_t* data = &b[pos + 8];
        if (!std::memcmp(type, "IHDR", 4) && len >= 13) {
            s.width = int32_t(BigEndian32(data));
            s.height = int32_t(BigEndian32(data + 4));
            s.bitDepth = data[8];
            s.colourType = imaging::PngColourType(data[9]);
            s.interlaceMethod = data[12];
        } else if (!std::memcmp(type, "IDAT", 4)) {
            f.idat.insert(f.idat.end(), data, data + len);
        } else if (!std::memcmp(type, "IEND", 4)) {
            break;
        }
        pos += 12 + len;
    }
    f.width = s.width;
    f.height = s.height;
    f.expected = imaging::ExpectedDataSize(s);
    return f.expected > 0 && !f.idat.empty();
}

// ---- generated corpus --------------------------------------------------------

struct Rng {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    int Noise(int amplitude) { return int(Next() % uint32_t(2 * amplitude + 1)) - amplitude; }
};

// A picture with the ingredients of a photo or screenshot: smooth light,
// grain, flat shapes and rows of small dark strokes like text.
std::vector<uint8_t> RenderRgba(int w, int h, uint64_t seed, bool withAlpha) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    Rng rng{seed};
    struct Disc {
        int x, y, r;
        uint8_t c[3];
    };
    std::vector<Disc> discs;
    for (int i = 0; i < 24; ++i)
        discs.push_back({int(rng.Next() % w),
                         int(rng.Next() % h),
                         20 + int(rng.Next() % 160),
                         {uint8_t(rng.Next()), uint8_t(rng.Next()), uint8_t(rng.Next())}});
    const double fx = 2 + seed % 3, fy = 1 + seed % 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double r = 128 + 90 * std::sin(fx * u * 3.1 + v * 1.7), g = 120 + 80 * std::cos(fy * v * 2.3 - u),
                   b = 110 + 70 * std::sin((u + v) * 4.0);
            for (const Disc& d : discs) {
                const int dx = x - d.x, dy = y - d.y;
                if (dx * dx + dy * dy < d.r * d.r) r = d.c[0], g = d.c[1], b = d.c[2];
            }
            // Text band: every 18 rows, strokes 1-2 px wide in 8-px cells.
            const bool band = (y / 18) % 5 == 2 && y % 18 < 12 && x % 320 < 260;
            if (band) {
                const uint32_t cell = uint32_t(x / 8) * 2654435761u ^ uint32_t(y / 18) * 40503u;
                const int cx = x % 8, cy = y % 18;
                const bool stroke =
                    (cx == int(cell % 6) || cy == int(cell % 11) || (cx + cy) % 7 == int(cell % 7)) && cell % 5 != 0;
                if (stroke)
                    r = g = b = 30;
                else
                    r = g = b = 235;
            }
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const int grain = band ? 0 : 3;
            p[0] = uint8_t(std::clamp(int(r) + rng.Noise(grain), 0, 255));
            p[1] = uint8_t(std::clamp(int(g) + rng.Noise(grain), 0, 255));
            p[2] = uint8_t(std::clamp(int(b) + rng.Noise(grain), 0, 255));
            p[3] = withAlpha ? uint8_t(std::clamp(int(255 * (1.2 - std::hypot(u - 0.5, v - 0.5) * 1.6)), 0, 255)) : 255;
        }
    }
    return px;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Encodes rows with libpng at its default compression and filter settings.
Bytes EncodeWithLibpng(int w, int h, int colourType, const std::vector<uint8_t>& rows, const std::vector<uint8_t>& plte,
                       int depth = 8) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(plte.data()), int(plte.size() / 3));
    png_write_info(png, info);
    const size_t stride = rows.size() / size_t(h);
    for (int y = 0; y < h; ++y) png_write_row(png, rows.data() + size_t(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Generic zlib streams beside the PNG ones: English-like text and binary
// records (small integers, offsets, strings, padding), each 1 MB, at levels
// 1, 6 and 9.
std::vector<CorpusFile> GenericStreams() {
    static const char* const kWords[] = {
        "the",     "of",     "and",       "to",    "in",      "a",       "is",     "that",  "for",    "it",
        "as",      "was",    "with",      "be",    "by",      "on",      "not",    "he",    "this",   "are",
        "or",      "his",    "from",      "at",    "which",   "but",     "have",   "an",    "had",    "they",
        "you",     "were",   "their",     "one",   "all",     "we",      "can",    "her",   "has",    "there",
        "been",    "if",     "more",      "when",  "will",    "would",   "who",    "so",    "no",     "image",
        "decoder", "window", "quotation", "setup", "program", "picture", "stream", "block", "length", "distance"};
    Bytes text;
    Rng rng{42};
    while (text.size() < (1u << 20)) {
        const int sentence = 5 + int(rng.Next() % 14);
        for (int w = 0; w < sentence; ++w) {
            const uint32_t r = rng.Next() % 1000;
            const char* word = kWords[(r * r / 1000) % std::size(kWords)];  // a few words dominate
            std::string s = word;
            if (w == 0) s[0] = char(std::toupper(s[0]));
            text.insert(text.end(), s.begin(), s.end());
            text.push_back(w + 1 == sentence ? '.' : ' ');
        }
        text.push_back(rng.Next() % 6 == 0 ? '\n' : ' ');
    }
    Bytes binary;
    uint32_t offset = 0x401000;
    while (binary.size() < (1u << 20)) {
        const uint32_t kind = rng.Next() % 4;
        if (kind == 0) {  // a record of small integers
            for (int i = 0; i < 8; ++i) {
                const uint32_t v = rng.Next() % 300;
                binary.insert(binary.end(), {uint8_t(v), uint8_t(v >> 8), 0, 0});
            }
        } else if (kind == 1) {  // a table of growing offsets
            for (int i = 0; i < 6; ++i) {
                offset += 4 + rng.Next() % 64;
                binary.insert(binary.end(), {uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), 0});
            }
        } else if (kind == 2) {  // a name
            const char* word = kWords[rng.Next() % std::size(kWords)];
            binary.insert(binary.end(), word, word + std::strlen(word));
            binary.push_back(0);
        } else {  // noise and padding
            for (int i = 0; i < 12; ++i) binary.push_back(uint8_t(rng.Next()));
            binary.insert(binary.end(), size_t(rng.Next() % 16), 0);
        }
    }
    std::vector<CorpusFile> files;
    for (const auto& [name, data] : {std::pair{"text", &text}, std::pair{"binary", &binary}})
        for (int level : {1, 6, 9}) {
            CorpusFile f;
            f.name = std::string("stream-") + name + "-level" + std::to_string(level);
            uLongf size = compressBound(uLong(data->size()));
            f.idat.resize(size);
            compress2(f.idat.data(), &size, data->data(), uLong(data->size()), level);
            f.idat.resize(size);
            f.expected = int32_t(data->size());
            f.width = f.expected;
            f.height = 1;
            f.streamOnly = true;
            files.push_back(std::move(f));
        }
    return files;
}

std::vector<CorpusFile> GeneratedCorpus() {
    std::vector<CorpusFile> files;
    auto add = [&](const std::string& name, Bytes png) {
        CorpusFile f;
        f.name = name;
        f.png = std::move(png);
        if (Prepare(f)) files.push_back(std::move(f));
    };
    {
        const int w = 2400, h = 1600;
        const auto px = RenderRgba(w, h, 1, false);
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < px.size(); i += 4) rgb.insert(rgb.end(), {px[i], px[i + 1], px[i + 2]});
        add("gen-photo-rgb-2400x1600", EncodeWithLibpng(w, h, PNG_COLOR_TYPE_RGB, rgb, {}));
    }
    {
        const int w = 1920, h = 1080;
        add("gen-overlay-rgba-1920x1080", EncodeWithLibpng(w, h, PNG_COLOR_TYPE_RGBA, RenderRgba(w, h, 2, true), {}));
    }
    {
        const int w = 2048, h = 1536;
        const auto px = RenderRgba(w, h, 3, false);
        std::vector<uint8_t> grey;
        for (size_t i = 0; i < px.size(); i += 4) grey.push_back(uint8_t((px[i] * 3 + px[i + 1] * 6 + px[i + 2]) / 10));
        add("gen-scan-grey-2048x1536", EncodeWithLibpng(w, h, PNG_COLOR_TYPE_GRAY, grey, {}));
    }
    {
        // 6x7x6 colour cube palette, ordered dithering.
        const int w = 1600, h = 1200;
        const auto px = RenderRgba(w, h, 4, false);
        std::vector<uint8_t> plte, idx;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    plte.insert(plte.end(), {uint8_t(r * 51), uint8_t(g * 42), uint8_t(b * 51)});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                const int d = ((x & 1) * 2 + (y & 1)) * 8 - 12;
                const int r = std::clamp((p[0] + d) * 5 / 255, 0, 5), g = std::clamp((p[1] + d) * 6 / 255, 0, 6),
                          b = std::clamp((p[2] + d) * 5 / 255, 0, 5);
                idx.push_back(uint8_t((r * 7 + g) * 6 + b));
            }
        add("gen-dither-palette-1600x1200", EncodeWithLibpng(w, h, PNG_COLOR_TYPE_PALETTE, idx, plte));
    }
    {
        // 16-bit smooth gradients (a rendering, a scientific picture): long
        // matches of the 6-byte pixel period.
        const int w = 1600, h = 1200;
        std::vector<uint8_t> rgb16;
        rgb16.reserve(size_t(w) * h * 6);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const unsigned v : {unsigned(x * 40), unsigned(y * 50), unsigned((x + y) * 20)})
                    rgb16.insert(rgb16.end(), {uint8_t(v >> 8), uint8_t(v)});
        add("gen-gradient-rgb16-1600x1200", EncodeWithLibpng(w, h, PNG_COLOR_TYPE_RGB, rgb16, {}, 16));
    }
    return files;
}

// ---- decoders ----------------------------------------------------------------

struct MemReader {
    const Bytes* data;
    size_t pos;
};
void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    if (r->data->size() - r->pos < n) png_error(png, "read past end");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
}

// Each decoder hands back a freshly allocated picture, as an application
// would keep it; ours allocates through the host image.
using Picture = std::unique_ptr<uint8_t[]>;

bool DecodeLibpng(const Bytes& file) {
    Picture out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemReader reader{&file, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t h = png_get_image_height(png, info), stride = png_get_rowbytes(png, info);
    out.reset(new uint8_t[h * stride]);
    rows.resize(h);
    for (size_t y = 0; y < h; ++y) rows[y] = out.get() + y * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool DecodeSpng(const Bytes& file) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    size_t size = 0;
    bool ok = spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        Picture out(new uint8_t[size]);
        ok = spng_decode_image(ctx, out.get(), size, SPNG_FMT_RGBA8, 0) == 0;
    }
    spng_ctx_free(ctx);
    return ok;
}

bool DecodeStb(const Bytes& file) {
    int w = 0, h = 0, n = 0;
    stbi_uc* p = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    if (!p) return false;
    stbi_image_free(p);
    return true;
}

bool DecodeOwn(const Bytes& file, bool zlib) {
    imaging::Switches().gdiplusEnabled = false;
    imaging::Switches().zlibEnabled = zlib;
    imaging::MemoryImage image;
    imaging::clsPNGParser parser;
    return parser.LoadStream(file, image, 0, int64_t(file.size())) && image.BitsPointer();
}

// ---- peak memory -------------------------------------------------------------

// The decoders by name, for one decode in a process of its own. "none" only
// reads the file: the process's own footprint.
bool DecodeNamed(const std::string& name, const Bytes& file) {
    if (name == "none") return true;
    if (name == "own") return DecodeOwn(file, false);
    if (name == "own+zlib") return DecodeOwn(file, true);
    if (name == "libpng") return DecodeLibpng(file);
    if (name == "spng") return DecodeSpng(file);
    if (name == "stb") return DecodeStb(file);
#ifdef PNGBENCH_WUFFS
    if (name == "wuffs") return WuffsDecodePng(file.data(), file.size(), 1) != 0;
#endif
    return false;
}

// In one allocation of the file's size: a growing buffer would leave a
// high-water mark above it.
Bytes ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    Bytes bytes(size_t(std::filesystem::file_size(path, ec)));
    if (ec) return {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// The high-water mark of this process's resident memory, in bytes: VmHWM
// belongs to the address space the program runs in (a spawned process's
// ru_maxrss would also count its parent's, from before the exec).
double ResidentHighWater() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024;
    return -1;
}

// Peak resident memory (bytes) of a fresh process that reads `path` and
// decodes it with `decoder`; -1 when it failed.
double PeakOfOneDecode(const char* self, const std::string& decoder, const std::string& path) {
    const std::string command = "'" + std::string(self) + "' --decode-once '" + decoder + "' '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    double peak = -1;
    if (std::fscanf(child, "%lf", &peak) != 1) peak = -1;
    return pclose(child) == 0 ? peak : -1;
}

int PeakMemory(const char* self, const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> decoders = {"none", "own", "own+zlib", "libpng", "spng", "stb"};
#ifdef PNGBENCH_WUFFS
    decoders.push_back("wuffs");
#endif
    // PNGBENCH_DECODERS=own,libpng measures only those (pictures at the size
    // limit take gigabytes in some decoders).
    if (const char* only = std::getenv("PNGBENCH_DECODERS")) {
        const std::string list = std::string(",") + only + ",";
        std::erase_if(decoders, [&](const std::string& d) {
            return d != "none" && list.find("," + d + ",") == std::string::npos;
        });
    }
    std::printf(
        "peak resident memory, MB (10^6 bytes), each decode in a fresh process; 'used' is the peak less the\n"
        "process's own footprint (a process that only reads the file, less the file), set against the file\n"
        "plus the output (4 bytes a pixel)\n");
    for (const auto& path : paths) {
        CorpusFile f;
        f.png = ReadFile(path);
        if (!Prepare(f)) continue;
        const double file = double(f.png.size()), output = double(f.width) * f.height * 4;
        const double idle = PeakOfOneDecode(self, "none", path.string());
        const double own = idle - file;
        std::printf("%s %dx%d: file %.1f, output %.1f, process without them %.1f\n", path.filename().c_str(), f.width,
                    f.height, file / 1e6, output / 1e6, own / 1e6);
        for (const auto& d : decoders) {
            if (d == "none") continue;
            const double peak = PeakOfOneDecode(self, d, path.string());
            if (peak < 0) {
                std::printf("  %-9s fails\n", d.c_str());
                continue;
            }
            std::printf("  %-9s peak %8.1f  used %8.1f  = %.2f x (file + output)\n", d.c_str(), peak / 1e6,
                        (peak - own) / 1e6, (peak - own) / (file + output));
        }
    }
    return 0;
}

// Pictures at the size limit (16384 x 16384, 1 GiB of pixels), written row
// by row: 16-bit RGB and interlaced 8-bit RGBA. Smooth light with grain, so
// the data compresses as a photo's does, only more.
void WriteLimitPictures(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const int n = 16384;
    for (int kind = 0; kind < 2; ++kind) {
        const auto path = dir / (kind == 0 ? "limit-rgb16-16384x16384.png" : "limit-rgba8-interlaced-16384x16384.png");
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) continue;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(out);
            continue;
        }
        png_init_io(png, out);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, n, n, kind == 0 ? 16 : 8, kind == 0 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                     kind == 0 ? PNG_INTERLACE_NONE : PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const int passes = kind == 0 ? 1 : png_set_interlace_handling(png);
        Bytes row(size_t(n) * 8);
        for (int pass = 0; pass < passes; ++pass) {
            Rng rng{7};
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < n; ++x) {
                    const int grain = int(rng.Next() % 5);
                    const unsigned r = unsigned(x * 4 + grain), g = unsigned(y * 4 + grain), b = unsigned((x + y) * 2);
                    if (kind == 0) {
                        uint8_t* p = &row[size_t(x) * 6];
                        p[0] = uint8_t(r >> 8), p[1] = uint8_t(r), p[2] = uint8_t(g >> 8), p[3] = uint8_t(g);
                        p[4] = uint8_t(b >> 8), p[5] = uint8_t(b);
                    } else {
                        uint8_t* p = &row[size_t(x) * 4];
                        p[0] = uint8_t(r >> 6), p[1] = uint8_t(g >> 6), p[2] = uint8_t(b >> 6),
                        p[3] = uint8_t(255 - (x >> 7));
                    }
                }
                png_write_row(png, row.data());
            }
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
    }
}

// ---- measuring -------------------------------------------------------------

struct Contender {
    const char* name;
    bool inflate;  // inflate group (else whole decode)
    std::function<bool(const CorpusFile&)> run;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--decode-once") {
        if (!DecodeNamed(argv[2], ReadFile(argv[3]))) return 1;
        std::printf("%.0f\n", ResidentHighWater());
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--write-limit-pictures") {
        WriteLimitPictures(argv[2]);
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--peak-memory") {
        std::vector<std::filesystem::path> paths;
        for (int i = 2; i < argc; ++i) {
            if (std::filesystem::is_directory(argv[i])) {
                for (const auto& e : std::filesystem::directory_iterator(argv[i]))
                    if (e.path().extension() == ".png") paths.push_back(e.path());
            } else {
                paths.push_back(argv[i]);
            }
        }
        std::sort(paths.begin(), paths.end());
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        return PeakMemory(self.c_str(), paths);
    }
    int runs = 9;
    std::string only;
    std::vector<CorpusFile> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (arg == "--only" && i + 1 < argc) {  // profile one contender (name contains this)
            only = argv[++i];
            continue;
        }
        if (arg == "--write-corpus" && i + 1 < argc) {
            const std::filesystem::path dir(argv[++i]);
            std::filesystem::create_directories(dir);
            for (const auto& f : GeneratedCorpus()) {
                std::ofstream out(dir / (f.name + ".png"), std::ios::binary);
                out.write(reinterpret_cast<const char*>(f.png.data()), std::streamsize(f.png.size()));
            }
            return 0;
        }
        std::vector<std::filesystem::path> paths;
        if (std::filesystem::is_directory(arg)) {
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.path().extension() == ".png") paths.push_back(e.path());
            std::sort(paths.begin(), paths.end());
        } else {
            paths.push_back(arg);
        }
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            CorpusFile f;
            f.name = path.filename().string();
            f.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!Prepare(f)) {
                std::fprintf(stderr, "pngbench: skipping %s (not a usable PNG)\n", path.c_str());
                continue;
            }
            files.push_back(std::move(f));
        }
    }
    if (files.empty()) {
        std::error_code ec;
        std::vector<std::filesystem::path> suite;
        for (const auto& e : std::filesystem::directory_iterator(PNGSUITE_DIR, ec))
            if (e.path().extension() == ".png" && e.path().filename().string()[0] != 'x') suite.push_back(e.path());
        std::sort(suite.begin(), suite.end());
        for (const auto& p : suite) {
            std::ifstream in(p, std::ios::binary);
            CorpusFile f;
            f.name = p.filename().string();
            f.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (Prepare(f)) files.push_back(std::move(f));
        }
        std::printf("corpus: %zu PngSuite files from %s, plus generated images\n", files.size(), PNGSUITE_DIR);
        for (auto& f : GeneratedCorpus()) files.push_back(std::move(f));
        for (auto& f : GenericStreams()) files.push_back(std::move(f));
    }
    if (files.empty()) {
        std::fprintf(stderr, "pngbench: no files\n");
        return 1;
    }

    // Keep freed memory in the process instead of returning it to the system
    // after every decode: the page faults of fresh mappings otherwise make
    // every contender's time depend on what else the machine is doing.
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    Bytes scratch;
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    const std::vector<Contender> contenders = {
        {"inflate own", true,
         [&](const CorpusFile& f) {
             scratch.resize(size_t(f.expected));
             return imaging::InflateChecked(scratch, f.idat).ok;
         }},
        {"inflate zlib", true,
         [&](const CorpusFile& f) {
             scratch.resize(size_t(f.expected));
             uLongf n = uLongf(f.expected);
             return uncompress(scratch.data(), &n, f.idat.data(), uLong(f.idat.size())) == Z_OK;
         }},
        {"inflate libdeflate", true,
         [&](const CorpusFile& f) {
             scratch.resize(size_t(f.expected));
             size_t n = 0;
             return libdeflate_zlib_decompress(ld, f.idat.data(), f.idat.size(), scratch.data(), scratch.size(), &n) ==
                    LIBDEFLATE_SUCCESS;
         }},
        {"inflate isal", true,
         [&](const CorpusFile& f) {
             scratch.resize(size_t(f.expected));
             inflate_state state;
             isal_inflate_init(&state);
             state.next_in = const_cast<uint8_t*>(f.idat.data());
             state.avail_in = uint32_t(f.idat.size());
             state.next_out = scratch.data();
             state.avail_out = uint32_t(scratch.size());
             state.crc_flag = ISAL_ZLIB;
             return isal_inflate(&state) == ISAL_DECOMP_OK && state.block_state == ISAL_BLOCK_FINISH;
         }},
        {"png own", false, [&](const CorpusFile& f) { return !f.streamOnly && DecodeOwn(f.png, false); }},
        {"png own+zlib", false, [&](const CorpusFile& f) { return !f.streamOnly && DecodeOwn(f.png, true); }},
        {"png libpng", false, [&](const CorpusFile& f) { return !f.streamOnly && DecodeLibpng(f.png); }},
        {"png spng", false, [&](const CorpusFile& f) { return !f.streamOnly && DecodeSpng(f.png); }},
        {"png stb", false, [&](const CorpusFile& f) { return !f.streamOnly && DecodeStb(f.png); }},
#ifdef PNGBENCH_WUFFS
        {"png wuffs", false,
         [&](const CorpusFile& f) { return !f.streamOnly && WuffsDecodePng(f.png.data(), f.png.size(), 1); }},
        {"png wuffs-nocheck", false,
         [&](const CorpusFile& f) { return !f.streamOnly && WuffsDecodePng(f.png.data(), f.png.size(), 0); }},
#endif
#ifdef PNGBENCH_ZLIBNG
        {"inflate zlib-ng", true,
         [&](const CorpusFile& f) {
             scratch.resize(size_t(f.expected));
             return ZlibNgUncompress(scratch.data(), scratch.size(), f.idat.data(), f.idat.size()) != 0;
         }},
#endif
    };
#ifndef PNGBENCH_WUFFS
    std::printf("note: no Wuffs column (configure with WUFFS_C=path/to/wuffs-v0.4.c)\n");
#endif
#ifndef PNGBENCH_ZLIBNG
    std::printf("note: no zlib-ng column (configure with ZLIBNG_DIR=path/to/its/build)\n");
#endif
    const size_t nc = contenders.size();
    const auto skipped = [&](size_t c) {
        return !only.empty() && std::string(contenders[c].name).find(only) == std::string::npos;
    };

    // Calibrate: repeat small files inside one sample so each sample takes
    // about 2 ms. Also drops contenders that cannot read a file (their time
    // counts as missing; the file is then left out of that ratio).
    std::vector<std::vector<int>> repeats(files.size(), std::vector<int>(nc, 1));
    std::vector<std::vector<bool>> usable(files.size(), std::vector<bool>(nc, true));
    for (size_t fi = 0; fi < files.size(); ++fi)
        for (size_t c = 0; c < nc; ++c) {
            if (skipped(c)) {
                usable[fi][c] = false;
                continue;
            }
            const auto t0 = Clock::now();
            usable[fi][c] = contenders[c].run(files[fi]);
            const double s = (Clock::now() - t0).count();
            repeats[fi][c] = std::clamp(int(0.002 / std::max(s, 1e-7)), 1, 20000);
        }

    std::vector<std::vector<std::vector<double>>> samples(files.size(), std::vector<std::vector<double>>(nc));
    for (int r = 0; r < runs; ++r)
        for (size_t fi = 0; fi < files.size(); ++fi)
            for (size_t k = 0; k < nc; ++k) {
                const size_t c = (k + size_t(r)) % nc;  // rotate the order between runs
                if (!usable[fi][c]) continue;
                const int n = repeats[fi][c];
                const auto t0 = Clock::now();
                for (int i = 0; i < n; ++i) contenders[c].run(files[fi]);
                samples[fi][c].push_back((Clock::now() - t0).count() / n);
            }
    libdeflate_free_decompressor(ld);

    std::printf("%-30s %11s", "file", "size");
    for (const auto& c : contenders) std::printf(" %12s", c.name + (c.inflate ? 8 : 4));
    std::printf("\n%-30s %11s", "", "");
    for (const auto& c : contenders) std::printf(" %12s", c.inflate ? "inflate MB/s" : "png MB/s");
    std::printf("\n");
    const size_t ownInflate = 0, ownPng = 4;
    for (size_t fi = 0; fi < files.size(); ++fi) {
        const CorpusFile& f = files[fi];
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", f.width, f.height);
        std::printf("%-30.30s %11s", f.name.c_str(), size);
        for (size_t c = 0; c < nc; ++c) {
            if (samples[fi][c].empty()) {
                std::printf(" %12s", f.streamOnly && !contenders[c].inflate ? "-" : "fails");
                continue;
            }
            const double t = Median(samples[fi][c]);
            const double bytes = contenders[c].inflate ? double(f.expected) : double(f.width) * f.height * 4;
            std::printf(" %12.1f", bytes / t / 1e6);
        }
        std::printf("\n");
    }
    // Paired: in each run, the peer's time over the files both read against
    // ours in that run; the median of these ratios over the runs.
    const auto ratio = [&](size_t c, const std::function<bool(const CorpusFile&)>& in) {
        const size_t own = contenders[c].inflate ? ownInflate : ownPng;
        std::vector<double> ratios;
        for (int r = 0; r < runs; ++r) {
            double peer = 0, ours = 0;
            for (size_t fi = 0; fi < files.size(); ++fi) {
                if (!in(files[fi]) || samples[fi][c].empty() || samples[fi][own].empty()) continue;
                peer += samples[fi][c][size_t(r)];
                ours += samples[fi][own][size_t(r)];
            }
            if (ours > 0) ratios.push_back(peer / ours);
        }
        return ratios.empty() ? 0.0 : Median(ratios);
    };
    const auto indexOf = [&](const char* name) {
        for (size_t c = 0; c < nc; ++c)
            if (std::strcmp(contenders[c].name, name) == 0) return c;
        return nc;
    };
    // One summary line per kind: the peers present in this build, each as
    // own/PEER.
    const auto line = [&](const char* label, const char* kind, std::initializer_list<const char*> peers,
                          const std::function<bool(const CorpusFile&)>& in) {
        std::string text;
        for (const char* peer : peers) {
            const size_t c = indexOf((std::string(kind) + " " + peer).c_str());
            if (c == nc) continue;
            char part[64];
            std::snprintf(part, sizeof part, "%sown/%s=%.2f", text.empty() ? "" : " ", peer, ratio(c, in));
            text += part;
        }
        if (!text.empty()) std::printf("%s%s: %s\n", label, kind, text.c_str());
    };
    const auto inflateLine = [&](const char* label, const std::function<bool(const CorpusFile&)>& in) {
        line(label, "inflate", {"zlib", "libdeflate", "isal", "zlib-ng"}, in);
    };
    const auto pngLines = [&](const char* label, const std::function<bool(const CorpusFile&)>& in) {
        line(label, "png", {"libpng", "spng", "stb"}, in);
        // Wuffs with its checks on (as ours always are) and off.
        line(label, "png", {"wuffs", "wuffs-nocheck"}, in);
    };
    const auto all = [](const CorpusFile&) { return true; };
    inflateLine("", all);
    pngLines("", all);
    // The parts of the default corpus on their own.
    const auto streams = [](const CorpusFile& f) { return f.streamOnly; };
    const auto large = [](const CorpusFile& f) { return !f.streamOnly && int64_t(f.width) * f.height >= 1000000; };
    const auto small = [](const CorpusFile& f) { return !f.streamOnly && int64_t(f.width) * f.height <= 4096; };
    const auto count = [&](const std::function<bool(const CorpusFile&)>& in) {
        return std::count_if(files.begin(), files.end(), in);
    };
    const auto part = [&](const char* label, const std::function<bool(const CorpusFile&)>& in, bool png) {
        if (count(in) == 0 || count(in) == std::ptrdiff_t(files.size())) return;
        inflateLine(label, in);
        if (png) pngLines(label, in);
    };
    part("  generic streams: ", streams, false);
    part("  large images: ", large, true);
    part("  small images (64x64 or less): ", small, true);
    return 0;
}
