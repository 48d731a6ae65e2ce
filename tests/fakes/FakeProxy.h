#pragma once
// A loopback HTTP proxy for tests that lets nothing through: every request it gets, a CONNECT for a tunnel
// included, is answered with the one answer it was given, and its request line is recorded.
#include <memory>
#include <string>
#include <vector>

namespace fakes {

class FakeProxy {
public:
    // The whole answer as it goes out: status line, headers and body.
    explicit FakeProxy(std::string resposta);
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    int Port() const { return port_; }
    // "CONNECT host:port HTTP/1.1", "GET http://host/path HTTP/1.1", ... in the order they came.
    std::vector<std::string> Requests() const;

    // A 407 of a proxy that asks for Basic authentication, with an HTML page.
    static std::string Resposta407(const std::string& pagina);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

} // namespace fakes
