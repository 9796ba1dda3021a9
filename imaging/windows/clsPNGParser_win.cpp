// Windows half of clsPNGParser: loading from a file, and the platform attempt
// through GDI+ that the image's loaders lend the parser. GDI+ always reads
// from a stream over bytes we hold and have checked, never a file by name:
// what it decodes is what was checked, and the file is opened once.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "GdiPlusSession.h"
#include "ImageSizeLimit.h"
#include "LibrarySwitches.h"
#include "MemoryStream.h"
#include "PictureLoaderBounds.h"
#include "PlatformDecoders.h"
#include "PngForPlatform.h"
#include "clsPNGParser.h"
#include "mdlParsers_win.h"

namespace imaging {
namespace {

namespace gp = Gdiplus;

constexpr gp::PixelFormat kFormat32bppARGB = 0x0026200A;
constexpr gp::PixelFormat kFormat32bppPARGB = 0x000E200B;

bool IsPng(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, kSignature);
}

// GDI+ draws the picture in `bytes` into the host. A PNG it gets only when
// its own copies and ours stay within the size limit (else our decoder
// runs), and without its text chunks.
bool LoadWithGdiPlus(std::span<const uint8_t> bytes, HostImage& host) {
    if (!Switches().gdiplusEnabled) return false;
    std::vector<uint8_t> withoutText;
    if (IsPng(bytes)) {
        if (!PlatformPngFitsTheLimit(bytes)) return false;
        withoutText = PngWithoutTextChunks(bytes);
        if (!withoutText.empty()) bytes = withoutText;
    }
    const GdiPlusSession session;
    if (!session.Started()) return false;
    const GdiPlusRoutines& api = session.Api();

    GdiPlusImage picture(session);
    const win::ComRef<IStream> stream = win::MemoryStreamOver(bytes);
    if (!stream || api.loadFromStream(stream.Get(), picture.Out()) != gp::Ok || !picture.Get()) return false;

    gp::RectF bounds;
    gp::Unit unit = gp::UnitPixel;
    if (api.getBounds(picture.Get(), &bounds, &unit) != gp::Ok) {
        host.DestroyDIB();
        return false;
    }
    const double w = std::nearbyint(bounds.Width), h = std::nearbyint(bounds.Height);
    if (!(w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX) || !host.InitializeDIB(int32_t(w), int32_t(h))) {
        host.DestroyDIB();
        return false;
    }
    const int32_t width = host.Width(), height = host.Height();
    // GDI+ draws into a premultiplied 32-bit bitmap laid over the host's own
    // pixel memory; the negative stride turns its top-down rows into our
    // bottom-up ones. This works for any host, DIB section or not.
    const int32_t stride = width * 4;
    GdiPlusImage target(session);
    gp::GpGraphics* graphics = nullptr;
    if (api.createFromScan0(width, height, -stride, kFormat32bppPARGB,
                            host.BitsPointer() + size_t(height - 1) * size_t(stride), target.OutBitmap()) != gp::Ok ||
        api.graphicsOf(target.Get(), &graphics) != gp::Ok) {
        host.DestroyDIB();
        return false;
    }
    api.drawRectRect(graphics, picture.Get(), 0, 0, width, height, int32_t(bounds.X), int32_t(bounds.Y), width, height,
                     gp::UnitPixel, nullptr, nullptr, nullptr);
    api.deleteGraphics(graphics);

    gp::PixelFormat format = 0;
    api.getPixelFormat(picture.Get(), &format);
    host.SetAlpha(format == kFormat32bppARGB || format == kFormat32bppPARGB);
    host.SetImageType(ImageTypePNG);
    return true;
}

}  // namespace

void LendPlatformDecoders(clsPNGParser& parser) { parser.SetPlatformAttempt(LoadWithGdiPlus); }

void LendPlatformDecoders(clsICOparser& parser) { parser.SetPlatformPngAttempt(LoadWithGdiPlus); }

bool clsPNGParser::LoadFile(const std::filesystem::path& path, HostImage& image) {
    state_.transparentKey = -1;
    outcome_ = PngOutcome::NotPng;
    reason_.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.native(), bytes)) return false;
    // Files under 56 bytes are not tested for the signature (and cannot hold
    // a picture our own decoder would finish); only GDI+ may take them, as
    // any format it reads whose pictures are bounded by their data.
    if (bytes.size() < 56) {
        const bool platformMayTry =
            IsPNGSignature(bytes) ? PlatformMayTry(bytes) : JudgeForPictureLoader(bytes).Allowed();
        if (!platformMayTry || !LoadWithGdiPlus(bytes, image)) return false;
        outcome_ = PngOutcome::LoadedByPlatform;
        return true;
    }
    LendPlatformDecoders(*this);
    return LoadStream(bytes, image, 0, int64_t(bytes.size()));
}

}  // namespace imaging
