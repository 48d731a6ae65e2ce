// A receipt printer that never stops sending does not hold the pass: what waits before each status question
// is dropped only up to a bound, the status is then a read error with a line that says why, the report is
// printed or fails as any other, and the deposit's sangria is stored.
#include "service/ucCofreBusiness.h"
#include "service/ucConfigPistaNaoFiscal.h"
#include "tests/service/ServiceDbTest.h"
#include "tests/support/ChildProcess.h"

#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The pass's sangrias on the database named by args[0], in a process of its own: a pass that does not
// end can be stopped.
const bool kModoSangriaImpressa = testsupport::RegisterChildMode(
    "sangria-impressora-falante", [](const std::vector<std::string>& args) -> int {
        RegistrarRecordsDoServico();
        RegistrarConfigPistaNaoFiscal();
        db::Connection conexao(testsupport::SettingsFor(args.at(0)));
        conexao.Open();
        TCofreBusiness(conexao, 1).EmitirSangria();
        return 0;
    });

// A network printer on a loopback port that, once it got a byte, answers with an endless stream of valid
// status bytes, still taking what it is sent.
class ImpressoraFalante {
public:
    ImpressoraFalante() : escuta_(testsupport::ListenLocal(porta_)) {
        thread_ = std::thread([this] { Atender(); });
    }
    ~ImpressoraFalante() {
        fim_ = true;
        shutdown(escuta_, SHUT_RDWR);
        close(escuta_);
        thread_.join();
    }
    std::string Porta() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }

private:
    void Atender() {
        const std::string fluxo(65536, '\x12');
        while (!fim_) {
            const int c = accept(escuta_, nullptr, nullptr);
            if (c < 0) return;
            bool falando = false;
            char buf[4096];
            while (!fim_) {
                pollfd p{c, static_cast<short>(POLLIN | (falando ? POLLOUT : 0)), 0};
                if (poll(&p, 1, 20) < 0) break;
                if (p.revents & POLLIN) {
                    const ssize_t n = read(c, buf, sizeof buf);
                    if (n <= 0) break;
                    falando = true;
                }
                if (falando && (p.revents & POLLOUT) && send(c, fluxo.data(), fluxo.size(), MSG_NOSIGNAL) < 0)
                    break;
                if (p.revents & (POLLERR | POLLHUP)) break;
            }
            close(c);
        }
    }
    uint16_t porta_ = 0;
    int escuta_ = -1;
    std::atomic<bool> fim_{false};
    std::thread thread_;
};

} // namespace

class ImpressoraFalanteTest : public ServiceDbTest {
protected:
    void SetUp() override {
        ServiceDbTest::SetUp();
        Raiz().WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        Exec("UPDATE configpista SET valor_configuracao = '1' WHERE codpdv = '001' AND chave_configuracao = "
             "'PDV_QUANTIDADE_VIA_SANGRIA'");
    }
    // One pending deposit of today, then the pass's sangrias with the printer at that port.
    void Passo(const std::string& ref, const std::string& porta) {
        Exec("DELETE FROM configpista WHERE codpdv = '001' AND chave_configuracao = 'NAO_FISCAL_CAMINHO'");
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "VALUES ('001', 'NAO_FISCAL', 'NAO_FISCAL_CAMINHO', '" +
             porta + "', '')");
        Exec(
            "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
            "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_tipo) VALUES (50, current_date + time '10:00', '" +
            ref + "', 'USR07', 'T1', 'C')");
        const std::string base = Scalar("SELECT current_database()");
        const auto exe =
            testsupport::CopyOfSelf(Raiz().Path(), "impressora_falante_" + std::to_string(getpid()));
        testsupport::ChildProcess filho(exe, "sangria-impressora-falante", {base});
        // Far more than the drain's bounds; the old drain never ended on a port that is always readable.
        ASSERT_TRUE(filho.WaitEnd(60000)) << "the printer held the pass";
        EXPECT_TRUE(filho.ExitedWith(0)) << Log();
    }
};

TEST_F(ImpressoraFalanteTest, APortThatNeverStopsSendingEndsTheReportWithAnErrorLine) {
    struct Caso {
        const char* ref;
        std::function<std::string()> porta;
    };
    ImpressoraFalante rede;
    const Caso casos[] = {
        {"ZERO", [] { return std::string("/dev/zero"); }}, // a device that is always readable
        {"REDE", [&] { return rede.Porta(); }},            // a printer that answers every write with a stream
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ref);
        Passo(c.ref, c.porta());
        EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre d JOIN sangria_caixa s ON s.controle = "
                         "d.dec_cd_sangria WHERE d.dec_ds_ref_deposito = '" +
                         std::string(c.ref) + "'"),
                  "1");
        const std::string log = Log();
        const std::string erro = "PosPrinter: Erro ao ler o status: a porta continua enviando dados";
        const size_t emitindo = log.find(std::string("Emitindo Sangria Deposito:") + c.ref);
        ASSERT_NE(emitindo, std::string::npos) << log;
        EXPECT_NE(log.find(erro, emitindo), std::string::npos) << log;
    }
}
