#pragma once
// Build settings of the back-office link: the addresses of the product family's services and the caption
// of the service's question boxes. A build may give its own values with -D (the macros in
// ConfigRetaguarda.cpp); tests point them at loopback fakes.
// Tests: tests/backoffice/JsonConnection_test.cpp and ujsonUtils_test.cpp.
#include <string>

struct TConfigRetaguarda {
    std::string ServidorProducao;    // production service, ending in "/"
    std::string ServidorHomologacao; // staging service, without a trailing "/"
    std::string
        ServidorCloudFront; // content-delivery front of production, used when its host does not resolve
    std::string NomeFirma;  // caption of the question boxes
};

// The process's values (the build's until a test changes them).
TConfigRetaguarda& ConfigRetaguarda();
