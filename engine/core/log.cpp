/*
 * Writes diagnostic lines out at once and keeps a bounded copy in memory for reading back. The
 * copy is one text buffer plus a list of where each line ends, and the oldest lines make way when
 * the line or byte limit is reached. Reading cuts views out of the buffer by those ends; a list of
 * strings is built only when lines() finds its last one stale.
 */
#include "engine/core/log.hpp"

#include <algorithm>

namespace talmesa {

namespace {
// A long run writes many lines; the copy kept for tests is bounded.
constexpr std::size_t kKeptLines = 4096;
constexpr std::size_t kKeptBytes = 128 * 1024;
}  // namespace

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::open_file(const std::filesystem::path& path) {
    // The folder error is not checked: a bare file name has no parent folder, and a folder that
    // could not be made shows when the open fails.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        std::fprintf(stderr, "log file %s could not be opened\n", path.c_str());
        return false;
    }
    // Closed only now, so a failed open leaves the earlier file in use.
    if (file_) std::fclose(file_);
    file_ = f;
    return true;
}

void Log::line(std::string_view text) {
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    if (text_.capacity() < kKeptBytes) {
        text_.reserve(kKeptBytes);
        ends_.reserve(kKeptLines);
    }
    // Only the kept copy is cut; stderr and the file got the full text.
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
