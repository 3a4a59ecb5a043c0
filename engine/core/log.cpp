#include "engine/core/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace talmesa {

namespace {
// A long run writes many lines; the copy kept for tests is bounded.
constexpr std::size_t kKeptLines = 4096;
constexpr std::size_t kKeptBytes = 128 * 1024;
}  // namespace

Log::~Log() {
    if (fd_ >= 0) ::close(fd_);
}

bool Log::open_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "log file %s could not be opened\n", path.c_str());
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    path_ = path;
    max_file_bytes_ = max_bytes;
    struct stat st {};
    file_bytes_ = ::fstat(fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return true;
}

// The current file becomes the one old file kept, and an empty one takes its place.
void Log::start_new_file() {
    ::close(fd_);
    std::error_code ec;
    std::filesystem::rename(path_, path_.string() + ".1", ec);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Where the rename failed the file is cut short instead, so it stays bounded.
    if (fd_ >= 0 && ec) static_cast<void>(::ftruncate(fd_, 0));
    file_bytes_ = 0;
}

void Log::write_to_file(std::string_view text) {
    const std::uintmax_t bytes = text.size() + 1;
    if (file_bytes_ > 0 && file_bytes_ + bytes > max_file_bytes_) start_new_file();
    if (fd_ < 0) return;
    // The line and its end in one write, so lines of two copies of the game never mix.
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\n"), 1}};
    const ssize_t written = ::writev(fd_, parts, 2);
    // A full disk takes nothing (or part of a line); what did land still counts.
    if (written > 0) file_bytes_ += static_cast<std::uintmax_t>(written);
}

void Log::line(std::string_view text) {
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (fd_ >= 0) write_to_file(text);
    if (text_.capacity() < kKeptBytes) {
        text_.reserve(kKeptBytes);
        ends_.reserve(kKeptLines);
    }
    text = text.substr(0, kKeptBytes);
    make_room(text.size());
    text_.append(text);
    ends_.push_back(text_.size());
    lines_stale_ = true;
}

// The oldest half of the lines go (more if the text still would not fit),
// moved out in place: the storage stays.
void Log::make_room(std::size_t bytes) {
    if (ends_.size() < kKeptLines && text_.size() + bytes <= kKeptBytes) return;
    // With 4096 short lines kept, drop is 2048 and cut is the end of the 2048th line.
    std::size_t drop = std::max<std::size_t>(1, ends_.size() / 2);
    while (drop < ends_.size() && text_.size() - ends_[drop - 1] + bytes > kKeptBytes) ++drop;
    drop = std::min(drop, ends_.size());
    const std::size_t cut = drop > 0 ? ends_[drop - 1] : 0;
    text_.erase(0, cut);
    ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(drop));
    for (std::size_t& e : ends_) e -= cut;
}

std::string_view Log::kept(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

const std::vector<std::string>& Log::lines() const {
    if (lines_stale_ || lines_.size() != ends_.size()) {
        lines_.clear();
        for (std::size_t i = 0; i < ends_.size(); ++i) lines_.emplace_back(kept(i));
        lines_stale_ = false;
    }
    return lines_;
}

bool Log::contains(std::string_view text) const {
    for (std::size_t i = 0; i < ends_.size(); ++i)
        if (kept(i).find(text) != std::string_view::npos) return true;
    return false;
}

void Log::clear() {
    text_.clear();
    ends_.clear();
    lines_.clear();
    lines_stale_ = false;
}

}  // namespace talmesa
