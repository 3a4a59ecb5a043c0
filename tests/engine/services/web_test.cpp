// The web GET against real local servers: a page that answers, a port where
// nothing listens, and a listener that never answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/services/web.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

// A port the kernel picks, bound and listening but never accepted from.
struct SilentListener {
    int fd = -1;
    int port = 0;
    SilentListener() {
        // `a` is zeroed, so sin_port stays 0 and bind lets the kernel choose a port; getsockname
        // then reads back which one. Because the socket listens, the kernel completes a client's
        // connection without any accept call, so the client connects and then waits for an answer
        // that never comes.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd); }
};

int free_port() {
    // The port is copied into the return value before the destructor of `l` closes the socket.
    SilentListener l;
    return l.port;  // closed again at once: nothing listens there now
}

// python3 -m http.server on 127.0.0.1 serving a folder with one page.
struct PageServer {
    pid_t pid = -1;
    int port = 0;
    std::filesystem::path dir;
    PageServer() {
        // The process id in the name keeps test processes running side by side out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("talmesa-web-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the page is fully written
        // before the server starts.
        std::ofstream(dir / "ping.txt") << "pong";
        port = free_port();
        const std::string port_text = std::to_string(port);
        pid = ::fork();
        // Only the child enters this branch. execlp returns only if it fails, and _exit then ends
        // the child without running the destructors and exit handlers it inherited from the test
        // process.
        if (pid == 0) {
            ::execlp("python3", "python3", "-m", "http.server", port_text.c_str(), "--bind", "127.0.0.1", "--directory",
                     dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it accepts a connection.
        for (int i = 0; i < 100; ++i) {
            // Each attempt uses a fresh socket, since one whose connect failed can't be relied on
            // for another try. 100 attempts with 50 ms pauses give python about 5 seconds to
            // start.
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Waiting after the signal reaps the child and makes sure the server has gone before its
    // folder is deleted.
    ~PageServer() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(dir);
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// Steps frames until the reply arrives (or a generous real-time limit).
WebResult await(testing::Harness& h, Pending<WebResult> p) {
    // The limit is in real time because the network does not follow the harness's frame time.
    // Stepping lets the engine deliver the reply, and the short sleep keeps the loop from spinning
    // while the transfer runs.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!p.ready() && std::chrono::steady_clock::now() < give_up) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(p.ready()) << "no reply delivered";
    // After a timeout an empty WebResult is returned, so value() is not called on a reply that
    // never came. The caller's own checks then run against default values.
    return p.ready() ? p.value() : WebResult{};
}

TEST(ServicesWeb, GetsAPageAndReportsMissingOnes) {
    PageServer server;
    testing::Harness h;
    h.load_fixture([](Scene&) {});
    CurlWebClient web(h.engine(), 2.0);
    const WebResult ok = await(h, web.get(server.url("/ping.txt")));
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "pong");
    // The server did answer here, so this is a failure by status: `ok` is false, but the 404 is
    // still passed on.
    const WebResult missing = await(h, web.get(server.url("/nothing-here")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
}

TEST(ServicesWeb, NothingListeningAndNoAnswerAreFailures) {
    testing::Harness h;
    h.load_fixture([](Scene&) {});
    CurlWebClient web(h.engine(), 1.0);
    const WebResult refused = await(h, web.get("http://127.0.0.1:" + std::to_string(free_port()) + "/"));
    EXPECT_FALSE(refused.ok);
    // 7 is libcurl's own code for a failed connection, so this is told apart from an HTTP error
    // status.
    EXPECT_EQ(refused.transport_code, 7) << refused.error;  // couldn't connect

    // Has to stay in scope until await returns: closing the socket earlier would turn the wait
    // into a connection error.
    SilentListener silent;
    const WebResult timed_out = await(h, web.get("http://127.0.0.1:" + std::to_string(silent.port) + "/"));
    EXPECT_FALSE(timed_out.ok);
    EXPECT_EQ(timed_out.transport_code, 28) << timed_out.error;  // timed out
}

// Quitting while a check waits on a server that never answers must not sit
// out the request's timeout: the client going away cuts the request off.
TEST(ServicesWeb, AClientGoingAwayCutsOffWhatIsStillWaiting) {
    SilentListener silent;
    testing::Harness h;
    h.load_fixture([](Scene&) {});
    std::optional<Pending<WebResult>> pending;
    {
        CurlWebClient web(h.engine(), 120.0);
        pending = web.get("http://127.0.0.1:" + std::to_string(silent.port) + "/");
    }
    const WebResult cut = await(h, *pending);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.transport_code, 42) << cut.error;  // aborted, not timed out (28)
}

TEST(ServicesWeb, FinishedRequestsLeaveNoThreadsBehind) {
    testing::Harness h;
    h.load_fixture([](Scene&) {});
    CurlWebClient web(h.engine(), 1.0);
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(free_port()) + "/";
    for (int i = 0; i < 5; ++i) {
        await(h, web.get(nowhere));
        // A delivered reply can come a moment before its thread is done with it.
        while (web.in_flight() > 0) std::this_thread::yield();
    }
    EXPECT_LE(web.worker_threads(), 1u) << "finished requests keep their threads";
    await(h, web.get(nowhere));
    while (web.in_flight() > 0) std::this_thread::yield();
    EXPECT_EQ(web.worker_threads(), 1u) << "the last request's thread, joined at the next";
}

bool curl_is_mapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

// libcurl and what hangs from it cost every start several milliseconds to
// load; a game that never asks the web must not pay for it. Looked at in a
// process of its own (the test's body run again in a fresh copy of this
// binary): once any earlier test here has made a request, the library stays
// mapped for the rest of the process.
TEST(ServicesWeb, TheWebLibraryIsLoadedByTheFirstRequestNotAtStart) {
    struct FreshProcess {
        std::string old = GTEST_FLAG_GET(death_test_style);
        FreshProcess() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
        ~FreshProcess() { GTEST_FLAG_SET(death_test_style, old); }
    } fresh;
    EXPECT_EXIT(
        {
            testing::Harness h;
            h.load_fixture([](Scene&) {});
            CurlWebClient web(h.engine(), 1.0);
            if (curl_is_mapped()) {
                std::fputs("libcurl was mapped before the first request\n", stderr);
                std::_Exit(1);
            }
            const WebResult refused = await(h, web.get("http://127.0.0.1:" + std::to_string(free_port()) + "/"));
            if (refused.transport_code != 7) {  // a real transfer was tried
                std::fprintf(stderr, "transport code %d: %s\n", refused.transport_code, refused.error.c_str());
                std::_Exit(2);
            }
            if (!curl_is_mapped()) {
                std::fputs("libcurl was not mapped after a request\n", stderr);
                std::_Exit(3);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ServicesWeb, OnlyWebAddressesAreFetched) {
    testing::Harness h;
    h.load_fixture([](Scene&) {});
    CurlWebClient web(h.engine(), 1.0);
    // A file that exists on ordinary Unix systems, so the empty body shows that the scheme was
    // refused, not that there was nothing to read.
    const WebResult file = await(h, web.get("file:///etc/passwd"));
    EXPECT_FALSE(file.ok);
    EXPECT_TRUE(file.body.empty());
}

TEST(ServicesWeb, ReplyResumesAWaitingRoutineOnTheMainThread) {
    // Both variables are declared before the harness and so outlive it, because the coroutine
    // writes to them through references.
    bool done = false;
    std::thread::id resumed_on;
    testing::Harness h;
    class Asker : public Component {
    public:
        // A coroutine's reference parameters are kept as references in its frame, so `web`, `done`
        // and `on` must stay alive until it has resumed and finished.
        Routine ask(WebClient& web, bool& done, std::thread::id& on) {
            WebResult r = co_await web.get("http://example.invalid/");
            on = std::this_thread::get_id();
            // Becomes true only for a failed reply. The test queues nothing on the scripted
            // client, so the request comes back with `ok` false.
            done = !r.ok;
        }
    };
    h.load_fixture([](Scene& s) { s.create_object("a").add_component<Asker>(); });
    ScriptedWebClient web(h.engine());
    auto& a = *h.get("a").get_component<Asker>();
    a.start_routine(a.ask(web, done, resumed_on));
    EXPECT_FALSE(done) << "a reply never arrives in the same frame";
    h.step(2);
    EXPECT_TRUE(done);
    EXPECT_EQ(resumed_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace talmesa
