// The Perto link: records pushed by the safe over TCP, which may split a record or bring several at once;
// each record is acknowledged with 06 hex once it is handled and each deposit stored once through a
// connection of its own. The server's events run on this thread's message loop, which the safe's side of
// the tests turns while it waits.
#include "foundation/ucGlobal.h"
#include "records/ucDepositoCofreDao.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucRecusaBanco.h"
#include "service/vendors/udm_socket.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

// A deposit record with a reference of its own.
std::string RegistroDeposito(int n) {
    char ref[16];
    std::snprintf(ref, sizeof ref, "REF%012d", n);
    return Registro("01", "000000000100", ref);
}

QCoreApplication& AplicacaoQt() {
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

// Lets the server handle what has reached it (a connection, bytes, a timer).
void Rodar() {
    for (int i = 0; i < 3; ++i)
        AplicacaoQt().processEvents(QEventLoop::AllEvents);
}

// The safe's side of one connection, on this thread: each write reaches the server by itself before the
// next one is made, since the server reads between them.
class LadoCofre {
public:
    // From another address of the loopback network (127.0.0.2, say): another host of the station.
    explicit LadoCofre(uint16_t porta, const char* origem = nullptr) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const int um = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
        if (origem) {
            sockaddr_in o{};
            o.sin_family = AF_INET;
            inet_pton(AF_INET, origem, &o.sin_addr);
            bind(fd_, reinterpret_cast<sockaddr*>(&o), sizeof o);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        conectado_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        Rodar();
    }
    ~LadoCofre() { close(fd_); }
    LadoCofre(const LadoCofre&) = delete;
    LadoCofre& operator=(const LadoCofre&) = delete;

    bool Conectado() const { return conectado_; }
    void Enviar(const std::string& bytes) {
        for (size_t feito = 0; feito < bytes.size();) {
            const ssize_t n = send(fd_, bytes.data() + feito, bytes.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) return;
            feito += static_cast<size_t>(n);
            Rodar();
        }
    }
    // What the server sent until n bytes came or it closed the connection, waiting for them.
    std::string Receber(size_t n) {
        Esperar([&] { return recebido_.size() >= n; });
        std::string r = recebido_.substr(0, std::min(n, recebido_.size()));
        recebido_.erase(0, r.size());
        return r;
    }
    // Writes the bytes and half-closes at once, before the server's loop turns: the server finds the bytes
    // and the end of data together. Fechamento then gives what it answered.
    void EnviarEFecharEscrita(const std::string& bytes) {
        for (size_t feito = 0; feito < bytes.size();) {
            const ssize_t n = send(fd_, bytes.data() + feito, bytes.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) break;
            feito += static_cast<size_t>(n);
        }
        shutdown(fd_, SHUT_WR);
    }
    // Ends the safe's side and returns all the server sent until it closed its side: what was sent is
    // handled first, so this is every answer to it.
    std::string Terminar() {
        shutdown(fd_, SHUT_WR);
        return Fechamento();
    }
    // Waits for the server to close the connection; everything it sent not yet received.
    std::string Fechamento() {
        Esperar([] { return false; });
        std::string r = std::move(recebido_);
        recebido_.clear();
        return r;
    }
    bool FechadoPeloServidor() const { return fim_; }

private:
    // Turns the server's loop and reads its answers until pronto() holds or the server has closed; gives up
    // after a long while (the test then fails on what it got).
    template <class F> void Esperar(F pronto) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pronto() && !fim_ && std::chrono::steady_clock::now() < limite) {
            AplicacaoQt().processEvents(QEventLoop::AllEvents, 5);
            char b[256];
            const ssize_t n = recv(fd_, b, sizeof b, MSG_DONTWAIT);
            if (n > 0)
                recebido_.append(b, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                fim_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int fd_ = -1;
    bool conectado_ = false;
    bool fim_ = false;
    std::string recebido_;
};

std::string Acks(size_t n) {
    return std::string(n, '\x06');
}

} // namespace

class PertoTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        AplicacaoQt();
        IniConexao();
        SemMovimentos();
        // An incomplete record waits longer here than any split of these tests takes.
        TLimitesPerto limites;
        limites.FragmentoMs = 30000;
        Servidor(limites);
        // Each test is a run of its own: what an earlier test of the process spooled is not this one's.
        if (!::Aplicacao) ::Aplicacao = std::make_unique<TAplicacao>();
        static int32_t proximo = 900000;
        ::Aplicacao->CodigoRegistroSistema = ++proximo;
        cofre::DefinirSpoolRecusa([this](const std::string& classe, const std::string& descricao) {
            if (!spoolGrava) return false;
            spool.push_back(classe + ": " + descricao);
            return true;
        });
    }
    void TearDown() override {
        cofre::DefinirSpoolRecusa({});
        servidor.reset();
        Rodar();
        VendorTest::TearDown();
    }
    // Spooled descriptions holding the text.
    int Spoolados(const std::string& trecho) {
        return static_cast<int>(std::count_if(
            spool.begin(), spool.end(), [&](const std::string& s) { return s.find(trecho) != s.npos; }));
    }
    std::vector<std::string> spool;
    bool spoolGrava = true; // false: the spool cannot write its file
    void Servidor(const TLimitesPerto& limites) {
        servidor.reset();
        servidor = std::make_unique<Tdm_socket>(0, limites);
        servidor->Ativar();
        ASSERT_TRUE(servidor->Ativo());
    }
    uint16_t Porta() { return servidor->Porta(); }
    // Log messages equal to the text.
    int Linhas(const std::string& texto) {
        const auto log = Log();
        return static_cast<int>(std::count(log.begin(), log.end(), texto));
    }
    std::unique_ptr<Tdm_socket> servidor;
};

TEST_F(PertoTest, EachRecordIsAcknowledgedAndADepositStoredOnce) {
    LadoCofre c(Porta());
    c.Enviar(Registro());
    EXPECT_EQ(c.Receber(1), Acks(1));
    c.Enviar(Registro()); // sent again after a lost acknowledgement
    EXPECT_EQ(c.Terminar(), Acks(1));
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

// Whoever sent a stored deposit can be told from the log: the connection's lines and each record's first
// line name the peer's address.
TEST_F(PertoTest, TheLinesOfAConnectionAndOfEachRecordNameThePeer) {
    {
        LadoCofre c(Porta(), "127.0.0.2");
        ASSERT_TRUE(c.Conectado());
        c.Enviar(RegistroDeposito(1) + RegistroDeposito(2));
        EXPECT_EQ(c.Terminar(), Acks(2));
    }
    EXPECT_EQ(Contar("deposito_cofre"), 2);
    EXPECT_EQ(Linhas("Cofre Conectou: 127.0.0.2"), 1);
    EXPECT_EQ(Linhas("Cofre Desconectou: 127.0.0.2"), 1);
    const auto clientes = Log("Client");
    ASSERT_EQ(clientes.size(), 2u);
    for (const std::string& l : clientes)
        EXPECT_TRUE(l.size() > 13 && l.substr(l.size() - 13) == " de 127.0.0.2") << l;
    // The record follows the line that names its peer.
    const auto log = Log();
    const auto primeiro = std::find(log.begin(), log.end(), clientes[0]);
    ASSERT_GE(std::distance(primeiro, log.end()), 2);
    EXPECT_EQ(*(primeiro + 1), RegistroDeposito(1));
}

TEST_F(PertoTest, ARecordSplitAnywhereIsStoredOnceAndAcknowledgedOnce) {
    const size_t tamanho = RegistroDeposito(0).size();
    {
        LadoCofre c(Porta());
        for (size_t corte = 1; corte < tamanho; ++corte) {
            const std::string r = RegistroDeposito(static_cast<int>(corte));
            c.Enviar(r.substr(0, corte));
            c.Enviar(r.substr(corte));
        }
        EXPECT_EQ(c.Terminar(), Acks(tamanho - 1));
    }
    EXPECT_EQ(Contar("deposito_cofre"), static_cast<int>(tamanho - 1));
    EXPECT_EQ(Contar("deposito_cofre", "dec_vl_deposito = 100 AND dec_ds_terminal = 'PERTO01'"),
              static_cast<int>(tamanho - 1));

    // Byte by byte.
    LadoCofre c(Porta());
    const std::string r = RegistroDeposito(1000);
    for (char b : r)
        c.Enviar(std::string(1, b));
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'REF000000001000'"), 1);
}

TEST_F(PertoTest, SeveralRecordsInOneWriteAreEachHandledInOrder) {
    struct Caso {
        std::vector<std::string> escritas;
        size_t registros;
    };
    const std::string quarto = RegistroDeposito(4), meio = quarto.substr(0, quarto.size() / 2);
    const Caso casos[] = {
        {{RegistroDeposito(1) + RegistroDeposito(2)}, 2},
        {{RegistroDeposito(3) + Registro("02", "000000000400", "REF000000000099") + RegistroDeposito(5)}, 3},
        {{RegistroDeposito(6) + meio, quarto.substr(meio.size())}, 2},
        // Blanks and control characters around records (a start-of-text byte, line ends) are no records.
        {{"\x02  " + RegistroDeposito(7) + "\r\n", "\r\n" + RegistroDeposito(8) + "\r\n"}, 2},
    };
    for (const Caso& caso : casos) {
        LadoCofre c(Porta());
        for (const std::string& e : caso.escritas)
            c.Enviar(e);
        EXPECT_EQ(c.Terminar(), Acks(caso.registros)) << caso.escritas[0];
    }
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8})
        EXPECT_EQ(
            Contar("deposito_cofre", "dec_ds_ref_deposito = '" + RegistroDeposito(n).substr(76, 15) + "'"), 1)
            << n;
    EXPECT_EQ(Contar("deposito_cofre"), 8); // the type "02" record stores nothing
}

TEST_F(PertoTest, AFragmentLeftIncompleteIsAReadWithoutBRL) {
    TLimitesPerto limites;
    limites.FragmentoMs = 50;
    Servidor(limites);
    struct Caso {
        std::string escrita;
        std::string registro;  // as logged
        std::string fragmento; // what never got its "BRL", said whole and spooled
    };
    const std::string metade = RegistroDeposito(2).substr(0, 50);
    const Caso casos[] = {
        // the record, then half of the next one that never ends
        {RegistroDeposito(1) + metade, "00", metade},
        {"\x01lixo sem fim", "l", "\x01lixo sem fim"}, // the first two characters, trimmed
        {"lixoBRL", "lixoBRL", ""},
    };
    for (const Caso& caso : casos) {
        LadoCofre c(Porta());
        c.Enviar(caso.escrita);
        const size_t registros = caso.escrita.find("REF") == std::string::npos ? 1 : 2;
        EXPECT_EQ(c.Receber(registros), Acks(registros)) << caso.escrita;
        EXPECT_EQ(c.Terminar(), "") << caso.escrita;
        EXPECT_EQ(Linhas(caso.registro), 1) << caso.registro;
        if (caso.fragmento.empty()) continue;
        // Acknowledged, so the safe sends it no more: the person reading the log is told what came, from
        // whom and why it was not stored, and the spool keeps it whole.
        const std::string linha = "ERRO->EConvertError: Cofre PERTO terminal ";
        const std::string causa =
            " Deposito:(fora do leiaute) ilegivel - sem BRL: " + std::to_string(caso.fragmento.size()) +
            " caracteres sem o fim do registro - confirmado ao cofre sem gravar: " +
            text::TrechoLog(caso.fragmento, caso.fragmento.size(), true) + " - conexao de 127.0.0.1";
        const auto log = Log();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [&](const std::string& l) {
                                    return l.rfind(linha, 0) == 0 && l.find(causa) != l.npos;
                                }),
                  1)
            << causa;
        EXPECT_EQ(Spoolados(text::TrechoLog(caso.fragmento, caso.fragmento.size(), true)), 1);
    }
    EXPECT_EQ(spool.size(), 3u); // the two fragments, and "lixoBRL", which holds no type
    EXPECT_EQ(Contar("deposito_cofre"), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'REF000000000001'"), 1);

    // Line ends alone are no record: nothing to acknowledge.
    LadoCofre c(Porta());
    c.Enviar("\r\n\r\n");
    EXPECT_EQ(c.Terminar(), "");
}

// ---- a record that can never be stored, and one that may be stored later ------------------------------

namespace {

// A record of today at 00:05 (so that its sangria finds the shift) with its amount field, reference and the
// month as given.
std::string RegistroDeHoje(const std::string& referencia, const std::string& valor = "000000000100",
                           const std::string& mes = "") {
    std::string r = Registro("01", valor, referencia);
    r.replace(26, 8, FormatDateTime("yyyymmdd", Date()));
    if (!mes.empty()) r.replace(30, 2, mes);
    r.replace(34, 4, "0005");
    return r;
}

} // namespace

class PertoRegistroTest : public PertoTest {
protected:
    void SetUp() override {
        PertoTest::SetUp();
        Cofre({{"COFRE_MODELO", "PERTO"}, {"COFRE_SANGRIA_AUTOMATICA", "SIM"}});
        // The database refuses a deposit whose reference starts with "ERR" with the SQLSTATE that follows.
        Exec("CREATE FUNCTION recusa_deposito() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF left(NEW.dec_ds_ref_deposito, 3) = 'ERR' THEN RAISE EXCEPTION 'recusado pelo gatilho' USING "
             "ERRCODE = substr(NEW.dec_ds_ref_deposito, 4, 5); END IF; RETURN NEW; END $$; "
             "CREATE TRIGGER recusa_deposito BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE FUNCTION "
             "recusa_deposito()");
    }
};

TEST_F(PertoRegistroTest, ARecordThatCanNeverBeStoredIsSpooledAndAcknowledgedAndTheNextOneStored) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    struct Caso {
        std::string registro;
        std::string linha; // its "ERRO->" line, after "ERRO->"
    };
    const std::string rX = RegistroDeHoje("RUIM00000000001", "0000000012X5"),
                      r13 = RegistroDeHoje("RUIM00000000002", "000000000100", "13");
    const std::vector<Caso> ruins = {
        {rX,
         "EConvertError: Cofre PERTO terminal PERTO01 Deposito:RUIM00000000001 ilegivel - valor: "
         "'0000000012X5': '0000000012X5' is not a valid integer value - confirmado ao cofre sem gravar: " +
             rX},
        {r13, "EConvertError: Cofre PERTO terminal PERTO01 Deposito:RUIM00000000002 ilegivel - data: '"},
        {RegistroDeHoje("RUIM00000000003", "-00000012345"),
         "EConvertError: Cofre PERTO terminal PERTO01 Deposito:RUIM00000000003 ilegivel - valor: "
         "'-00000012345'"},
        {RegistroDeHoje("RUIM00000000004", " 00000012345"),
         "EConvertError: Cofre PERTO terminal PERTO01 Deposito:RUIM00000000004 ilegivel - valor: "
         "' 00000012345'"},
        {RegistroDeHoje("ERR22023000001X"),
         "EDatabaseError: Cofre PERTO terminal PERTO01 Deposito:ERR22023000001X recusado pelo banco de dados "
         "(SQLSTATE 22023): "},
        {RegistroDeHoje("ERR23514000001X"),
         "EDatabaseError: Cofre PERTO terminal PERTO01 Deposito:ERR23514000001X recusado pelo banco de dados "
         "(SQLSTATE 23514): "},
    };
    {
        LadoCofre c(Porta());
        for (const Caso& r : ruins)
            c.Enviar(r.registro);
        // The twelve digits whole: past what 32 bits hold.
        c.Enviar(RegistroDeHoje("BOM000000000001", "002147483648"));
        c.Enviar(RegistroDeHoje("BOM000000000002", "999999999999"));
        c.Enviar(rX); // again, as a safe that lost the acknowledgement sends it
        EXPECT_EQ(c.Terminar(), Acks(ruins.size() + 3));
    }
    EXPECT_EQ(Contar("deposito_cofre"), 2);
    EXPECT_EQ(Scalar("SELECT string_agg(dec_vl_deposito::text, ' ' ORDER BY dec_ds_ref_deposito) FROM "
                     "deposito_cofre"),
              "2147483648.00 999999999999.00");
    for (const Caso& r : ruins) {
        EXPECT_EQ(Vezes("ERRO->" + r.linha), r.registro == rX ? 2 : 1) << r.linha;
        // Spooled once, whole: the spool is the record's only copy.
        EXPECT_EQ(Spoolados(r.linha), 1) << r.linha;
        EXPECT_EQ(Spoolados(r.registro), 1) << r.registro;
    }
    EXPECT_EQ(spool.size(), ruins.size());
    // A record that cannot be read opens no connection.
    EXPECT_EQ(Vezes("conexao_banco - Criando nova conexao"), 4);

    // The good ones are settled by the pass.
    TCofreBusiness(Con(), kPdv).EmitirSangria();
    EXPECT_EQ(Contar("deposito_cofre", "dec_cd_sangria IS NOT NULL"), 2);
}

// A record is read only where it fits its layout: 58 characters up to its type, and for a deposit the 30 of
// its amount, reference and end after them. One shorter, one shifted by a byte before it, one whose date or
// time is not whole, would be read with its fields overlapping or half empty; each is one that can never be
// stored: spooled whole, acknowledged, its line saying why and from where, and the next record stored.
TEST_F(PertoRegistroTest, ARecordThatDoesNotFitItsLayoutIsNeverReadAsIfItDid) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // Today's deposit of the layout's least length: nothing between its type and its amount.
    auto justo = [](const std::string& ref, const std::string& valor = "000000012345") {
        return RegistroDeHoje(ref, valor).erase(58, 6);
    };
    auto campos = [](std::string r, size_t de, const std::string& por) {
        return r.replace(de, por.size(), por);
    };
    struct Caso {
        std::string registro;
        std::string causa; // what its line says after "terminal "
    };
    const std::vector<Caso> ruins = {
        {justo("CURTO0000000001", "00000012345"),
         "PERTO01 Deposito:(fora do leiaute) ilegivel - tamanho: 88 caracteres, um deposito tem ao menos 89"},
        {justo("CURTO0000000002", "0000012345"),
         "PERTO01 Deposito:(fora do leiaute) ilegivel - tamanho: 87 caracteres, um deposito tem ao menos 89"},
        {"\x7f" + RegistroDeHoje("DEL000000000001"),
         "1  PERTO01 Deposito:DEL000000000001 ilegivel - inicio: '\\x7f': nao inicia um registro"},
        // A byte that Windows-1252 leaves undefined is a C1 control, which a log viewer shows as nothing.
        {"\x81" + RegistroDeHoje("C1U000000000001"),
         "1  PERTO01 Deposito:C1U000000000001 ilegivel - inicio: '\\u0081': nao inicia um registro"},
        {"\xc2\xa0" + RegistroDeHoje("NBSP00000000001"),
         "1  PERTO01 Deposito:NBSP00000000001 ilegivel - inicio: '\xc2\xa0': nao inicia um registro"},
        {RegistroDeHoje("TIPO00000000001").replace(56, 2, "0A"),
         "PERTO01 Deposito:TIPO00000000001 ilegivel - tipo: '0A': nao e de dois digitos"},
        {campos(RegistroDeHoje("ANO000000000001"), 26, "202 "),
         "PERTO01 Deposito:ANO000000000001 ilegivel - data: '202 "},
        {campos(RegistroDeHoje("ANO000000000002"), 26, "    "),
         "PERTO01 Deposito:ANO000000000002 ilegivel - data: '    "},
        {campos(RegistroDeHoje("HORA00000000001"), 34, "    "),
         "PERTO01 Deposito:HORA00000000001 ilegivel - data: "},
        {campos(RegistroDeHoje("DATA00000000001"), 26, "        "),
         "PERTO01 Deposito:DATA00000000001 ilegivel - data: '        0005': hora sem a data"},
    };
    LadoCofre c(Porta());
    for (const Caso& r : ruins)
        c.Enviar(r.registro);
    c.Enviar(justo("JUSTO0000000001"));
    EXPECT_EQ(c.Terminar(), Acks(ruins.size() + 1));
    EXPECT_EQ(
        Scalar("SELECT string_agg(dec_ds_ref_deposito || ' ' || dec_vl_deposito, ',') FROM deposito_cofre"),
        "JUSTO0000000001 12345.00");
    EXPECT_EQ(spool.size(), ruins.size());
    for (const Caso& r : ruins) {
        SCOPED_TRACE(text::TrechoLog(r.registro));
        const std::string linha = "ERRO->EConvertError: Cofre PERTO terminal " + r.causa;
        EXPECT_EQ(Vezes(linha), 1);
        for (const std::string& l : Log())
            if (l.find(linha) != l.npos) {
                EXPECT_NE(l.find("confirmado ao cofre sem gravar: "), l.npos) << l;
                EXPECT_NE(l.find(" - conexao de 127.0.0.1"), l.npos) << l;
            }
        const std::string lido = text::Utf8OuCp1252(r.registro);
        EXPECT_EQ(Spoolados(text::TrechoLog(lido, lido.size(), true)), 1);
    }
    // A record of another type is no deposit, short or not; a record too short to hold a type holds none.
    LadoCofre outro(Porta());
    outro.Enviar(Registro("02").substr(0, 70) + "BRL");
    outro.Enviar("lixoBRL");
    EXPECT_EQ(outro.Terminar(), Acks(2));
    EXPECT_EQ(spool.size(), ruins.size() + 1);
    EXPECT_EQ(Vezes("ERRO->EConvertError: Cofre PERTO terminal (vazio) Deposito:(fora do leiaute) ilegivel - "
                    "tipo: '': nao e de dois digitos (registro de 7 caracteres)"),
              1);
}

TEST_F(PertoRegistroTest, AFailureThatMayPassGetsNoAcknowledgementAndTheSafeSendsItAgain) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // A serialization failure, a deadlock, a lock not available, a statement cancelled.
    for (const std::string codigo : {"40001", "40P01", "55P03", "57014"}) {
        const std::string ref = "ERR" + codigo + "000001X";
        {
            LadoCofre c(Porta());
            c.Enviar(RegistroDeHoje(ref) + RegistroDeHoje("BOM000000000001"));
            // Nothing after it is acknowledged either: the safe would take that for the failed record's.
            EXPECT_EQ(c.Fechamento(), "") << codigo;
            EXPECT_TRUE(c.FechadoPeloServidor()) << codigo;
        }
        EXPECT_EQ(Vezes("ERRO->EDatabaseError: Cofre PERTO terminal PERTO01 Deposito:" + ref +
                        " nao gravado, sem confirmacao ao cofre (ele envia de novo): "),
                  1)
            << codigo;
    }
    EXPECT_EQ(Contar("deposito_cofre"), 0);
    EXPECT_TRUE(spool.empty());

    // The database unreachable: a record that cannot be read is still spooled and acknowledged, since it is
    // read before any connection; a good one waits for the database.
    IniConexaoSemServidor();
    {
        LadoCofre c(Porta());
        c.Enviar(RegistroDeHoje("RUIM00000000001", "00000000010X"));
        EXPECT_EQ(c.Receber(1), Acks(1));
        c.Enviar(RegistroDeHoje("BOM000000000001"));
        EXPECT_EQ(c.Fechamento(), "");
    }
    EXPECT_EQ(Spoolados("Deposito:RUIM00000000001 ilegivel"), 1);
    EXPECT_EQ(Vezes("Cofre PERTO terminal PERTO01 Deposito:BOM000000000001 nao gravado, sem confirmacao"), 1);

    // Once the database is back, the safe's resend is stored.
    IniConexao();
    LadoCofre c(Porta());
    c.Enviar(RegistroDeHoje("BOM000000000001"));
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'BOM000000000001'"), 1);
}

// The deposits' key sequence 50 keys behind its table: the record is stored under the next key and
// acknowledged at once; the safe need not send it again.
TEST_F(PertoRegistroTest, AKeySequenceBehindItsTableCostsNoResend) {
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "SELECT 1, now() - interval '3 days', 'ANTIGO', 'X' FROM generate_series(1, 50)");
    Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', (SELECT max(dec_cd_deposito_cofre) FROM "
         "deposito_cofre) - 50, true)");
    LadoCofre c(Porta());
    c.Enviar(RegistroDeHoje("BOM000000000001"));
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'BOM000000000001'"), 1);
}

// The spool is the only copy of a record acknowledged without being stored: a record whose copy cannot be
// written (no run row, a spool folder that cannot be written) is not acknowledged, and the safe keeps it.
TEST_F(PertoRegistroTest, ARecordWhoseCopyCannotBeSpooledIsNotAcknowledged) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::string ilegivel = RegistroDeHoje("RUIM00000000001", "0000000012X5"),
                      recusado = RegistroDeHoje("ERR22023000001X"), bom = RegistroDeHoje("BOM000000000001");
    spoolGrava = false;
    for (const std::string& r : {ilegivel, recusado}) {
        LadoCofre c(Porta());
        c.Enviar(r + bom);
        EXPECT_EQ(c.Fechamento(), "") << r;
        EXPECT_TRUE(c.FechadoPeloServidor()) << r;
    }
    EXPECT_EQ(Vezes("ERRO->EConvertError: Cofre PERTO terminal PERTO01 Deposito:RUIM00000000001 ilegivel - "
                    "valor: '0000000012X5': '0000000012X5' is not a valid integer value - copia no spool nao "
                    "gravada, sem confirmacao ao cofre (ele envia de novo)"),
              1);
    EXPECT_EQ(
        Vezes("ERRO->EDatabaseError: Cofre PERTO terminal PERTO01 Deposito:ERR22023000001X recusado pelo "
              "banco de dados (SQLSTATE 22023): "),
        1);
    EXPECT_EQ(Vezes("copia no spool nao gravada, sem confirmacao ao cofre"), 2);
    EXPECT_EQ(Vezes("confirmado ao cofre sem gravar"), 0);
    EXPECT_EQ(Contar("deposito_cofre"), 0);

    // Once the spool writes again, the safe's resend is copied and acknowledged, and the record behind it
    // stored.
    spoolGrava = true;
    LadoCofre c(Porta());
    c.Enviar(ilegivel + recusado + bom);
    EXPECT_EQ(c.Terminar(), Acks(3));
    EXPECT_EQ(spool.size(), 2u);
    EXPECT_EQ(Spoolados(ilegivel), 1);
    EXPECT_EQ(Spoolados(recusado), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'BOM000000000001'"), 1);
}

// A record whose reference the database would hold as another's: a NUL byte in its fields (the database can
// hold no such text), or a reference of blanks only (it names no deposit). Each is a record that can never be
// stored, spooled whole, never one stored cut or blank and the next taken for its resend.
TEST_F(PertoRegistroTest, ARecordWithABlankReferenceOrANulIsSpooledWholeAndNeverStoredAsAnother) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    std::string depositante = RegistroDeHoje("NUL000000000003");
    depositante[45] = '\0';
    const std::string registros[] = {
        RegistroDeHoje(std::string("NUL\0AAAAAAAAAAA", 15)),
        RegistroDeHoje(std::string("NUL\0BBBBBBBBBBB", 15)),
        depositante,
        RegistroDeHoje(std::string(15, ' '), "000000000100"),
        RegistroDeHoje(std::string(15, ' '), "000000000200"),
    };
    LadoCofre c(Porta());
    for (const std::string& r : registros)
        c.Enviar(r);
    c.Enviar(RegistroDeHoje("BOM000000000001"));
    EXPECT_EQ(c.Terminar(), Acks(6));
    EXPECT_EQ(Contar("deposito_cofre"), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'BOM000000000001'"), 1);
    EXPECT_EQ(spool.size(), 5u);
    for (const std::string& r : registros)
        EXPECT_EQ(Spoolados(text::TrechoLog(r, r.size(), true)), 1) << text::TrechoLog(r);
    EXPECT_EQ(Spoolados("Deposito:NUL\\x00AAAAAAAAAAA recusado pelo banco de dados (SQLSTATE 22021)"), 1);
    EXPECT_EQ(Spoolados("Deposito:NUL\\x00BBBBBBBBBBB recusado pelo banco de dados (SQLSTATE 22021)"), 1);
    EXPECT_EQ(Spoolados("Deposito:NUL000000000003 recusado pelo banco de dados (SQLSTATE 22021)"), 1);
    EXPECT_EQ(Spoolados("Deposito:" + std::string(16, ' ') + "ilegivel - referencia: '" +
                        std::string(15, ' ') + "': o movimento nao tem id (vazio)"),
              2);
}

// A reference of blanks other than the space names no deposit either: no-break spaces (the safe's own byte
// A0, or UTF-8), figure spaces, spaces of no width, byte-order marks. Stored, the next such record of another
// amount would be taken for its resend and never stored. Each is left out alone, spooled whole and
// acknowledged with its line, and the record after it is stored.
TEST_F(PertoRegistroTest, AReferenceOfAnyUnicodeBlankIsARecordThatCanNeverBeStored) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    auto vezes = [](const std::string& b, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += b;
        return r;
    };
    struct Caso {
        std::string enviada; // the reference as the safe sends it
        std::string lida;    // as the line says it
    };
    const Caso casos[] = {
        {vezes("\xa0", 15), vezes("\xc2\xa0", 15)},
        {vezes("\xc2\xa0", 15), vezes("\xc2\xa0", 15)},
        {vezes("\xe2\x80\x87", 15), vezes("\xe2\x80\x87", 15)},
        {vezes("\xe2\x80\x8b", 15), vezes("\xe2\x80\x8b", 15)},
        {vezes("\xef\xbb\xbf", 15), vezes("\xef\xbb\xbf", 15)},
        {" " + vezes("\xc2\xa0", 7) + vezes("\xe2\x80\x8b", 7),
         " " + vezes("\xc2\xa0", 7) + vezes("\xe2\x80\x8b", 7)},
    };
    int bom = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(text::TrechoLog(c.lida));
        spool.clear();
        // Amounts of their own: the byte A0 and UTF-8's no-break space are one record once read.
        char ref[16], valor1[13], valor2[13];
        std::snprintf(ref, sizeof ref, "BOM%012d", ++bom);
        std::snprintf(valor1, sizeof valor1, "%012d", 100 * bom);
        std::snprintf(valor2, sizeof valor2, "%012d", 100 * bom + 50);
        const std::string primeiro = RegistroDeHoje(c.enviada, valor1),
                          segundo = RegistroDeHoje(c.enviada, valor2);
        const std::string linha = "ERRO->EConvertError: Cofre PERTO terminal PERTO01 Deposito:" + c.lida +
                                  " ilegivel - referencia: '" + c.lida +
                                  "': o movimento nao tem id (vazio) - confirmado ao cofre sem gravar: ";
        const int antes = Vezes(linha);
        LadoCofre lado(Porta());
        lado.Enviar(primeiro);
        lado.Enviar(segundo);
        lado.Enviar(RegistroDeHoje(ref));
        EXPECT_EQ(lado.Terminar(), Acks(3));
        EXPECT_EQ(Contar("deposito_cofre"), bom);
        EXPECT_EQ(Contar("deposito_cofre", std::string("dec_ds_ref_deposito = '") + ref + "'"), 1);
        EXPECT_EQ(Vezes(linha), antes + 2);
        ASSERT_EQ(spool.size(), 2u);
        for (const std::string& lido : {primeiro, segundo}) {
            const std::string r = text::Utf8OuCp1252(lido);
            EXPECT_EQ(Spoolados(text::TrechoLog(r, r.size(), true)), 1);
        }
    }
}

// The store waits for the writers' lock that another session of the program holds; past its bound the
// record is not stored and gets no 06, and the resend is stored once the lock is free.
TEST_F(PertoRegistroTest, ALockHeldPastItsBoundAndASessionEndedBetweenTheReadAndTheStoreGetNo06) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // Another process of the program in the middle of a store, its transaction still open.
    Con().StartTransaction();
    {
        TDepositoCofreDao dao(Con(), false);
        TDepositoCofre outro;
        outro.dec_vl_deposito = 1;
        outro.dec_ts_deposito = Now();
        outro.dec_ds_ref_deposito = "OUTRO";
        outro.dec_ds_terminal = "X";
        outro.dec_ds_tipo = "C";
        ASSERT_TRUE(cofre::IncluirDepositoNovo(dao, outro, 1));
    }
    const std::string bom = RegistroDeHoje("BOM000000000001");
    {
        LadoCofre c(Porta());
        c.Enviar(bom);
        EXPECT_EQ(c.Fechamento(), "");
        EXPECT_TRUE(c.FechadoPeloServidor());
    }
    Con().Rollback();
    EXPECT_EQ(Vezes("Cofre PERTO terminal PERTO01 Deposito:BOM000000000001 nao gravado, sem confirmacao ao "
                    "cofre (ele envia de novo): "),
              1);

    // The server ends the session while it stores the record (a restart, an administrator).
    Exec("CREATE SEQUENCE fim_sessao; CREATE FUNCTION fim_sessao() RETURNS trigger LANGUAGE plpgsql AS $$ "
         "BEGIN IF nextval('fim_sessao') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
         "RETURN NEW; END $$; CREATE TRIGGER fim_sessao BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE "
         "FUNCTION fim_sessao()");
    {
        LadoCofre c(Porta());
        c.Enviar(bom);
        EXPECT_EQ(c.Fechamento(), "");
    }
    EXPECT_EQ(Vezes("Cofre PERTO terminal PERTO01 Deposito:BOM000000000001 nao gravado, sem confirmacao ao "
                    "cofre (ele envia de novo): "),
              2);
    EXPECT_EQ(Contar("deposito_cofre"), 0);
    LadoCofre c(Porta());
    c.Enviar(bom + bom);
    EXPECT_EQ(c.Terminar(), Acks(2));
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'BOM000000000001'"), 1);
    EXPECT_TRUE(spool.empty());
}

// A safe that resends a record that can never be stored, however often: one copy in the spool, whole, and one
// line per resend that quotes the record within the log's 4 KiB (Windows-1252 bytes take two bytes each
// once read).
TEST_F(PertoRegistroTest, ARecordResentManyTimesIsSpooledOnceWholeAndEachLineIsBounded) {
    std::string ruim = RegistroDeHoje("RUIM00000000001", "00000000010X");
    ruim.insert(64, std::string(3000, '\xe9'));
    const std::string lido = text::Utf8OuCp1252(ruim);
    ASSERT_GT(lido.size(), text::kMaxTrechoLog);
    LadoCofre c(Porta());
    for (int i = 0; i < 20; ++i)
        c.Enviar(ruim);
    EXPECT_EQ(c.Terminar(), Acks(20));
    ASSERT_EQ(spool.size(), 1u);
    EXPECT_EQ(Spoolados(lido), 1);
    const std::string linha =
        "ERRO->EConvertError: Cofre PERTO terminal PERTO01 Deposito:RUIM00000000001 ilegivel";
    int linhas = 0;
    for (const std::string& l : Log())
        if (l.rfind(linha, 0) == 0) {
            ++linhas;
            EXPECT_LT(l.size(), text::kMaxTrechoLog + 512);
            EXPECT_NE(l.find("[cortado: " + std::to_string(lido.size()) + " bytes no total]"), l.npos);
        }
    EXPECT_EQ(linhas, 20);
}

// What TCP does with the records around one that can never be stored: one write holding good ones on both
// sides of it, and a safe that half-closes right after it.
TEST_F(PertoRegistroTest, ARecordThatCanNeverBeStoredAmongOthersOrBeforeAHalfClose) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::string ruim = RegistroDeHoje("RUIM00000000001", "00000000010X");
    {
        LadoCofre c(Porta());
        c.Enviar(RegistroDeHoje("BOM000000000001") + ruim + RegistroDeHoje("BOM000000000002"));
        EXPECT_EQ(c.Terminar(), Acks(3));
    }
    {
        LadoCofre c(Porta());
        c.EnviarEFecharEscrita(RegistroDeHoje("ERR23514000001X"));
        EXPECT_EQ(c.Fechamento(), Acks(1));
    }
    {
        // Trickled a byte at a time.
        LadoCofre c(Porta());
        for (char x : ruim)
            c.Enviar(std::string(1, x));
        EXPECT_EQ(c.Terminar(), Acks(1));
    }
    {
        // Dated in the future, an amount of zero, a 30th of February: the first two are what they say (the
        // sangria step decides about them), the third can never be read.
        std::string futuro = RegistroDeHoje("FUT000000000001"), fevereiro = RegistroDeHoje("FEV000000000001");
        futuro.replace(26, 4, "2099");
        fevereiro.replace(30, 4, "0230");
        LadoCofre c(Porta());
        c.Enviar(futuro + RegistroDeHoje("ZERO00000000001", "000000000000") + fevereiro +
                 RegistroDeHoje("BOM000000000003"));
        EXPECT_EQ(c.Terminar(), Acks(4));
    }
    EXPECT_EQ(Contar("deposito_cofre"), 5);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'FUT000000000001' AND dec_ts_deposito > "
                                       "'2099-01-01'"),
              1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'ZERO00000000001' AND dec_vl_deposito = 0"), 1);
    EXPECT_EQ(spool.size(), 3u);
    EXPECT_EQ(Spoolados(ruim), 1);
    EXPECT_EQ(Spoolados("Deposito:FEV000000000001 ilegivel - data: '"), 1);
    // The good ones of today are settled all the same.
    TCofreBusiness(Con(), kPdv).EmitirSangria();
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito LIKE 'BOM%' AND dec_cd_sangria IS NOT NULL"), 3);
}

TEST_F(PertoTest, AtMostSixteenConnectionsAtOnce) {
    std::vector<std::unique_ptr<LadoCofre>> cofres;
    for (int i = 0; i < 16; ++i)
        cofres.push_back(std::make_unique<LadoCofre>(Porta()));
    LadoCofre demais(Porta());
    EXPECT_EQ(demais.Fechamento(), "");
    EXPECT_TRUE(demais.FechadoPeloServidor());
    EXPECT_EQ(Log("ERRO->Cofre recusado: 16 conexoes ja abertas, conexao de 127.0.0.1 encerrada").size(), 1u);
    EXPECT_EQ(Log("Cofre Conectou").size(), 16u);

    // The connections let in still work, and a place that frees up is taken again.
    cofres[15]->Enviar(RegistroDeposito(1));
    EXPECT_EQ(cofres[15]->Terminar(), Acks(1));
    LadoCofre outro(Porta());
    outro.Enviar(RegistroDeposito(2));
    EXPECT_EQ(outro.Terminar(), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre"), 2);
}

TEST_F(PertoTest, AtMostFourKiBWithoutBRL) {
    {
        // 4096 bytes may wait for their end; the record they make is handled (it fits no layout: spooled).
        LadoCofre c(Porta());
        c.Enviar(std::string(4096, 'x'));
        c.Enviar("BRL");
        EXPECT_EQ(c.Terminar(), Acks(1));
    }
    for (const std::string& escrita :
         {std::string(4097, 'x'), std::string(5000, 'x') + RegistroDeposito(1)}) {
        LadoCofre c(Porta());
        c.Enviar(escrita);
        EXPECT_EQ(c.Fechamento(), "");
        EXPECT_TRUE(c.FechadoPeloServidor());
    }
    EXPECT_EQ(
        Log("ERRO->Cofre enviou 4097 bytes sem BRL: descartados, conexao de 127.0.0.1 encerrada").size(), 1u);
    // A record whose "BRL" comes too late: what stood before it.
    EXPECT_EQ(
        Log("ERRO->Cofre enviou 5092 bytes sem BRL: descartados, conexao de 127.0.0.1 encerrada").size(), 1u);
    EXPECT_EQ(Contar("deposito_cofre"), 0);
}

TEST_F(PertoTest, AnIdleConnectionIsClosed) {
    TLimitesPerto limites;
    limites.OciosoMs = 50;
    Servidor(limites);
    LadoCofre c(Porta());
    EXPECT_EQ(c.Fechamento(), "");
    EXPECT_TRUE(c.FechadoPeloServidor());
    EXPECT_EQ(Log("ERRO->Cofre sem enviar dados: conexao de 127.0.0.1 encerrada").size(), 1u);
}

TEST_F(PertoTest, LoggedRecordsCannotForgeLogLines) {
    LadoCofre c(Porta());
    c.Enviar("XX\r\n16/12/2025 10:00:00 ERRO->forjado\x01\\BRL");
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(Log("XX\\r\\n16/12/2025 10:00:00 ERRO->forjado\\x01\\\\BRL").size(), 1u);
    EXPECT_TRUE(Log("ERRO->forjado").empty());
}

TEST_F(PertoTest, OnlyPeersOfTheStationsNetworkMayConnect) {
    // The loopback address is one of the station's own; a list of addresses allows only those.
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "10.1.1.1"}});
    {
        LadoCofre c(Porta());
        c.Enviar(Registro());
        EXPECT_EQ(c.Fechamento(), "");
    }
    EXPECT_EQ(Contar("deposito_cofre"), 0);
    EXPECT_EQ(Log("ERRO->Cofre recusado: conexao de 127.0.0.1").size(), 1u);
    EXPECT_TRUE(Log("Cofre Conectou").empty());

    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "10.1.1.1; 127.0.0.1"}});
    LadoCofre c(Porta());
    c.Enviar(Registro());
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre"), 1);
}

// ---- the acknowledgement of a safe that half-closes, and a slow line; real sockets and real seconds ----

namespace {

// Turns the server's loop for that long.
void Aguardar(std::chrono::milliseconds tempo) {
    const auto fim = std::chrono::steady_clock::now() + tempo;
    while (std::chrono::steady_clock::now() < fim) {
        AplicacaoQt().processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

TEST_F(PertoTest, ASafeThatHalfClosesRightAfterItsRecordsHearsEachAcknowledgement) {
    struct Caso {
        std::string escrita;
        size_t registros;
    };
    const Caso casos[] = {
        {RegistroDeposito(1), 1},
        {RegistroDeposito(2) + RegistroDeposito(3), 2},
        {RegistroDeposito(4) + "\r\n", 1},
    };
    for (const Caso& caso : casos) {
        LadoCofre c(Porta());
        ASSERT_TRUE(c.Conectado());
        c.EnviarEFecharEscrita(caso.escrita);
        EXPECT_EQ(c.Fechamento(), Acks(caso.registros)) << caso.escrita;
    }
    EXPECT_EQ(Contar("deposito_cofre"), 4);
}

TEST_F(PertoTest, ARecordTrickledOverMoreThanTheFragmentTimeIsStoredOnce) {
    Servidor(TLimitesPerto{}); // the service's 2 s for an incomplete record
    LadoCofre c(Porta());
    const std::string r = RegistroDeposito(1);
    const size_t lento = 30; // the last 30 bytes one every 100 ms: 3 s, never 2 s without a byte
    c.Enviar(r.substr(0, r.size() - lento));
    for (size_t i = r.size() - lento; i < r.size(); ++i) {
        c.Enviar(r.substr(i, 1));
        Aguardar(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'REF000000000001'"), 1);
    EXPECT_EQ(Contar("deposito_cofre"), 1);
}

// A safe writing in its own code page: each byte that is not UTF-8 is read as Windows-1252, and UTF-8 beside
// it stays as it is, so the positions of the record still count characters.
TEST_F(PertoTest, AByteThatIsNotUtf8IsReadAsWindows1252AndUtf8BesideItStays) {
    std::string r = RegistroDeposito(1);
    r.replace(40, 16, "Jos\xc3\xa9 Jo\xe3o       "); // "José João" and blanks: 16 characters
    LadoCofre c(Porta());
    c.Enviar(r);
    EXPECT_EQ(c.Terminar(), Acks(1));
    EXPECT_EQ(
        Scalar("SELECT '[' || dec_ds_ref_funcionario || ']|' || dec_vl_deposito || '|' || dec_ds_terminal "
               "FROM deposito_cofre WHERE dec_ds_ref_deposito = 'REF000000000001'"),
        "[José João       ]|100.00|PERTO01");
}

// The list names the safe; then Instalacao.ini can no longer be read (replaced by a folder) or is caught
// without the key while a program rewrites it: another host of the station's network stays out, the safe
// stays in, and this is said once. A server that never read the list admits nobody; a list readable again
// holds again.
TEST_F(PertoTest, AListThatCanNoLongerBeReadAdmitsOnlyTheAddressesLastRead) {
    const std::filesystem::path arquivo = paths::StationPath("Conf/Instalacao.ini");
    int n = 0;
    // The acknowledgements a deposit from that address gets.
    auto tentar = [&](const char* origem) {
        LadoCofre c(Porta(), origem);
        c.Enviar(RegistroDeposito(++n));
        return c.Terminar();
    };
    // A name is no address: it admits nobody, and is said once.
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "127.0.0.1; cofre.local"}});
    EXPECT_EQ(tentar("127.0.0.1"), Acks(1));
    EXPECT_EQ(tentar("127.0.0.2"), "");
    EXPECT_EQ(Linhas("ERRO->Cofre: ENDERECOS_PERMITIDOS: 'cofre.local' nao e um endereco IP; ignorado"), 1);

    std::filesystem::remove(arquivo);
    std::filesystem::create_directory(arquivo);
    EXPECT_EQ(tentar("127.0.0.2"), "");
    EXPECT_EQ(tentar("127.0.0.2"), "");
    EXPECT_EQ(tentar("127.0.0.1"), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre"), 2);
    EXPECT_EQ(
        Log("ERRO->Cofre: lista ENDERECOS_PERMITIDOS ilegivel (Nao foi possivel ler " + arquivo.string())
            .size(),
        1u);
    EXPECT_EQ(Log("ERRO->Cofre recusado: conexao de 127.0.0.2").size(), 1u);

    TLimitesPerto limites;
    limites.FragmentoMs = 30000;
    Servidor(limites);
    EXPECT_EQ(tentar("127.0.0.1"), "");
    EXPECT_EQ(Contar("deposito_cofre"), 2);

    std::filesystem::remove(arquivo);
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "127.0.0.2"}});
    EXPECT_EQ(tentar("127.0.0.2"), Acks(1));
    EXPECT_EQ(tentar("127.0.0.1"), "");
    EXPECT_EQ(Contar("deposito_cofre"), 3);

    // Caught by a program rewriting it, the file lacks the key: the list stays, said once. The key left
    // empty is what admits the station's networks.
    Instalacao("PERTO", "");
    EXPECT_EQ(tentar("127.0.0.1"), "");
    EXPECT_EQ(tentar("127.0.0.2"), Acks(1));
    EXPECT_EQ(Log("ERRO->Cofre: lista ENDERECOS_PERMITIDOS ausente de Instalacao.ini").size(), 1u);
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", ""}});
    EXPECT_EQ(tentar("127.0.0.1"), Acks(1));
    EXPECT_EQ(Contar("deposito_cofre"), 5);
}

// An entry of the list is read as a person writes an address: four decimal numbers (zeros before a number
// change nothing) or an IPv6 address, the IPv4-mapped form naming the IPv4 host. A shortened or numeric form
// names no host: it admits nobody and is said, never read as some other address.
TEST_F(PertoTest, AnEntryOfTheListIsTheAddressItsReaderSees) {
    struct Caso {
        const char* lista;
        const char* admitido; // nullptr: nobody of these
        const char* recusado;
        bool dito; // said as no address
    };
    const Caso casos[] = {
        {"127.0.0.010", "127.0.0.10", "127.0.0.8", false},
        {"127.000.000.002", "127.0.0.2", "127.0.0.1", false},
        {"::ffff:127.0.0.2", "127.0.0.2", "127.0.0.1", false},
        {"127.1", nullptr, "127.0.0.1", true},
        {"127.0.2", nullptr, "127.0.0.2", true},
        {"2130706433", nullptr, "127.0.0.1", true},
        {"0x7f.0.0.1", nullptr, "127.0.0.1", true},
        {"127.0.0.256", nullptr, "127.0.0.1", true},
    };
    int n = 0;
    auto tentar = [&](const char* origem) {
        LadoCofre c(Porta(), origem);
        c.Enviar(RegistroDeposito(++n));
        return c.Terminar();
    };
    int depositos = 0;
    for (const Caso& caso : casos) {
        Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", caso.lista}});
        if (caso.admitido) {
            EXPECT_EQ(tentar(caso.admitido), Acks(1)) << caso.lista;
            ++depositos;
        }
        EXPECT_EQ(tentar(caso.recusado), "") << caso.lista;
        EXPECT_EQ(Linhas(std::string("ERRO->Cofre: ENDERECOS_PERMITIDOS: '") + caso.lista +
                         "' nao e um endereco IP; ignorado"),
                  caso.dito ? 1 : 0)
            << caso.lista;
    }
    EXPECT_EQ(Contar("deposito_cofre"), depositos);
}

// A refused host that opens and closes connections without end writes one line, then one per interval with
// the tries since; and so does an admitted one past the sixteen.
TEST_F(PertoTest, ARefusedAddressIsSaidAtItsFirstTryThenOncePerIntervalWithItsCount) {
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "10.1.1.1"}});
    for (int i = 0; i < 300; ++i)
        LadoCofre c(Porta());
    Rodar();
    EXPECT_EQ(Log("ERRO->Cofre recusado").size(), 1u);

    TLimitesPerto limites;
    limites.FragmentoMs = 30000;
    limites.RecusaMs = 300;
    Servidor(limites);
    const size_t antes = Log("ERRO->Cofre recusado").size();
    const int tentativas = 20;
    for (int i = 0; i < tentativas; ++i)
        LadoCofre c(Porta());
    Aguardar(std::chrono::milliseconds(400));
    { LadoCofre c(Porta()); }
    Rodar();
    // However the tries fell into intervals, the lines after the first tell each of the others once.
    const auto linhas = Log("ERRO->Cofre recusado: conexao de 127.0.0.1");
    ASSERT_GE(linhas.size(), antes + 2);
    EXPECT_EQ(linhas[antes], "ERRO->Cofre recusado: conexao de 127.0.0.1");
    int contadas = 0;
    for (size_t i = antes + 1; i < linhas.size(); ++i) {
        const std::string fim = " tentativas recusadas desde o aviso anterior)";
        ASSERT_GT(linhas[i].size(), fim.size()) << linhas[i];
        EXPECT_EQ(linhas[i].substr(linhas[i].size() - fim.size()), fim) << linhas[i];
        contadas += std::stoi(linhas[i].substr(linhas[i].rfind('(') + 1));
    }
    EXPECT_EQ(contadas, tentativas);
}

// A host that takes ever new addresses (IPv6 gives each host many; a network of refused hosts) writes no
// line per address: past the first ones the refusals are counted, and the count is said after the interval.
TEST_F(PertoTest, RefusalsOfEverNewAddressesAreBoundedAndCounted) {
    Instalacao("PERTO", "", {{"ENDERECOS_PERMITIDOS", "10.1.1.1"}});
    TLimitesPerto limites;
    limites.FragmentoMs = 30000;
    limites.RecusaMs = 1500;
    Servidor(limites);
    const int enderecos = 300;
    for (int i = 0; i < enderecos; ++i) {
        const std::string origem = "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        LadoCofre c(Porta(), origem.c_str());
        c.Fechamento();
    }
    Rodar();
    const size_t ditas = Log("ERRO->Cofre recusado").size();
    EXPECT_LE(ditas, 20u);
    EXPECT_EQ(Linhas("ERRO->Cofre recusado: conexao de 127.0.1.1"), 1);
    Aguardar(std::chrono::milliseconds(1600));
    {
        LadoCofre c(Porta(), "127.0.3.1");
        c.Fechamento();
    }
    Rodar();
    const auto linhas = Log("ERRO->Cofre recusado");
    ASSERT_GE(linhas.size(), ditas + 1);
    int nomeadas = 0, contadas = 0;
    std::string todas;
    for (const std::string& l : linhas) {
        todas += l + "\n";
        if (l.find("conexao de 127.0.") != std::string::npos && l.find('(') == std::string::npos) ++nomeadas;
        const size_t p = l.find("recusado: ");
        if (l.find("tentativas recusadas de outros enderecos") != std::string::npos)
            contadas += std::stoi(l.substr(p + 10));
    }
    // Every try is either named or counted.
    EXPECT_EQ(nomeadas + contadas, enderecos + 1) << todas;
}

// Sixteen admitted peers that each send a blank or a line end now and then, or trickle a record that never
// ends, byte by byte: none of them brings a record, so each is closed after the idle time, and the safe gets
// its place.
TEST_F(PertoTest, SixteenPeersThatBringNoRecordKeepTheSafeOutNoLongerThanTheIdleBound) {
    const char* gotas[][2] = {{" ", "\r\n"}, {"0", "1"}};
    int ref = 0;
    for (const auto& gota : gotas) {
        TLimitesPerto limites;
        limites.FragmentoMs = 30000;
        limites.OciosoMs = 400;
        Servidor(limites);
        const int antes = Linhas("ERRO->Cofre sem enviar dados: conexao de 127.0.0.1 encerrada");
        std::vector<std::unique_ptr<LadoCofre>> lentos;
        for (int i = 0; i < 16; ++i)
            lentos.push_back(std::make_unique<LadoCofre>(Porta()));
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
        for (int i = 0; std::chrono::steady_clock::now() < fim; ++i) {
            for (auto& l : lentos)
                l->Enviar(gota[i % 2]);
            Aguardar(std::chrono::milliseconds(50));
        }
        LadoCofre cofre(Porta());
        cofre.Enviar(RegistroDeposito(++ref));
        EXPECT_EQ(cofre.Terminar(), Acks(1)) << gota[0];
        EXPECT_EQ(Contar("deposito_cofre"), ref) << gota[0];
        EXPECT_EQ(Linhas("ERRO->Cofre sem enviar dados: conexao de 127.0.0.1 encerrada") - antes, 16)
            << gota[0];
    }
}

// Sixteen safes that closed their connections before the server's loop turned again hold no place: the next
// safe, accepted in the same turn, is served.
TEST_F(PertoTest, ConnectionsTheirPeersClosedDoNotCountTowardTheSixteen) {
    {
        std::vector<std::unique_ptr<LadoCofre>> cofres;
        for (int i = 0; i < 16; ++i)
            cofres.push_back(std::make_unique<LadoCofre>(Porta()));
    }
    LadoCofre cofre(Porta());
    cofre.Enviar(RegistroDeposito(1));
    EXPECT_EQ(cofre.Terminar(), Acks(1));
    EXPECT_TRUE(Log("ERRO->Cofre recusado").empty());
    EXPECT_EQ(Contar("deposito_cofre"), 1);
}

TEST(PertoServidor, RecordCutAtItsFirstBRL) {
    EXPECT_EQ(Tdm_socket::RecortarRegistro("  abcBRLdef"), "abcBRL");
    EXPECT_EQ(Tdm_socket::RecortarRegistro(" xyz"), "x");
}

TEST(PertoServidor, ClosingWithASafeStillConnected) {
    testsupport::TempStationRoot raiz; // the server logs its connections
    AplicacaoQt();
    auto s = std::make_unique<Tdm_socket>(0);
    s->Ativar();
    LadoCofre c(s->Porta());
    ASSERT_TRUE(c.Conectado());
    c.Enviar("metade de um registro");
    s.reset();
    EXPECT_EQ(c.Fechamento(), "");
    EXPECT_TRUE(c.FechadoPeloServidor());
}

TEST(PertoServidor, InactiveUntilSwitchedOnAndThenStaysOn) {
    testsupport::TempStationRoot raiz; // the server logs its connections
    AplicacaoQt();
    Tdm_socket s(0);
    EXPECT_FALSE(s.Ativo());
    EXPECT_EQ(s.Porta(), 0);
    s.Ativar();
    ASSERT_TRUE(s.Ativo());
    const uint16_t porta = s.Porta();
    s.Ativar();
    EXPECT_EQ(s.Porta(), porta);
}

TEST(PertoServidor, ThePortAndTimesOfTheService) {
    for (const auto& [valor, porta] : std::vector<std::pair<const char*, uint16_t>>{
             {nullptr, 6010}, {"6123", 6123}, {"0", 6010}, {"70000", 6010}, {"porta", 6010}}) {
        if (valor)
            setenv(Tdm_socket::kVariavelPorta, valor, 1);
        else
            unsetenv(Tdm_socket::kVariavelPorta);
        EXPECT_EQ(Tdm_socket::PortaDoServico(), porta) << (valor ? valor : "(none)");
    }
    unsetenv(Tdm_socket::kVariavelPorta);
    // 2 and 300 of the service's seconds.
    EXPECT_EQ(Tdm_socket::LimitesDoServico(1000).FragmentoMs, 2000);
    EXPECT_EQ(Tdm_socket::LimitesDoServico(10).OciosoMs, 3000);
    EXPECT_EQ(Tdm_socket::LimitesDoServico(10).RecusaMs, 36000);
}
