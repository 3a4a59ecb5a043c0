#include "engine/services/web.hpp"

#include <dlfcn.h>

#include <mutex>

#include <curl/curl.h>

#include "engine/core/engine.hpp"

namespace talmesa {

namespace {

// libcurl and the two dozen libraries behind it (TLS, Kerberos, LDAP...)
// cost every start about 4 ms to map and bind, yet only a rating terminal's
// connection check uses them. They are loaded by the first request, on its
// worker thread.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    std::string error;  // why it is not there; empty when it is
};

template <typename F>
bool bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const Curl& curl_library() {
    static std::once_flag once;
    static Curl c;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            c.error = std::string("the web library could not be loaded: ") + (why ? why : "libcurl.so.4 not found");
            return;
        }
        if (!bind(lib, "curl_global_init", c.global_init) || !bind(lib, "curl_easy_init", c.easy_init) ||
            !bind(lib, "curl_easy_setopt", c.easy_setopt) || !bind(lib, "curl_easy_perform", c.easy_perform) ||
            !bind(lib, "curl_easy_getinfo", c.easy_getinfo) || !bind(lib, "curl_easy_cleanup", c.easy_cleanup) ||
            !bind(lib, "curl_easy_strerror", c.easy_strerror)) {
            c.error = "the web library lacks a function it should have";
            return;
        }
        if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "the web library could not start";
    });
    return c;
}

struct Transfer {
    std::string body;
    bool truncated = false;
};

// libcurl takes a return value other than the byte count as a failed write and aborts. truncated
// lets fetch tell this case from other failures. A body of exactly kMaxBody bytes still passes;
// the piece that would exceed it is dropped whole.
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

// Asked now and then while a transfer runs, waiting included: a client going
// away (the game quitting) ends its transfers instead of sitting out their timeouts.
int keep_going(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

WebResult fetch(const std::string& url, double timeout, const std::atomic<bool>& closing) {
    WebResult r;
    const Curl& lib = curl_library();
    if (!lib.error.empty()) {
        r.transport_code = static_cast<int>(CURLE_FAILED_INIT);
        r.error = lib.error;
        return r;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        r.error = "could not start a web request";
        return r;
    }
    Transfer t;
    const long ms = static_cast<long>(timeout * 1000.0);
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // we are on a worker thread
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "Talmesa");
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keep_going);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &closing);
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = lib.easy_perform(curl);
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    lib.easy_cleanup(curl);
    r.transport_code = static_cast<int>(code);
    if (code != CURLE_OK) {
        r.error = t.truncated ? "reply too large" : lib.easy_strerror(code);
    } else if (r.status >= 400) {
        r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.ok = true;
    }
    r.body = std::move(t.body);
    return r;
}
}  // namespace

CurlWebClient::CurlWebClient(Engine& engine, double timeout_seconds) : engine_(engine), timeout_(timeout_seconds) {}

CurlWebClient::~CurlWebClient() {
    closing_.store(true);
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
        WebResult result = fetch(url, timeout_, closing_);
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
    // An empty queue plays a failed connection, so a test must queue its successes.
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
