#include "session/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace tavrin {

namespace {

// Closes the descriptor on every path out.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

SourceRead Failure(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

}  // namespace

SourceRead ReadSourceFile(const std::string& path) {
    if (path.empty()) return Failure("no file name");
    // The WebAssembly build under Node does not honour O_NONBLOCK, so there a
    // FIFO without a writer would block the open itself: the type is looked at
    // first, and again after the open.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        return Failure(S_ISDIR(before.st_mode) ? "is a folder" : "not a regular file");
    }
    // Non-blocking, so that opening a FIFO without a writer cannot hang; the
    // type check below refuses it before any read.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return Failure(std::strerror(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return Failure(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return Failure("is a folder");
    if (!S_ISREG(info.st_mode)) return Failure("not a regular file");

    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    // Read to the end rather than trusting the size: the file may grow while
    // it is read. One byte past the cap is enough to know it is too large.
    for (;;) {
        const std::size_t room = kMaxSourceBytes + 1 - bytes.size();
        const ssize_t n = ::read(file.Get(), chunk.data(), std::min(chunk.size(), room));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure(std::strerror(errno));
        }
        if (n == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
        if (bytes.size() > kMaxSourceBytes) return Failure(std::string(kSourceTooLarge));
    }
    return {std::move(bytes), {}};
}

}  // namespace tavrin
