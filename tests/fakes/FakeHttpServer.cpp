/*
 * Runs an httplib server on a thread of its own and answers requests from a script or a handler,
 * recording each one first. The constructor sends the routed methods to Impl::Handle, which works
 * on the server's threads while the test thread calls SetHandler, ReplyWith, Requests, Count and
 * Last; one mutex guards what they share. A script that is not empty takes precedence over the
 * handler. Two helpers build gzip data, one from stored blocks and one through zlib.
 */
#include "tests/fakes/FakeHttpServer.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace fakes {

namespace {
// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (SameText(n, name)) return v;
    return "";
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (SameText(n, name)) return true;
    return false;
}

std::string RecordedRequest::Param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? "" : it->second;
}

struct FakeHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    // Guards handler, script, scriptPos and requests.
    mutable std::mutex mutex;
    Handler handler;
    std::vector<Reply> script;
    size_t scriptPos = 0;
    std::vector<RecordedRequest> requests;

    void Handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.body = req.body;
        for (const auto& [k, v] : req.params)
            r.params.emplace(k, v);
        for (const auto& [k, v] : req.headers)
            r.headers.emplace_back(k, v);
        // The handler is copied under the lock but called after its release, so it may itself use
        // SetHandler or Count without a deadlock.
        Handler h;
        Reply reply;
        bool scripted = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the delay and the answer, so a request whose client gave up waiting
            // is still counted.
            requests.push_back(r);
            if (!script.empty()) {
                // The index stops at the last reply: with two replies the positions 0, 1, 2, 3
                // give 0, 1, 1, 1.
                reply = script[std::min(scriptPos, script.size() - 1)];
                ++scriptPos;
                scripted = true;
            } else {
                h = handler;
            }
        }
        // With neither script nor handler, the default Reply goes out.
        if (!scripted && h) reply = h(r);
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers)
            res.set_header(k, v);
        if (reply.gzip) {
            // A content type that the server library does not compress again by itself.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(reply.body), "application/octet-stream");
        } else {
            res.set_content(reply.body, reply.contentType);
        }
    }
};

FakeHttpServer::FakeHttpServer(Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    auto route = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    impl_->server.Get(".*", route);
    impl_->server.Post(".*", route);
    impl_->server.Put(".*", route);
    impl_->server.Delete(".*", route);
    impl_->server.Patch(".*", route);
    // Binding comes before the thread starts, so Url() already knows the port when the constructor
    // returns.
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake server: no free port");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Waits until the loop runs, for at most 200 * 5 ms = 1 s.
    for (int i = 0; i < 200 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

FakeHttpServer::~FakeHttpServer() {
    // stop() makes listen_after_bind return; joining before Impl is destroyed keeps the thread
    // from using freed members.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakeHttpServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeHttpServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

void FakeHttpServer::ReplyWith(std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The script starts from its first reply again, while the requests recorded so far are kept.
    impl_->script = std::move(replies);
    impl_->scriptPos = 0;
}

std::vector<RecordedRequest> FakeHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

size_t FakeHttpServer::Count() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

// Returns a copy, as another request may make the vector grow once the lock is released.
RecordedRequest FakeHttpServer::Last() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->requests.empty()) throw std::runtime_error("fake server: no request received");
    return impl_->requests.back();
}

// A gzip member of stored (uncompressed) deflate blocks: enough for the client to have to inflate it.
http::Request Get(const std::string& url, int timeoutMs) {
    http::Request r;
    r.url = url;
    r.timeoutMs = timeoutMs;
    return r;
}

std::string Gzip(const std::string& data) {
    // Each entry is the checksum step for one byte value, worked out bit by bit, so the loop below
    // needs one lookup per byte.
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : data)
        crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    // Appends the low bytes first: 0x1234 in 2 bytes becomes 34 12.
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The length is given because the header contains zero bytes, which would end a plain C
    // string.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    size_t pos = 0;
    // A stored block holds at most 65535 bytes: 70000 bytes give a block of 65535 marked 0 and a
    // final one of 4465 marked 1. The test comes last so that empty data still yields its one
    // final block.
    do {
        size_t n = std::min<size_t>(65535, data.size() - pos);
        out += static_cast<char>(pos + n == data.size() ? 1 : 0);
        le(out, static_cast<uint32_t>(n), 2);
        // The length is repeated with its bits inverted, so 5 is followed by 0xFFFA.
        le(out, static_cast<uint32_t>(~n & 0xFFFF), 2);
        out.append(data, pos, n);
        pos += n;
    } while (pos < data.size());
    le(out, crc, 4);
    le(out, static_cast<uint32_t>(data.size()), 4);
    return out;
}

std::string GzipZeros(size_t n) {
    z_stream z{};
    // 15 + 16: a gzip wrapper around the deflate stream.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    static const std::string zeros(1 << 20, '\0');
    std::string out;
    char buf[1 << 16];
    size_t left = n;
    int flush = Z_NO_FLUSH;
    do {
        size_t chunk = std::min(left, zeros.size());
        // The same 1 MiB of zeros is fed again each round, so next_in must go back to its start.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(chunk);
        left -= chunk;
        // left is already reduced here, so the last chunk carries Z_FINISH. For 2.5 MiB the chunks
        // are 1, 1 and 0.5 MiB; for n = 0 the first, empty round finishes.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that deflate may have more to give, so it is called again
        // until some room remains.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

} // namespace fakes
