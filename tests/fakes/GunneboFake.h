#pragma once
// A Gunnebo hosted safe service on loopback: the login answers a token, the safe list and each safe's
// movements answer what the test set (JSON texts), or an error status. Unset movements answer an empty array.
#include "tests/fakes/FakeHttpServer.h"

#include <map>
#include <mutex>
#include <string>

namespace fakes {

class GunneboFake {
public:
    GunneboFake() {
        server_.SetHandler([this](const RecordedRequest& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (r.path == "/api/login")
                return Json(200, "{\"usuario\":{\"nome\":\"posto\",\"token\":\"" + token_ + "\"}}");
            if (r.path == "/api/cofre/listar/") return Json(200, cofres_);
            const std::string prefixo = "/api/cofre/depositos/";
            if (r.path.rfind(prefixo, 0) == 0) {
                std::string id = r.path.substr(prefixo.size());
                id = id.substr(0, id.find('/'));
                if (auto f = falhas_.find(id); f != falhas_.end())
                    return Json(f->second, "{\"erro\":\"cofre " + id + "\"}");
                auto m = movimentos_.find(id);
                return Json(200, m == movimentos_.end() ? "[]" : m->second);
            }
            return Json(404, "{\"erro\":\"rota\"}");
        });
    }
    std::string Url() const { return server_.Url(); }
    FakeHttpServer& Server() { return server_; }
    void Token(const std::string& t) {
        std::lock_guard<std::mutex> lock(mutex_);
        token_ = t;
    }
    // The safe list's answer, e.g. [{"id":"T1"}].
    void Cofres(const std::string& json) {
        std::lock_guard<std::mutex> lock(mutex_);
        cofres_ = json;
    }
    // One safe's movements' answer ("" answers an empty body).
    void Movimentos(const std::string& idCofre, const std::string& json) {
        std::lock_guard<std::mutex> lock(mutex_);
        movimentos_[idCofre] = json;
    }

    // One safe's movements answer this status (an error page); 0 ends it.
    void Falha(const std::string& idCofre, int status) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status == 0)
            falhas_.erase(idCofre);
        else
            falhas_[idCofre] = status;
    }

    static Reply Json(int status, std::string body) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }

private:
    std::mutex mutex_;
    std::string token_ = "tok-1";
    std::string cofres_ = "[]";
    std::map<std::string, std::string> movimentos_;
    std::map<std::string, int> falhas_;
    FakeHttpServer server_;
};

} // namespace fakes
