/*
 * Starts the game as a child process with a chosen environment and working directory, then polls
 * until it exits or its time runs out. Output goes to files that are read back once the child is
 * gone, so no pipe can fill up and block it. Only a failed start throws; exit codes, signals and
 * timeouts are reported in the result for the caller to judge.
 */
#include "tests/e2e/run_binary.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace talmesa::testing {

namespace {
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

// A variable set to an empty value counts as unset. Nothing is contacted, so true does not mean
// the display answers.
bool have_display() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

RunResult run_talmesa(const RunSettings& settings) {
    const std::string binary = TALMESA_BINARY;
    std::vector<std::string> argv_strings{binary};
    argv_strings.insert(argv_strings.end(), settings.args.begin(), settings.args.end());
    // Pointers are taken only once argv_strings is complete, because growing it could move the
    // strings. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The parent's environment with the asked changes.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Splits at the first '=', so A=b=c gives the name A and the value b=c.
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : settings.env) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto out_file = settings.work_dir / "stdout.txt";
    const auto err_file = settings.work_dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Relative paths in the arguments (screenshots, scripts) resolve in the work dir.
    const std::string cwd = settings.work_dir.string();
    // File actions run in the order added: the output files are opened before the directory
    // changes, so a relative work_dir is resolved only once for them. The binary is started after
    // the change, so its path should be absolute.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so rc is used here instead of errno.
    if (rc != 0) throw std::runtime_error("could not start " + binary + ": " + std::strerror(rc));

    RunResult result;
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + settings.limit;
    bool terminated = false;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // The flag limits this to one signal; the child then has until the deadline to finish.
        if (settings.terminate_after && !terminated && std::chrono::steady_clock::now() > started + *settings.terminate_after) {
            kill(pid, settings.terminate_signal);
            terminated = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait is short, and it reaps the child.
            waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After a timeout both fields keep their defaults, so the SIGKILL sent above is not mistaken
    // for a crash.
    if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (!result.timed_out && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = read_all(out_file);
    result.err = read_all(err_file);
    return result;
}

}  // namespace talmesa::testing
