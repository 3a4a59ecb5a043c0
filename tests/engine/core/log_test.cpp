// The log file: lines as written, kept small over a long session, and a log
// that goes on (without its file) when the disk takes nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;

struct LogDir {
    fs::path path;
    LogDir() {
        std::string pattern = (fs::temp_directory_path() / "talmesa-log-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~LogDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CoreLog, LinesReachTheFileAfterWhatWasThere) {
    LogDir dir;
    const fs::path file = dir.path / "talmesa.log";
    std::ofstream(file) << "an earlier run\n";
    Log log;
    log.set_echo(false);
    ASSERT_TRUE(log.open_file(file));
    log.line("first");
    log.line("second");
    EXPECT_EQ(read_text(file), "an earlier run\nfirst\nsecond\n");
}

TEST(CoreLog, FileIsCutOverAtItsLimitKeepingOneOldFile) {
    LogDir dir;
    const fs::path file = dir.path / "talmesa.log";
    const std::string line(99, 'x');  // 100 bytes with its end
    Log log;
    log.set_echo(false);
    ASSERT_TRUE(log.open_file(file, 1000));
    // Three limits' worth: the file never passes the limit and one old file stays.
    for (int i = 0; i < 30; ++i) log.line(line.substr(0, 95) + std::to_string(1000 + i));
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(file.string() + ".1"), 1000u);
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
    const std::string now = read_text(file);
    EXPECT_NE(now.find("1029\n"), std::string::npos) << "the newest line is in the file";
    EXPECT_NE(read_text(file.string() + ".1").find("1019\n"), std::string::npos);
    EXPECT_EQ(now.find("1019"), std::string::npos);

    // A file already at its limit from an earlier run is cut over at the first line.
    Log later;
    later.set_echo(false);
    ASSERT_TRUE(later.open_file(file, fs::file_size(file)));
    later.line("next run");
    EXPECT_EQ(read_text(file), "next run\n");
    EXPECT_EQ(Log::kMaxFileBytes, 1024u * 1024u);
}

TEST(CoreLog, FullDiskLosesFileLinesOnlyAndTheLogGoesOn) {
    LogDir dir;
    if (::mount("talmesa-log-test", dir.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs failed: " << std::strerror(errno);
    const fs::path file = dir.path / "talmesa.log";
    {
        Log log;
        log.set_echo(false);
        ASSERT_TRUE(log.open_file(file));
        const std::string line(1000, 'y');
        for (int i = 0; i < 200; ++i) log.line(line);  // three times the disk
        log.line("still logging");
        EXPECT_TRUE(log.contains("still logging"));
        EXPECT_LE(fs::file_size(file), 64u * 1024u);
    }
    ::umount2(dir.path.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace talmesa
