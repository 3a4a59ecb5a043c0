#pragma once
// A web GET for small pages (the connectivity test). The request runs off the
// main thread; its result comes back on the main thread, where a routine
// awaiting it resumes.
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/routine.hpp"

namespace talmesa {

class Engine;

struct WebResult {
    bool ok = false;        // transfer done and an HTTP status below 400
    long status = 0;        // HTTP status, 0 when nothing came back
    int transport_code = 0; // libcurl's code, 0 on success
    std::string error;      // what went wrong, for the log
    std::string body;
};

class WebClient {
public:
    virtual ~WebClient() = default;
    virtual Pending<WebResult> get(std::string url) = 0;
};

class CurlWebClient final : public WebClient {
public:
    static constexpr double kTimeoutSeconds = 5.0;
    static constexpr std::size_t kMaxBody = 1 << 20;  // a ping needs no more

    // Results are posted to `engine` for its next frame; `engine` outlives the client.
    explicit CurlWebClient(Engine& engine, double timeout_seconds = kTimeoutSeconds);
    // Ends the requests still in flight (their replies say they were cut off)
    // and waits for their threads.
    ~CurlWebClient() override;

    Pending<WebResult> get(std::string url) override;
    std::size_t in_flight() const { return in_flight_.load(); }
    // Threads not joined yet: those in flight, and finished ones until the next get.
    std::size_t worker_threads() const { return workers_.size(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    Engine& engine_;
    double timeout_;
    std::vector<Worker> workers_;
    std::atomic<std::size_t> in_flight_{0};
    std::atomic<bool> closing_{false};
};

// For tests: replies queued in advance, delivered on the next frame.
class ScriptedWebClient final : public WebClient {
public:
    explicit ScriptedWebClient(Engine& engine) : engine_(engine) {}
    void queue_reply(WebResult result) { replies_.push_back(std::move(result)); }
    Pending<WebResult> get(std::string url) override;
    const std::vector<std::string>& requested() const { return requested_; }

private:
    Engine& engine_;
    std::deque<WebResult> replies_;
    std::vector<std::string> requested_;
};

}  // namespace talmesa
