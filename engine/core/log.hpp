#pragma once
// The diagnostic log: plain lines, no levels. Every line goes to stderr and,
// once a file is opened, to that file as well. Tests read the lines back.
// The file stays small: past kMaxFileBytes it becomes "<name>.1" (replacing
// the one before) and a new file starts.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talmesa {

class Log {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends to `path` (creating its folder); returns false and says so on
    // stderr when the file cannot be opened, and the log goes on without it.
    bool open_file(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxFileBytes);

    void line(std::string_view text);

    // Quiet logs (tests) keep their lines but do not print them.
    void set_echo(bool echo) { echo_ = echo; }

    // The kept lines (the latest few thousand), oldest first. Made when asked
    // for; valid until the next line.
    const std::vector<std::string>& lines() const;
    bool contains(std::string_view text) const;
    void clear();

private:
    std::string_view kept(std::size_t i) const;
    void make_room(std::size_t bytes);

    void write_to_file(std::string_view text);
    void start_new_file();

    int fd_ = -1;
    std::filesystem::path path_;
    std::uintmax_t file_bytes_ = 0;
    std::uintmax_t max_file_bytes_ = kMaxFileBytes;
    bool echo_ = true;
    // The kept lines' text back to back in storage set aside at the first
    // line, so logging allocates nothing after that.
    std::string text_;
    std::vector<std::size_t> ends_;  // where each kept line ends in text_
    mutable std::vector<std::string> lines_;
    mutable bool lines_stale_ = false;
};

}  // namespace talmesa
