// The real executable, run as a copy under a file name of its own in a temporary folder (a process restart
// of one test must not reach another test's process), against a station root and database of its own.
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "records/ucRegistroRecords.h"
#include "tests/fakes/GunneboFake.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Tavernel {
public:
    Tavernel(const fs::path& pasta, const std::string& nome) : exe_(pasta / nome) {
        fs::create_directories(pasta);
        fs::copy_file(fs::path(TAVERNEL_BINARY_DIR) / "app" / "Tavernel", exe_,
                      fs::copy_options::overwrite_existing);
    }
    ~Tavernel() {
        if (pid_ > 0 && !fim_) {
            kill(pid_, SIGKILL);
            Esperar(10000);
        }
    }
    const fs::path& Exe() const { return exe_; }
    // Started with standard error closed, as a careless script or a parent that closed it starts it.
    void SemErros() { semErros_ = true; }

    void Iniciar(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& ambiente = {}) {
        std::vector<std::string> argv = {exe_.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (!ambiente.count(v.substr(0, v.find('=')))) env.push_back(v);
        }
        for (const auto& [k, v] : ambiente)
            env.push_back(k + "=" + v);
        std::vector<char*> cargv, cenv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (auto& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        // Its standard output and errors into files of its own, read by Saida() and Erros().
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 1, (exe_.string() + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (semErros_)
            posix_spawn_file_actions_addclose(&acoes, 2);
        else
            posix_spawn_file_actions_addopen(&acoes, 2, (exe_.string() + ".err").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&pid_, exe_.c_str(), &acoes, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&acoes);
        ASSERT_EQ(rc, 0);
    }
    std::string Saida() const { return Ler(exe_.string() + ".out"); }
    std::string Erros() const { return Ler(exe_.string() + ".err"); }
    bool Esperar(int ms) {
        auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!fim_) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                fim_ = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= fim) break;
            std::this_thread::sleep_for(10ms);
        }
        return fim_;
    }
    void Sinal(int s) { kill(pid_, s); }
    bool SaiuCom(int codigo) const { return fim_ && WIFEXITED(status_) && WEXITSTATUS(status_) == codigo; }
    bool MortoPor(int s) const { return fim_ && WIFSIGNALED(status_) && WTERMSIG(status_) == s; }

private:
    static std::string Ler(const std::string& caminho) {
        std::error_code ec;
        return fs::exists(caminho, ec) ? testsupport::ReadFile(caminho) : std::string();
    }
    fs::path exe_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool fim_ = false;
    bool semErros_ = false;
};

class TavernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        raiz_ = std::make_unique<testsupport::TempStationRoot>();
        pasta_ = raiz_->Path() / "bin";
        nome_ = "Tavernel_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(getpid());
    }
    void Banco() {
        db_ = std::make_unique<testsupport::PgTestDb>(std::vector<std::string>{
            "station_schema.sql", "station_data.sql", "../service/sistema_tabelas.sql"});
        Conexao(testsupport::PgPort(), db_->Name());
        raiz_->WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        // The back-office service of the device record: a local address where nothing answers.
        raiz_->WriteFile("Conf/Ip.ini", "[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=http://127.0.0.1:9/\n");
    }
    void Conexao(const std::string& porta, const std::string& base) {
        raiz_->WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                                    "\nPORTA=" + porta + "\nNOME_BASE=" + base +
                                                    "\nUSUARIO=" + testsupport::PgUser() + "\n");
    }
    std::string Scalar(const std::string& sql) { return db_->Scalar(sql); }
    void Exec(const std::string& sql) { db_->Exec(sql); }
    // What the service's Perto link answers to the bytes, until it closes the connection or sent n bytes.
    static std::string EnviarPerto(int porta, const std::string& bytes, size_t n) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string respostas;
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            send(s, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) {
            timeval espera{30, 0};
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
            for (char b = 0; respostas.size() < n && recv(s, &b, 1, 0) == 1;)
                respostas += b;
        }
        close(s);
        return respostas;
    }
    // Terminal 001's safe is a MaxiCofre one at that address.
    void Maxi(const std::string& url) {
        Exec("UPDATE configpista SET valor_configuracao = 'MAXI' WHERE codpdv = '001' AND "
             "chave_configuracao = 'COFRE_MODELO'");
        raiz_->WriteFile("Conf/Instalacao.ini", "[MAXI]\nURL=" + url + "\n");
    }
    // A MaxiCofre answer: the deposits id, amount, minute of today at 00 hours, by USR07 into safe M1.
    static std::string MaxiXml(const std::vector<std::array<std::string, 3>>& depositos) {
        std::string xml = "<?xml version=\"1.0\"?>\n<depositos>";
        for (const auto& [id, valor, minuto] : depositos)
            xml += "<deposito><id>" + id +
                   "</id><nome_usuario>USR07</nome_usuario><cofre>M1</cofre>"
                   "<codigodebarras>BC</codigodebarras><valor_deposito>" +
                   valor + "</valor_deposito><data_hora>" + FormatDateTime("dd/mm/yyyy", Date()) +
                   " 00:" + minuto + ":00</data_hora><tipodeposito>Coleta</tipodeposito></deposito>";
        return xml + "</depositos>";
    }
    // The hour files in the order of their names, which is their hours' order: a test that runs across an
    // hour keeps its lines in order.
    // With a program name, that process's alone; with a station root, the log under it.
    std::string Log(const std::string& programa = "", const fs::path& raiz = {}) {
        std::vector<fs::path> arquivos;
        std::error_code ec;
        for (auto& e :
             fs::recursive_directory_iterator((raiz.empty() ? raiz_->Path() : raiz) / "LOG" / programa, ec))
            if (e.is_regular_file() && e.path().extension() == ".txt") arquivos.push_back(e.path());
        std::sort(arquivos.begin(), arquivos.end());
        std::string tudo;
        for (const auto& a : arquivos)
            tudo += testsupport::ReadFile(a);
        return tudo;
    }
    bool EsperarLog(const std::string& trecho, int ms) {
        auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < fim) {
            if (Log().find(trecho) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The lines appear in this order in the log.
    void EmOrdem(const std::vector<std::string>& trechos) {
        const std::string log = Log();
        size_t pos = 0;
        for (const auto& t : trechos) {
            size_t p = log.find(t, pos);
            ASSERT_NE(p, std::string::npos) << t << "\n" << log;
            pos = p + t.size();
        }
    }

    std::unique_ptr<testsupport::TempStationRoot> raiz_;
    std::unique_ptr<testsupport::PgTestDb> db_;
    fs::path pasta_;
    std::string nome_;
};

} // namespace

TEST_F(TavernelTest, VersionProbeWritesTheVersionFile) {
    Banco();
    Tavernel t(pasta_, nome_);
    t.Iniciar({"--version"});
    ASSERT_TRUE(t.Esperar(60000));
    EXPECT_TRUE(t.SaiuCom(0));
    EXPECT_EQ(testsupport::ReadFile(pasta_ / "version.txt"), "25.06.5.1");
    // The manager made its device table, in this mode as well.
    EXPECT_EQ(
        Scalar("select count(*) from information_schema.tables where table_name = 'sistema_dispositivo'"),
        "1");
}

TEST_F(TavernelTest, WithoutTheDatabaseNothingRuns) {
    Conexao("1", "nenhuma");
    Tavernel t(pasta_, nome_);
    t.Iniciar({"--version"});
    ASSERT_TRUE(t.Esperar(60000));
    EXPECT_TRUE(t.MortoPor(SIGKILL)); // the process ended itself
    EXPECT_FALSE(fs::exists(pasta_ / "version.txt"));
    EXPECT_NE(Log().find("Reinicia Processo!"), std::string::npos);
}

// A start that cannot reach its database says why on standard error, in every mode: the server's message
// (never the password), the connection file it read and the log's path. The configuration program then
// waits for its user (the box and the connection dialog) instead of ending.
TEST_F(TavernelTest, AStartWithoutTheDatabaseSaysWhyOnStandardError) {
    const std::string porta = IntToStr(testsupport::UnusedLocalPort());
    raiz_->WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=127.0.0.1\nPORTA=" + porta +
                                                "\nNOME_BASE=nenhuma\nUSUARIO=postgres\nSENHA=s3gredo\n");
    struct Caso {
        std::vector<std::string> args;
        bool espera; // waits for its user
    };
    const Caso casos[] = {{{"--version"}, false}, {{"DEBUG"}, false}, {{}, false}, {{"CONFIG"}, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.empty() ? "service" : c.args[0]);
        const size_t antes = testsupport::Occurrences(Log(), "Erro ao conectar no banco de dados");
        Tavernel t(pasta_, nome_);
        t.Iniciar(c.args, {{"QT_QPA_PLATFORM", "offscreen"}});
        if (c.espera) {
            const auto fim = std::chrono::steady_clock::now() + 30s;
            while (t.Erros().find("log: ") == std::string::npos && std::chrono::steady_clock::now() < fim)
                std::this_thread::sleep_for(20ms);
            EXPECT_FALSE(t.Esperar(1500)) << "the connection can be corrected\n" << t.Erros();
            t.Sinal(SIGTERM);
        }
        ASSERT_TRUE(t.Esperar(60000));
        const std::string erros = t.Erros();
        EXPECT_NE(erros.find(nome_ + ": Erro ao conectar no banco de dados: "), std::string::npos) << erros;
        EXPECT_NE(erros.find("port " + porta), std::string::npos) << "the server's message\n" << erros;
        EXPECT_NE(
            erros.find(nome_ + ": arquivo de conexao: " + (raiz_->Path() / "Conf/PDVService.ini").string()),
            std::string::npos)
            << erros;
        const size_t log = erros.find(nome_ + ": log: " + (raiz_->Path() / "LOG").string());
        ASSERT_NE(log, std::string::npos) << erros;
        const std::string caminho =
            erros.substr(log + nome_.size() + 7, erros.find('\n', log) - log - nome_.size() - 7);
        EXPECT_TRUE(fs::exists(caminho)) << caminho;
        EXPECT_EQ(erros.find("s3gredo"), std::string::npos) << erros;
        EXPECT_FALSE(fs::exists(pasta_ / "version.txt"));
        // The hour log has the cause once, as standard error has it, and a search for "ERRO->" finds it.
        EXPECT_EQ(testsupport::Occurrences(Log(), "Erro ao conectar no banco de dados"), antes + 1) << Log();
        EXPECT_EQ(testsupport::Occurrences(Log(), "ERRO->Erro ao conectar no banco de dados"), antes + 1)
            << Log();
    }
}

// Started with standard error closed, the program writes nothing meant for it into what took its
// descriptor's number (the hour log, the database's socket): the hour log holds its own lines only, the
// cause once.
TEST_F(TavernelTest, AStartWithStandardErrorClosedKeepsTheLogItsOwn) {
    const std::string porta = IntToStr(testsupport::UnusedLocalPort());
    raiz_->WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=127.0.0.1\nPORTA=" + porta +
                                                "\nNOME_BASE=nenhuma\nUSUARIO=postgres\nSENHA=s3gredo\n");
    for (const std::string modo : {"--version", "DEBUG"}) {
        SCOPED_TRACE(modo);
        const size_t antes = testsupport::Occurrences(Log(), "Erro ao conectar no banco de dados");
        Tavernel t(pasta_, nome_);
        t.SemErros();
        t.Iniciar({modo});
        ASSERT_TRUE(t.Esperar(60000));
        const std::string log = Log();
        EXPECT_EQ(testsupport::Occurrences(log, "Erro ao conectar no banco de dados"), antes + 1) << log;
        EXPECT_EQ(log.find(nome_ + ": "), std::string::npos) << log;
        EXPECT_EQ(log.find("s3gredo"), std::string::npos) << log;
    }
}

TEST_F(TavernelTest, DebugRunsOnePassAndEnds) {
    Banco();
    Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
         "dec_ds_ref_funcionario, "
         "dec_ds_terminal, dec_ds_tipo) VALUES (75, now(), 'DBG1', 'USR07', 'T1', 'C')");
    Tavernel t(pasta_, nome_);
    t.Iniciar({"DEBUG", "SEM_IMPRESSAO"});
    ASSERT_TRUE(t.Esperar(120000));
    EXPECT_TRUE(t.SaiuCom(0)) << Log();
    // The report in the two copies that terminal 001 asks for, each a file of its own.
    std::vector<std::string> relatorios;
    for (auto& e : fs::directory_iterator(pasta_ / "Relatorios"))
        relatorios.push_back(testsupport::ReadFile(e.path()));
    ASSERT_EQ(relatorios.size(), 2u);
    EXPECT_EQ(relatorios[0], relatorios[1]);
    EXPECT_EQ(relatorios[0].rfind("     ***   SANGRIA  DE  CAIXA   ***\r\nNúmero: 00000042\r\n", 0), 0u)
        << relatorios[0];
    EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito = 'DBG1' and "
                     "dec_cd_sangria is not "
                     "null"),
              "1");
    EmOrdem({"Criou Thread", "Consulta Informacoes", "Importar Deposito", "Emitindo Sangria Deposito:DBG1",
             "SQL-INSERT: ", "SQL-UPDATE: ", "Pausa 3 minutos"});
    // No run row, no pause: the worker thread never starts in this mode.
    EXPECT_EQ(Scalar("select count(*) from sistema_registro"), "0");
}

TEST_F(TavernelTest, UnderTheStationsLocaleAmountsKeepTheirCents) {
    Banco();
    fakes::GunneboFake gunnebo;
    raiz_->WriteFile("Conf/Instalacao.ini", "[GUNNEBO]\nURL=" + gunnebo.Url() + "/\n");
    gunnebo.Cofres(R"([{"id":"T1"}])");
    gunnebo.Movimentos("T1", R"([{"id":"G250","operador":"USR07","caixas_id":"T1","depositos_id":"900",)"
                             R"("valor":250.75,"data":")" +
                                 FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now()) + R"(","tipo":"D"}])");
    Tavernel t(pasta_, nome_);
    t.Iniciar({"DEBUG", "SEM_IMPRESSAO"},
              {{"LC_ALL", testsupport::kStationLocale}, {"LANG", testsupport::kStationLocale}});
    ASSERT_TRUE(t.Esperar(120000));
    EXPECT_TRUE(t.SaiuCom(0)) << Log();

    EXPECT_EQ(Scalar("select dec_vl_deposito from deposito_cofre where dec_ds_ref_deposito = 'G250'"),
              "250.75");
    EXPECT_EQ(Scalar("select concat_ws('|', s.dinheiro, s.cheque_pre, s.cartao_credito, s.despesa) from "
                     "sangria_caixa s join deposito_cofre d on d.dec_cd_sangria = s.controle where "
                     "d.dec_ds_ref_deposito = 'G250'"),
              "250.75|0.00|0.00|0.00");
    std::vector<std::string> relatorios;
    for (auto& e : fs::directory_iterator(pasta_ / "Relatorios"))
        relatorios.push_back(testsupport::ReadFile(e.path()));
    ASSERT_FALSE(relatorios.empty()) << Log();
    const std::string linhas = "\r\n" + relatorios[0];
    for (const char* rotulo : {" Dinheiro:           ", " Total:              "})
        EXPECT_NE(linhas.find("\r\n" + std::string(rotulo) + "         250,75\r\n"), std::string::npos)
            << rotulo << "\n"
            << relatorios[0];
    EXPECT_EQ(Log().find("Reinicia Processo!"), std::string::npos);
}

// A busy day's healthy pass, start included, on a station whose database has the point-of-sale programs'
// tables: each deposit can be followed by its id to its sangria's number and its report, and a search for
// "ERRO->" finds nothing.
TEST_F(TavernelTest, AHealthyBusyPassTellsEachDepositAndNoError) {
    Banco();
    Exec("CREATE TABLE venda_motorista (vmo_cd_venda_motorista serial PRIMARY KEY); CREATE TABLE "
         "sat_equipamento "
         "(sae_cd_sat_equipamento serial PRIMARY KEY)");
    const fs::path impressora = raiz_->Path() / "impressora.bin";
    Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
         "VALUES "
         "('001', 'NAO_FISCAL', 'NAO_FISCAL_CAMINHO', 'FILE:" +
         impressora.string() + "', ''), ('001', 'NAO_FISCAL', 'NAO_FISCAL_COLUNAS_FONTE_NORMAL', '40', '')");
    fakes::GunneboFake gunnebo;
    raiz_->WriteFile("Conf/Instalacao.ini", "[GUNNEBO]\nURL=" + gunnebo.Url() + "/\n");
    gunnebo.Cofres(R"([{"id":"T1"}])");
    std::string movimentos;
    const std::string agora = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now());
    for (const char* id : {"G1", "G2", "G3"})
        movimentos += std::string(movimentos.empty() ? "" : ",") + R"({"id":")" + id +
                      R"(","operador":"USR07","caixas_id":"T1","depositos_id":"900","valor":12.5,"data":")" +
                      agora + R"(","tipo":"D"})";
    gunnebo.Movimentos("T1", "[" + movimentos + "]");
    Tavernel t(pasta_, nome_);
    t.Iniciar({"DEBUG"}, {{"LC_ALL", testsupport::kStationLocale},
                          {"LANG", testsupport::kStationLocale},
                          {"TZ", "America/Sao_Paulo"}});
    ASSERT_TRUE(t.Esperar(120000));
    EXPECT_TRUE(t.SaiuCom(0)) << Log();

    const std::string log = Log();
    int numero = 42;
    for (const char* id : {"G1", "G2", "G3"}) {
        const std::string linha = std::string("Sangria emitida: Deposito:") + id +
                                  " Valor:12,50 Numero:000000" + std::to_string(numero++) + " (controle ";
        EXPECT_EQ(testsupport::Occurrences(log, linha), 1u) << linha << "\n" << log;
        const size_t p = log.find(linha);
        if (p != std::string::npos)
            EXPECT_NE(log.substr(p, log.find('\n', p) - p).find("- relatorio impresso (2 de 2 vias)"),
                      std::string::npos)
                << log;
    }
    EXPECT_EQ(log.find("ERRO->"), std::string::npos) << log;
}

// The main road on every encoding a station's database is made in: UTF8, SQL_ASCII (where the point of sale
// keeps its texts in Windows-1252 bytes), WIN1252 and LATIN1. A polled vendor's import, a Perto record sent
// twice, a sangria for each and its report: every deposit stored once and settled, the shift, employee,
// account, company and terminal spelled as the station does, in the log and on paper, and an id holding a
// character no code page has (U+2713) stored whole and cut to the document number's 20 as the server counts.
TEST_F(TavernelTest, TheMainRoadOnEveryEncodingOfAStationDatabase) {
    struct Caso {
        const char* codificacao;
        bool umByte; // the station's texts are bytes of a single-byte code page
    };
    const Caso casos[] = {{"UTF8", false}, {"SQL_ASCII", true}, {"WIN1252", true}, {"LATIN1", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codificacao);
        // A station of its own for each case.
        db_.reset();
        raiz_.reset();
        SetUp();
        db_ = std::make_unique<testsupport::PgTestDb>(std::vector<std::string>{"station_schema.sql"},
                                                      std::string("ENCODING '") + c.codificacao +
                                                          "' LC_COLLATE 'C' LC_CTYPE 'C'");
        // The names in the station's own bytes (Windows-1252 and Latin-1 agree on these).
        auto daEstacao = [&](const std::string& t) { return c.umByte ? text::Utf8ToCp1252(t) : t; };
        Exec(daEstacao(testsupport::ReadFile(testsupport::FixturesDir() / "station_data.sql")));
        Exec(testsupport::ReadFile(testsupport::FixturesDir() / ".." / "service" / "sistema_tabelas.sql"));
        Exec("CREATE TABLE venda_motorista (vmo_cd_venda_motorista serial PRIMARY KEY); CREATE TABLE "
             "sat_equipamento (sae_cd_sat_equipamento serial PRIMARY KEY)");
        Exec(daEstacao("UPDATE funcionarios SET nome = 'JOÃO DA SILVA' WHERE matr = '0007'; "
                       "UPDATE conta SET con_ds_conta = 'COFRE Nº 1' WHERE con_cd_conta = 3; "
                       "UPDATE empresa SET razao_social = 'POSTO SÃO JOÃO LTDA'; "
                       "UPDATE pdv SET pdv = 'PISTA Nº 1' WHERE codpdv = '001'"));
        const fs::path impressora = raiz_->Path() / "impressora.bin";
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "VALUES ('001', 'NAO_FISCAL', 'NAO_FISCAL_CAMINHO', 'FILE:" +
             impressora.string() +
             "', ''), ('001', 'NAO_FISCAL', 'NAO_FISCAL_COLUNAS_FONTE_NORMAL', '40', '')");
        Conexao(testsupport::PgPort(), db_->Name());
        raiz_->WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        raiz_->WriteFile("Conf/Ip.ini", "[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=http://127.0.0.1:9/\n");
        const std::map<std::string, std::string> estacao{{"LC_ALL", testsupport::kStationLocale},
                                                         {"LANG", testsupport::kStationLocale},
                                                         {"TZ", "America/Sao_Paulo"}};

        // A polled vendor: two movements, one of them with an id of 21 characters, one a check mark.
        const std::string marcado = "CX\u2713-7322401-ABCDEFGHI";
        {
            fakes::GunneboFake gunnebo;
            raiz_->WriteFile("Conf/Instalacao.ini", "[GUNNEBO]\nURL=" + gunnebo.Url() + "/\n");
            gunnebo.Cofres(R"([{"id":"T1"}])");
            const std::string agora = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now());
            gunnebo.Movimentos("T1",
                               R"([{"id":"W1","operador":"USR07","caixas_id":"T1","depositos_id":"900",)"
                               R"("valor":12.5,"data":")" +
                                   agora + R"(","tipo":"D"},{"id":")" + marcado +
                                   R"(","operador":"USR07","caixas_id":"T1","depositos_id":"901",)"
                                   R"("valor":30,"data":")" +
                                   agora + R"(","tipo":"D"}])");
            Tavernel t(pasta_, nome_);
            t.Iniciar({"DEBUG"}, estacao);
            ASSERT_TRUE(t.Esperar(120000));
            EXPECT_TRUE(t.SaiuCom(0)) << Log();
        }
        EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito in ('W1', '" +
                         marcado + "') and dec_cd_sangria is not null"),
                  "2");
        // Stored in the bytes the point of sale reads; the document number holds what its column counts.
        EXPECT_EQ(
            Scalar("select string_agg(distinct s.turno, '|') from sangria_caixa s join deposito_cofre d on "
                   "d.dec_cd_sangria = s.controle where d.dec_ds_ref_deposito = 'W1'"),
            daEstacao("2º TURNO"));
        EXPECT_EQ(Scalar("select s.san_ds_numero_documento from sangria_caixa s join deposito_cofre d on "
                         "d.dec_cd_sangria = s.controle where d.dec_ds_ref_deposito <> 'W1' and "
                         "d.dec_ds_terminal = 'T1' and d.dec_vl_deposito = 30"),
                  c.umByte ? "CX\u2713-7322401-ABCDEF" : "CX\u2713-7322401-ABCDEFGH");

        // The Perto link: one record whose reference holds the check mark, sent twice.
        Exec(
            "UPDATE configpista SET valor_configuracao = 'PERTO' WHERE codpdv = '001' AND chave_configuracao = "
            "'COFRE_MODELO'");
        const int porta = testsupport::UnusedLocalPort();
        const std::string referencia = "PT\u2713000000000001";
        const std::string registro = "0000000001  PERTO01   XXXX" + FormatDateTime("yyyymmddhhnnss", Now()) +
                                     "USR07           01ABCDEF000000000020" + referencia + "XBRL";
        auto env = estacao;
        env["TAVERNEL_SEGUNDO_MS"] = "10";
        env["TAVERNEL_PORTA_PERTO"] = std::to_string(porta);
        Tavernel t(pasta_, nome_);
        t.Iniciar({}, env);
        // The service's first pause, once the pass has switched the link on.
        ASSERT_TRUE(EsperarLog("SistemaGerenciamento - Servico aguardar 180 segundos", 60000)) << Log();
        for (int vez = 0; vez < 2; ++vez)
            EXPECT_EQ(EnviarPerto(porta, registro, 1), "\x06") << vez;
        const std::string emitida = "Sangria emitida: Deposito:" + referencia + " Valor:20,00";
        EXPECT_TRUE(EsperarLog(emitida, 60000)) << Log();
        t.Sinal(SIGTERM);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(0)) << Log();
        EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito = '" + referencia +
                         "' and dec_cd_sangria is not null"),
                  "1");

        // No error but the device record's, whose back-office service is a closed port here.
        const std::string log = Log();
        for (const auto& erro : testsupport::StartingWith(testsupport::LogMessages(raiz_->Path()), "ERRO->"))
            EXPECT_NE(erro.find("RegistrarSistemaDispositivo"), std::string::npos) << erro;
        // The structure entries are recorded under the program's name, cut to its column (this test's copy
        // has a long one).
        EXPECT_EQ(log.find("Script falha ao registra"), std::string::npos) << log;
        for (const std::string& id : {std::string("W1"), marcado, referencia})
            EXPECT_EQ(testsupport::Occurrences(log, "Sangria emitida: Deposito:" + id + " "), 1u)
                << id << log;
        EXPECT_NE(log.find(",'2º TURNO','0007','001',12.5,"), std::string::npos) << log;
        // Printed: the company's header and the report's lines, in the printer's code page.
        const std::string impresso = testsupport::ReadFile(impressora);
        for (const char* trecho : {"POSTO SÃO JOÃO LTDA", "Movimento:12/06/2025 - 2º TURNO Pdv: PISTA Nº 1",
                                   "Operador:0007 - JOÃO DA SILVA", "Conta:COF - COFRE Nº 1"})
            EXPECT_NE(impresso.find(text::Utf8ToCp850(trecho)), std::string::npos) << trecho;
    }
}

TEST_F(TavernelTest, AFailedPassEndsTheProcess) {
    Banco();
    Exec("DROP TABLE deposito_cofre");
    Tavernel t(pasta_, nome_);
    t.Iniciar({"DEBUG"});
    ASSERT_TRUE(t.Esperar(120000));
    EXPECT_TRUE(t.MortoPor(SIGKILL));
    EmOrdem({"Importar Deposito", "deposito_cofre", "Reinicia Processo!"});
    EXPECT_EQ(Log().find("Pausa 3 minutos"), std::string::npos);
}

// A stop during the pause (systemctl stop, an upgrade's restart) ends the service within seconds, with no
// further pass; the run row gets its end time.
TEST_F(TavernelTest, ServiceRunsPassesUntilAStopEndsThePause) {
    Banco();
    Tavernel t(pasta_, nome_);
    // One second lasts 100 ms here: the pause is 18 s.
    t.Iniciar({}, {{"TAVERNEL_SEGUNDO_MS", "100"}});
    ASSERT_TRUE(EsperarLog("SistemaGerenciamento - Servico aguardar 180 segundos", 60000)) << Log();
    EXPECT_EQ(
        Scalar("select count(*) from sistema_registro where sre_ts_fim is null and sre_bl_aplicacao = false"),
        "1");
    std::this_thread::sleep_for(1s); // ten of the service's seconds into the pause
    const auto parada = std::chrono::steady_clock::now();
    t.Sinal(SIGTERM);
    ASSERT_TRUE(t.Esperar(60000));
    EXPECT_LT(std::chrono::steady_clock::now() - parada, 5s);
    EXPECT_TRUE(t.SaiuCom(0)) << Log();
    EXPECT_EQ(Scalar("select count(*) from sistema_registro where sre_ts_fim is not null"), "1");
    EXPECT_EQ(Scalar("select count(*) from sistema_dispositivo"), "1");
    const std::string log = Log();
    EmOrdem({"SistemaGerenciamento - ServicoIniciar", "RegistrarSistemaDispositivo - gerar lançamento",
             "SistemaGerenciamento - ServicoProcessar - 1", "Pausa 3 minutos",
             "SistemaGerenciamento - Servico aguardar 180 segundos", "Parada solicitada (SIGTERM)",
             "SistemaGerenciamento - Servico parado durante a pausa",
             "SistemaGerenciamento - ServicoFinalizar", "encerrar lançamento - ok"});
    EXPECT_EQ(log.find("SistemaGerenciamento - ServicoProcessar - 2"), std::string::npos) << log;
}

// A stop while the service starts, before its first pass (its database server does not answer; another
// process holds the structure update), ends it at once with 0, and the log tells the stop and when it came.
TEST_F(TavernelTest, AStopWhileTheServiceStartsEndsItAtOnce) {
    Banco();
    // A server that takes the connection and never answers: the connection's time-out is a minute.
    const int mudo = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof a;
    ASSERT_EQ(bind(mudo, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(mudo, 8), 0);
    ASSERT_EQ(getsockname(mudo, reinterpret_cast<sockaddr*>(&a), &tamanho), 0);
    const std::string portaMuda = std::to_string(ntohs(a.sin_port));
    db::Connection outro(testsupport::SettingsFor(*db_));
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        std::string espera; // the line the start waits behind
    };
    const Caso casos[] = {
        {"a server that does not answer", [&] { Conexao(portaMuda, db_->Name()); },
         "Criando nova conexao - getConexao"},
        {"another process's structure update",
         [&] {
             Conexao(testsupport::PgPort(), db_->Name());
             outro.Query("SELECT pg_advisory_lock(1413568083, 0)");
         },
         "Outro processo do programa atualiza a estrutura do banco de dados"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(raiz_->Path() / "LOG");
        c.preparar();
        Tavernel t(pasta_, nome_);
        t.Iniciar({"SEM_IMPRESSAO"}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
        ASSERT_TRUE(EsperarLog(c.espera, 30000)) << Log();
        std::this_thread::sleep_for(1s);
        const auto parada = std::chrono::steady_clock::now();
        t.Sinal(SIGTERM);
        ASSERT_TRUE(t.Esperar(70000));
        EXPECT_LT(std::chrono::steady_clock::now() - parada, 5s);
        EXPECT_TRUE(t.SaiuCom(0)) << Log();
        const std::string log = Log();
        EXPECT_NE(
            log.find("Parada solicitada (SIGTERM) durante o inicio do servico, antes do primeiro passo: "
                     "o servico termina agora"),
            std::string::npos)
            << log;
        EXPECT_EQ(log.find("Consulta Informa"), std::string::npos) << log;
    }
    close(mudo);
}

// A first parameter that is no mode, no switch of the service and no switch it takes (a mistyped "DEBUG",
// "help", "--install") runs nothing: standard error tells it with the modes, and the exit code is 2.
// So is one after the service's own switches ("SEM_IMPRESSAO DEBUG", the mode typed second), which the
// service would pass over.
TEST_F(TavernelTest, AFirstParameterThatIsNoModeIsToldAndRunsNothing) {
    Banco();
    const std::pair<std::string, std::vector<std::string>> casos[] = {
        {"debug", {"debug", "SEM_IMPRESSAO"}},        {"help", {"help", "SEM_IMPRESSAO"}},
        {"install", {"install", "SEM_IMPRESSAO"}},    {"--install", {"--install", "SEM_IMPRESSAO"}},
        {"Debug", {"Debug", "SEM_IMPRESSAO"}},        {"config", {"config", "SEM_IMPRESSAO"}},
        {"DEBUG", {"SEM_IMPRESSAO", "DEBUG"}},        {"CONFIG", {"/SILENT", "CONFIG"}},
        {"x", {"HOMOLOGACAO", "SEM_IMPRESSAO", "x"}},
    };
    for (const auto& [parametro, args] : casos) {
        SCOPED_TRACE(parametro);
        Tavernel t(pasta_, nome_);
        t.Iniciar(args, {{"TAVERNEL_SEGUNDO_MS", "10"}});
        ASSERT_TRUE(t.Esperar(10000)) << "it runs\n" << Log();
        EXPECT_TRUE(t.SaiuCom(2));
        const std::string erros = t.Erros();
        const bool depois = args[0] != parametro;
        EXPECT_NE(erros.find(nome_ + ": \"" + parametro +
                             (depois && parametro != "x" ? "\" é um modo e vale só como primeiro parâmetro"
                                                         : "\" não é um modo")),
                  std::string::npos)
            << erros;
        for (const char* modo : {"--version", "CONFIG", "DEBUG", "/INSTALL", "/UNINSTALL"})
            EXPECT_NE(erros.find(modo), std::string::npos) << modo << "\n" << erros;
    }
    EXPECT_EQ(Scalar("select count(*) from sistema_registro"), "0");
    EXPECT_EQ(Log().find("Criou Thread"), std::string::npos) << Log();
}

// A settings file that is there but cannot be read is named with its cause, apart from a missing one: the
// terminal's file in the log and on standard error; the connection file ends the start, which never tries
// the defaults' server.
TEST_F(TavernelTest, ASettingsFileThatCannotBeReadIsNamed) {
    Banco();
    const fs::path pdv = raiz_->Path() / "Conf/Pdv.ini", conexao = raiz_->Path() / "Conf/PDVService.ini";
    fs::remove(pdv);
    fs::create_directories(pdv);
    {
        Tavernel t(pasta_, nome_);
        t.Iniciar({"DEBUG"});
        ASSERT_TRUE(t.Esperar(120000));
        const std::string dito = "Não foi possível ler " + pdv.string() + ": ";
        EXPECT_NE(Log().find("ERRO->" + dito), std::string::npos) << Log();
        EXPECT_NE(t.Erros().find(nome_ + ": " + dito), std::string::npos) << t.Erros();
        EXPECT_NE(Log().find("ERRO->Terminal 000 nao encontrado"), std::string::npos) << Log();
    }
    fs::remove(conexao);
    fs::create_directories(conexao);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"DEBUG"}, {}}) {
        SCOPED_TRACE(args.empty() ? "service" : args[0]);
        Tavernel t(pasta_, nome_);
        t.Iniciar(args);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_FALSE(t.SaiuCom(0));
        const std::string erros = t.Erros();
        EXPECT_NE(erros.find(nome_ + ": Erro ao conectar no banco de dados: Não foi possível ler " +
                             conexao.string() + ": "),
                  std::string::npos)
            << erros;
    }
}

// An upgrade replaces the executable while the service runs (the kernel then names it "... (deleted)"): the
// program keeps its name and folders, and a failed pass still ends the process for systemd to restart it.
TEST_F(TavernelTest, ReplacedExeStillEnds) {
    Banco();
    // The connection file of the program's own name, beside it; the fallback leads nowhere.
    raiz_->WriteFile("bin/Conf/" + nome_ + ".ini",
                     "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" + testsupport::PgPort() +
                         "\nNOME_BASE=" + db_->Name() + "\nUSUARIO=" + testsupport::PgUser() + "\n");
    Conexao(std::to_string(testsupport::UnusedLocalPort()), "nenhuma");
    Tavernel t(pasta_, nome_);
    t.Iniciar({}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    ASSERT_TRUE(EsperarLog("Pausa 3 minutos", 60000)) << Log();
    fs::remove(t.Exe());
    std::ofstream(t.Exe()) << "the new version";
    Exec("DROP TABLE deposito_cofre"); // the next pass fails
    ASSERT_TRUE(t.Esperar(60000)) << "the failed pass did not end the process\n" << Log();
    EXPECT_TRUE(t.MortoPor(SIGKILL));
    std::vector<std::string> pastas;
    for (auto& e : fs::directory_iterator(raiz_->Path() / "LOG"))
        pastas.push_back(e.path().filename().string());
    EXPECT_EQ(pastas, std::vector<std::string>{nome_});
    const std::string log = Log();
    const size_t falha = log.find("deposito_cofre", log.find("Pausa 3 minutos"));
    ASSERT_NE(falha, std::string::npos) << log;
    EXPECT_NE(log.find("Reinicia Processo!", falha), std::string::npos) << log;
}

// An operator's run of the same executable that fails (here: its database is down) ends itself only.
TEST_F(TavernelTest, FailingCopySparesService) {
    Banco();
    Tavernel servico(pasta_, nome_);
    servico.Iniciar({}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    ASSERT_TRUE(EsperarLog("Pausa 3 minutos", 60000)) << Log();
    // The same file name in another folder, whose own connection file leads nowhere.
    raiz_->WriteFile(
        "outra/Conf/" + nome_ + ".ini",
        "[BANCO DE DADOS]\nIP=127.0.0.1\nPORTA=" + std::to_string(testsupport::UnusedLocalPort()) + "\n");
    Tavernel operador(raiz_->Path() / "outra", nome_);
    operador.Iniciar({"--version"});
    ASSERT_TRUE(operador.Esperar(60000));
    EXPECT_TRUE(operador.MortoPor(SIGKILL));
    EXPECT_FALSE(fs::exists(raiz_->Path() / "outra" / "version.txt"));
    EXPECT_FALSE(servico.Esperar(1000)) << "the service was ended with it";
    servico.Sinal(SIGTERM);
    ASSERT_TRUE(servico.Esperar(60000));
    EXPECT_TRUE(servico.SaiuCom(0)) << Log();
}

// With the database away (a station being taken down), as with it: install and uninstall touch no database.
TEST_F(TavernelTest, InstallAndUninstallTheUnit) {
    Conexao(std::to_string(testsupport::UnusedLocalPort()), "nenhuma");
    const fs::path bin = raiz_->Path() / "fakebin", unidades = raiz_->Path() / "units",
                   chamadas = raiz_->Path() / "calls";
    fs::create_directories(bin);
    {
        std::ofstream f(bin / "systemctl");
        f << "#!/bin/sh\necho \"$*\" >> '" << chamadas.string() << "'\n";
    }
    fs::permissions(bin / "systemctl", fs::perms::owner_all);
    const std::map<std::string, std::string> ambiente = {{"PATH", bin.string() + ":" + std::getenv("PATH")},
                                                         {"TAVERNEL_SYSTEMD_DIR", unidades.string()}};
    {
        // Both asked for at once: neither is done, and standard error says why.
        Tavernel t(pasta_, nome_);
        t.Iniciar({"/UNINSTALL", "/install", "-SILENT"}, ambiente);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(2));
        EXPECT_NE(t.Erros().find(nome_ + ": /INSTALL e /UNINSTALL juntos"), std::string::npos) << t.Erros();
        EXPECT_FALSE(fs::exists(chamadas));
        EXPECT_FALSE(fs::exists(unidades / "VivovodEzeve.service"));
    }
    {
        Tavernel t(pasta_, nome_);
        t.Iniciar({"/install", "-SILENT"}, ambiente);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(0)) << Log();
        // The result on standard output too, for the root shell that ran it.
        EXPECT_EQ(t.Saida(), "Serviço VivovodEzeve instalado com sucesso: " +
                                 (unidades / "VivovodEzeve.service").string() + "\n");
    }
    const std::string unidade = testsupport::ReadFile(unidades / "VivovodEzeve.service");
    for (const std::string& linha :
         {std::string("Description=Tavernel"), "ExecStart=\"" + (pasta_ / nome_).string() + "\"",
          std::string("Restart=always"), std::string("RestartSec=500ms"),
          std::string("StartLimitIntervalSec=0"), std::string("WantedBy=multi-user.target"),
          "Environment=\"MORAVEN_ROOT=" + raiz_->Path().string() + "\""})
        EXPECT_NE(unidade.find(linha), std::string::npos) << linha << "\n" << unidade;
    EXPECT_EQ(testsupport::ReadFile(chamadas), "daemon-reload\nenable VivovodEzeve.service\n");
    {
        Tavernel t(pasta_, nome_);
        t.Iniciar({"-UNINSTALL", "/silent"}, ambiente);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(0));
        EXPECT_EQ(t.Saida(), "Serviço VivovodEzeve removido com sucesso\n");
    }
    EXPECT_FALSE(fs::exists(unidades / "VivovodEzeve.service"));
    EXPECT_EQ(testsupport::ReadFile(chamadas),
              "daemon-reload\nenable VivovodEzeve.service\ndisable VivovodEzeve.service\ndaemon-reload\n");
}

// The unit cannot be written, or systemctl refuses: the result names the file and the system's reason, or
// the command, its status and its words, on standard output, and the exit code tells the failure.
TEST_F(TavernelTest, AFailedInstallOrUninstallSaysWhy) {
    Banco();
    const fs::path bin = raiz_->Path() / "fakebin", arquivo = raiz_->Path() / "arquivo";
    fs::create_directories(bin);
    std::ofstream(bin / "systemctl") << "#!/bin/sh\necho \"Failed to $1: Access denied\" >&2\nexit 1\n";
    fs::permissions(bin / "systemctl", fs::perms::owner_all);
    std::ofstream(arquivo) << "a file where the units' folder should be";
    const std::string path = bin.string() + ":" + std::getenv("PATH");
    {
        Tavernel t(pasta_, nome_);
        t.Iniciar({"/INSTALL", "/SILENT"},
                  {{"PATH", path}, {"TAVERNEL_SYSTEMD_DIR", (arquivo / "units").string()}});
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(1));
        EXPECT_EQ(t.Saida(), "Não foi possível instalar o serviço VivovodEzeve: " +
                                 (arquivo / "units" / "VivovodEzeve.service").string() +
                                 ": Not a directory\n");
    }
    {
        Tavernel t(pasta_, nome_);
        t.Iniciar({"/INSTALL", "/SILENT"},
                  {{"PATH", path}, {"TAVERNEL_SYSTEMD_DIR", (raiz_->Path() / "units").string()}});
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(1));
        EXPECT_EQ(t.Saida(),
                  "Não foi possível habilitar o serviço VivovodEzeve (systemctl daemon-reload "
                  "terminou com o status 1: Failed to daemon-reload: Access denied); feito: arquivo " +
                      (raiz_->Path() / "units" / "VivovodEzeve.service").string() + " escrito\n");
    }
    {
        Tavernel t(pasta_, nome_);
        t.Iniciar({"/UNINSTALL", "/SILENT"},
                  {{"PATH", path}, {"TAVERNEL_SYSTEMD_DIR", (raiz_->Path() / "units").string()}});
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(1));
        EXPECT_EQ(t.Saida(),
                  "Não foi possível remover o serviço VivovodEzeve (systemctl disable "
                  "VivovodEzeve.service terminou com o status 1: Failed to disable: Access denied); "
                  "feito: arquivo " +
                      (raiz_->Path() / "units" / "VivovodEzeve.service").string() + " removido\n");
    }
    // A PATH without systemctl (a machine without systemd): each says what it did and that systemctl is
    // missing, and the unit file still goes.
    const fs::path vazio = raiz_->Path() / "sem-systemctl";
    fs::create_directories(vazio);
    const std::string semSystemctl =
        "não pôde ser executado: o programa systemctl não foi encontrado no PATH (" + vazio.string() + ")";
    const fs::path arquivoUnidade = raiz_->Path() / "units" / "VivovodEzeve.service";
    struct Caso {
        const char* chave;
        std::string saida, feito;
    };
    for (const Caso& c : std::vector<Caso>{
             {"/INSTALL",
              "Não foi possível habilitar o serviço VivovodEzeve (systemctl daemon-reload " + semSystemctl,
              "; feito: arquivo " + arquivoUnidade.string() + " escrito"},
             {"/UNINSTALL",
              "Não foi possível remover o serviço VivovodEzeve (systemctl disable VivovodEzeve.service " +
                  semSystemctl,
              "; feito: arquivo " + arquivoUnidade.string() + " removido"},
         }) {
        Tavernel t(pasta_, nome_);
        t.Iniciar({c.chave, "/SILENT"},
                  {{"PATH", vazio.string()}, {"TAVERNEL_SYSTEMD_DIR", (raiz_->Path() / "units").string()}});
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(1)) << c.chave;
        EXPECT_EQ(t.Saida().rfind(c.saida, 0), 0u) << t.Saida();
        EXPECT_NE(t.Saida().find(c.feito), std::string::npos) << t.Saida();
    }
    EXPECT_FALSE(fs::exists(arquivoUnidade));
    Tavernel t(pasta_, nome_);
    t.Iniciar({"/UNINSTALL", "/SILENT"},
              {{"PATH", vazio.string()}, {"TAVERNEL_SYSTEMD_DIR", (raiz_->Path() / "units").string()}});
    ASSERT_TRUE(t.Esperar(60000));
    EXPECT_NE(t.Saida().find("; feito: arquivo " + arquivoUnidade.string() + " já não existia"),
              std::string::npos)
        << t.Saida();
}

// Started under umask 000, which a unit or a shell may have, the program keeps what it writes its own: the
// version file, the unit that /INSTALL writes as root, the log's folders and files. A link planted at the
// version file's name is replaced, and what it pointed at stays as it was.
TEST_F(TavernelTest, UnderUmask000WhatItWritesIsItsOwn) {
    Banco();
    const fs::path bin = raiz_->Path() / "fakebin", unidades = raiz_->Path() / "units";
    fs::create_directories(bin);
    std::ofstream(bin / "systemctl") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "systemctl", fs::perms::owner_all);
    const fs::path alvo = raiz_->Path() / "alvo.txt";
    std::ofstream(alvo) << "intacto";
    fs::create_directories(pasta_);
    fs::create_symlink(alvo, pasta_ / "version.txt");
    testsupport::ProcessUmask umask(0);
    const std::map<std::string, std::string> ambiente = {{"PATH", bin.string() + ":" + std::getenv("PATH")},
                                                         {"TAVERNEL_SYSTEMD_DIR", unidades.string()}};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"/INSTALL", "/SILENT"}}) {
        Tavernel t(pasta_, nome_);
        t.Iniciar(args, ambiente);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(0)) << args[0] << "\n" << Log();
    }
    EXPECT_FALSE(fs::is_symlink(pasta_ / "version.txt"));
    EXPECT_EQ(testsupport::ReadFile(pasta_ / "version.txt"), "25.06.5.1");
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");
    std::vector<fs::path> arquivos = {pasta_ / "version.txt", unidades / "VivovodEzeve.service"},
                          pastas = {unidades};
    for (auto& e : fs::recursive_directory_iterator(raiz_->Path() / "LOG"))
        (e.is_directory() ? pastas : arquivos).push_back(e.path());
    ASSERT_GT(arquivos.size(), 2u);
    for (const auto& a : arquivos)
        EXPECT_EQ(testsupport::ModeOf(a), 0644) << a;
    for (const auto& p : pastas)
        EXPECT_EQ(testsupport::ModeOf(p), 0755) << p;
}

TEST_F(TavernelTest, PertoSafesPushTheirDepositsOverTcp) {
    Banco();
    Exec("UPDATE configpista SET valor_configuracao = 'PERTO' WHERE codpdv = '001' AND chave_configuracao = "
         "'COFRE_MODELO'");
    Exec("UPDATE configpista SET valor_configuracao = 'NAO' WHERE codpdv = '001' AND chave_configuracao = "
         "'COFRE_SANGRIA_AUTOMATICA'");
    // A free port in place of the safes' 6010, which another program of the machine may hold.
    const int porta = testsupport::UnusedLocalPort();
    Tavernel t(pasta_, nome_);
    // Under the station's locale and zone, which the service inherits.
    t.Iniciar({}, {{"TAVERNEL_SEGUNDO_MS", "10"},
                   {"TAVERNEL_PORTA_PERTO", std::to_string(porta)},
                   {"LC_ALL", testsupport::kStationLocale},
                   {"LANG", testsupport::kStationLocale},
                   {"TZ", "America/Sao_Paulo"}});
    ASSERT_TRUE(EsperarLog("Pausa 3 minutos", 60000)) << Log();

    // One deposit record, as a safe writes it, behind one whose amount is not digits; the service answers
    // every record with the byte 06 hex, the second after it spooled the first.
    const std::string ruim = "0000000001  PERTO01   XXXX20250613080509USR07           01ABCDEF0000000X2345"
                             "RUIM00000000001XBRL";
    const std::string registro =
        ruim + "0000000001  PERTO01   XXXX20250613080509USR07           01ABCDEF000000012345"
               "REF000000000001XBRL";
    auto Enviar = [&](const std::string& bytes, size_t n) { return EnviarPerto(porta, bytes, n); };
    // While the spool folder cannot be written (a file stands at its name), the record that cannot be
    // stored would have no copy: it gets no 06, and neither does the one behind it.
    const fs::path spool = raiz_->Path() / "LOG" / "PDV";
    fs::remove_all(spool);
    std::ofstream(spool).put('x');
    EXPECT_EQ(Enviar(registro, 2), "");
    fs::remove(spool);
    EXPECT_EQ(
        Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito like '%REF000000000001%'"),
        "0");
    EXPECT_EQ(Enviar(registro, 2), "\x06\x06");
    EXPECT_EQ(
        Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito like '%REF000000000001%'"),
        "1");
    // Stored as the deposit of the installation whose pass switched the link on, terminal 001.
    EXPECT_EQ(Scalar("select i.tid_cd_pdv from tavernel_instalacao_deposito i join deposito_cofre d on "
                     "d.dec_cd_deposito_cofre = i.tid_cd_deposito_cofre where d.dec_ds_ref_deposito like "
                     "'%REF000000000001%'"),
              "1");
    EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito like '%RUIM%'"), "0");
    // The spool holds the record that was acknowledged without being stored, whole.
    std::vector<std::string> spools;
    for (auto& e : fs::directory_iterator(raiz_->Path() / "LOG" / "PDV"))
        if (e.path().filename().string().rfind("LogRegSis_", 0) == 0)
            spools.push_back(testsupport::ReadFile(e.path()));
    ASSERT_EQ(spools.size(), 1u) << Log();
    EXPECT_NE(spools[0].find("'EConvertError', '', '', '', 'Cofre PERTO terminal PERTO01 "
                             "Deposito:RUIM00000000001 ilegivel - valor: '"),
              std::string::npos)
        << spools[0];
    EXPECT_NE(spools[0].find(ruim), std::string::npos) << spools[0];

    t.Sinal(SIGTERM);
    ASSERT_TRUE(t.Esperar(60000));
    EXPECT_TRUE(t.SaiuCom(0)) << Log();
}

TEST_F(TavernelTest, ConfigurationProgramShowsItsFormAndAStopSignalEndsIt) {
    Banco();
    Tavernel t(pasta_, nome_);
    t.Iniciar({"CONFIG"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    // The form waits for its user; outside the service mode a stop signal has its default effect.
    EXPECT_FALSE(t.Esperar(1500));
    t.Sinal(SIGTERM);
    ASSERT_TRUE(t.Esperar(30000));
    EXPECT_TRUE(t.MortoPor(SIGTERM));
}

// ---- a till holding a table during the first start --------------------------------------------------------

// A DEBUG start whose structure update meets a table that a till holds: the till's later read waits at most
// the update's 5 s, and the start goes on to its pass while the till's transaction is still open.
TEST_F(TavernelTest, ADebugStartBehindATillsLockGoesOnToItsPass) {
    Banco();
    // The point-of-sale catalogue stands at its first entry on sangria_caixa.
    Exec("UPDATE empresa SET idscriptpdv = 143");
    Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
         "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_tipo) VALUES (75, now(), 'DBG2', 'USR07', 'T1', "
         "'C')");
    // A till has written a sangria and not yet committed.
    db::Connection caixa(testsupport::SettingsFor(*db_)), leitor(testsupport::SettingsFor(*db_));
    caixa.Open();
    leitor.Open();
    leitor.Execute("SET statement_timeout = '15s'");
    caixa.StartTransaction();
    caixa.Execute("UPDATE sangria_caixa SET dinheiro = dinheiro");

    Tavernel t(pasta_, nome_);
    t.Iniciar({"DEBUG", "SEM_IMPRESSAO"});
    bool esperou = false;
    for (auto fim = std::chrono::steady_clock::now() + 120s;
         !esperou && std::chrono::steady_clock::now() < fim; std::this_thread::sleep_for(50ms))
        esperou = leitor
                      .Query("SELECT count(*) FROM pg_locks WHERE NOT granted AND "
                             "relation = 'sangria_caixa'::regclass")
                      .Fields(0)
                      .AsInteger() > 0;
    bool lida = false;
    const auto inicio = std::chrono::steady_clock::now();
    if (esperou) {
        try {
            leitor.Query("SELECT count(*) FROM sangria_caixa");
            lida = true;
        } catch (const std::exception&) {
        }
    }
    const auto leitura =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    const bool terminou = t.Esperar(120000);
    caixa.Rollback();
    if (!terminou) t.Esperar(120000);

    ASSERT_TRUE(esperou) << Log();
    EXPECT_TRUE(lida);
    EXPECT_LT(leitura.count(), 6000);
    EXPECT_TRUE(terminou);
    EXPECT_TRUE(t.SaiuCom(0)) << Log();
    EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito = 'DBG2' and "
                     "dec_cd_sangria is not null"),
              "1");
    EXPECT_NE(Log().find("Script nao executado, tabela em uso (fica para o proximo inicio): ALTER TABLE "
                         "sangria_caixa ADD HSMOV time"),
              std::string::npos);
}

// ---- a movement or a deposit the database refuses never stops the station ------------------------------

namespace {

// A MaxiCofre safe whose answer holds, between two deposits of today, one whose amount the station's column
// cannot hold (twelve digits before the point).
class RecusaTest : public TavernelTest {
protected:
    void SetUp() override {
        TavernelTest::SetUp();
        Banco();
        Exec("ALTER TABLE deposito_cofre ALTER COLUMN dec_vl_deposito TYPE numeric(14,2)");
        Maxi(maxi_.Url());
        const std::string xml =
            MaxiXml({{"MX1", "10.00", "01"}, {"MX2", "9999999999999.00", "02"}, {"MX3", "30.00", "03"}});
        maxi_.SetHandler([xml](const fakes::RecordedRequest&) {
            fakes::Reply r;
            r.body = xml;
            r.contentType = "text/xml";
            return r;
        });
    }
    int Sangrias(const std::string& condicao) {
        return std::stoi(Scalar("select count(*) from deposito_cofre d join sangria_caixa s on s.controle = "
                                "d.dec_cd_sangria where " +
                                condicao));
    }
    size_t Vezes(const std::string& trecho) { return testsupport::Occurrences(Log(), trecho); }
    // The station's locale and zone, which the service inherits.
    const std::map<std::string, std::string> kEstacao = {{"LC_ALL", testsupport::kStationLocale},
                                                         {"LANG", testsupport::kStationLocale},
                                                         {"TZ", "America/Sao_Paulo"}};
    static constexpr const char* kRecusaImportacao =
        "ERRO->EDatabaseError: Cofre MAXI Deposito:MX2 recusado pelo banco de dados (SQLSTATE 22003): ";

    fakes::FakeHttpServer maxi_;
};

} // namespace

TEST_F(RecusaTest, TheDebugPassStoresTheMovementsAroundARefusedOne) {
    Tavernel t(pasta_, nome_);
    t.Iniciar({"DEBUG", "SEM_IMPRESSAO"}, kEstacao);
    ASSERT_TRUE(t.Esperar(120000));
    EXPECT_TRUE(t.SaiuCom(0)) << Log();
    EXPECT_EQ(Sangrias("d.dec_ds_ref_deposito in ('MX1', 'MX3')"), 2);
    EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito = 'MX2'"), "0");
    EXPECT_EQ(Vezes(kRecusaImportacao), 1u) << Log();
    EXPECT_EQ(Log().find("Reinicia Processo!"), std::string::npos);
}

TEST_F(RecusaTest, EveryServicePassTellsTheRefusalsAndEachIsSpooledOnce) {
    // The point of sale stored a deposit whose sangria the sangria's column cannot hold.
    Exec("ALTER TABLE sangria_caixa ALTER COLUMN dinheiro TYPE numeric(13,2)");
    Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
         "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_tipo) VALUES (999999999999.99, now(), 'GRANDE', "
         "'USR07', 'T1', 'C')");
    const std::string recusaSangria =
        "ERRO->EDatabaseError: Deposito:GRANDE sangria recusada pelo banco de dados (SQLSTATE 22003): ";
    Tavernel t(pasta_, nome_);
    std::map<std::string, std::string> ambiente = kEstacao;
    ambiente["TAVERNEL_SEGUNDO_MS"] = "10";
    t.Iniciar({"SEM_IMPRESSAO"}, ambiente);
    const auto fim = std::chrono::steady_clock::now() + 120s;
    while (Vezes("Pausa 3 minutos") < 4 && std::chrono::steady_clock::now() < fim && !t.Esperar(0))
        std::this_thread::sleep_for(100ms);
    t.Sinal(SIGTERM);
    ASSERT_TRUE(t.Esperar(60000));
    EXPECT_TRUE(t.SaiuCom(0)) << Log();

    const size_t passos = Vezes("Pausa 3 minutos");
    ASSERT_GE(passos, 4u) << Log();
    EXPECT_EQ(Vezes(kRecusaImportacao), passos);
    EXPECT_EQ(Vezes(recusaSangria), passos);
    EXPECT_EQ(Sangrias("d.dec_ds_ref_deposito in ('MX1', 'MX3')"), 2);
    EXPECT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito = 'GRANDE' and "
                     "dec_cd_sangria is null"),
              "1");
    // One spool record for each refused one, whatever the number of passes.
    std::vector<std::string> spools;
    for (auto& e : fs::directory_iterator(raiz_->Path() / "LOG" / "PDV"))
        if (e.path().filename().string().rfind("LogRegSis_", 0) == 0)
            spools.push_back(testsupport::ReadFile(e.path()));
    ASSERT_EQ(spools.size(), 2u);
    std::sort(spools.begin(), spools.end(), [](const std::string& a, const std::string& b) {
        return a.find("Cofre MAXI") != std::string::npos && b.find("Cofre MAXI") == std::string::npos;
    });
    EXPECT_NE(spools[0].find("'EDatabaseError', '', '', '', 'Cofre MAXI Deposito:MX2 recusado"),
              std::string::npos)
        << spools[0];
    EXPECT_NE(spools[1].find("'EDatabaseError', '', '', '', 'Deposito:GRANDE sangria recusada"),
              std::string::npos)
        << spools[1];
}

// ---- a vendor's outage never stops the station ---------------------------------------------------------

TEST_F(RecusaTest, AnErrorPageOfTheVendorEndsOnlyItsImport) {
    // A deposit stored by an earlier pass waits for its sangria while the vendor answers error pages: a
    // proxy's 503 in front of MaxiCofre, then a Gunnebo service's 500.
    const std::string pagina = "<!DOCTYPE html><html><head><title>503 Service "
                               "Unavailable</title></head><body>indisponivel</body></html>";
    struct Caso {
        const char* modelo;
        int status;
    } casos[] = {{"MAXI", 503}, {"GUNNEBO", 500}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        Exec("DELETE FROM sistema_registro; UPDATE configpista SET valor_configuracao = '" +
             std::string(c.modelo) + "' WHERE codpdv = '001' AND chave_configuracao = 'COFRE_MODELO'");
        const std::string ref = std::string("PEND-") + c.modelo;
        // Stored at the station's local time, as a pass stores it.
        Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
             "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_tipo) VALUES (40, now() AT TIME ZONE "
             "'America/Sao_Paulo', '" +
             ref + "', 'USR07', 'T1', 'C')");
        fakes::FakeHttpServer vendor([&](const fakes::RecordedRequest&) {
            fakes::Reply r;
            r.status = c.status;
            r.body = pagina;
            r.contentType = "text/html";
            return r;
        });
        raiz_->WriteFile("Conf/Instalacao.ini",
                         std::string("[") + c.modelo + "]\nURL=" + vendor.Url() + "\n");
        const std::string linha = std::string("ERRO->Cofre ") + c.modelo + " ";
        const size_t antes = Vezes(linha), pausasAntes = Vezes("Pausa 3 minutos");

        Tavernel t(pasta_, nome_ + c.modelo);
        std::map<std::string, std::string> ambiente = kEstacao;
        ambiente["TAVERNEL_SEGUNDO_MS"] = "10";
        t.Iniciar({"SEM_IMPRESSAO"}, ambiente);
        const auto fim = std::chrono::steady_clock::now() + 120s;
        while (Vezes("Pausa 3 minutos") < pausasAntes + 3 && std::chrono::steady_clock::now() < fim &&
               !t.Esperar(0))
            std::this_thread::sleep_for(100ms);
        t.Sinal(SIGTERM);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(0)) << Log();

        const size_t passos = Vezes("Pausa 3 minutos") - pausasAntes;
        ASSERT_GE(passos, 3u) << Log();
        // One line per pass, naming the safe, the request, its status and the page's first bytes.
        EXPECT_EQ(Vezes(linha) - antes, passos) << Log();
        EXPECT_EQ(Vezes(std::string("StatusCode: ") + IntToStr(c.status) +
                        " - Resposta: <!DOCTYPE html><html><head><title>503 Service Unavailable"),
                  Vezes(linha));
        EXPECT_EQ(Log().find("Reinicia Processo!"), std::string::npos);
        // One run for all the passes, and the deposit's sangria in the first of them.
        EXPECT_EQ(Scalar("select count(*) from sistema_registro"), "1");
        EXPECT_EQ(Sangrias("d.dec_ds_ref_deposito = '" + ref + "'"), 1);
        const std::string log = Log();
        const size_t sangria = log.find("Emitindo Sangria Deposito:" + ref);
        ASSERT_NE(sangria, std::string::npos);
        EXPECT_LT(sangria, log.find("Pausa 3 minutos", log.find(linha)));
    }
}

// ---- two processes of the program on one station ---------------------------------------------------------

namespace {

// A MaxiCofre safe whose answer the test sets; its first request waits (up to 20 s) for a second one, so that
// two processes store the same answer at the same moment. Inserts into deposito_cofre and sangria_caixa take
// 50 ms each (a trigger), which widens any gap between a duplicate test and its insert.
class DoisProcessosTest : public TavernelTest {
protected:
    void SetUp() override {
        TavernelTest::SetUp();
        Banco();
        Maxi(maxi_.Url());
        maxi_.SetHandler([this](const fakes::RecordedRequest&) {
            std::unique_lock<std::mutex> trava(mutex_);
            ++pedidos_;
            chegou_.notify_all();
            if (barreira_) chegou_.wait_for(trava, 20s, [this] { return pedidos_ >= 2; });
            fakes::Reply r;
            r.body = pedidos_ == 1 && !primeiro_.empty() ? primeiro_ : xml_;
            r.contentType = "text/xml";
            return r;
        });
    }
    // The safe's answer: the deposits id:amount, at 00:01, 00:02, ... of today; when primeiro, its first
    // answer only.
    void Depositos(const std::vector<std::pair<std::string, std::string>>& depositos, bool primeiro = false) {
        std::vector<std::array<std::string, 3>> comMinuto;
        for (const auto& [id, valor] : depositos) {
            const size_t minuto = comMinuto.size() + 1;
            comMinuto.push_back({id, valor, (minuto < 10 ? "0" : "") + IntToStr(minuto)});
        }
        const std::string xml = MaxiXml(comMinuto);
        std::lock_guard<std::mutex> trava(mutex_);
        (primeiro ? primeiro_ : xml_) = xml;
    }
    void InsercoesLentas() {
        Exec("CREATE FUNCTION lenta() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.05); "
             "RETURN NEW; END $$; "
             "CREATE TRIGGER lenta BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE FUNCTION lenta(); "
             "CREATE TRIGGER lenta BEFORE INSERT ON sangria_caixa FOR EACH ROW EXECUTE FUNCTION lenta()");
    }
    size_t Passos(const std::string& nome, const fs::path& raiz = {}) {
        return testsupport::Occurrences(Log(nome, raiz), "Pausa 3 minutos");
    }
    // A second installation on this station's database: terminal 002, with a station root of its own (its
    // settings files are this one's but for its Pdv.ini), whose safe settings are terminal 001's and whose
    // register has a shift open. Returns its root.
    fs::path SegundaInstalacao() {
        const fs::path raiz = raiz_->Path() / "segunda";
        fs::create_directories(raiz);
        fs::copy(raiz_->Path() / "Conf", raiz / "Conf", fs::copy_options::recursive);
        std::ofstream(raiz / "Conf" / "Pdv.ini", std::ios::trunc) << "[CONFIGURAÇÃO]\nPDV=2\n";
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "SELECT '002', grupo, chave_configuracao, valor_configuracao, valor_padrao FROM configpista "
             "WHERE codpdv = '001' AND grupo = 'COFRE'");
        Exec(
            "INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, matricula, idq, cai_cd_caixa, integracaoweb, "
            "cai_ts_abertura, cai_ts_fechamento, cai_fl_pendente_abertura, cai_cd_turno, consolidado, "
            "cai_fl_liberado_data_posterior) VALUES ('2º TURNO', '2025-06-12', 'N', '002', '0008', 42, 42, "
            "'N', '2025-06-12 14:30', NULL, 'N', 2, 'N', 'N')");
        return raiz;
    }
    // Waits until the condition holds or the time runs out; true when it holds.
    bool Ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (!condicao()) {
            if (std::chrono::steady_clock::now() >= fim) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    int Int(const std::string& sql) { return std::stoi(Scalar(sql)); }
    // Every deposit of the answer (ids LIKE padrao) one row with one sangria, and no printed number twice.
    void UmaSangriaPorMovimento(const std::string& padrao, int movimentos) {
        EXPECT_EQ(Int("select count(*) from deposito_cofre where dec_ds_ref_deposito like '" + padrao + "'"),
                  movimentos);
        EXPECT_EQ(Int("select count(distinct dec_ds_ref_deposito) from deposito_cofre where "
                      "dec_ds_ref_deposito like '" +
                      padrao + "' and dec_cd_sangria is not null"),
                  movimentos);
        EXPECT_EQ(
            Int("select count(*) from sangria_caixa where san_ds_numero_documento like '" + padrao + "'"),
            movimentos);
        EXPECT_EQ(
            Int("select count(*) from (select san_ds_coo from sangria_caixa where btrim(san_ds_coo) <> '' "
                "group by san_ds_coo having count(*) > 1) repetidos"),
            0);
    }
    // The service's run stopped: it ends by itself, without a restart on the way.
    void Parar(Tavernel& t, const std::string& nome, const fs::path& raiz = {}) {
        t.Sinal(SIGTERM);
        ASSERT_TRUE(t.Esperar(60000));
        EXPECT_TRUE(t.SaiuCom(0)) << Log(nome, raiz);
        EXPECT_EQ(Log(nome, raiz).find("Reinicia Processo!"), std::string::npos) << Log(nome, raiz);
    }
    // The service and a second process (a DEBUG pass or another service), both under their own names, over
    // the same answer of 30 deposits; with raizOutro, the second is another installation's, under that root.
    void ServicoEOutro(const std::vector<std::string>& argsOutro, const fs::path& raizOutro = {}) {
        barreira_ = true;
        InsercoesLentas();
        std::vector<std::pair<std::string, std::string>> depositos;
        for (int i = 1; i <= 30; ++i)
            depositos.emplace_back("D" + IntToStr(100 + i), IntToStr(i) + ".00");
        Depositos(depositos);
        const std::map<std::string, std::string> ambiente = {{"TAVERNEL_SEGUNDO_MS", "10"}};
        std::map<std::string, std::string> ambienteOutro = ambiente;
        if (!raizOutro.empty()) ambienteOutro["MORAVEN_ROOT"] = raizOutro.string();
        const std::string outroNome = nome_ + "_b";
        Tavernel servico(pasta_, nome_), outro(pasta_, outroNome);
        servico.Iniciar({"SEM_IMPRESSAO"}, ambiente);
        outro.Iniciar(argsOutro, ambienteOutro);
        const bool debug = argsOutro.front() == "DEBUG";
        if (debug) {
            ASSERT_TRUE(outro.Esperar(120000));
            EXPECT_TRUE(outro.SaiuCom(0)) << Log(outroNome, raizOutro);
        }
        ASSERT_TRUE(
            Ate([&] { return Passos(nome_) >= 2 && (debug || Passos(outroNome, raizOutro) >= 2); }, 120s))
            << Log(nome_) << Log(outroNome, raizOutro);
        Parar(servico, nome_);
        if (!debug) Parar(outro, outroNome, raizOutro);
        EXPECT_EQ(pedidos_ >= 2, true);
        UmaSangriaPorMovimento("D1%", 30);
    }

    std::mutex mutex_;
    std::condition_variable chegou_;
    int pedidos_ = 0;
    bool barreira_ = false;
    std::string primeiro_;
    std::string xml_ = "<?xml version=\"1.0\"?>\n<depositos></depositos>";
    fakes::FakeHttpServer maxi_; // last: its server thread, which reads the members above, stops first
};

} // namespace

TEST_F(DoisProcessosTest, ServiceAndDebugPass) {
    ServicoEOutro({"DEBUG", "SEM_IMPRESSAO"});
}

TEST_F(DoisProcessosTest, TwoServiceCopies) {
    ServicoEOutro({"SEM_IMPRESSAO"});
}

// Two installations on one database (terminals 001 and 002, each with its own settings folder) naming the
// same safe: whichever reaches a movement first stores it and settles it, once; the other finds it done.
TEST_F(DoisProcessosTest, TwoInstallationsNamingOneSafe) {
    const fs::path segunda = SegundaInstalacao();
    ServicoEOutro({"SEM_IMPRESSAO"}, segunda);
    // Terminal 002 asked the safe too.
    EXPECT_NE(Log(nome_ + "_b", segunda).find("Data Inicial:"), std::string::npos)
        << Log(nome_ + "_b", segunda);
}

// Terminal 001's deposit waits for a shift (its own closed); terminal 002, another installation on the
// database with a Perto safe and a shift open, never settles it. Once 001's shift is open, 002's pass still
// leaves it and 001's settles it into 001's shift.
TEST_F(DoisProcessosTest, ADepositWaitingAtItsInstallationIsNotSettledByAnother) {
    const fs::path segunda = SegundaInstalacao();
    Exec("UPDATE configpista SET valor_configuracao = 'PERTO' WHERE codpdv = '002' AND chave_configuracao = "
         "'COFRE_MODELO'");
    Exec("UPDATE fechacaixa SET fechado = 'S' WHERE idq = 41");
    Depositos({{"ESPERA1", "25.00"}});
    auto passo = [&](const std::string& nome, const fs::path& raiz) {
        Tavernel t(pasta_, nome);
        std::map<std::string, std::string> ambiente;
        if (!raiz.empty()) ambiente["MORAVEN_ROOT"] = raiz.string();
        t.Iniciar({"DEBUG", "SEM_IMPRESSAO"}, ambiente);
        ASSERT_TRUE(t.Esperar(120000));
        EXPECT_TRUE(t.SaiuCom(0)) << Log(nome, raiz);
    };
    const std::string sangria =
        "select coalesce((select s.codpdv from deposito_cofre d join sangria_caixa s on "
        "s.controle = d.dec_cd_sangria where d.dec_ds_ref_deposito = 'ESPERA1'), 'nenhuma')";
    passo(nome_, {});
    ASSERT_EQ(Scalar("select count(*) from deposito_cofre where dec_ds_ref_deposito = 'ESPERA1'"), "1");
    passo(nome_ + "_b", segunda);
    EXPECT_EQ(Scalar(sangria), "nenhuma") << Log(nome_ + "_b", segunda);
    Exec("UPDATE fechacaixa SET fechado = 'N' WHERE idq = 41");
    passo(nome_ + "_c", segunda);
    EXPECT_EQ(Scalar(sangria), "nenhuma") << Log(nome_ + "_c", segunda);
    passo(nome_, {});
    EXPECT_EQ(Scalar(sangria), "001") << Log(nome_);
}

// Two first starts at the same moment on a station the program never served: one brings the structure up to
// date while the other waits for it, and then finds it done. Neither logs an error.
TEST_F(DoisProcessosTest, TwoFirstStartsAtOnce) {
    // The point of sale's tables, and nothing yet of the program's catalogues, registry or device record.
    Exec("UPDATE empresa SET idscriptservicos = NULL, idscriptpdv = 0");
    Exec("DROP TABLE IF EXISTS sistema_dispositivo, sistema_script_historico, sistema_script, "
         "tavernel_catalogo");
    // The point of sale's tables whose sequences the update repairs.
    Exec("CREATE TABLE IF NOT EXISTS venda_motorista (vmo_cd_venda_motorista serial PRIMARY KEY); "
         "CREATE TABLE IF NOT EXISTS sat_equipamento (sae_cd_sat_equipamento serial PRIMARY KEY)");
    const std::string outroNome = nome_ + "_b";
    Tavernel a(pasta_, nome_), b(pasta_, outroNome);
    a.Iniciar({"DEBUG", "SEM_IMPRESSAO"});
    b.Iniciar({"DEBUG", "SEM_IMPRESSAO"});
    ASSERT_TRUE(a.Esperar(240000));
    ASSERT_TRUE(b.Esperar(240000));
    for (const std::string& nome : {nome_, outroNome}) {
        const std::string log = Log(nome);
        EXPECT_NE(log.find("Pausa 3 minutos"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
    }
}

// ---- one station's service over several passes ----------------------------------------------------------

using ServicoMaxiTest = DoisProcessosTest;

// The vendor sends one deposit's id with a trailing blank on one pass and without it on the next: one
// deposit, one sangria, and the id stored as it came first.
TEST_F(ServicoMaxiTest, AnIdWithATrailingBlankThenWithoutIsOneDeposit) {
    Depositos({{"S4T ", "10.00"}}, true);
    Depositos({{"S4T", "10.00"}});
    Tavernel t(pasta_, nome_);
    t.Iniciar({"SEM_IMPRESSAO"}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    ASSERT_TRUE(Ate([&] { return Passos(nome_) >= 3; }, 120s)) << Log(nome_);
    Parar(t, nome_);
    EXPECT_EQ(Scalar("select string_agg(dec_ds_ref_deposito || '|', ',') from deposito_cofre where "
                     "dec_ds_ref_deposito like 'S4T%'"),
              "S4T |");
    EXPECT_EQ(Int("select count(*) from sangria_caixa where san_ds_numero_documento like 'S4T%'"), 1);
}

// A server that ends idle sessions after a second (the pause between passes lasts 1.8 s here): each pass runs
// on a connection opened anew, every deposit gets its sangria, and the service is never restarted.
TEST_F(ServicoMaxiTest, AServerThatEndsIdleSessionsStopsNoPass) {
    Exec("ALTER ROLE CURRENT_USER IN DATABASE " + db_->Name() + " SET idle_session_timeout = '1s'");
    Depositos({{"I1", "10.00"}});
    Tavernel t(pasta_, nome_);
    t.Iniciar({"SEM_IMPRESSAO"}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    ASSERT_TRUE(Ate([&] { return Passos(nome_) >= 1 || t.Esperar(0); }, 120s)) << Log(nome_);
    Depositos({{"I1", "10.00"}, {"I2", "20.00"}});
    const bool liquidados = Ate(
        [&] {
            return t.Esperar(0) || Int("select count(*) from deposito_cofre where dec_ds_ref_deposito in "
                                       "('I1', 'I2') and dec_cd_sangria is not null") == 2;
        },
        120s);
    ASSERT_FALSE(t.Esperar(0)) << Log(nome_);
    ASSERT_TRUE(liquidados) << Log(nome_);
    Parar(t, nome_);
    EXPECT_NE(Log(nome_).find("Conexao com o banco de dados encerrada pelo servidor"), std::string::npos)
        << Log(nome_);
}

// The key sequences of the program's tables behind their rows (a restored database): the start puts them
// past the largest key, so the movements are stored and settled at the first pass, none left out as refused.
TEST_F(ServicoMaxiTest, KeySequencesBehindTheirTablesLoseNothing) {
    for (int i = 1; i <= 4; ++i)
        Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
             "dec_ds_terminal) "
             "VALUES (1, now() - interval '3 days', 'ANTIGO" +
             IntToStr(i) + "', 'X')");
    Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', (SELECT max(dec_cd_deposito_cofre) FROM "
         "deposito_cofre) - 4, true)");
    Exec("SELECT setval('sangria_caixa_controle_seq', (SELECT max(controle) FROM sangria_caixa) - 4, true)");
    Depositos({{"K1", "10.00"}, {"K2", "20.00"}, {"K3", "30.00"}});
    Tavernel t(pasta_, nome_);
    t.Iniciar({"SEM_IMPRESSAO"}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    ASSERT_TRUE(Ate([&] { return Passos(nome_) >= 2 || t.Esperar(0); }, 120s)) << Log(nome_);
    Parar(t, nome_);
    UmaSangriaPorMovimento("K%", 3);
    EXPECT_EQ(Log(nome_).find("recusad"), std::string::npos) << Log(nome_);
}

// ---- a start behind another process, a writer that freezes ------------------------------------------------

// Another process of the program holds the structure update when a DEBUG start begins (and the start needs
// the update twice: its device table is missing too): the start says so within seconds, naming the holder,
// waits once and only DEBUG's short bound, and goes on to its pass.
TEST_F(TavernelTest, AStartBehindAnotherProcesssStructureUpdateSaysSoAndWaitsOnce) {
    Banco();
    Exec("DROP TABLE IF EXISTS sistema_dispositivo");
    db::Connection outro(testsupport::SettingsFor(*db_));
    outro.Query("SELECT pg_advisory_lock(1413568083, 0)");
    const std::string pid = outro.Query("SELECT pg_backend_pid()").Fields(0).AsString();
    Tavernel t(pasta_, nome_);
    const auto inicio = std::chrono::steady_clock::now();
    t.Iniciar({"DEBUG", "SEM_IMPRESSAO"});
    const std::string linha = "Outro processo do programa atualiza a estrutura do banco de dados (pid " + pid;
    bool dito = false;
    while (!dito && std::chrono::steady_clock::now() < inicio + 8s && !t.Esperar(0)) {
        dito = Log().find(linha) != std::string::npos;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(dito) << Log();
    ASSERT_TRUE(t.Esperar(120000));
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    EXPECT_TRUE(t.SaiuCom(0)) << Log();
    EXPECT_EQ(testsupport::Occurrences(Log(), "este aguarda ate 10 s"), 1u) << Log();
    EXPECT_EQ(testsupport::Occurrences(Log(), "fica para o proximo inicio (aguardou 1"), 1u) << Log();
    EXPECT_NE(Log().find("Pausa 3 minutos"), std::string::npos);
    EXPECT_LT(duracao, 60s);
}

// A second process of the program freezes (SIGSTOP) inside a sangria's transaction, holding the lock and the
// deposit's row: the server ends its session at the idle-in-transaction limit, and the service settles every
// deposit within about a minute and a half.
TEST_F(TavernelTest, AWriterFrozenInsideASangriaHoldsTheOthersAboutAMinute) {
    Banco();
    for (const char* ref : {"SG1", "SG2", "SG3"})
        Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
             "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_tipo) VALUES (20, now(), '" +
             std::string(ref) + "', 'USR07', 'T1', 'C')");
    // A short name: the server keeps 63 bytes of a session's program name.
    const std::string escritorNome = "Escritor_" + std::to_string(getpid());
    // The writer's sangria insert takes 3 s: the process is stopped meanwhile, inside its transaction.
    Exec("CREATE FUNCTION lenta() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
         "current_setting('application_name') = '" +
         escritorNome +
         "' THEN PERFORM pg_sleep(3); END IF; RETURN NEW; END $$; "
         "CREATE TRIGGER lenta BEFORE INSERT ON sangria_caixa FOR EACH ROW EXECUTE FUNCTION lenta()");
    Tavernel escritor(pasta_, escritorNome), servico(pasta_, nome_);
    escritor.Iniciar({"DEBUG", "SEM_IMPRESSAO"});
    db::Connection olho(testsupport::SettingsFor(*db_));
    bool inserindo = false;
    for (auto fim = std::chrono::steady_clock::now() + 120s;
         !inserindo && std::chrono::steady_clock::now() < fim && !escritor.Esperar(0);
         std::this_thread::sleep_for(20ms))
        inserindo = olho.Query("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1 AND "
                               "state = 'active' AND query ILIKE '%insert into sangria_caixa%'",
                               {escritorNome})
                        .Fields(0)
                        .AsInteger() > 0;
    ASSERT_TRUE(inserindo) << Log();
    escritor.Sinal(SIGSTOP);
    const auto parado = std::chrono::steady_clock::now();
    servico.Iniciar({"SEM_IMPRESSAO"}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    auto liquidados = [&] {
        return olho
            .Query("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito LIKE 'SG_' AND "
                   "dec_cd_sangria IS NOT NULL")
            .Fields(0)
            .AsInteger();
    };
    while (liquidados() < 3 && std::chrono::steady_clock::now() < parado + 100s && !servico.Esperar(0))
        std::this_thread::sleep_for(200ms);
    const auto espera = std::chrono::steady_clock::now() - parado;
    servico.Sinal(SIGTERM);
    ASSERT_TRUE(servico.Esperar(60000));
    EXPECT_TRUE(servico.SaiuCom(0)) << Log(nome_);
    EXPECT_EQ(liquidados(), 3) << Log(nome_);
    EXPECT_LT(espera, 95s);
    EXPECT_EQ(olho.Query("SELECT count(*) FROM sangria_caixa WHERE san_ds_numero_documento LIKE 'SG_'")
                  .Fields(0)
                  .AsInteger(),
              3);
}

// The key sequences of the deposits and of the sangrias put 50 keys behind their tables while the service
// runs (another program's inserts, a restore under a running service): the next movement is stored and
// settled in the pass that reads it, no step left to the next pass and nothing left out as refused.
TEST_F(ServicoMaxiTest, KeySequencesFallingBehindWhileItRunsCostNoPass) {
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "SELECT 1, now() - interval '3 days', 'ANTIGO', 'X' FROM generate_series(1, 50)");
    Exec("INSERT INTO sangria_caixa (dtmov) SELECT '2020-01-01' FROM generate_series(1, 50)");
    Depositos({{"Q1", "10.00"}});
    Tavernel t(pasta_, nome_);
    t.Iniciar({"SEM_IMPRESSAO"}, {{"TAVERNEL_SEGUNDO_MS", "10"}});
    ASSERT_TRUE(Ate([&] { return Passos(nome_) >= 1 || t.Esperar(0); }, 120s)) << Log(nome_);
    Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', (SELECT max(dec_cd_deposito_cofre) FROM "
         "deposito_cofre) - 50, true)");
    Exec("SELECT setval('sangria_caixa_controle_seq', (SELECT max(controle) FROM sangria_caixa) - 50, true)");
    Depositos({{"Q1", "10.00"}, {"Q2", "20.00"}});
    const size_t passos = Passos(nome_);
    ASSERT_TRUE(Ate([&] { return Passos(nome_) >= passos + 2 || t.Esperar(0); }, 120s)) << Log(nome_);
    Parar(t, nome_);
    UmaSangriaPorMovimento("Q%", 2);
    const std::string log = Log(nome_);
    EXPECT_EQ(log.find("fica para o proximo passo"), std::string::npos) << log;
    EXPECT_EQ(log.find("recusad"), std::string::npos) << log;
    EXPECT_NE(log.find("sequencia deposito_cofre_dec_cd_deposito_cofre_seq posta apos a maior chave"),
              std::string::npos)
        << log;
}
