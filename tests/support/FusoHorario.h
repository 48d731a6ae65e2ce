#pragma once
// The process's time zone set to another one while the object lives (TZ and tzset), then given back.
#include <cstdlib>
#include <ctime>
#include <string>

namespace testsupport {

class FusoHorario {
public:
    explicit FusoHorario(const char* tz = "America/Sao_Paulo") {
        const char* antes = std::getenv("TZ");
        tinha_ = antes != nullptr;
        if (tinha_) anterior_ = antes;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~FusoHorario() {
        if (tinha_)
            setenv("TZ", anterior_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    FusoHorario(const FusoHorario&) = delete;
    FusoHorario& operator=(const FusoHorario&) = delete;

private:
    bool tinha_ = false;
    std::string anterior_;
};

} // namespace testsupport
