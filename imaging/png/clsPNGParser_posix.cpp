// The POSIX half of clsPNGParser: a file read whole with the standard
// library, and no platform encoder to write PNG with.
#include <fstream>
#include <iterator>

#include "clsPNGParser.h"

namespace imaging {

bool clsPNGParser::LoadFile(const std::filesystem::path& filename, HostImage& image) {
    state_.transparentKey = -1;
    outcome_ = PngOutcome::NotPng;
    reason_.clear();
    std::ifstream in(filename, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Shorter files cannot hold a picture our own decoder would finish; on
    // Windows only the platform decoder may take them, and here there is none.
    if (in.bad() || bytes.size() < 56) return false;
    return LoadStream(bytes, image, 0, int64_t(bytes.size()));
}

bool clsPNGParser::SaveTo(const std::filesystem::path&, std::vector<uint8_t>&, const HostImage&) { return false; }

}  // namespace imaging
