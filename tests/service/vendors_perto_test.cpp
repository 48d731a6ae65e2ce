// The Perto link: records pushed by the safe over TCP, each read acknowledged with 06 hex and each deposit
// stored once through a connection of its own; the server's events run on this thread's message loop.
#include "service/vendors/udm_socket.h"
#include "tests/service/vendors_fixture.h"

#include "platform/format.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// One record as the safe writes it: terminal, date and time, depositor, type, amount and reference.
std::string Registro(const std::string& tipo = "01", const std::string& valor = "000000012345",
                     const std::string& referencia = "REF000000000001") {
    return "0000000001"
           "  PERTO01   "
           "XXXX"
           "2025"
           "06"
           "13"
           "08"
           "05"
           "09"
           "USR07           " +
           tipo + "ABCDEF" + valor + referencia +
           "X"
           "BRL";
}

QCoreApplication& Aplicacao() {
    static int argc = 1;
    static char nome[] = "vendors_perto_test";
    static char* argv[] = {nome, nullptr};
    static std::unique_ptr<QCoreApplication> app = [] {
        std::unique_ptr<QCoreApplication> a(QCoreApplication::instance() ? nullptr
                                                                         : new QCoreApplication(argc, argv));
        UseCNumericLocale();
        return a;
    }();
    return *QCoreApplication::instance();
}

// Connects to the port from another thread and sends each text in turn, waiting up to esperaMs for the
// answer to each; meanwhile this thread runs the message loop. The answers, one per text sent.
std::vector<std::string> Trocar(uint16_t porta, const std::vector<std::string>& envios, int esperaMs = 3000) {
    std::vector<std::string> recebidos;
    std::atomic<bool> fim{false};
    std::thread cliente([&] {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            timeval tv{esperaMs / 1000, (esperaMs % 1000) * 1000};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            for (const std::string& e : envios) {
                send(fd, e.data(), e.size(), 0);
                char b[64];
                ssize_t n = recv(fd, b, sizeof b, 0);
                recebidos.emplace_back(b, n > 0 ? static_cast<size_t>(n) : 0);
            }
        }
        close(fd);
        fim = true;
    });
    while (!fim)
        Aplicacao().processEvents(QEventLoop::AllEvents, 20);
    cliente.join();
    for (int i = 0; i < 5; ++i)
        Aplicacao().processEvents(QEventLoop::AllEvents, 20);
    return recebidos;
}

} // namespace

class PertoTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Aplicacao();
        IniConexao();
        SemMovimentos();
        servidor = std::make_unique<Tdm_socket>(0);
        servidor->Ativar();
        ASSERT_TRUE(servidor->Ativo());
    }
    void TearDown() override {
        servidor.reset();
        VendorTest::TearDown();
    }
    std::unique_ptr<Tdm_socket> servidor;
};

TEST_F(PertoTest, EachReadIsAcknowledgedAndADepositStoredOnce) {
    EXPECT_EQ(Trocar(servidor->Porta(), {Registro(), Registro()}),
              (std::vector<std::string>{"\x06", "\x06"}));
    EXPECT_EQ(Contar("deposito_cofre"), 1);
    // The amount unscaled, the depositor untrimmed, the seconds from between the minute and the depositor.
    EXPECT_EQ(
        Scalar(
            "SELECT concat_ws('|', dec_vl_deposito, dec_ts_deposito, '[' || dec_ds_ref_funcionario || ']', "
            "dec_ds_terminal, dec_ds_num_envelope, dec_ds_tipo, coalesce(dec_cd_sangria::text, 'pendente'), "
            "dec_ds_ref_deposito) FROM deposito_cofre"),
        "12345.00|2025-06-13 08:05:09|[USR07           ]|PERTO01|0|C|pendente|REF000000000001");
    EXPECT_EQ(Log("Cofre Conectou").size(), 1u);
    EXPECT_EQ(Log("Cofre Desconectou").size(), 1u);
    EXPECT_EQ(Log("Client").size(), 2u);
    EXPECT_EQ(Log(Registro()).size(), 2u);
}

TEST_F(PertoTest, WhatAReadHoldsBesidesOneDepositRecord) {
    struct Caso {
        std::string lido;
        int depositos; // stored by this read
    };
    const Caso casos[] = {
        {"\x02  " + Registro("01", "000000000100", "REF000000000002") + "\r\n",
         1}, // leading control characters
        {Registro("01", "000000000200", "REF000000000003") +
             Registro("01", "000000000300", "REF000000000004"),
         1},
        {Registro("02", "000000000400", "REF000000000005"), 0},
        {Registro().substr(0, 60), 0}, // a record split over two reads: the part without BRL stores nothing
    };
    for (const Caso& c : casos) {
        const int antes = Contar("deposito_cofre");
        EXPECT_EQ(Trocar(servidor->Porta(), {c.lido}), std::vector<std::string>{"\x06"}) << c.lido;
        EXPECT_EQ(Contar("deposito_cofre") - antes, c.depositos) << c.lido;
    }
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'REF000000000004'"), 0);
    EXPECT_EQ(Contar("deposito_cofre", "dec_vl_deposito = 100"), 1);

    EXPECT_EQ(Tdm_socket::RecortarRegistro("  abcBRLdef"), "abcBRL");
    EXPECT_EQ(Tdm_socket::RecortarRegistro(" xyz"), "x");
}

TEST_F(PertoTest, RecordThatCannotBeStoredIsNotAcknowledged) {
    EXPECT_EQ(Trocar(servidor->Porta(), {Registro("01", "0000000012X5")}, 800), std::vector<std::string>{""});
    EXPECT_EQ(Contar("deposito_cofre"), 0);
    EXPECT_EQ(Log("ERRO->EConvertError: '0000000012X5' is not a valid integer value").size(), 1u);
    // The server goes on listening.
    EXPECT_EQ(Trocar(servidor->Porta(), {Registro()}), std::vector<std::string>{"\x06"});
    EXPECT_EQ(Contar("deposito_cofre"), 1);
}

TEST_F(PertoTest, OnlyPeersOfTheStationsNetworkMayConnect) {
    // The loopback address is one of the station's own; a list of addresses allows only those.
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "10.1.1.1"}});
    EXPECT_EQ(Trocar(servidor->Porta(), {Registro()}, 800), std::vector<std::string>{""});
    EXPECT_EQ(Contar("deposito_cofre"), 0);
    EXPECT_EQ(Log("ERRO->Cofre recusado: conexao de 127.0.0.1").size(), 1u);
    EXPECT_TRUE(Log("Cofre Conectou").empty());

    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "10.1.1.1; 127.0.0.1"}});
    EXPECT_EQ(Trocar(servidor->Porta(), {Registro()}), std::vector<std::string>{"\x06"});
    EXPECT_EQ(Contar("deposito_cofre"), 1);
}

TEST(PertoServidor, ClosingWithASafeStillConnected) {
    Aplicacao();
    auto s = std::make_unique<Tdm_socket>(0);
    s->Ativar();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(s->Porta());
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    for (int i = 0; i < 10; ++i)
        Aplicacao().processEvents(QEventLoop::AllEvents, 20);
    s.reset();
    for (int i = 0; i < 5; ++i)
        Aplicacao().processEvents(QEventLoop::AllEvents, 20);
    char b;
    EXPECT_EQ(recv(fd, &b, 1, 0), 0); // closed by the server
    close(fd);
}

TEST(PertoServidor, InactiveUntilSwitchedOnAndThenStaysOn) {
    Aplicacao();
    Tdm_socket s(0);
    EXPECT_FALSE(s.Ativo());
    EXPECT_EQ(s.Porta(), 0);
    s.Ativar();
    ASSERT_TRUE(s.Ativo());
    const uint16_t porta = s.Porta();
    s.Ativar();
    EXPECT_EQ(s.Porta(), porta);
    EXPECT_EQ(Tdm_socket::kPorta, 6010);
}
