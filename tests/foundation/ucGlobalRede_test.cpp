/*
 * Checks how the machine identifies itself (local, hardware and public address) and how a JSON
 * object is posted. Pure helpers are tested with fixed tables, while calls that read the real
 * machine are checked for shape only, since their values differ from host to host. The network is
 * replaced by a local fake server or by a registered sender function.
 */
#include "foundation/ucGlobal.h"
#include "platform/http_rest.h"
#include "platform/json.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The whole 127 range counts as loopback, not just its first address, and IPv6 entries are passed
// over. When nothing is left the result is empty.
TEST(MachineIdentity, LocalAddressIsTheLastOneThatIsNotLoopback) {
    struct Case {
        std::vector<std::string> in;
        std::string out;
    };
    for (const Case& c :
         {Case{{"10.0.0.5", "192.168.1.9"}, "192.168.1.9"}, Case{{"10.0.0.5", "127.0.1.1"}, "10.0.0.5"},
          Case{{"127.0.0.1"}, ""}, Case{{}, ""}, Case{{"::1", "fe80::1"}, ""}})
        EXPECT_EQ(UltimoIpv4NaoLoopback(c.in), c.out);

    std::string ip = IpLocal();
    in_addr a{};
    // A host with only loopback gives an empty text, which is valid here. The rfind from position
    // 0 is a starts-with test.
    if (!ip.empty()) {
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &a), 1) << ip;
        EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;
    }
    EXPECT_FALSE(NomeComputador().empty());
}

// Six positions are laid out even when bytes are missing, so at least five dashes appear: four
// bytes give three dashes between them and two after. Longer addresses are written whole, eight
// bytes with seven dashes.
TEST(MachineIdentity, HardwareAddressText) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    for (const Case& c : {Case{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00-1A-2B-3C-4D-5E"},
                          Case{{0xAA, 0xBB, 0xCC, 0xDD}, "AA-BB-CC-DD--"}, Case{{0x0F}, "0F-----"},
                          Case{{}, "-----"}, Case{{1, 2, 3, 4, 5, 6, 7, 8}, "01-02-03-04-05-06-07-08"}})
        EXPECT_EQ(EnderecoMacTexto(c.bytes), c.text);
}

TEST(MachineIdentity, HardwareAddressOfTheAdapterAtAPosition) {
    fs::path root = testsupport::MakeTempDir("sysnet");
    auto adapter = [&](const std::string& name, const std::string& index, const std::string& type,
                       const std::string& address) {
        fs::create_directories(root / name);
        std::ofstream(root / name / "ifindex") << index << "\n";
        std::ofstream(root / name / "type") << type << "\n";
        std::ofstream(root / name / "address") << address << "\n";
    };
    // Created out of index order: position 0 must be eth0 with index 2 and position 1 eth1 with
    // index 3, which shows that loopback takes no position.
    adapter("lo", "1", "772", "00:00:00:00:00:00");
    adapter("eth1", "3", "1", "11:22:33:44:55:66");
    adapter("eth0", "2", "1", "00:1a:2b:3c:4d:5e");
    adapter("tun0", "4", "65534", "");
    EXPECT_EQ(EnderecoMac(0, root.string()), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(EnderecoMac(1, root.string()), "11-22-33-44-55-66");
    EXPECT_EQ(EnderecoMac(2, root.string()), "-----");
    EXPECT_EQ(EnderecoMac(7, root.string()), "-----");
    // A missing folder gives the same bare dashes as a position past the end, not an exception.
    EXPECT_EQ(EnderecoMac(0, (root / "nada").string()), "-----");
    fs::remove_all(root);

    std::string mac = EnderecoMac(0);
    EXPECT_TRUE(mac == "-----" || mac.size() >= 5) << mac;
}

TEST(MachineIdentity, PublicAddressFromTheEchoServiceOfTheInstallation) {
    testsupport::TempStationRoot root;
    EXPECT_EQ(IpPublico(), ""); // no service set: nothing is asked

    fakes::FakeHttpServer echo;
    root.WriteFile("Conf/Instalacao.ini", "[SERVICOS]\nURL_IP_PUBLICO=" + echo.Url() + "/ip\n");
    // The address has to be picked out of the surrounding markup and text.
    echo.ReplyWith({fakes::Reply{200, "<html><body>Seu IP: 203.0.113.7</body></html>\n", "text/html", {}}});
    EXPECT_EQ(IpPublico(), "203.0.113.7");
    EXPECT_EQ(echo.Last().path, "/ip");
    // The body holds a usable address, but the failure status makes it count for nothing.
    echo.ReplyWith({fakes::Reply{503, "203.0.113.7", "text/plain", {}}});
    EXPECT_EQ(IpPublico(), "");

    // The server is destroyed at the end of the block, which leaves an address that no longer
    // answers. A failed connection must give an empty text too.
    std::string gone;
    {
        fakes::FakeHttpServer closed;
        gone = closed.Url();
    }
    root.WriteFile("Conf/Instalacao.ini", "[SERVICOS]\nURL_IP_PUBLICO=" + gone + "/\n");
    EXPECT_EQ(IpPublico(), "");
}

TEST(JsonSender, PostsTheObjectAndKeepsTheAnswerOfASuccess) {
    testsupport::TempStationRoot root; // the sender logs what it posts
    struct Sent {
        std::string resource, body, contentType;
        TRESTRequestMethod method;
    } sent{};
    // Captured by reference below, so changing it later changes what the same registered sender
    // replies.
    int status = 201;
    // Stands in for the transport: it lets the caller fill the request, records it, then hands
    // back a reply with the chosen status.
    RegistrarEnviarRequisicaoWeb(
        [&](const TPreparaRequisicaoWeb& prepara, const TRespostaRequisicaoWeb& resposta) {
            TRESTRequest req;
            prepara(req);
            sent = {req.Resource, req.BodyParameter()->Value, req.BodyParameter()->ContentType, req.Method};
            TRESTResponse resp;
            http::Response r;
            r.status = status;
            r.body = "{}";
            resp.SetReply(r);
            resposta(resp);
        });
    json::Value obj = json::Parse(R"({"dispositivoSistema":{"sidDsSistema":"Tavernel"}})");
    EXPECT_EQ(EnviarPacoteJson("MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO", obj), "{}");
    EXPECT_EQ(sent.resource, "MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO");
    EXPECT_EQ(sent.method, TRESTRequestMethod::rmPOST);
    EXPECT_EQ(sent.body, obj.ToJson());
    EXPECT_EQ(sent.contentType, "application/json");

    status = 404;
    // The reply body is still "{}", so the empty result comes from the status alone.
    EXPECT_EQ(EnviarPacoteJson("x", obj), "");

    RegistrarEnviarRequisicaoWeb(
        [](const TPreparaRequisicaoWeb&, const TRespostaRequisicaoWeb&) { throw EHttpError("sem conexão"); });
    // A transport error passes through to the caller instead of turning into an empty answer.
    EXPECT_THROW(EnviarPacoteJson("x", obj), EHttpError);
    RegistrarEnviarRequisicaoWeb(nullptr);
    // With no sender registered the call throws; the object is not dropped silently.
    EXPECT_THROW(EnviarPacoteJson("x", obj), Exception);
}
