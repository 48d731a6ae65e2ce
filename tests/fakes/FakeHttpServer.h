#pragma once
// A loopback HTTP server for tests: listens on 127.0.0.1 at a free port, records every request it gets and
// answers each with what the test's handler returns (by default 200 with an empty body).
#include "platform/http.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

struct RecordedRequest {
    std::string method;
    std::string path;                               // without the query
    std::string target;                             // path and query as received
    std::multimap<std::string, std::string> params; // query and form fields, decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // First header of that name (without case); "" when missing.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    std::string Param(const std::string& name) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    bool gzip = false; // the body goes out gzip-compressed with Content-Encoding: gzip
    int delayMs = 0;   // wait before answering
};

class FakeHttpServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;
    explicit FakeHttpServer(Handler handler = {});
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" (no trailing slash).
    std::string Url() const;
    void SetHandler(Handler handler);
    // Answers the next requests with these replies in turn, the last one repeated.
    void ReplyWith(std::vector<Reply> replies);
    std::vector<RecordedRequest> Requests() const;
    size_t Count() const;
    RecordedRequest Last() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// A GET request of the url, with a timeout.
http::Request Get(const std::string& url, int timeoutMs = 5000);

// gzip of a text (the form the server sends for Reply::gzip).
std::string Gzip(const std::string& data);
// A small gzip member (really deflated) that inflates to n zero bytes, made without holding them.
std::string GzipZeros(size_t n);

} // namespace fakes
