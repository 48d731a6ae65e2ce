#include "service/ucCofreBusiness.h"

#include "foundation/ucUtilsDB.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "records/ucDepositoCofreDao.h"
#include "service/uVivovodEzeveThread.h"
#include "service/ucConfigPistaNaoFiscal.h"
#include "service/ucSistemaGerenciamento.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucGunneboBusiness.h"
#include "service/vendors/ucRecusaBanco.h"
#include "tests/fakes/ImpressoraRede.h"
#include "tests/fakes/PgProxy.h"
#include "tests/service/ServiceDbTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FusoHorario.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>
#include <unistd.h>

class CofreBusinessTest : public ServiceDbTest {
protected:
    void SetUp() override {
        ServiceDbTest::SetUp();
        for (const auto& m : TCofreBusiness::Modelos())
            TCofreBusiness::DefinirImportacao(m, {});
        TCofreBusiness::DefinirServidorPerto({}, {});
    }
    void TearDown() override {
        for (const auto& m : TCofreBusiness::Modelos())
            TCofreBusiness::DefinirImportacao(m, {});
        TCofreBusiness::DefinirServidorPerto({}, {});
        ServiceDbTest::TearDown();
    }
    void Config(const std::string& chave, const std::string& valor) {
        Exec("UPDATE configpista SET valor_configuracao = '" + valor +
             "' WHERE codpdv = '001' AND chave_configuracao = '" + chave + "'");
    }
    // A pending deposit; quando is an SQL timestamp expression.
    void Deposito(const std::string& ref, const std::string& funcionario, const std::string& quando,
                  const std::string& tipo = "C", const std::string& envelope = "", double valor = 100) {
        DepositoDeValor(ref, ShortestFloatText(valor), quando, funcionario, tipo, envelope);
    }
    // The same with the value as the database reads it.
    void DepositoDeValor(const std::string& ref, const std::string& valor, const std::string& quando,
                         const std::string& funcionario = "USR07", const std::string& tipo = "C",
                         const std::string& envelope = "") {
        Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
             "dec_ds_ref_funcionario, "
             "dec_ds_terminal, dec_ds_num_envelope, dec_ds_tipo) VALUES (" +
             valor + ", " + quando + ", '" + ref + "', '" + funcionario + "', 'T1', '" + envelope + "', '" +
             tipo + "')");
    }
    void Emitir() { TCofreBusiness(Con(), 1).EmitirSangria(); }
    std::string Sangria(const std::string& ref) {
        return Scalar("SELECT dec_cd_sangria FROM deposito_cofre WHERE dec_ds_ref_deposito = '" + ref + "'");
    }
    std::string Sangrias() { return Scalar("SELECT count(*) FROM sangria_caixa"); }
};

// ---- vendor dispatch
// ----------------------------------------------------------------------------------------

TEST_F(CofreBusinessTest, TheModelChoosesTheVendorExactly) {
    std::vector<std::string> chamados;
    for (const auto& m : TCofreBusiness::Modelos())
        TCofreBusiness::DefinirImportacao(m, [&chamados, m](db::Connection&, int32_t pdv) {
            chamados.push_back(m + ":" + std::to_string(pdv));
        });
    struct Caso {
        const char* modelo;
        const char* chamado; // "" for none
    } casos[] = {{"ADVANCE", "ADVANCE:1"},
                 {"MAXI", "MAXI:1"},
                 {"SMARTSAFE", "SMARTSAFE:1"},
                 {"maxi", ""},
                 {"MAXI ", ""},
                 {"ADVANCED", ""},
                 {"", ""},
                 {"PROSEGUR", "PROSEGUR:1"}};
    for (const auto& c : casos) {
        chamados.clear();
        Config("COFRE_MODELO", c.modelo);
        TCofreBusiness(Con(), 1).ImportarDepositos();
        SCOPED_TRACE(c.modelo);
        if (*c.chamado)
            EXPECT_EQ(chamados, std::vector<std::string>{c.chamado});
        else
            EXPECT_TRUE(chamados.empty());
    }
    EXPECT_FALSE(TCofreBusiness::DefinirImportacao("PERTO", {}));
    EXPECT_FALSE(TCofreBusiness::DefinirImportacao("OUTRO", {}));
}

TEST_F(CofreBusinessTest, AVendorWithoutItsIntegrationImportsNothingAndSaysSo) {
    Config("COFRE_MODELO", "BRINKS");
    TCofreBusiness(Con(), 1).ImportarDepositos();
    EXPECT_NE(Log().find("Cofre BRINKS: integracao nao disponivel nesta versao, nada importado"),
              std::string::npos);
    Config("COFRE_MODELO", "OUTRO");
    TCofreBusiness(Con(), 1).ImportarDepositos();
    // A value of no vendor says so.
    EXPECT_NE(Log().find("ERRO->Cofre: COFRE_MODELO 'OUTRO' do terminal "), std::string::npos);
}

TEST_F(CofreBusinessTest, PertoSwitchesTheServerOnOnce) {
    Config("COFRE_MODELO", "PERTO");
    TCofreBusiness(Con(), 1).ImportarDepositos(); // no server in this mode: nothing touched
    EXPECT_NE(Log().find("Cofre PERTO: servidor de depositos inexistente neste modo"), std::string::npos);
    bool ativo = false;
    int ativacoes = 0;
    TCofreBusiness::DefinirServidorPerto([&] { return ativo; }, [&](int32_t) { ativo = true, ++ativacoes; });
    TCofreBusiness(Con(), 1).ImportarDepositos();
    TCofreBusiness(Con(), 1).ImportarDepositos();
    EXPECT_TRUE(ativo);
    EXPECT_EQ(ativacoes, 1);
}

TEST_F(CofreBusinessTest, AFailingImportKeepsWhatItStoredAndOnlyTheDatabaseLeavesTheDispatcher) {
    TCofreBusiness::DefinirImportacao("GUNNEBO", [this](db::Connection&, int32_t) {
        Deposito("G1", "USR07", "now()");
        throw EConvertError("'x' is not a valid integer value");
    });
    TCofreBusiness cofre(Con(), 1);
    EXPECT_NO_THROW(cofre.ImportarDepositos());
    EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito = 'G1'"), "1");
    EXPECT_NE(Log().find("ERRO->Cofre GUNNEBO cofre "), std::string::npos);
    EXPECT_NE(
        Log().find(": importacao interrompida neste passo - EConvertError: 'x' is not a valid integer value"),
        std::string::npos);
    // The station's database failing ends the pass.
    TCofreBusiness::DefinirImportacao("GUNNEBO", [](db::Connection&, int32_t) {
        throw db::ELockTimeout("canceling statement due to lock timeout", "55P03");
    });
    EXPECT_THROW(TCofreBusiness(Con(), 1).ImportarDepositos(), EDatabaseError);
    TCofreBusiness::DefinirImportacao("GUNNEBO", ImportacaoDe<TGunneboBusiness>());
}

TEST_F(CofreBusinessTest, TerminalWithoutSafeSettingsDoesNothing) {
    Deposito("D2", "USR07", "now()");
    TCofreBusiness cofre(Con(), 2);
    cofre.ImportarDepositos();
    cofre.EmitirSangria();
    EXPECT_EQ(Sangria("D2"), "<null>");
}

// ---- automatic sangria
// --------------------------------------------------------------------------------------

TEST_F(CofreBusinessTest, SangriaOfAPendingDepositIntoTheTerminalsOpenShift) {
    Deposito("9123", "usr07", "current_date + time '10:15:00'", "C", "", 150.5);
    Emitir();
    const std::string controle = Sangria("9123");
    ASSERT_NE(controle, "<null>");
    EXPECT_EQ(
        Scalar("SELECT san_ds_coo || '|' || dinheiro || '|' || codpdv || '|' || turno || '|' || operador || "
               "'|' || "
               "cre_cd_conta || '|' || san_ds_numero_documento || '|' || integracaoweb FROM sangria_caixa "
               "WHERE controle = " +
               controle),
        "00000042|150.50|001|2º TURNO|0007|3|9123|N");
    const std::string data = Scalar("SELECT to_char(current_date, 'DD/MM/YYYY')");
    EXPECT_EQ(Scalar("SELECT san_tx_obs FROM sangria_caixa WHERE controle = " + controle),
              "Deposito:9123\r\nTipo:Cédula\r\nData Hora:" + data + " 10:15:00");
    EXPECT_NE(Log().find("Emitindo Sangria Deposito:9123"), std::string::npos);
    // Settled once: the next pass issues nothing more.
    const std::string antes = Sangrias();
    Emitir();
    EXPECT_EQ(Sangrias(), antes);
}

// The sangria carries the shift's running totals: its own total, the shift's earlier sangrias (of every
// operator, or of the depositor's alone when the terminal issues sangrias by operator) and both together.
// Shift 12/06/2025 2º TURNO of 001 holds sangria 1 of 0007 (80 in cash, 20 by card); 0008 adds 40 here.
TEST_F(CofreBusinessTest, SangriaCarriesTheShiftsRunningTotals) {
    struct Caso {
        const char* porOperador;
        const char* totais;
    } casos[] = {
        {"sim", "150.50|140.00|290.50"},   // not "SIM": every operator's sangrias
        {" SIM ", "150.50|100.00|250.50"}, // the depositor's (0007) only, as the terminal reads it
        {"SIM", "150.50|100.00|250.50"},
    };
    Exec("INSERT INTO sangria_caixa (dtmov, turno, operador, codpdv, dinheiro, hsmov, integracaoweb) VALUES "
         "('2025-06-12', '2º TURNO', '0008', '001', 40.00, '16:00', 'N')");
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porOperador);
        Config("PDV_EMITE_SANGRIA_POR_OPERADOR", c.porOperador);
        const std::string ref = "TOT" + std::to_string(++n);
        Deposito(ref, "USR07", "current_date + time '10:15:00'", "C", "", 150.5);
        Emitir();
        const std::string controle = Sangria(ref);
        ASSERT_NE(controle, "<null>");
        EXPECT_EQ(Scalar("SELECT san_vl_atual_total || '|' || san_vl_sangria_anterior_ope || '|' || "
                         "san_vl_sangria_anterior_total FROM sangria_caixa WHERE controle = " +
                         controle),
                  c.totais);
        // The next case starts from the same earlier sangrias.
        Exec("DELETE FROM deposito_cofre WHERE dec_cd_sangria = " + controle);
        Exec("DELETE FROM sangria_caixa WHERE controle = " + controle);
    }
}

// A point-of-sale program wrote a sangria without a number: every deposit still gets its sangria, numbered
// after the largest number stored.
TEST_F(CofreBusinessTest, ASangriaNumberedSNStopsNoPass) {
    Exec("INSERT INTO sangria_caixa (controle, dtmov, turno, codpdv, dinheiro, san_ds_coo) VALUES "
         "(500, '2025-06-11', '1º TURNO', '002', 5, 'S/N')");
    Deposito("SN1", "USR07", "current_date + time '10:15:00'");
    Deposito("SN2", "USR07", "current_date + time '10:16:00'");
    Emitir();
    for (auto [ref, numero] : {std::pair{"SN1", "00000042"}, {"SN2", "00000043"}}) {
        const std::string controle = Sangria(ref);
        ASSERT_NE(controle, "<null>") << ref;
        EXPECT_EQ(Scalar("SELECT san_ds_coo FROM sangria_caixa WHERE controle = " + controle), numero);
    }
}

TEST_F(CofreBusinessTest, EnvelopeNoteAndNoAccountFlagged) {
    Exec("UPDATE conta SET con_bl_sangria_cofre = false");
    Deposito("124", "USR07", "current_date + time '10:15:00'", "E", "ENV9");
    Emitir();
    const std::string controle = Sangria("124");
    const std::string data = Scalar("SELECT to_char(current_date, 'DD/MM/YYYY')");
    EXPECT_EQ(Scalar("SELECT san_tx_obs FROM sangria_caixa WHERE controle = " + controle),
              "Deposito:124\r\nTipo:Envelope\r\nNumero Envelope:ENV9\r\nData Hora:" + data + " 10:15:00");
    EXPECT_EQ(Scalar("SELECT cre_cd_conta FROM sangria_caixa WHERE controle = " + controle), "<null>");
}

// The safe's flags are read as the terminal's: blanks around "SIM" are no part of it. SIM in another case
// means no, and a line says so once per pass, naming the key and the value.
TEST_F(CofreBusinessTest, AFlagIsReadWithoutItsBlanksAndSimInAnotherCaseIsTold) {
    // A blank past the space (a no-break space pasted with the value, a zero-width one) is no blank the
    // terminal takes: such a value means no as well, and the line names the character the reader cannot see.
    struct Caso {
        const char* valor;
        bool emite;
        bool dito;
        const char* tipo = "SIM em maiusculas";
    } casos[] = {{"sim", false, true},
                 {"Sim", false, true},
                 {"NAO", false, false},
                 {"SIM ", true, false},
                 {" SIM\t", true, false},
                 {"SIM\u00A0", false, true, "SIM sem outros brancos (tem U+00A0)"},
                 {"\u3000SIM\u200B ", false, true, "SIM sem outros brancos (tem U+3000 U+200B)"},
                 {"sim\u00A0", false, true, "SIM em maiusculas sem outros brancos (tem U+00A0)"}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("[") + c.valor + "]");
        const std::string ref = "FLAG" + std::to_string(++n);
        Deposito(ref, "USR07", "current_date + time '10:15:00'");
        Exec(std::string("UPDATE configpista SET valor_configuracao = E'") + c.valor +
             "' WHERE codpdv = '001' AND chave_configuracao = 'COFRE_SANGRIA_AUTOMATICA'");
        const std::string linha = std::string("ERRO->Configuracao do terminal 001 grupo \"COFRE\" chave "
                                              "\"COFRE_SANGRIA_AUTOMATICA\": valor \"") +
                                  c.valor + "\" nao e " + c.tipo + "; lida como NAO";
        const size_t antes = testsupport::Occurrences(Log(), linha);
        for (int passo = 1; passo <= 2; ++passo) {
            Emitir();
            EXPECT_EQ(testsupport::Occurrences(Log(), linha), antes + (c.dito ? passo : 0)) << Log();
        }
        EXPECT_EQ(Sangria(ref) != "<null>", c.emite);
        Exec("DELETE FROM deposito_cofre WHERE dec_ds_ref_deposito = '" + ref + "'");
    }
}

// Automatic sangria switched off by the terminal's settings (stored NULL under a default of SIM, NAO, sim in
// another case, or blanks where the key has no default): each pass says so in one plain line, with the value
// it read and how many deposits wait.
TEST_F(CofreBusinessTest, APassWithAutomaticSangriaSwitchedOffSaysSoWithTheValueAndTheDepositsWaiting) {
    Deposito("ESPERA1", "USR07", "current_date + time '10:15:00'");
    Deposito("ESPERA2", "USR07", "current_date - 1");
    Deposito("VELHO", "USR07", "current_date - 2"); // past the window: not one of those the pass would settle
    const std::string desde = Scalar("SELECT to_char(current_date - 1, 'DD/MM/YYYY')");
    const std::string velho = Scalar("SELECT to_char(current_date - 2, 'DD/MM/YYYY')");
    const struct {
        const char* valor; // an SQL expression
        const char* lido;
    } casos[] = {{"NULL", "\"null\""}, {"'NAO'", "\"NAO\""}, {"'sim'", "\"sim\""}, {"'   '", "\"null\""}};
    Exec("UPDATE configpista SET valor_padrao = 'SIM' WHERE codpdv = '001' AND chave_configuracao = "
         "'COFRE_SANGRIA_AUTOMATICA'");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        if (std::string(c.valor) == "'   '")
            Exec("UPDATE configpista SET valor_padrao = NULL WHERE codpdv = '001' AND chave_configuracao = "
                 "'COFRE_SANGRIA_AUTOMATICA'");
        Exec(std::string("UPDATE configpista SET valor_configuracao = ") + c.valor +
             " WHERE codpdv = '001' AND chave_configuracao = 'COFRE_SANGRIA_AUTOMATICA'");
        const std::string linha = std::string("Cofre: sangria automatica desligada no terminal 001 "
                                              "(COFRE_SANGRIA_AUTOMATICA: ") +
                                  c.lido + "; so SIM a liga): 2 depositos sem sangria desde " + desde +
                                  ", nenhuma sangria emitida neste passo";
        const size_t antes = testsupport::Occurrences(Log(), linha);
        Emitir();
        Emitir();
        EXPECT_EQ(testsupport::Occurrences(Log(), linha), antes + 2) << Log();
        EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->" + linha), 0u);
        // The one that left the window is said in the same line: switched on, no pass would settle it.
        EXPECT_EQ(
            testsupport::Occurrences(Log(), linha + "; 1 deposito sem sangria de antes, o mais antigo de " +
                                                velho + ", ja fora da janela: nem ligada ela os emitira\n"),
            antes + 2)
            << Log();
    }
    EXPECT_EQ(Sangria("ESPERA1"), "<null>");
    Config("COFRE_SANGRIA_AUTOMATICA", "SIM");
    const size_t ditas = testsupport::Occurrences(Log(), "sangria automatica desligada");
    Emitir();
    EXPECT_NE(Sangria("ESPERA1"), "<null>");
    EXPECT_EQ(testsupport::Occurrences(Log(), "sangria automatica desligada"), ditas);
}

TEST_F(CofreBusinessTest, OnlyDepositsSinceYesterdayMidnight) {
    Deposito("VELHO", "USR07", "current_date - 1 - interval '1 second'");
    Deposito("ONTEM", "USR07", "current_date - 1");
    Emitir();
    EXPECT_EQ(Sangria("VELHO"), "<null>");
    EXPECT_NE(Sangria("ONTEM"), "<null>");
}

TEST_F(CofreBusinessTest, DepositsWithoutEmployeeOrShiftStayPending) {
    Deposito("SEMFUNC", "NINGUEM", "now()");
    Exec("UPDATE funcionarios SET fun_ds_ref_cofre = 'SEMREG' WHERE matr = '0008'");
    Exec("UPDATE funcionarios SET matr = '' WHERE matr = '0008'");
    Deposito("SEMREG", "SEMREG", "now()");
    Emitir();
    EXPECT_EQ(Sangria("SEMFUNC"), "<null>");
    EXPECT_EQ(Sangria("SEMREG"), "<null>");
    // A deposit left waiting is an error line, once per pass.
    EXPECT_EQ(
        testsupport::Occurrences(
            Log(), "ERRO->Deposito:SEMFUNC Funcionario NINGUEM nao configurado no campo fun_ds_ref_cofre"),
        1u)
        << Log();

    // By terminal, without an open shift: pending until a shift opens.
    Deposito("SEMCAIXA", "USR07", "now()");
    Exec("UPDATE fechacaixa SET fechado = 'S'");
    Emitir();
    EXPECT_EQ(Sangria("SEMCAIXA"), "<null>");
    EXPECT_EQ(
        testsupport::Occurrences(Log(), "ERRO->Deposito:SEMCAIXA Nao encontrado caixa Aberto para o PDV 001"),
        1u)
        << Log();
    Exec("UPDATE fechacaixa SET fechado = 'N' WHERE idq = 41");
    Emitir();
    EXPECT_NE(Sangria("SEMCAIXA"), "<null>");
}

// The depositor's id is an id like the deposit's: a safe that pads it with its no-break space (the Perto's
// byte A0, read as U+00A0) or sends another blank around it, and an id the point of sale stored with one,
// still name the employee, by the one definition of a blank.
TEST_F(CofreBusinessTest, ADepositorsIdAmongAnyBlanksFindsItsEmployee) {
    const struct {
        const char* ref;
        const char* funcionario;
        const char* guardado; // fun_ds_ref_cofre of 0007, as the point of sale left it
    } casos[] = {
        {"NBSP", "USR07\u00a0\u00a0\u00a0", "USR07  "},
        {"FIGURA", "\u2007USR07\u2007", "USR07  "},
        {"BOM", "\ufeffUSR07\u200b", "USR07  "},
        {"GUARDADO", "USR07", "USR07\u00a0\u3000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ref);
        Exec(std::string("UPDATE funcionarios SET fun_ds_ref_cofre = '") + c.guardado +
             "' WHERE matr = '0007'");
        Deposito(c.ref, c.funcionario, "now()");
        Emitir();
        EXPECT_NE(Sangria(c.ref), "<null>") << Log();
    }
}

// A deposit that names nobody (its depositor null, empty or blanks) is booked to nobody, also on a station
// where some employee's safe id is blank: it waits, as for an id no employee has, by terminal and by
// employee, with the employee open shifts on this terminal and on another.
TEST_F(CofreBusinessTest, ADepositWithoutItsDepositorMatchesNoEmployeeWithABlankSafeId) {
    Exec(
        "INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, matricula, idq, cai_cd_caixa, integracaoweb, "
        "cai_ts_abertura, cai_fl_pendente_abertura, cai_cd_turno, consolidado, cai_fl_liberado_data_posterior) "
        "VALUES ('1º TURNO', current_date, 'N', '002', '0008', 42, 42, 'N', current_date, 'N', 1, 'N', 'N')");
    const char* const guardados[] = {"''", "'   '", "E'\\u00a0'"}; // fun_ds_ref_cofre of 0008
    const char* const depositantes[] = {"NULL", "''", "'  '", "E'\\u00a0\\u200b'"};
    const std::string antes = Sangrias();
    int n = 0;
    for (const char* porFuncionario : {"NAO", "SIM"}) {
        Config("COFRE_SANGRIA_POR_FUNCIONARIO", porFuncionario);
        for (const char* guardado : guardados) {
            Exec(std::string("UPDATE funcionarios SET fun_ds_ref_cofre = ") + guardado +
                 " WHERE matr = '0008'");
            for (const char* depositante : depositantes) {
                const std::string ref = "SEMDEP" + std::to_string(++n);
                SCOPED_TRACE(std::string(porFuncionario) + " " + guardado + " " + depositante);
                Exec(
                    "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
                    "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_num_envelope, dec_ds_tipo) VALUES (100, "
                    "now(), '" +
                    ref + "', " + depositante + ", 'T1', '', 'C')");
                Emitir();
                EXPECT_EQ(Sangria(ref), "<null>");
                const std::string log = Log();
                // The line says the deposit names nobody, whatever blank it holds.
                const size_t inicio = log.find("ERRO->Deposito:" + ref + " Funcionario \"");
                ASSERT_NE(inicio, std::string::npos) << log;
                const std::string linha = log.substr(inicio, log.find('\n', inicio) - inicio);
                EXPECT_NE(linha.find("\" (em branco: o cofre nao identificou quem depositou) n"),
                          std::string::npos)
                    << linha;
                EXPECT_NE(linha.find(" configurado no campo fun_ds_ref_cofre"), std::string::npos) << linha;
                Exec("UPDATE deposito_cofre SET dec_cd_sangria = -1 WHERE dec_ds_ref_deposito = '" + ref +
                     "'");
            }
        }
    }
    EXPECT_EQ(Sangrias(), antes);
}

TEST_F(CofreBusinessTest, ByTerminalADepositBeforeTheShiftsOpeningWaits) {
    Exec("UPDATE fechacaixa SET cai_ts_abertura = current_date + time '08:00' WHERE idq = 41");
    Deposito("ANTES", "USR07", "current_date + time '07:59:59'");
    Deposito("NAHORA", "USR07", "current_date + time '08:00:00'");
    Emitir();
    EXPECT_EQ(Sangria("ANTES"), "<null>");
    EXPECT_NE(Sangria("NAHORA"), "<null>");
    const std::string data = Scalar("SELECT to_char(current_date, 'DD/MM/YYYY')");
    EXPECT_NE(Log().find("ERRO->Deposito:ANTES Horario do deposito " + data +
                         " 07:59:59 e anterior ao do caixa em aberto " + data + " 08:00:00.PDV 001"),
              std::string::npos);
}

TEST_F(CofreBusinessTest, ByEmployeeTheClosedShiftServesWhenNoneIsOpen) {
    Config("COFRE_SANGRIA_POR_FUNCIONARIO", "SIM");
    Exec("UPDATE fechacaixa SET fechado = 'S', cai_ts_fechamento = '2025-06-12 22:00' WHERE idq = 41");
    Exec(
        "INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, matricula, idq, cai_cd_caixa, integracaoweb, "
        "cai_ts_abertura, cai_ts_fechamento, cai_fl_pendente_abertura, cai_cd_turno, consolidado, "
        "cai_fl_liberado_data_posterior) VALUES ('1º TURNO', current_date, 'S', '002', '0007', 42, 42, 'N', "
        "current_date + time '08:00', current_date + time '14:00', 'N', 1, 'N', 'N')");
    Deposito("FECHADO", "USR07", "current_date + time '10:00'");
    Deposito("FORA", "USR07", "current_date + time '15:00'");
    Emitir();
    EXPECT_EQ(
        Scalar("SELECT s.codpdv FROM sangria_caixa s JOIN deposito_cofre d ON d.dec_cd_sangria = s.controle "
               "WHERE d.dec_ds_ref_deposito = 'FECHADO'"),
        "002");
    EXPECT_EQ(Sangria("FORA"), "<null>");
    const std::string log = Log();
    // The closed shift served FECHADO: its line is no error; FORA waits.
    EXPECT_NE(log.find(" Deposito:FECHADO Nao encontrado caixa Aberto para o funcionario 0007"),
              std::string::npos);
    EXPECT_NE(log.find("ERRO->Deposito:FORA Nao encontrado caixa Fechado para o funcionario 0007"),
              std::string::npos);
}

TEST_F(CofreBusinessTest, TwoPassesAtOnceNeverGiveADepositTwoSangrias) {
    for (int i = 0; i < 12; ++i)
        Deposito("P" + std::to_string(i), "USR07", "now()");
    auto passada = [this] {
        auto conexao = NovaConexao();
        TCofreBusiness(*conexao, 1).EmitirSangria();
    };
    std::thread a(passada), b(passada);
    a.join();
    b.join();
    EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito LIKE 'P%' AND "
                     "dec_cd_sangria IS NULL"),
              "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM sangria_caixa WHERE san_ds_numero_documento LIKE 'P%'"), "12");
    EXPECT_EQ(
        Scalar(
            "SELECT count(DISTINCT san_ds_numero_documento) FROM sangria_caixa WHERE san_ds_numero_documento "
            "LIKE 'P%'"),
        "12");
    // The printed number is drawn under the writers' lock: no two sangrias share one.
    EXPECT_EQ(Scalar("SELECT count(DISTINCT san_ds_coo) FROM sangria_caixa WHERE san_ds_numero_documento "
                     "LIKE 'P%'"),
              "12");
}

// An amount of no cent or below takes nothing out of the drawer: the deposit stays stored without a sangria,
// and since its shift still shows that cash, an error line says why at every pass, spooled once per run; the
// next deposit gets its own.
TEST_F(CofreBusinessTest, AZeroOrNegativeDepositGetsNoSangriaAndAnErrorLineSpooledOnce) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Deposito("NEG", "USR07", "now() - interval '2 minute'", "C", "", -50);
    Deposito("ZERO", "USR07", "now() - interval '1 minute'", "C", "", 0);
    Deposito("POS", "USR07", "now()");
    TCofreBusiness cofre(Con(), 1);
    std::vector<std::string> spool;
    cofre::DefinirSpoolRecusa([&spool](const std::string&, const std::string& descricao) {
        spool.push_back(descricao);
        return true;
    });
    for (int passo = 0; passo < 2; ++passo)
        cofre.EmitirSangria();
    cofre::DefinirSpoolRecusa({});
    EXPECT_EQ(Sangria("NEG"), "<null>");
    EXPECT_EQ(Sangria("ZERO"), "<null>");
    EXPECT_NE(Sangria("POS"), "<null>");
    EXPECT_EQ(Scalar("SELECT count(*) FROM sangria_caixa WHERE dinheiro <= 0"), "0");
    const std::string negativo = "Deposito:NEG com valor negativo (-50,00): nenhuma sangria emitida";
    const std::string zero = "Deposito:ZERO com valor zero (0,00): nenhuma sangria emitida";
    EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->" + negativo), 2u) << Log();
    EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->" + zero), 2u) << Log();
    EXPECT_EQ(spool, (std::vector<std::string>{negativo, zero}));
}

// The point of sale corrects a deposit's amount while the pass reads the pending ones: the sangria takes
// the amount of the row it locked, never the one read before, and its line says that amount.
TEST_F(CofreBusinessTest, ASangriaTakesTheAmountTheDepositHoldsWhenItIsLocked) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::pair<double, const char*> casos[] = {{100, "ANTES100"}, {0, "ANTES0"}};
    for (const auto& [antes, ref] : casos) {
        SCOPED_TRACE(ref);
        Deposito(ref, "USR07", "now()", "C", "", antes);
        auto pdv = NovaConexao();
        pdv->Execute("BEGIN");
        pdv->Execute(
            std::string("UPDATE deposito_cofre SET dec_vl_deposito = 80 WHERE dec_ds_ref_deposito = '") +
            ref + "'");
        std::thread passo([this] {
            auto conexao = NovaConexao();
            TCofreBusiness(*conexao, 1).EmitirSangria();
        });
        // The pass has read the list and waits for the row the point of sale holds.
        for (int i = 0; i < 400 && Scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = "
                                          "'Lock' AND query LIKE '%FOR UPDATE%'") == "0";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pdv->Execute("COMMIT");
        passo.join();
        EXPECT_EQ(Scalar(std::string("SELECT s.dinheiro FROM deposito_cofre d JOIN sangria_caixa s ON "
                                     "s.controle = d.dec_cd_sangria WHERE d.dec_ds_ref_deposito = '") +
                         ref + "'"),
                  "80.00");
        EXPECT_EQ(
            testsupport::Occurrences(Log(), std::string("Sangria emitida: Deposito:") + ref + " Valor:80,00"),
            1u)
            << Log();
    }
}

// A point-of-sale transaction that keeps a deposit's row locked holds back that deposit alone, for the
// program's own bound whatever statement_timeout the session has: the pass settles the next one, says which
// waits, and a later pass settles it once the row is free.
TEST_F(CofreBusinessTest, ADepositRowHeldByThePointOfSaleWaitsItsBoundAndHoldsBackNoOther) {
    const std::pair<const char*, const char*> casos[] = {{"no limit", "0"}, {"statement_timeout 2s", "2s"}};
    int n = 0;
    for (const auto& caso : casos) {
        // Named, not bound: the pass's thread takes the limit, and Clang before 16 lets no lambda take a
        // structured binding.
        const char* const nome = caso.first;
        const char* const limite = caso.second;
        SCOPED_TRACE(nome);
        const std::string preso = "PRESO" + std::to_string(n), livre = "LIVRE" + std::to_string(n++);
        Deposito(preso, "USR07", "now() - interval '1 minute'");
        Deposito(livre, "USR07", "now()");
        auto pdv = NovaConexao();
        pdv->Execute("BEGIN");
        pdv->Execute("UPDATE deposito_cofre SET dec_ds_tipo = dec_ds_tipo WHERE dec_ds_ref_deposito = '" +
                     preso + "'");
        const size_t antes = Log().size();
        std::string falha;
        const auto inicio = std::chrono::steady_clock::now();
        std::thread passo([&] {
            try {
                auto conexao = NovaConexao();
                conexao->Execute(std::string("SET statement_timeout = '") + limite + "'");
                TCofreBusiness(*conexao, 1).EmitirSangria();
            } catch (const std::exception& e) {
                falha = e.what();
            }
        });
        // Were the wait unbounded, the point of sale ends it here.
        for (int i = 0; i < 200 && std::chrono::steady_clock::now() - inicio < std::chrono::seconds(20) &&
                        Sangria(livre) == "<null>";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pdv->Execute("COMMIT");
        passo.join();
        const auto espera = std::chrono::steady_clock::now() - inicio;
        EXPECT_EQ(falha, "");
        EXPECT_LT(espera, std::chrono::seconds(15));
        EXPECT_EQ(Sangria(preso), "<null>");
        EXPECT_NE(Sangria(livre), "<null>");
        const std::string log = Log().substr(antes);
        EXPECT_EQ(
            testsupport::Occurrences(log, "Deposito:" + preso +
                                              " bloqueado por outra sessao do banco de dados (bloqueio "
                                              "nao obtido em 5 s): sua sangria fica para o proximo passo"),
            1u)
            << log;
        Emitir();
        EXPECT_NE(Sangria(preso), "<null>");
    }
}

// The sangria table's key sequence 50 keys behind its rows (a restored database, the point of sale's own
// inserts): the clash is not the deposit's fault. The insert puts the sequence past the largest key and the
// deposit is settled in that pass. A clash that no new key mends ends the step for the pass without a
// refusal, and the deposit waits.
TEST_F(CofreBusinessTest, ASangriaKeySequenceBehindItsTableCostsNoPass) {
    Deposito("CHAVE", "USR07", "now()");
    Exec("INSERT INTO sangria_caixa (dtmov) SELECT '2020-01-01' FROM generate_series(1, 50)");
    Exec("SELECT setval('sangria_caixa_controle_seq', (SELECT max(controle) FROM sangria_caixa) - 50, true)");
    ASSERT_NO_THROW(Emitir());
    EXPECT_NE(Sangria("CHAVE"), "<null>");

    Deposito("SEMPRE", "USR07", "now()");
    Exec("CREATE FUNCTION colide() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.controle := "
         "(SELECT min(controle) FROM sangria_caixa); RETURN NEW; END $$; "
         "CREATE TRIGGER colide BEFORE INSERT ON sangria_caixa FOR EACH ROW EXECUTE FUNCTION colide()");
    EXPECT_THROW(Emitir(), EPassoAdiado);
    EXPECT_EQ(Sangria("SEMPRE"), "<null>");
    EXPECT_EQ(Log().find("recusada"), std::string::npos) << Log();
}

// ---- whose deposit it is, and the window of the automatic sangria
// ---------------------------------------------------------------

class InstalacaoTest : public CofreBusinessTest {
protected:
    // Terminal 002 as a second installation on this database: the safe settings of 001 and a shift open
    // since 12/06/2025 14:30.
    void SegundaInstalacao() {
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "SELECT '002', grupo, chave_configuracao, valor_configuracao, valor_padrao FROM configpista "
             "WHERE codpdv = '001' AND grupo = 'COFRE'");
        Exec("INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, matricula, idq, cai_cd_caixa, "
             "integracaoweb, "
             "cai_ts_abertura, cai_ts_fechamento, cai_fl_pendente_abertura, cai_cd_turno, consolidado, "
             "cai_fl_liberado_data_posterior) VALUES ('2º TURNO', '2025-06-12', 'N', '002', '0008', 42, 42, "
             "'N', '2025-06-12 14:30', NULL, 'N', 2, 'N', 'N')");
    }
    // A deposit of USR07 stored by the installation of terminal pdv, through the store step every vendor
    // and the Perto link share.
    void Importado(const std::string& ref, TDateTime quando, int32_t pdv, db::Connection& conexao) {
        TDepositoCofreDao dao(conexao, false);
        TDepositoCofre d;
        d.dec_vl_deposito = 100;
        d.dec_ts_deposito = quando;
        d.dec_ds_ref_deposito = ref;
        d.dec_ds_ref_funcionario = "USR07";
        d.dec_ds_terminal = "T1";
        d.dec_ds_tipo = "C";
        ASSERT_TRUE(cofre::IncluirDepositoNovo(dao, d, pdv));
    }
    std::string PdvDaSangria(const std::string& ref) {
        return Scalar("SELECT s.codpdv FROM sangria_caixa s JOIN deposito_cofre d ON d.dec_cd_sangria = "
                      "s.controle WHERE d.dec_ds_ref_deposito = '" +
                      ref + "'");
    }
    static std::string Sql(TDateTime t) { return "'" + FormatDateTime("yyyy-mm-dd hh:nn:ss", t) + "'"; }
};

// 001's deposit waits: its shift is closed. 002's passes, with a shift open, never settle it, not even once
// 001's shift is open again; 001 settles it into its own shift. A deposit of which no installation is
// recorded (the point of sale's, or stored before) is settled by whichever reaches it, as before.
TEST_F(InstalacaoTest, ADepositWaitingAtItsInstallationIsSettledOnlyThere) {
    SegundaInstalacao();
    Exec("UPDATE fechacaixa SET fechado = 'S' WHERE idq = 41");
    Importado("DE001", Now(), 1, Con());
    Deposito("SEMDONO", "USR07", "now()");
    TCofreBusiness(Con(), 2).EmitirSangria();
    TCofreBusiness(Con(), 1).EmitirSangria();
    EXPECT_EQ(Sangria("DE001"), "<null>");
    EXPECT_EQ(PdvDaSangria("SEMDONO"), "002");
    EXPECT_EQ(testsupport::Occurrences(Log(), "Emitindo Sangria Deposito:DE001"), 1u) << Log();

    Exec("UPDATE fechacaixa SET fechado = 'N' WHERE idq = 41");
    TCofreBusiness(Con(), 2).EmitirSangria();
    EXPECT_EQ(Sangria("DE001"), "<null>");
    TCofreBusiness(Con(), 1).EmitirSangria();
    EXPECT_EQ(PdvDaSangria("DE001"), "001");
    // The point of sale's table is as it was: the installation is the program's own record.
    EXPECT_EQ(
        Scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'deposito_cofre' AND "
               "column_name LIKE 'tid%'"),
        "0");
}

// The station's login may read and write the point of sale's tables but create none (the schema is another
// role's), or the program's table of installations is there, made by another login, and this one may read
// but not write it. The deposit is stored all the same and settled as before that record existed; its line
// says it has no record, and a pass that cannot see the table says so.
TEST_F(InstalacaoTest, ALoginThatMayNotMakeOrWriteTheInstallationsTableStillStoresAndSettles) {
    const std::string papel = "sem_criar_" + Scalar("SELECT current_database()");
    Exec("CREATE ROLE " + papel +
         " NOLOGIN; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
         "public TO " +
         papel + "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + papel +
         "; REVOKE CREATE ON SCHEMA public FROM PUBLIC");
    struct Caso {
        const char* nome;
        bool tabelaDeOutro; // made by the schema's owner; this login may only read it
        const char* passo;  // the pass's line, when it has one
    };
    const Caso casos[] = {
        {"table missing", false,
         "ERRO->Cofre: a tabela tavernel_instalacao_deposito nao existe e este usuario "
         "do banco nao pode cria-la (permission denied for schema public)"},
        {"table not writable", true, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.tabelaDeOutro) {
            Importado("DOOUTRO", Now(), 2, Con());
            Exec("UPDATE deposito_cofre SET dec_cd_sangria = 1 WHERE dec_ds_ref_deposito = 'DOOUTRO'");
            Exec("GRANT SELECT ON tavernel_instalacao_deposito TO " + papel);
        }
        const std::string ref = std::string("SEMREGISTRO") + (caso.tabelaDeOutro ? "2" : "1");
        const size_t antes = Log().size();
        auto conexao = NovaConexao();
        conexao->Execute("SET ROLE " + papel);
        Importado(ref, Now(), 1, *conexao);
        TCofreBusiness(*conexao, 1).EmitirSangria();
        conexao.reset();
        EXPECT_NE(Sangria(ref), "<null>") << Log();
        const std::string log = Log().substr(antes);
        EXPECT_EQ(testsupport::Occurrences(log, "ERRO->Deposito:" + ref +
                                                    " gravado sem o registro da instalacao que o gravou "
                                                    "(tavernel_instalacao_deposito: permission denied for "),
                  1u)
            << log;
        if (caso.passo) {
            EXPECT_EQ(testsupport::Occurrences(log, caso.passo), 1u) << log;
        }
        EXPECT_EQ(testsupport::Occurrences(log, "ERRO->Cofre: a tabela"), caso.passo ? 1u : 0u) << log;
        EXPECT_EQ(Scalar("SELECT to_regclass('tavernel_instalacao_deposito') IS NULL"),
                  caso.tabelaDeOutro ? "f" : "t");
    }
    Exec("DROP OWNED BY " + papel + "; DROP ROLE " + papel);
}

// A login that may create nothing (the schema is another role's, the database too): each start says once what
// it lacks, and neither the start nor its passes send the statement again within the run.
TEST_F(InstalacaoTest, ALoginWithoutRightsIsToldOnceAndNothingIsTriedAgainWithinTheRun) {
    const std::string papel = "sem_direitos_" + Scalar("SELECT current_database()");
    Exec("CREATE ROLE " + papel +
         " NOLOGIN; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + papel +
         "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + papel +
         "; REVOKE CREATE ON SCHEMA public FROM PUBLIC; DROP TABLE IF EXISTS sistema_dispositivo");
    fakes::PgProxy proxy(Con().Settings().Host, Con().Settings().Port);
    auto conectar = [&] {
        db::ConnectionSettings s = Con().Settings();
        s.Port = std::to_string(proxy.Port());
        auto c = std::make_unique<db::Connection>(s);
        c->Open();
        c->Execute("SET ROLE " + papel);
        return c;
    };
    const size_t antes = Log().size();
    for (int inicio = 0; inicio < 2; ++inicio) {
        auto conexao = conectar();
        TSistemaGerenciamento g(conectar());
        g.ServicoIniciar(false);
        for (int passo = 0; passo < 3; ++passo) {
            Importado("SEMDIREITO" + std::to_string(inicio) + std::to_string(passo), Now(), 1, *conexao);
            TCofreBusiness(*conexao, 1).EmitirSangria();
        }
    }
    const std::string log = Log().substr(antes);
    for (const char* falta :
         {"criar a tabela sistema_dispositivo", "criar a tabela sistema_script",
          "criar a tabela tavernel_catalogo", "definir o fuso horario do banco de dados",
          "criar o indice tavernel_san_turno_idx", "criar a tabela tavernel_instalacao_deposito"}) {
        SCOPED_TRACE(falta);
        EXPECT_EQ(
            testsupport::Occurrences(log, std::string(" do banco de dados nao tem direito de ") + falta), 1u)
            << log;
    }
    for (const char* comando :
         {"CREATE TABLE IF NOT EXISTS tavernel_instalacao_deposito",
          "CREATE TABLE IF NOT EXISTS tavernel_catalogo", "CREATE TABLE public.sistema_dispositivo",
          "CREATE INDEX IF NOT EXISTS tavernel_san_turno_idx", "SET timezone",
          "CREATE TABLE sistema_script ("}) {
        SCOPED_TRACE(comando);
        EXPECT_EQ(proxy.Enviados(comando), 1u);
    }
    EXPECT_EQ(testsupport::Occurrences(log, "delphi"), 0u);
    Exec("DROP OWNED BY " + papel + "; DROP ROLE " + papel);
}

// The statements that the README's section named by the refusal line gives the schema's owner, run as
// written for a login that owns nothing: the service's start and its pass then store and settle a deposit,
// and no failure of theirs says the login was refused.
TEST_F(InstalacaoTest, TheReadmesRightsLetALoginThatOwnsNothingSettleADeposit) {
    std::ifstream leia(std::string(TAVERNEL_SOURCE_DIR) + "/README.md");
    std::string linha, secao;
    bool dentro = false;
    while (std::getline(leia, linha)) {
        if (linha.rfind("#", 0) == 0)
            dentro = linha.find("\"Direitos do banco de dados\"") != std::string::npos;
        else if (dentro)
            secao += linha + " ";
    }
    const std::string papel = "sem_nada_" + Scalar("SELECT current_database()");
    Exec("CREATE ROLE " + papel + " NOLOGIN; REVOKE CREATE ON SCHEMA public FROM PUBLIC");
    const std::regex comando("`(GRANT [^`]*) TO tavernel;`");
    int concedidos = 0;
    for (std::sregex_iterator i(secao.begin(), secao.end(), comando), fim; i != fim; ++i, ++concedidos)
        Exec(std::regex_replace((*i)[1].str(), std::regex("\\s+"), " ") + " TO " + papel);
    ASSERT_GT(concedidos, 0) << secao;
    auto conectar = [&] {
        auto c = NovaConexao();
        c->Execute("SET ROLE " + papel);
        return c;
    };
    const size_t antes = Log().size();
    TSistemaGerenciamento(conectar()).ServicoIniciar(false);
    {
        auto conexao = conectar();
        Importado("LEIAME", Now(), 1, *conexao);
        TCofreBusiness(*conexao, 1).EmitirSangria();
    }
    EXPECT_NE(Sangria("LEIAME"), "<null>");
    const std::string log = Log().substr(antes);
    EXPECT_EQ(testsupport::Occurrences(log, "ERRO->permission denied"), 0u) << log;
    Exec("DROP OWNED BY " + papel + "; DROP ROLE " + papel);
}

// A deposit that left the window (the station's yesterday and today) without a sangria is never tried
// again: each pass names it, its amount and time, and the exception log has it once per run. One settled and
// one inside the window are not named, one of another installation is named with that installation's
// terminal; past twenty, a count says the rest.
TEST_F(InstalacaoTest, ADepositPastTheWindowIsNamedAtEveryPass) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const TDateTime desde = IncDay(Date(), -1);
    const TDateTime antes = IncSecond(desde, -1);
    Deposito("FORA", "NINGUEM", Sql(antes));
    Deposito("DENTRO", "USR07", Sql(desde));
    Deposito("FEITO", "USR07", Sql(antes));
    Exec("UPDATE deposito_cofre SET dec_cd_sangria = 1 WHERE dec_ds_ref_deposito = 'FEITO'");
    Importado("ALHEIO", antes, 2, Con());
    TCofreBusiness cofre(Con(), 1);
    std::vector<std::string> spool;
    cofre::DefinirSpoolRecusa([&spool](const std::string&, const std::string& descricao) {
        spool.push_back(descricao);
        return true;
    });
    cofre.EmitirSangria();
    cofre.EmitirSangria();
    const std::string chave =
        Scalar("SELECT dec_cd_deposito_cofre FROM deposito_cofre WHERE dec_ds_ref_deposito = 'FORA'");
    const std::string linha = "Deposito:FORA Valor:100,00 Data Hora:" + DateTimeToStr(antes) +
                              " sem sangria e fora da janela da sangria automatica (desde " +
                              FormatDateTime("dd/mm/yyyy", desde) +
                              "): nenhuma sangria sera emitida por este programa (deposito_cofre "
                              "dec_cd_deposito_cofre " +
                              chave + ")";
    EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->" + linha), 2u) << Log();
    EXPECT_EQ(testsupport::Occurrences(Log(), "fora da janela"), 2u) << Log();
    EXPECT_NE(Sangria("DENTRO"), "<null>");
    const std::string alheio =
        "Deposito:ALHEIO Valor:100,00 Data Hora:" + DateTimeToStr(antes) +
        " sem sangria, gravado pela instalacao do terminal 002 (pdv_cd_pdv 2), e anterior a janela da sangria "
        "automatica (desde " +
        FormatDateTime("dd/mm/yyyy", desde) +
        "): nenhuma instalacao emitira sua sangria (deposito_cofre "
        "dec_cd_deposito_cofre " +
        Scalar("SELECT dec_cd_deposito_cofre FROM deposito_cofre WHERE dec_ds_ref_deposito = 'ALHEIO'") + ")";
    EXPECT_EQ(spool, (std::vector<std::string>{linha, alheio}));

    // Years of deposits without a sangria: the newest twenty by name, and how many there are.
    for (int i = 1; i <= 24; ++i)
        Deposito("VELHO" + std::to_string(i), "USR07", Sql(IncDay(antes, -i)));
    cofre.EmitirSangria();
    cofre::DefinirSpoolRecusa({});
    const std::string log = Log();
    EXPECT_EQ(testsupport::Occurrences(log, "fora da janela"), 2u + 21u) << log;
    EXPECT_EQ(testsupport::Occurrences(log, "Deposito:VELHO19 "), 1u) << log;
    EXPECT_EQ(testsupport::Occurrences(log, "Deposito:VELHO20 "), 0u) << log;
    EXPECT_NE(log.find("ERRO->25 depositos sem sangria fora da janela da sangria automatica (desde " +
                       FormatDateTime("dd/mm/yyyy", desde) + "), o mais antigo de " +
                       DateTimeToStr(IncDay(antes, -24)) + ": nomeados acima os 20 mais recentes"),
              std::string::npos)
        << log;
}

// The service now runs as terminal 002 (001 renumbered, or the service moved to 002's computer), or the
// installation that stored a deposit belongs to a terminal that is gone: its deposit is never settled here,
// and once it is past the window each pass names it once, with that installation's terminal, its amount,
// date and key.
TEST_F(InstalacaoTest, ADepositOfAnInstallationThatNoLongerRunsIsNamedOncePastTheWindow) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    SegundaInstalacao();
    const TDateTime antes = IncSecond(TDepositoCofreDao::InicioJanelaSangria(), -1);
    struct Caso {
        const char* ref;
        int32_t pdv;
        const char* instalacao;
    } casos[] = {
        {"RENUMERADO", 1, "do terminal 001 (pdv_cd_pdv 1)"},
        {"REMOVIDO", 9, "de um terminal que nao existe mais (pdv_cd_pdv 9)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ref);
        Importado(c.ref, Now(), c.pdv, Con());
        TCofreBusiness(Con(), 2).EmitirSangria();
        const std::string nomeado = std::string("ERRO->Deposito:") + c.ref + " Valor:100,00 Data Hora:";
        EXPECT_EQ(testsupport::Occurrences(Log(), nomeado), 0u) << "inside the window it waits for its own";
        Exec("UPDATE deposito_cofre SET dec_ts_deposito = " + Sql(antes) + " WHERE dec_ds_ref_deposito = '" +
             c.ref + "'");
        TCofreBusiness(Con(), 2).EmitirSangria();
        TCofreBusiness(Con(), 2).EmitirSangria();
        const std::string chave =
            Scalar("SELECT dec_cd_deposito_cofre FROM deposito_cofre WHERE dec_ds_ref_deposito = '" +
                   std::string(c.ref) + "'");
        EXPECT_EQ(testsupport::Occurrences(Log(), nomeado + DateTimeToStr(antes) +
                                                      " sem sangria, gravado pela instalacao " +
                                                      c.instalacao + ", e anterior a janela"),
                  2u)
            << Log();
        EXPECT_EQ(testsupport::Occurrences(Log(), "(deposito_cofre dec_cd_deposito_cofre " + chave + ")"),
                  2u);
        EXPECT_EQ(Sangria(c.ref), "<null>");
    }
}

// The point of sale (or a hand) dated deposits where no calendar of the program reaches: infinity, a year of
// five digits, a year before Christ. None of them stops a pass: today's deposit gets its sangria, and each of
// them is named at every pass with its amount and the date as the database holds it.
TEST_F(InstalacaoTest, ADepositDatedBeyondTheCalendarStopsNoPassAndIsNamed) {
    const char* const datas[][2] = {{"INFINITO", "infinity"},
                                    {"MENOSINFINITO", "-infinity"},
                                    {"ANO20250", "20250-06-12 10:00:00"},
                                    {"ANTESDECRISTO", "0044-03-15 10:00:00 BC"}};
    for (const auto& d : datas)
        Deposito(d[0], "USR07", std::string("'") + d[1] + "'");
    Deposito("HOJE", "USR07", "now()");
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        try {
            Emitir();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        for (const auto& d : datas) {
            EXPECT_EQ(Sangria(d[0]), "<null>");
            const std::string chave = Scalar(std::string("SELECT dec_cd_deposito_cofre FROM deposito_cofre "
                                                         "WHERE dec_ds_ref_deposito = '") +
                                             d[0] + "'");
            EXPECT_EQ(testsupport::Occurrences(
                          Log(), std::string("ERRO->Deposito:") + d[0] + " Valor:100,00 Data Hora:" + d[1] +
                                     " sem sangria e com uma data que o programa nao le (anos 1 a 9999): "
                                     "nenhuma sangria sera emitida por este programa (deposito_cofre "
                                     "dec_cd_deposito_cofre " +
                                     chave + ")"),
                      static_cast<size_t>(passo))
                << Log();
        }
    }
    EXPECT_NE(Sangria("HOJE"), "<null>") << Log();
}

// The database server runs in a zone three hours ahead of the station's, whose clock reads 22h: the server's
// date is already the station's tomorrow. The window is still the station's yesterday and today: yesterday
// evening's deposit gets its sangria, and only the one before the window is named.
TEST_F(InstalacaoTest, AServerWhoseDateIsAheadOfTheStationsMovesNoWindow) {
    const int horaUtc = static_cast<int>(std::time(nullptr) / 3600 % 24);
    int fuso = 22 - horaUtc; // the station's offset from UTC, in hours
    if (fuso > 11) fuso -= 24;
    auto zona = [](int horas) {
        return "Etc/GMT" + std::string(horas > 0 ? "-" : "+") + std::to_string(std::abs(horas));
    };
    testsupport::FusoHorario estacao(zona(fuso).c_str());
    Exec("ALTER DATABASE " + Scalar("SELECT current_database()") + " SET timezone = '" + zona(fuso + 3) +
         "'");
    auto conexao = NovaConexao();
    ASSERT_EQ(conexao->Query("SELECT current_date > '" + FormatDateTime("yyyy-mm-dd", Date()) + "'::date")
                  .Fields(0)
                  .AsBoolean(),
              true);
    const TDateTime ontemNoite = IncSecond(IncDay(Date(), -1), 22 * 3600);
    const TDateTime anteontem = IncSecond(IncDay(Date(), -2), 23 * 3600);
    Deposito("ONTEMNOITE", "USR07", Sql(ontemNoite));
    Deposito("ANTEONTEM", "USR07", Sql(anteontem));
    TCofreBusiness(*conexao, 1).EmitirSangria();
    EXPECT_NE(Sangria("ONTEMNOITE"), "<null>") << Log();
    EXPECT_EQ(Sangria("ANTEONTEM"), "<null>");
    EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->Deposito:ANTEONTEM "), 1u) << Log();
    EXPECT_EQ(testsupport::Occurrences(Log(), "fora da janela"), 1u) << Log();
}

// ---- one deposit's own data never blocks the others
// -------------------------------------------------------------------

namespace {

// A pass of the service on the database named by args[0], with the process's run manager (and so the
// exception spool) in place, as the service has it.
const bool kModoSangriaRecusada =
    testsupport::RegisterChildMode("sangria-recusada", [](const std::vector<std::string>& args) -> int {
        RegistrarRecordsDoServico();
        GetSistemaGerenciamento().ServicoIniciar(false);
        db::ConnectionSettings s;
        s.Host = testsupport::PgHost();
        s.Port = testsupport::PgPort();
        s.User = testsupport::PgUser();
        s.Database = args.at(0);
        db::Connection conexao(s);
        conexao.Open();
        TCofreBusiness(conexao, 1).EmitirSangria();
        return 0;
    });

} // namespace

class DepositoRecusadoTest : public CofreBusinessTest {
protected:
    // A pending deposit of today at the given time.
    void DepositoHoje(const std::string& ref, const std::string& valor, const std::string& hora) {
        DepositoDeValor(ref, valor, "current_date + time '" + hora + "'");
    }
    std::string Documento(const std::string& ref) {
        return Scalar("SELECT s.san_ds_numero_documento FROM sangria_caixa s JOIN deposito_cofre d ON "
                      "d.dec_cd_sangria = s.controle WHERE d.dec_ds_ref_deposito = '" +
                      ref + "'");
    }
};

TEST_F(DepositoRecusadoTest, ALongVendorIdIsCutToTheDocumentNumberAndTheNextDepositFollows) {
    const std::string longo = "SS-2025061310150012345678"; // 25 characters, as a vendor sends them
    DepositoHoje(longo, "80.00", "10:00:00");
    DepositoHoje("NORMAL", "20.00", "10:05:00");
    Emitir();
    EXPECT_EQ(Documento(longo), longo.substr(0, 20));
    EXPECT_EQ(Documento("NORMAL"), "NORMAL");
    // The deposit keeps its whole id; the link is its dec_cd_sangria.
    EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito = '" + longo +
                     "' AND dec_cd_sangria IS NOT NULL"),
              "1");
}

TEST_F(DepositoRecusadoTest, ADepositWhoseValueTheDatabaseRefusesWaitsAndTheNextGetsItsSangria) {
    // Stored by the point of sale with the column's largest value: the sangria's amount, read back as a
    // floating value, no longer fits its column.
    DepositoHoje("GRANDE", "9999999999999999.99", "10:00:00");
    DepositoHoje("BOM", "30.00", "10:05:00");
    Emitir();
    EXPECT_EQ(Sangria("GRANDE"), "<null>");
    EXPECT_EQ(Documento("BOM"), "BOM");
    EXPECT_EQ(Scalar("SELECT count(*) FROM sangria_caixa WHERE san_ds_numero_documento = 'GRANDE'"), "0");
    const std::string linha =
        "ERRO->EDatabaseError: Deposito:GRANDE sangria recusada pelo banco de dados (SQLSTATE 22003): ";
    EXPECT_NE(Log().find(linha), std::string::npos) << Log();
    // The next pass tries it again.
    Emitir();
    const std::string log = Log();
    EXPECT_NE(log.find(linha, log.find(linha) + 1), std::string::npos);
    EXPECT_EQ(Sangria("GRANDE"), "<null>");

    // A failure that is not the deposit's own still ends the pass.
    Exec("ALTER TABLE sangria_caixa DROP COLUMN san_js_cedulas");
    DepositoHoje("DEPOIS", "10.00", "10:10:00");
    EXPECT_THROW(Emitir(), EDatabaseError);
    EXPECT_EQ(Sangria("DEPOIS"), "<null>");
}

// A rule of the point of sale that the server checks only at the commit (a deferred constraint trigger)
// refuses one sangria: its deposit waits with its line, and the next deposit gets its sangria on the same
// connection.
TEST_F(DepositoRecusadoTest, ASangriaRefusedAtItsCommitLeavesTheConnectionToTheNextDeposit) {
    Exec("CREATE FUNCTION recusa_tardia() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
         "NEW.san_ds_numero_documento = 'TARDIO' THEN RAISE EXCEPTION 'documento recusado' USING ERRCODE = "
         "'23514'; END IF; RETURN NULL; END $$");
    Exec("CREATE CONSTRAINT TRIGGER recusa_tardia AFTER INSERT ON sangria_caixa DEFERRABLE INITIALLY "
         "DEFERRED FOR EACH ROW EXECUTE FUNCTION recusa_tardia()");
    DepositoHoje("TARDIO", "30.00", "10:00:00");
    DepositoHoje("SEGUINTE", "40.00", "10:05:00");
    Emitir();
    EXPECT_EQ(Sangria("TARDIO"), "<null>");
    EXPECT_EQ(Documento("SEGUINTE"), "SEGUINTE") << Log();
    EXPECT_NE(
        Log().find("ERRO->EDatabaseError: Deposito:TARDIO sangria recusada pelo banco de dados (SQLSTATE "
                   "23514): documento recusado"),
        std::string::npos)
        << Log();
}

TEST_F(DepositoRecusadoTest, TheRefusalIsRecordedInTheExceptionSpool) {
    Raiz().WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                                "\nPORTA=" + testsupport::PgPort() +
                                                "\nNOME_BASE=" + Scalar("SELECT current_database()") +
                                                "\nUSUARIO=" + testsupport::PgUser() + "\n");
    DepositoHoje("GRANDE", "9999999999999999.99", "10:00:00");
    DepositoHoje("BOM", "30.00", "10:05:00");
    const std::filesystem::path exe =
        testsupport::CopyOfSelf(Raiz().Path(), "sangria_recusada_" + std::to_string(getpid()));
    testsupport::ChildProcess filho(exe, "sangria-recusada", {Scalar("SELECT current_database()")});
    ASSERT_TRUE(filho.WaitEnd(60000));
    EXPECT_TRUE(filho.ExitedWith(0)) << Log();
    EXPECT_EQ(Sangria("GRANDE"), "<null>");
    EXPECT_NE(Sangria("BOM"), "<null>");
    std::vector<std::string> spools;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(TSistemaGerenciamento::PastaSpool(), ec))
        spools.push_back(testsupport::ReadFile(e.path()));
    ASSERT_EQ(spools.size(), 1u);
    EXPECT_NE(spools[0].find("'EDatabaseError', '', '', '', 'Deposito:GRANDE sangria recusada"),
              std::string::npos)
        << spools[0];
}

TEST_F(CofreBusinessTest, SettlingADepositChangesOnlyItsLink) {
    DepositoDeValor("FRACAO", "40", "current_date + time '10:15:00.25'");
    Emitir();
    EXPECT_NE(Sangria("FRACAO"), "<null>");
    EXPECT_EQ(Scalar("SELECT to_char(dec_ts_deposito, 'HH24:MI:SS.MS') FROM deposito_cofre WHERE "
                     "dec_ds_ref_deposito = 'FRACAO'"),
              "10:15:00.250");
}

// ---- settings of a wrong shape
// ----------------------------------------------------------------------------------

// The point of sale's settings hold texts of any shape. A typed key whose value its type does not take reads as
// its default (or zero): every pass of the worker still imports and settles, and says the setting once per pass,
// however many readers of the pass read it (the terminal's settings and the printer's both read group ECF).
TEST_F(CofreBusinessTest, ASettingOfAWrongShapeStopsNoPassAndIsToldOncePerPass) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Raiz().WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                                "\nPORTA=" + testsupport::PgPort() +
                                                "\nNOME_BASE=" + Scalar("select current_database()") +
                                                "\nUSUARIO=" + testsupport::PgUser() + "\n");
    Raiz().WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=001\n");
    struct Caso {
        const char* grupo;
        const char* chave;
        const char* valor; // nullptr: null
        const char* padrao;
        const char* linha; // after the key; "" for none
    } casos[] = {
        {"SUPER_TROCO", "TIMEOUT_SUPER_TROCO", "", "",
         R"(valor "" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"SUPER_TROCO", "TIMEOUT_SUPER_TROCO", "1,5", "",
         R"(valor "1,5" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"SUPER_TROCO", "TIMEOUT_SUPER_TROCO", " 30 ", "", ""},
        {"ECF", "PDV", "abc", "", R"(valor "abc" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"PDV", "PDV_QTDE_ABAST_CUPOM", nullptr, "dois",
         R"(valor "dois" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"PDV", "PDV_QTDE_ABAST_CUPOM", "9.5", "1",
         R"(valor "9.5" nao e um numero inteiro; lida como o padrao da chave "1")"},
        {"NFCE", "NFCE_VALOR_MAX_CLIENTE_NAO_IDENT", "12.5", "1.000,00",
         R"(valor "12.5" nao e um numero decimal (1.234,56); lida como o padrao da chave "1.000,00")"},
        {"NFCE", "NFCE_VALOR_MAX_CLIENTE_NAO_IDENT", "1.500,75", "", ""},
        {"PREMMIA", "CODIGO_PARCEIRO_PREMMIA", "P42", "",
         R"(valor "P42" nao e aceito pela chave; lida como vazio (sem padrao legivel))"},
        // 1500 or 1,5: not guessed.
        {"NFCE", "NFCE_VALOR_MAX_CLIENTE_NAO_IDENT", "1.500", "",
         R"(valor "1.500" nao e um numero decimal (1.234,56); lida como 0 (sem padrao legivel))"},
        // Texts that a number derives from: the report's copies, the printer's columns.
        {"PDV", "PDV_QUANTIDADE_VIA_SANGRIA", "duas", "1",
         R"(valor "duas" nao e aceito pela chave; lida como o padrao da chave "1")"},
        {"NAO_FISCAL", "NAO_FISCAL_COLUNAS_FONTE_NORMAL", "quarenta", "48",
         R"(valor "quarenta" nao e aceito pela chave; lida como o padrao da chave "48")"},
    };
    int deposito = 0;
    TCofreBusiness::DefinirImportacao("GUNNEBO", [&](db::Connection&, int32_t) {
        Deposito("CFG" + std::to_string(++deposito), "USR07", "current_date + time '10:15:00'");
    });
    std::vector<std::string> falhas;
    TServicoThread trabalhador(true, [&](const std::exception& e) { falhas.push_back(e.what()); });
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.chave) + " " + (c.valor ? c.valor : "null"));
        Exec("DELETE FROM configpista WHERE codpdv = '001' AND chave_configuracao IN ('TIMEOUT_SUPER_TROCO', "
             "'PDV', 'PDV_QTDE_ABAST_CUPOM', 'NFCE_VALOR_MAX_CLIENTE_NAO_IDENT', 'CODIGO_PARCEIRO_PREMMIA', "
             "'PDV_QUANTIDADE_VIA_SANGRIA', 'NAO_FISCAL_COLUNAS_FONTE_NORMAL')");
        Exec(std::string("INSERT INTO configpista VALUES ('001', '") + c.grupo + "', '" + c.chave + "', " +
             (c.valor ? "'" + std::string(c.valor) + "'" : std::string("NULL")) + ", '" + c.padrao + "')");
        const std::string linha = std::string("ERRO->Configuracao do terminal 001 grupo \"") + c.grupo +
                                  "\" chave \"" + c.chave + "\": " + c.linha;
        const size_t antes = testsupport::Occurrences(Log(), linha);
        const size_t todas = testsupport::Occurrences(Log(), "ERRO->Configuracao");
        falhas.clear();
        for (int passo = 1; passo <= 2; ++passo) {
            const int importados = deposito;
            trabalhador.Executa();
            EXPECT_EQ(falhas, std::vector<std::string>{}) << "pass " << passo;
            ASSERT_EQ(deposito, importados + 1) << "pass " << passo << ": no import";
            const std::string ref = "CFG" + std::to_string(deposito);
            EXPECT_NE(Sangria(ref), "<null>") << "pass " << passo << ": the import's deposit not settled";
            if (*c.linha) EXPECT_EQ(testsupport::Occurrences(Log(), linha), antes + passo) << Log();
        }
        // Only this setting is told, and a value of the right shape not at all.
        EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->Configuracao"), todas + (*c.linha ? 2 : 0)) << Log();
    }
    // A Perto station: its link's server is switched on all the same.
    Exec("INSERT INTO configpista VALUES ('001', 'SUPER_TROCO', 'TIMEOUT_SUPER_TROCO', '1,5', '')");
    Config("COFRE_MODELO", "PERTO");
    int ativacoes = 0;
    TCofreBusiness::DefinirServidorPerto([&] { return ativacoes > 0; }, [&](int32_t) { ++ativacoes; });
    trabalhador.Executa();
    EXPECT_EQ(falhas, std::vector<std::string>{});
    EXPECT_EQ(ativacoes, 1);
}

// ---- every settled deposit, followed by its id
// ------------------------------------------------------------------------------

namespace {

// The child mode of printer_talker_test.cpp: one pass's sangrias on the database named by its first argument,
// in a process of its own that a test kills (the arguments after it are the program's, SEM_IMPRESSAO say).
const char* const kModoSangria = "sangria-impressora-falante";

// The station's terminal prints on the port of its settings, two copies of each sangria.
class SeguirDepositoTest : public CofreBusinessTest {
protected:
    void SetUp() override {
        CofreBusinessTest::SetUp();
        RegistrarConfigPistaNaoFiscal();
        Raiz().WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        impressora = (Raiz().Path() / "impressora.bin").string();
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "VALUES ('001', 'NAO_FISCAL', 'NAO_FISCAL_COLUNAS_FONTE_NORMAL', '40', ''), ('001', "
             "'NAO_FISCAL', "
             "'NAO_FISCAL_CAMINHO', 'FILE:" +
             impressora + "', '')");
        Config("PDV_QUANTIDADE_VIA_SANGRIA", "2");
    }
    void Porta(const std::string& porta) {
        Exec("UPDATE configpista SET valor_configuracao = '" + porta +
             "' WHERE chave_configuracao = 'NAO_FISCAL_CAMINHO'");
    }
    std::vector<std::string> Linhas(const std::string& prefixo) {
        return testsupport::StartingWith(testsupport::LogMessages(Raiz().Path()), prefixo);
    }
    std::string impressora;
};

} // namespace

// A busy pass: one line per deposit with its id, amount and the sangria's printed number, and not one error
// line.
TEST_F(SeguirDepositoTest, EachSettledDepositHasItsLineAndAHealthyPassNoErrorLine) {
    Deposito("B1", "USR07", "current_date + time '10:15:00'", "C", "", 150.5);
    Deposito("B2", "USR07", "current_date + time '10:16:00'", "C", "", 20);
    Deposito("B3", "USR07", "current_date + time '10:17:00'", "E", "ENV1", 1234.56);
    Emitir();
    const auto linhas = Linhas("Sangria emitida: ");
    ASSERT_EQ(linhas.size(), 3u) << Log();
    const std::pair<const char*, const char*> esperadas[] = {{"B1", "Valor:150,50 Numero:00000042"},
                                                             {"B2", "Valor:20,00 Numero:00000043"},
                                                             {"B3", "Valor:1234,56 Numero:00000044"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(linhas[i].starts_with(
            "Sangria emitida: Deposito:" + std::string(esperadas[i].first) + " " + esperadas[i].second +
            " (controle " + Sangria(esperadas[i].first) + ") - relatorio impresso (2 de 2 vias)"))
            << linhas[i];
    }
    EXPECT_EQ(Log().find("ERRO->"), std::string::npos) << Log();
    EXPECT_EQ(testsupport::Occurrences(testsupport::ReadFile(impressora), "00000044"), 2u);
}

// A number of the settings past what paper and printers take (the report's copies, the columns, the line
// feeds between receipts) reads as its range's bound, with the setting's line: the pass settles both
// deposits, and each report is as long as the bound makes it.
TEST_F(SeguirDepositoTest, ANumberPastItsRangeReadsAsItsBoundAndThePassSettlesEveryDeposit) {
    struct Caso {
        const char* grupo;
        const char* chave;
        const char* valor;
        const char* lido;
        const char* faixa;
    } casos[] = {
        {"PDV", "PDV_QUANTIDADE_VIA_SANGRIA", "100000", "10", "0 a 10"},
        {"PDV", "PDV_QUANTIDADE_VIA_SANGRIA", "2147483647", "10", "0 a 10"},
        {"PDV", "PDV_QUANTIDADE_VIA_SANGRIA", "-3", "0", "0 a 10"},
        {"NAO_FISCAL", "NAO_FISCAL_COLUNAS_FONTE_NORMAL", "100000", "96", "0 a 96"},
        {"NAO_FISCAL", "NAO_FISCAL_COLUNAS_FONTE_NORMAL", "2147483647", "96", "0 a 96"},
        {"NAO_FISCAL", "NAO_FISCAL_COLUNAS_FONTE_NORMAL", "99999999999999999999", "96", "0 a 96"},
        {"NAO_FISCAL", "NAO_FISCAL_LINHA_ENTRE_CUPONS", "100000", "50", "0 a 50"},
        {"NAO_FISCAL", "NAO_FISCAL_LINHA_ENTRE_CUPONS", "2147483647", "50", "0 a 50"},
        {"NAO_FISCAL", "NAO_FISCAL_LINHA_BUFFER", "2147483647", "1000", "0 a 1000"},
        {"NAO_FISCAL", "NAO_FISCAL_ESPACO_ENTRE_LINHAS", "100000", "255", "0 a 255"},
        // A serial speed no port runs at is the usual one, not the nearest.
        {"NAO_FISCAL", "NAO_FICAL_VELOCIDADE_PORTA", "2147483647", "9600", "300 a 921600"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.chave) + " " + c.valor);
        Config("PDV_QUANTIDADE_VIA_SANGRIA", "1");
        Exec(
            "DELETE FROM configpista WHERE codpdv = '001' AND chave_configuracao IN "
            "('NAO_FISCAL_COLUNAS_FONTE_NORMAL', 'NAO_FISCAL_LINHA_ENTRE_CUPONS', 'NAO_FISCAL_LINHA_BUFFER', "
            "'NAO_FISCAL_ESPACO_ENTRE_LINHAS', 'NAO_FICAL_VELOCIDADE_PORTA')");
        if (std::string(c.chave) == "PDV_QUANTIDADE_VIA_SANGRIA")
            Config(c.chave, c.valor);
        else
            Exec(std::string("INSERT INTO configpista VALUES ('001', '") + c.grupo + "', '" + c.chave +
                 "', '" + c.valor + "', '')");
        std::filesystem::remove(impressora);
        const std::string a = "LIM" + std::to_string(++n) + "A", b = "LIM" + std::to_string(n) + "B";
        Deposito(a, "USR07", "current_date + time '10:15:00'");
        Deposito(b, "USR07", "current_date + time '10:16:00'");
        const std::string linha = std::string("ERRO->Configuracao do terminal 001 grupo \"") + c.grupo +
                                  "\" chave \"" + c.chave + "\": valor \"" + c.valor +
                                  "\" nao e um numero de " + c.faixa + "; lida como " + c.lido;
        const size_t antes = testsupport::Occurrences(Log(), linha);
        ASSERT_NO_THROW(Emitir());
        EXPECT_NE(Sangria(a), "<null>");
        EXPECT_NE(Sangria(b), "<null>");
        EXPECT_EQ(testsupport::Occurrences(Log(), linha), antes + 1) << Log();
        const std::string impresso =
            std::filesystem::exists(impressora) ? testsupport::ReadFile(impressora) : "";
        EXPECT_LT(impresso.size(), 100000u);
        const std::string numero =
            Scalar("SELECT san_ds_coo FROM sangria_caixa WHERE controle = " + Sangria(b));
        const size_t vias = std::string(c.chave) == "PDV_QUANTIDADE_VIA_SANGRIA" ? std::stoul(c.lido) : 1;
        EXPECT_EQ(testsupport::Occurrences(impresso, numero), vias);
        if (std::string(c.chave) == "NAO_FISCAL_COLUNAS_FONTE_NORMAL") {
            EXPECT_NE(impresso.find(std::string(96, '-')), std::string::npos);
            EXPECT_EQ(impresso.find(std::string(97, '-')), std::string::npos);
        }
    }
}

// A printer whose port does not open: the sangria stays, and one error line names its printed number and the
// deposit, says why, and where the report's text waits to be printed by hand.
TEST_F(SeguirDepositoTest, AReportThatCannotBePrintedIsAnErrorLineWithTheNumberAndTheDeposit) {
    Porta("TCP:127.0.0.1:" + std::to_string(testsupport::UnusedLocalPort()));
    Deposito("FECHADA-1", "USR07", "current_date + time '10:15:00'", "C", "", 75);
    Emitir();
    ASSERT_NE(Sangria("FECHADA-1"), "<null>");
    const auto linhas = Linhas("ERRO->");
    ASSERT_EQ(linhas.size(), 1u) << Log();
    const std::string& l = linhas[0];
    EXPECT_TRUE(
        l.starts_with("ERRO->Sangria emitida: Deposito:FECHADA-1 Valor:75,00 Numero:00000042 (controle " +
                      Sangria("FECHADA-1") +
                      ") - relatorio NAO impresso (impresso 0 de 2 vias): Erro ao "
                      "ativar Nao fiscal: "))
        << l;
    const size_t p = l.find("texto do relatorio em ");
    ASSERT_NE(p, std::string::npos) << l;
    const std::filesystem::path arquivo = l.substr(p + std::string("texto do relatorio em ").size());
    EXPECT_EQ(arquivo.parent_path(), Raiz().Path() / "bin" / "Relatorios");
    EXPECT_NE(testsupport::ReadFile(arquivo).find("Número: 00000042\r\n"), std::string::npos);
    EXPECT_EQ(Linhas("Sangria emitida: ").size(), 0u);
}

// The sangria is stored and then its report cannot even be made (here the company's row cannot be read; on
// a station, the connection dropped right after the commit): the deposit's error line still names the
// sangria's number and the deposit, before the failure ends the pass as before.
TEST_F(SeguirDepositoTest, AReportThatFailsAfterTheSangriaIsStoredStillHasTheDepositsErrorLine) {
    Deposito("SEMRELATORIO", "USR07", "current_date + time '10:15:00'", "C", "", 75);
    Exec("ALTER TABLE empresa RENAME TO empresa_fora");
    EXPECT_ANY_THROW(Emitir());
    Exec("ALTER TABLE empresa_fora RENAME TO empresa");
    ASSERT_NE(Sangria("SEMRELATORIO"), "<null>");
    const auto linhas = Linhas("ERRO->Sangria emitida: ");
    ASSERT_EQ(linhas.size(), 1u) << Log();
    EXPECT_TRUE(
        linhas[0].starts_with("ERRO->Sangria emitida: Deposito:SEMRELATORIO Valor:75,00 Numero:00000042 "
                              "(controle " +
                              Sangria("SEMRELATORIO") + ") - relatorio NAO impresso: "))
        << linhas[0];
    EXPECT_NE(linhas[0].find("empresa"), std::string::npos) << linhas[0];
}

// Neither the printer nor the report folder can take the report (a file stands at the folder's name): the
// deposit's error line says that no file holds its text, and why, and names no file.
TEST_F(SeguirDepositoTest, AReportThatCanBeNeitherPrintedNorWrittenSaysWhyAndNamesNoFile) {
    Porta("TCP:127.0.0.1:" + std::to_string(testsupport::UnusedLocalPort()));
    Raiz().WriteFile("bin/Relatorios", "not a folder");
    Deposito("SEMPASTA", "USR07", "current_date + time '10:15:00'", "C", "", 75);
    Emitir();
    const auto linhas = Linhas("ERRO->");
    ASSERT_EQ(linhas.size(), 1u) << Log();
    const std::string pasta = (Raiz().Path() / "bin" / "Relatorios").string();
    const std::string dito =
        " - impresso no proximo passo; o texto tambem nao pode ser gravado em " + pasta + ": ";
    const size_t p = linhas[0].find(dito);
    ASSERT_NE(p, std::string::npos) << linhas[0];
    EXPECT_GT(linhas[0].size(), p + dito.size()) << "the cause\n" << linhas[0];
    EXPECT_EQ(linhas[0].find("texto do relatorio em"), std::string::npos) << linhas[0];
}

// The network drops (or the server restarts) while the sangria's COMMIT is at the server. A new session
// learns whether the sangria was stored: a stored one gets its report, once, and its line, and the pass goes
// on; one that was not stored leaves its deposit pending and the loss ends the pass as before; and when
// nothing can be learnt, one error line names the deposit and the sangria's printed number. A server
// restarted inside the COMMIT hands the transaction's number to another session and answers for that one:
// its "committed" stores nothing, and the deposit's own rows say so.
TEST_F(SeguirDepositoTest, ASangriaWhoseCommitAnswerIsLostGetsItsReportOnceOrALineNamesIt) {
    using Perda = fakes::PgProxy::Perda;
    struct Caso {
        const char* nome;
        Perda perda;
        // Where the program asks for the transaction's status: a server without it (txid_statux), or one
        // that answers for another session's transaction that took the number (txid_statuy); empty: asked.
        const char* status;
        int recusaMs; // the server takes no session for that long once the answer is lost (-1: never)
        bool gravada;
    };
    const Caso casos[] = {
        {"answer lost", Perda::Resposta, "", 0, true},
        {"commit lost", Perda::Commit, "", 0, false},
        {"answer lost, no transaction status", Perda::Resposta, "txid_statux", 0, true},
        {"commit lost, its number another session's", Perda::Commit, "txid_statuy", 0, false},
        {"answer lost, server restarting", Perda::Resposta, "", 1500, true},
        {"answer lost, server out of reach", Perda::Resposta, "", -1, true},
    };
    // The restarted server: the lost session is gone with the restart, and its number went to another
    // session, which committed.
    Exec(
        "CREATE FUNCTION txid_statuy(x bigint) RETURNS text LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE backend_xid::text = (x % "
        "4294967296)::text; "
        "WHILE EXISTS (SELECT 1 FROM pg_stat_activity WHERE backend_xid::text = (x % 4294967296)::text) LOOP "
        "PERFORM pg_sleep(0.05); PERFORM pg_stat_clear_snapshot(); END LOOP; RETURN 'committed'; END $$");
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string ref = "PERDA" + std::to_string(++n);
        Deposito(ref, "USR07", "current_date + time '10:15:00'", "C", "", 75);
        // Each case's deposit ends up settled, so each takes the next number.
        const std::string numero = "000000" + std::to_string(41 + n);
        auto impressos = [&] {
            std::error_code ec;
            return std::filesystem::exists(impressora, ec)
                       ? testsupport::Occurrences(testsupport::ReadFile(impressora), numero)
                       : 0;
        };
        const size_t antes = impressos();
        const size_t erros = Linhas("ERRO->").size();
        bool falhou = false;
        {
            fakes::PgProxy proxy(Con().Settings().Host, Con().Settings().Port);
            if (*caso.status) proxy.Trocar("txid_status", caso.status);
            db::ConnectionSettings s = Con().Settings();
            s.Port = std::to_string(proxy.Port());
            db::Connection conexao(s);
            proxy.PerderCommit("INSERT INTO sangria_caixa", caso.perda, caso.recusaMs);
            try {
                TCofreBusiness(conexao, 1).EmitirSangria();
            } catch (const EDatabaseError&) {
                falhou = true;
            }
            ASSERT_TRUE(proxy.Perdeu());
        }
        const std::string controle = Sangria(ref);
        EXPECT_EQ(controle != "<null>", caso.gravada);
        const std::string emitida = "Sangria emitida: Deposito:" + ref + " Valor:75,00 Numero:" + numero;
        auto comecam = [&](const std::string& inicio) {
            size_t k = 0;
            for (const std::string& l : Linhas(""))
                k += l.starts_with(inicio);
            return k;
        };
        if (caso.recusaMs < 0) {
            EXPECT_TRUE(falhou) << "only the station's database ends a pass";
            EXPECT_EQ(impressos() - antes, 0u);
            EXPECT_EQ(comecam("ERRO->Deposito:" + ref + " sangria Numero:" + numero + " (controle " +
                              controle + "): nao se sabe se foi gravada"),
                      1u)
                << Log();
            // Stored, it owes its report: the next pass prints it, saying so.
            Emitir();
            EXPECT_EQ(impressos() - antes, 2u);
            EXPECT_EQ(comecam("Sangria de passo anterior (interrompido ou sem impressao): Deposito:" + ref +
                              " Valor:75,00 Numero:" + numero),
                      1u)
                << Log();
            continue;
        }
        EXPECT_EQ(Linhas("ERRO->").size(), erros) << Log();
        if (caso.gravada) {
            EXPECT_FALSE(falhou);
            EXPECT_EQ(impressos() - antes, 2u) << "one report, in the terminal's two copies";
            EXPECT_EQ(comecam(emitida), 1u) << Log();
        } else {
            EXPECT_TRUE(falhou) << "the loss ends the pass as before";
            EXPECT_EQ(impressos() - antes, 0u);
            EXPECT_EQ(comecam(emitida), 0u) << Log();
        }
        // The next pass settles a deposit that is still pending, and prints nothing twice.
        Emitir();
        EXPECT_NE(Sangria(ref), "<null>");
        EXPECT_EQ(impressos() - antes, 2u);
        EXPECT_EQ(comecam(emitida), 1u) << Log();
    }
}

// The process dies between a sangria's commit and its report (here while the report waits for the company's
// row, which another session holds locked), for a network printer and for a station that writes its reports
// to files: the next pass prints what was owed, first, once, saying so, and nothing is owed after it.
TEST_F(SeguirDepositoTest, AProcessKilledBetweenTheCommitAndTheReportLeavesTheReportToTheNextPass) {
    fakes::ImpressoraRede rede(0x12, 0x12, 0x12);
    struct Caso {
        const char* ref;
        bool semImpressao; // reports written to files (SEM_IMPRESSAO)
    } casos[] = {{"MORTO-REDE", false}, {"MORTO-ARQUIVO", true}};
    const auto exe = testsupport::CopyOfSelf(Raiz().Path(), "sangria_morta_" + std::to_string(getpid()));
    // The report files of the killed process (beside its copy) and of the next pass.
    auto arquivos = [&](const std::string& numero) {
        size_t n = 0;
        for (const auto& pasta : {Raiz().Path() / "Relatorios", Raiz().Path() / "bin" / "Relatorios"}) {
            std::error_code ec;
            for (auto& e : std::filesystem::directory_iterator(pasta, ec))
                n += testsupport::Occurrences(testsupport::ReadFile(e.path()), numero);
        }
        return n;
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ref);
        Porta(rede.Porta());
        Deposito(c.ref, "USR07", "current_date + time '10:15:00'", "C", "", 75);
        const std::string numero = "0000004" + std::to_string(2 + n++);
        {
            auto trava = NovaConexao();
            trava->Execute("BEGIN");
            trava->Execute("LOCK TABLE empresa IN ACCESS EXCLUSIVE MODE");
            std::vector<std::string> args{Scalar("SELECT current_database()")};
            if (c.semImpressao) args.push_back("SEM_IMPRESSAO");
            testsupport::ChildProcess filho(exe, kModoSangria, args);
            bool esperando = false;
            for (int i = 0; i < 600 && !esperando; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                esperando = Scalar("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = "
                                   "'empresa'::regclass") != "0";
            }
            ASSERT_TRUE(esperando) << Log();
            ASSERT_NE(Sangria(c.ref), "<null>") << "the sangria is stored before its report";
            kill(filho.Pid(), SIGKILL);
            ASSERT_TRUE(filho.WaitEnd(10000));
            trava->Execute("ROLLBACK");
        }
        EXPECT_EQ(testsupport::Occurrences(rede.Recebido(), numero), 0u);
        EXPECT_EQ(arquivos(numero), 0u);
        // The next pass, of the service as the station runs it.
        if (c.semImpressao) paths::SetCommandLine(std::vector<std::string>{"test", "SEM_IMPRESSAO"});
        Emitir();
        paths::SetCommandLine(std::vector<std::string>{"test"});
        if (c.semImpressao) {
            EXPECT_EQ(arquivos(numero), 2u) << Log();
        } else {
            ASSERT_TRUE(rede.Recebeu(numero, 5000)) << Log();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(testsupport::Occurrences(rede.Recebido(), numero), 2u);
        }
        EXPECT_EQ(Linhas("Sangria de passo anterior (interrompido ou sem impressao): Deposito:" +
                         std::string(c.ref) + " Valor:75,00 Numero:" + numero + " (controle " +
                         Sangria(c.ref) + ") - relatorio ")
                      .size(),
                  1u)
            << Log();
        // Printed, nothing is owed: a pass after prints it no more.
        Emitir();
        EXPECT_EQ(testsupport::Occurrences(Log(), "Numero:" + numero), 1u) << Log();
    }
}

// The process dies after the report reached the paper, while it clears what was owed (here held by a
// trigger that waits): the report's line is already written, and the next pass prints the report again,
// saying so, rather than leave a printed report without its line or a report unprinted.
TEST_F(SeguirDepositoTest, AProcessKilledAfterTheReportHasWrittenItsLineAndLeavesItOwed) {
    Deposito("ANTES", "USR07", "current_date + time '10:14:00'", "C", "", 75);
    Emitir(); // makes the program's tables
    Exec("CREATE FUNCTION espera() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(60); RETURN "
         "OLD; END $$; CREATE TRIGGER espera BEFORE DELETE ON tavernel_relatorio_devido FOR EACH ROW EXECUTE "
         "FUNCTION espera()");
    Deposito("IMPRESSO", "USR07", "current_date + time '10:15:00'", "C", "", 75);
    const auto exe = testsupport::CopyOfSelf(Raiz().Path(), "sangria_morta_" + std::to_string(getpid()));
    {
        testsupport::ChildProcess filho(exe, kModoSangria, {Scalar("SELECT current_database()")});
        bool esperando = false;
        for (int i = 0; i < 600 && !esperando; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            esperando =
                Scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = "
                       "'active' AND query LIKE 'delete from tavernel_relatorio_devido%'") != "0";
        }
        ASSERT_TRUE(esperando) << Log();
        EXPECT_EQ(Linhas("Sangria emitida: Deposito:IMPRESSO Valor:75,00 Numero:00000043").size(), 1u)
            << Log();
        kill(filho.Pid(), SIGKILL);
        ASSERT_TRUE(filho.WaitEnd(10000));
    }
    // This database's session only: the tests beside this one run in other databases of the same server.
    Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND query "
        "LIKE 'delete from tavernel_relatorio_devido%'");
    Exec("DROP TRIGGER espera ON tavernel_relatorio_devido");
    EXPECT_EQ(testsupport::Occurrences(testsupport::ReadFile(impressora), "00000043"), 2u);
    Emitir();
    EXPECT_EQ(testsupport::Occurrences(testsupport::ReadFile(impressora), "00000043"), 4u);
    EXPECT_EQ(Linhas("Sangria de passo anterior (interrompido ou sem impressao): Deposito:IMPRESSO").size(),
              1u)
        << Log();
}

// A report owed from before that cannot be built (the point of sale rewrote its sangria with a date the
// program does not read) stops no pass: its line says it is not printed and is tried again, and the deposits
// that came after it get their sangrias and their reports.
TEST_F(SeguirDepositoTest, AnOwedReportThatCannotBeBuiltStopsNoPass) {
    Deposito("DEVIDO", "USR07", "current_date + time '10:14:00'", "C", "", 75);
    Emitir();
    const std::string controle = Sangria("DEVIDO");
    ASSERT_NE(controle, "<null>");
    // As a process killed before the report leaves it.
    Exec("INSERT INTO tavernel_relatorio_devido (trd_cd_sangria, trd_cd_deposito_cofre, trd_cd_pdv) SELECT " +
         controle + ", dec_cd_deposito_cofre, 1 FROM deposito_cofre WHERE dec_ds_ref_deposito = 'DEVIDO'");
    Exec("UPDATE sangria_caixa SET dataemissao = 'infinity' WHERE controle = " + controle);
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        const std::string ref = "DEPOIS" + std::to_string(passo);
        Deposito(ref, "USR07", "current_date + time '10:1" + std::to_string(4 + passo) + ":00'", "C", "", 20);
        EXPECT_NO_THROW(Emitir()) << Log();
        EXPECT_NE(Sangria(ref), "<null>") << Log();
        EXPECT_EQ(Linhas("Sangria emitida: Deposito:" + ref + " Valor:20,00").size(), 1u) << Log();
        EXPECT_EQ(Linhas("ERRO->Sangria de passo anterior (interrompido ou sem impressao): Deposito:DEVIDO "
                         "Valor:75,00")
                      .size(),
                  static_cast<size_t>(passo))
            << Log();
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM tavernel_relatorio_devido WHERE trd_cd_sangria = " + controle),
              "1");
}

// A report owed by the installation of terminal 001 (killed before it printed, then renumbered, moved or
// removed) would be printed by none: once it has been owed for an hour, each pass of the running
// installation names it, with that installation's terminal, and what is fresh is left to its own.
TEST_F(InstalacaoTest, AReportOwedByAnInstallationThatNoLongerRunsIsNamed) {
    SegundaInstalacao();
    struct Caso {
        const char* ref;
        int32_t pdv;
        const char* instalacao;
    } casos[] = {
        {"DEVIDO-RENUMERADO", 1, "do terminal 001 (pdv_cd_pdv 1)"},
        {"DEVIDO-REMOVIDO", 9, "de um terminal que nao existe mais (pdv_cd_pdv 9)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ref);
        Importado(c.ref, Now(), 1, Con());
        TCofreBusiness(Con(), 1).EmitirSangria();
        const std::string controle = Sangria(c.ref);
        ASSERT_NE(controle, "<null>") << Log();
        Exec(
            "INSERT INTO tavernel_relatorio_devido (trd_cd_sangria, trd_cd_deposito_cofre, trd_cd_pdv) SELECT " +
            controle + ", dec_cd_deposito_cofre, " + std::to_string(c.pdv) +
            " FROM deposito_cofre WHERE dec_ds_ref_deposito = '" + c.ref + "'");
        const std::string nomeado = "(tavernel_relatorio_devido trd_cd_sangria " + controle + ", trd_cd_pdv)";
        TCofreBusiness(Con(), 2).EmitirSangria();
        EXPECT_EQ(testsupport::Occurrences(Log(), nomeado), 0u) << "a fresh one waits for its own";
        Exec("UPDATE tavernel_relatorio_devido SET trd_ts_gravacao = localtimestamp - interval '2 hours'");
        TCofreBusiness(Con(), 2).EmitirSangria();
        TCofreBusiness(Con(), 2).EmitirSangria();
        const auto linhas =
            testsupport::StartingWith(testsupport::LogMessages(Raiz().Path()), "ERRO->Sangria Numero:");
        size_t n = 0;
        for (const std::string& l : linhas)
            if (l.find(nomeado) != std::string::npos) {
                ++n;
                EXPECT_NE(l.find(std::string("(controle ") + controle + ") do Deposito:" + c.ref +
                                 " Valor:100,00 - relatorio NAO impresso, devido desde "),
                          std::string::npos)
                    << l;
                EXPECT_NE(l.find(std::string(" pela instalacao ") + c.instalacao + ": nenhuma instalacao"),
                          std::string::npos)
                    << l;
            }
        EXPECT_EQ(n, 2u) << Log();
        Exec("DELETE FROM tavernel_relatorio_devido");
    }
}
