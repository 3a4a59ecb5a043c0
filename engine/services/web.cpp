#include "engine/services/web.hpp"

#include <mutex>

#include <curl/curl.h>

#include "engine/core/engine.hpp"

namespace talmesa {

namespace {
std::once_flag g_curl_init;

struct Transfer {
    std::string body;
    bool truncated = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > CurlWebClient::kMaxBody) {
        t->truncated = true;
        return 0;  // stops the transfer
    }
    t->body.append(data, n);
    return n;
}

WebResult fetch(const std::string& url, double timeout) {
    WebResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "could not start a web request";
        return r;
    }
    Transfer t;
    const long ms = static_cast<long>(timeout * 1000.0);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // we are on a worker thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Talmesa");
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    r.transport_code = static_cast<int>(code);
    if (code != CURLE_OK) {
        r.error = t.truncated ? "reply too large" : curl_easy_strerror(code);
    } else if (r.status >= 400) {
        r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.ok = true;
    }
    r.body = std::move(t.body);
    return r;
}
}  // namespace

CurlWebClient::CurlWebClient(Engine& engine, double timeout_seconds) : engine_(engine), timeout_(timeout_seconds) {
    std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlWebClient::~CurlWebClient() {
    for (Worker& w : workers_)
        if (w.thread.joinable()) w.thread.join();
}

Pending<WebResult> CurlWebClient::get(std::string url) {
    Pending<WebResult> pending;
    // Finished workers are joined here (at once: they only have to return), so
    // the list holds no more than the requests still running.
    std::erase_if(workers_, [](Worker& w) {
        if (!w.finished->load()) return false;
        w.thread.join();
        return true;
    });
    ++in_flight_;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, pending, finished, url = std::move(url)]() mutable {
        WebResult result = fetch(url, timeout_);
        engine_.post_to_main([pending, result = std::move(result)]() mutable { pending.deliver(std::move(result)); });
        finished->store(true);
        --in_flight_;
    });
    workers_.push_back({std::move(thread), std::move(finished)});
    return pending;
}

Pending<WebResult> ScriptedWebClient::get(std::string url) {
    requested_.push_back(url);
    Pending<WebResult> pending;
    WebResult reply;
    if (replies_.empty()) {
        reply.transport_code = 7;
        reply.error = "Couldn't connect to server";
    } else {
        reply = std::move(replies_.front());
        replies_.pop_front();
    }
    engine_.post_to_main([pending, reply = std::move(reply)]() mutable { pending.deliver(std::move(reply)); });
    return pending;
}

}  // namespace talmesa
