#pragma once
// libpq's own PQexec and PQexecParams, for a program that defines its own in their place to see every
// statement the database layer sends (the database layer links to those of the program).
#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace libpqreal {

using PQexecFn = PGresult* (*)(PGconn*, const char*);
using PQexecParamsFn = PGresult* (*)(PGconn*, const char*, int, const Oid*, const char* const*, const int*,
                                     const int*, int);

template <class F> F Original(const char* nome) {
    void* f = dlsym(RTLD_NEXT, nome);
    if (!f) {
        std::fprintf(stderr, "libpq has no %s\n", nome);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

inline PQexecFn Exec() {
    static const PQexecFn f = Original<PQexecFn>("PQexec");
    return f;
}
inline PQexecParamsFn ExecParams() {
    static const PQexecParamsFn f = Original<PQexecParamsFn>("PQexecParams");
    return f;
}

} // namespace libpqreal
