// The POSIX half of QuotationFile: a file descriptor read front to back.
#include "QuotationFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veltrano {

bool QuotationFile::OpenFile(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor from leaking into a program started through exec while the
    // file is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A folder opens here but not on Windows, and reading it only fails.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    file_ = fd;
    return true;
}

void QuotationFile::CloseFile() { ::close(static_cast<int>(file_)); }

// A read that a signal interrupts before any byte has arrived fails with EINTR and is tried again.
// Fewer bytes than `want` count as success, and ReadBlock goes on until 0 bytes mark the end.
bool QuotationFile::ReadFromFile(std::uint8_t* to, std::size_t want, std::size_t& got) {
    for (;;) {
        const ssize_t read = ::read(static_cast<int>(file_), to, want);
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

bool QuotationFile::ReadFromFileAt(std::uint64_t offset, std::uint8_t* to, std::size_t want, std::size_t& got) {
    for (;;) {
        const ssize_t read = ::pread(static_cast<int>(file_), to, want, static_cast<off_t>(offset));
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

// Asks the open descriptor, not the path, so the stamp describes the file being read even if
// another has since taken its name.
bool QuotationFile::Stamp(FileStamp& stamp) const {
    struct stat status {};
    if (file_ == kNoFile || ::fstat(static_cast<int>(file_), &status) != 0) return false;
    stamp.volume = static_cast<std::uint64_t>(status.st_dev);
    stamp.index = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005. Widening before the
    // multiplication keeps a narrower time type from overflowing.
    stamp.lastWrite = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.change = std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return true;
}

}  // namespace veltrano
