#pragma once
// The diagnostic log: plain lines, no levels. Every line goes to stderr and,
// once a file is opened, to that file as well. Tests read the lines back.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talmesa {

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends to `path` (creating its folder); returns false and says so on
    // stderr when the file cannot be opened, and the log goes on without it.
    bool open_file(const std::filesystem::path& path);

    void line(std::string_view text);

    // Quiet logs (tests) keep their lines but do not print them.
    void set_echo(bool echo) { echo_ = echo; }

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::FILE* file_ = nullptr;
    bool echo_ = true;
    std::vector<std::string> lines_;
};

}  // namespace talmesa
