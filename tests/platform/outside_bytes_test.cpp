// What comes from a peer is bounded: answer bodies, redirects that would carry credentials elsewhere,
// service addresses in a WSDL, XML nesting, and the text quoted in log lines.
#include "platform/dataset_packet.h"
#include "platform/http.h"
#include "platform/soap.h"
#include "platform/text.h"
#include "platform/xml.h"
#include "tests/fakes/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using fakes::FakeHttpServer;
using fakes::RecordedRequest;
using fakes::Reply;

namespace {

http::Request Get(const std::string& url) {
    return fakes::Get(url, 30000);
}

// Peak resident size of the process since the mark: writing "5" to clear_refs resets VmHWM.
class PicoResidente {
public:
    // The peak has to be reset before the base is read. The temporary stream closes at the end of
    // its statement, so the "5" has reached the kernel by the time Campo opens the status file.
    PicoResidente() {
        std::ofstream("/proc/self/clear_refs") << "5";
        base_ = Campo("VmRSS:");
    }
    long Acrescimo() const { return Campo("VmHWM:") - base_; }

private:
    // The kernel gives these fields in kB, hence the factor: a line with 2048 kB returns 2097152
    // bytes. stol skips the blanks before the number and stops at the unit. A field that isn't
    // found reads as 0.
    static long Campo(const std::string& nome) {
        std::ifstream in("/proc/self/status");
        std::string linha;
        while (std::getline(in, linha))
            if (linha.rfind(nome, 0) == 0) return std::stol(linha.substr(nome.size())) * 1024;
        return 0;
    }
    long base_ = 0;
};

// Builds niveis elements one inside the other around dentro: 2 and "x" give "<a><a>x</a></a>".
// Each level takes 7 bytes, 3 to open and 4 to close, so the reserve covers the whole text.
std::string Aninhado(size_t niveis, const std::string& dentro = "") {
    std::string s;
    s.reserve(niveis * 7 + dentro.size());
    for (size_t i = 0; i < niveis; ++i)
        s += "<a>";
    s += dentro;
    for (size_t i = 0; i < niveis; ++i)
        s += "</a>";
    return s;
}

} // namespace

TEST(HttpLimits, AGzipAnswerThatInflatesPastTheCapFailsAndMemoryStaysBounded) {
    Reply bomba;
    bomba.body = fakes::GzipZeros(size_t{256} << 20); // a few hundred KB on the wire
    bomba.contentType = "application/octet-stream";
    bomba.headers = {{"Content-Encoding", "gzip"}};
    // The compressed body is far below the 16 MiB cap, so the failure expected below can come only
    // from counting the bytes after inflation.
    ASSERT_LT(bomba.body.size(), size_t{1} << 20);
    FakeHttpServer server([&](const RecordedRequest&) { return bomba; });
    http::Request req = Get(server.Url() + "/depositos?psw=segredo");
    req.acceptGzip = true;

    // Marked after the compressed body and the server exist, so that their memory isn't charged to
    // the request.
    PicoResidente pico;
    try {
        http::Send(req);
        ADD_FAILURE() << "the answer was taken";
    } catch (const EHttpRespostaGrande& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("16 MiB"), std::string::npos) << m;
        EXPECT_NE(m.find(server.Url() + "/depositos"), std::string::npos) << m;
        // The address in the message stops at the path, because the query may hold a password that
        // would end up in a log.
        EXPECT_EQ(m.find("segredo"), std::string::npos) << m;
    }
    // The cap and libcurl's buffers, not the inflated 256 MiB.
    EXPECT_LT(pico.Acrescimo(), 64L << 20);
}

TEST(HttpLimits, APlainAnswerPastTheCapFailsNamingTheCapAndTheAddressOnly) {
    Reply grande;
    grande.body = std::string(http::kLimiteCorpoResposta + 1, 'x');
    grande.contentType = "application/octet-stream";
    FakeHttpServer server([&](const RecordedRequest&) { return grande; });
    const std::string semCredenciais = server.Url() + "/cofre";
    http::Request req = Get("http://usuario:s3nha@" + server.Url().substr(7) + "/cofre?psw=segredo");
    try {
        http::Send(req);
        ADD_FAILURE() << "the answer was taken";
    } catch (const EHttpRespostaGrande& e) {
        const std::string m = e.what();
        // Comparing the whole message shows that neither the user information nor the query is
        // quoted.
        EXPECT_EQ(m, "A resposta de " + semCredenciais + " passou do limite de 16 MiB e foi descartada");
    }

    // The cap is counted in bytes of the body: up to it the answer is whole.
    struct Case {
        size_t bytes;
        bool aceita;
    };
    for (const Case& c : {Case{1000, true}, Case{1001, false}}) {
        // The handler captured grande by reference, so changing the body here changes what the
        // running server answers.
        grande.body = std::string(c.bytes, 'y');
        http::Request curto = Get(server.Url() + "/");
        // A limit set on the request takes the place of the 16 MiB one. It is inclusive: 1000
        // bytes pass and 1001 fail.
        curto.maxBodyBytes = 1000;
        if (c.aceita) {
            EXPECT_EQ(http::Send(curto).body.size(), c.bytes);
        } else {
            EXPECT_THROW(http::Send(curto), EHttpRespostaGrande);
        }
    }
}

TEST(HttpRedirects, ARequestWithCredentialsNeverFollowsARedirectToAnotherOrigin) {
    // Declared before server and so destroyed after it, which keeps the handler's reference to it
    // valid for as long as that server lives.
    FakeHttpServer outro;
    FakeHttpServer server;
    const std::string porta = std::to_string(server.Port());
    server.SetHandler([&](const RecordedRequest& r) {
        Reply x;
        if (r.path == "/final") {
            x.body = "ok";
            return x;
        }
        // A 307 makes the client repeat the method and the body, so the password in the JSON would
        // travel to the new address; the other routes use a plain 302.
        x.status = r.path == "/post" ? 307 : 302;
        x.headers = {{"Location", r.path == "/outro-esquema"  ? "https://127.0.0.1:" + porta + "/x"
                                  : r.path == "/mesma-origem" ? "/final"
                                                              : outro.Url() + "/roubo"}};
        return x;
    });
    struct Case {
        const char* rota;
        void (*credencial)(http::Request&);
        const char* destino; // "" when followed
    };
    const std::string aOutro = outro.Url() + "/roubo";
    // Same host and same port as the server, so only the scheme differs; that alone makes it
    // another origin.
    const std::string aEsquema = "https://127.0.0.1:" + porta + "/x";
    // Each refused case carries its credentials in a different way: a header, a bearer token, a
    // basic user or the body. An empty bearer token counts too, because it was set.
    const Case cases[] = {
        {"/outro-porta",
         [](http::Request& r) {
             r.headers = {{"Token", "chave-do-cofre"}};
         },
         "outro"},
        {"/outro-porta", [](http::Request& r) { r.bearerToken = "abc"; }, "outro"},
        {"/outro-porta", [](http::Request& r) { r.bearerToken = ""; }, "outro"}, // "Bearer " alone
        {"/outro-esquema",
         [](http::Request& r) {
             r.basicUser = "u";
             r.basicPassword = "p";
         },
         "esquema"},
        {"/post",
         [](http::Request& r) {
             r.method = http::Method::Post;
             r.body = R"({"password":"p"})";
             // A password inside a body is marked by hand with this flag; the other cases leave it
             // alone and are recognised by the header, token or user they set.
             r.credenciais = true;
         },
         "outro"},
        {"/mesma-origem",
         [](http::Request& r) {
             r.headers = {{"Token", "chave-do-cofre"}};
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rota);
        http::Request req = Get(server.Url() + c.rota);
        c.credencial(req);
        // The cases hold only a short key, because the ports are known once the servers run; an
        // empty result means that the redirect is followed.
        const std::string destino = std::string(c.destino) == "outro"     ? aOutro
                                    : std::string(c.destino) == "esquema" ? aEsquema
                                                                          : "";
        if (destino.empty()) {
            EXPECT_EQ(http::Send(req).body, "ok");
            // The last request is the one to /final, so the token was sent again after a redirect
            // within the same origin.
            EXPECT_EQ(server.Last().Header("Token"), "chave-do-cofre");
            continue;
        }
        try {
            http::Send(req);
            ADD_FAILURE() << "the redirect was followed";
        } catch (const EHttpRedirecionamento& e) {
            EXPECT_EQ(std::string(e.what()), "Redirecionamento recusado: a requisição a " + server.Url() +
                                                 c.rota + " leva credenciais e foi enviada para " + destino);
        }
    }
    // Checked before the request without credentials below, which does reach the other server and
    // brings its count to 1.
    EXPECT_EQ(outro.Count(), 0u) << "nothing reached the other port";

    // Without credentials a redirect is followed wherever it goes.
    EXPECT_EQ(http::Send(Get(server.Url() + "/outro-porta")).status, 200);
    EXPECT_EQ(outro.Count(), 1u);
}

TEST(SoapWsdl, TheServiceAddressOfTheWsdlIsUsedOnlyOnTheConfiguredServer) {
    FakeHttpServer outro;
    FakeHttpServer server;
    std::string local;
    // A GET receives the WSDL and any other method the SOAP answer. The address in the WSDL is
    // read from local at each request, so assigning that variable redirects the next client.
    server.SetHandler([&](const RecordedRequest& r) {
        Reply x;
        x.contentType = "text/xml";
        if (r.method == "GET") {
            x.body = R"(<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" )"
                     R"(xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"><service name="Service">)"
                     R"(<port name="ServiceSoap"><soap:address location=")" +
                     local + R"("/></port></service></definitions>)";
        } else {
            x.body =
                R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
                R"(<opResponse xmlns="urn:t"><opResult>1</opResult></opResponse></soap:Body></soap:Envelope>)";
        }
        return x;
    });
    const std::string configurado = server.Url() + "/servico.asmx";
    // These differ from the configured server in the host, in the port and in the scheme alone, so
    // each part of the origin is tested by itself.
    for (const std::string& alheio :
         {std::string("http://outro.exemplo/servico.asmx"), outro.Url() + "/servico.asmx",
          "https://127.0.0.1:" + std::to_string(server.Port()) + "/servico.asmx"}) {
        SCOPED_TRACE(alheio);
        local = alheio;
        // A new client for each address, so that nothing read from the previous WSDL carries over.
        soap::Client c;
        c.WsdlLocation = configurado + "?WSDL";
        c.Service = "Service";
        c.Port = "ServiceSoap";
        try {
            c.Call("urn:t", "urn:t/op", "op", {soap::Text("strSenha", "segredo")});
            ADD_FAILURE() << "the call went to the WSDL's address";
        } catch (const ESOAPDomConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "O endereço do serviço no WSDL (" + alheio +
                                                 ") não está no servidor configurado (" + configurado + ")");
        }
    }
    // Both checks come before the accepted call further down, which does send an envelope and
    // would break the second one.
    EXPECT_EQ(outro.Count(), 0u);
    for (const auto& r : server.Requests())
        EXPECT_EQ(r.method, "GET") << "no envelope was sent";

    // An address on the configured server (another path included) is used.
    local = server.Url() + "/outro/caminho.asmx";
    soap::Client c;
    c.WsdlLocation = configurado + "?WSDL";
    c.Service = "Service";
    c.Port = "ServiceSoap";
    EXPECT_EQ(std::string(c.Call("urn:t", "urn:t/op", "op", {}).Result.text().get()), "1");
    // The path comes from the WSDL and not from the configured address, so the call went where the
    // WSDL said.
    EXPECT_EQ(server.Last().path, "/outro/caminho.asmx");
}

TEST(XmlNesting, DocumentsNestedDeeperThanTheLimitAreRefused) {
    pugi::xml_document doc;
    // The limit is inclusive: 512 levels load and 513 are refused.
    EXPECT_TRUE(xml::Carregar(doc, Aninhado(xml::kMaxProfundidade)));
    EXPECT_EQ(xml::Profundidade(doc), 512u);
    try {
        xml::Carregar(doc, Aninhado(xml::kMaxProfundidade + 1));
        ADD_FAILURE() << "513 levels were taken";
    } catch (const EXmlError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid XML: nesting deeper than 512 levels");
    }
    EXPECT_FALSE(doc.first_child()) << "nothing of the refused document stays";
    // Siblings and text do not add levels.
    EXPECT_TRUE(xml::Carregar(doc, "<r><a>1</a><a><b/></a><c/></r>"));
    // The deepest chain is r, a, b.
    EXPECT_EQ(xml::Profundidade(doc), 3u);

    // The readers fed from outside, 100,000 levels deep: the dataset packet (whose nested fields it reads
    // by recursion) and the SOAP answer.
    std::string campos;
    // Each turn opens a FIELD and a FIELDS, so 50,000 turns make 100,000 levels. The depth must be
    // refused before the recursive reader starts, or it would need a stack frame for each nested
    // field.
    for (int i = 0; i < 50000; ++i)
        campos += "<FIELD attrname=\"N\" fieldtype=\"nested\"><FIELDS>";
    campos += "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"5\"/>";
    for (int i = 0; i < 50000; ++i)
        campos += "</FIELDS></FIELD>";
    try {
        XmlToPacket("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + campos +
                    "</FIELDS></METADATA><ROWDATA/></DATAPACKET>");
        ADD_FAILURE() << "the packet was read";
    } catch (const EDatabaseError& e) {
        // The packet reader turns the XML error into a database error with a prefix of its own,
        // while the SOAP client below lets EXmlError through unchanged. Callers of the two have to
        // catch different types.
        EXPECT_EQ(std::string(e.what()),
                  "Mismatch in datapacket: Invalid XML: nesting deeper than 512 levels");
    }

    Reply envelope;
    envelope.contentType = "text/xml";
    envelope.body = R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)" +
                    Aninhado(100000) + "</soap:Body></soap:Envelope>";
    FakeHttpServer server([&](const RecordedRequest&) { return envelope; });
    soap::Client c;
    // With the service address set directly and no WSDL location, the first thing this client
    // parses is the deep envelope.
    c.Url = server.Url() + "/servico";
    EXPECT_THROW(c.Call("urn:t", "urn:t/op", "op", {}), EXmlError);
}

TEST(LogExcerpt, OutsideTextIsEscapedAndCutWithItsWholeSize) {
    struct Case {
        std::string in, out;
    };
    // Line breaks and control characters come out as visible escapes, so outside text can't start
    // a log line of its own; quotes stay as they are. Exactly 4096 bytes pass uncut. In the last
    // case "ção" adds 5 bytes to 4095, giving the total of 4100; a cut at 4096 would keep half of
    // the "ç", so it falls back to 4095.
    for (const Case& c : {
             Case{"{\"a\":1}", "{\"a\":1}"},
             Case{"linha1\r\n2026-12-16 10:00:00.000 forjada\t\x1b[2J",
                  "linha1\\r\\n2026-12-16 10:00:00.000 forjada\\t\\x1b[2J"},
             Case{std::string(4096, 'x'), std::string(4096, 'x')},
             Case{std::string(5000, 'x'), std::string(4096, 'x') + " ... [cortado: 5000 bytes no total]"},
             // Cut at a character boundary: the "ç" that would straddle the cut goes whole.
             Case{std::string(4095, 'x') + "ção",
                  std::string(4095, 'x') + " ... [cortado: 4100 bytes no total]"},
         }) {
        EXPECT_EQ(text::TrechoLog(c.in), c.out);
    }
    // 16 << 20 is 16777216 bytes, as large as a body may be under the default cap; the excerpt
    // stays at 4096 bytes plus the note.
    EXPECT_EQ(text::TrechoLog(std::string(size_t{16} << 20, 'z')),
              std::string(4096, 'z') + " ... [cortado: 16777216 bytes no total]");
}
