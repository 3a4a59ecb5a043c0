#include "engine/core/log.hpp"

#include <algorithm>

namespace talmesa {

namespace {
// A long run writes many lines; the copy kept for tests is bounded.
constexpr std::size_t kKeptLines = 4096;
}  // namespace

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::open_file(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        std::fprintf(stderr, "log file %s could not be opened\n", path.c_str());
        return false;
    }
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
    if (lines_.size() >= kKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kKeptLines / 2);
    lines_.emplace_back(text);
}

bool Log::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace talmesa
