#include "foundation/forms/uform_config_conexao.h"
#include "foundation/ucUtilsDB.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/foundation_forms/FormsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using formstest::Caixa;
using testsupport::PgTestDb;
using testsupport::TempStationRoot;

namespace {

std::string PortaFechada() {
    return std::to_string(testsupport::UnusedLocalPort());
}

struct FormConexao : ::testing::Test {
    static void SetUpTestSuite() { formstest::GarantirAplicacao(); }

    TempStationRoot root;
    PgTestDb t;
    formstest::CaixasDoTeste caixas;
    fs::path ini = root.Path() / "Conf" / "PDVService.ini";
    std::string titulo;
    int encerrou = 0;
    std::vector<std::string> apagar; // databases the test made

    void SetUp() override {
        ASSERT_FALSE(fs::exists(paths::BesideExe("Conf/test_foundation_forms.ini")));
        DefinirTituloAplicacao("Configurador");
        EscreverIni(testsupport::PgPort(), "salvo_antes");
    }
    void TearDown() override {
        DefinirTituloAplicacao("");
        RegistrarFormularioConexao(nullptr);
        for (const std::string& b : apagar) {
            try {
                t.Exec("DROP DATABASE IF EXISTS \"" + b + "\"");
            } catch (...) {
            }
        }
    }
    void EscreverIni(const std::string& porta, const std::string& base) {
        root.WriteFile("Conf/PDVService.ini", "[GERAL]\nX=1\n[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                                  "\nPORTA=" + porta + "\nNOME_BASE=" + base +
                                                  "\nUSUARIO=" + testsupport::PgUser() + "\nSENHA=s3gredo\n");
    }
    std::unique_ptr<Tform_configura_conexao> Form(bool configurador = false, fs::path caminho = {}) {
        auto f = std::make_unique<Tform_configura_conexao>(
            nullptr, (caminho.empty() ? ini : caminho).string(), configurador);
        f->EncerrarAplicacao = [this] { ++encerrou; };
        f->FormShow();
        return f;
    }
    // The test's server and database typed as a person would, then Salvar.
    void SalvarNoBancoDoTeste(Tform_configura_conexao& f) {
        f.edtIp->setText(QString::fromStdString(testsupport::PgHost()));
        f.edtPorta->setText(QString::fromStdString(testsupport::PgPort()));
        f.btnConectar->click();
        f.cbbNomeBanco->setEditText(QString::fromStdString(t.Name()));
        f.btnGravar->click();
    }
    static bool ParteDoBancoVisivel(const Tform_configura_conexao& f) {
        bool v = !f.cbbNomeBanco->isHidden();
        EXPECT_EQ(!f.lblNomeBanco->isHidden(), v);
        EXPECT_EQ(!f.btnGravar->isHidden(), v);
        EXPECT_EQ(!f.btnNovoBanco->isHidden(), v);
        EXPECT_EQ(f.edtIp->isEnabled(), !v);
        EXPECT_EQ(f.edtPorta->isEnabled(), !v);
        EXPECT_EQ(f.btnConectar->isEnabled(), !v);
        return v;
    }
    // The installation's preparation script, with this body.
    void Script(const std::string& corpo) {
        root.WriteFile("instala/criabanco.sh", "#!/bin/sh\n" + corpo);
        fs::permissions(CaminhoScriptCriaBanco(), fs::perms::owner_all);
    }
    // The one role whose password the server checks, made anew for this test; the session returned keeps
    // the tests that make it (in processes side by side) from dropping it under each other. A role belongs
    // to the whole server but an advisory lock to its database, and each test has a database of its own:
    // the lock is taken in the one they all share.
    static constexpr char kPapel[] = "tavernel_senha_scram"; // scripts/with-postgres checks its password
    std::unique_ptr<db::Connection> PapelComSenha(const std::string& senha) {
        auto trava = std::make_unique<db::Connection>(testsupport::SettingsFor("postgres"));
        trava->Open();
        trava->Query("SELECT pg_advisory_lock(7340)");
        t.Exec(std::string("DROP ROLE IF EXISTS ") + kPapel +
               "; SET password_encryption = 'scram-sha-256'; " + "CREATE ROLE " + kPapel +
               " LOGIN PASSWORD '" + senha + "'");
        return trava;
    }
    bool BancoExiste(const std::string& nome) {
        return t.Scalar("SELECT count(*) FROM pg_database WHERE datname = '" + nome + "'") == "1";
    }
};

TEST_F(FormConexao, ShowsServerAndPortOfTheFileAndOffersACloseBoxOnlyToTheConfigurator) {
    auto f = Form();
    EXPECT_EQ(f->edtIp->text().toStdString(), testsupport::PgHost());
    EXPECT_EQ(f->edtPorta->text().toStdString(), testsupport::PgPort());
    EXPECT_FALSE(ParteDoBancoVisivel(*f));
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);

    auto semArquivo = Form(true, root.Path() / "Conf" / "Nenhum.ini");
    EXPECT_EQ(semArquivo->edtIp->text().toStdString(), "localhost");
    EXPECT_EQ(semArquivo->edtPorta->text().toStdString(), "5432");
    EXPECT_TRUE(semArquivo->windowFlags() & Qt::WindowCloseButtonHint);
}

// Cancelar and Escape close the dialog in both modes, before and after Conectar, and write nothing.
TEST_F(FormConexao, CancelarAndEscapeCloseWithoutSaving) {
    const std::string antes = testsupport::ReadFile(ini);
    for (bool configurador : {false, true}) {
        for (bool conectado : {false, true}) {
            for (bool escape : {false, true}) {
                SCOPED_TRACE(IntToStr(configurador) + IntToStr(conectado) + IntToStr(escape));
                auto f = Form(configurador);
                f->show();
                if (conectado) f->btnConectar->click();
                ASSERT_TRUE(f->btnCancelar->isVisible());
                if (escape)
                    f->reject();
                else
                    f->btnCancelar->click();
                EXPECT_FALSE(f->isVisible());
                EXPECT_EQ(f->result(), QDialog::Rejected);
            }
        }
    }
    EXPECT_EQ(testsupport::ReadFile(ini), antes);
    EXPECT_FALSE(fs::exists(CaminhoListaConexoes()));
    EXPECT_EQ(encerrou, 0);
    EXPECT_TRUE(caixas->mostradas.empty());
}

// With the fonts the machine has, every heading, label and button shows its whole text, the database
// part (hidden until Conectar) included.
TEST_F(FormConexao, EveryTextShowsWhole) {
    for (bool configurador : {false, true}) {
        auto f = Form(configurador);
        f->show();
        EXPECT_EQ(formstest::TextosEncobertos(f.get()), std::vector<std::string>{}) << configurador;
    }
}

TEST_F(FormConexao, ConectarListsTheUserDatabasesAndShowsTheSavedName) {
    auto f = Form();
    f->btnConectar->click();
    ASSERT_TRUE(ParteDoBancoVisivel(*f));
    const auto& bancos = f->cdsBancos;
    EXPECT_NE(std::find(bancos.begin(), bancos.end(), t.Name()), bancos.end());
    for (const char* nunca : {"postgres", "template0", "template1"})
        EXPECT_EQ(std::find(bancos.begin(), bancos.end(), nunca), bancos.end()) << nunca;
    EXPECT_TRUE(std::is_sorted(bancos.begin(), bancos.end()));
    EXPECT_EQ(f->cbbNomeBanco->count(), static_cast<int>(bancos.size()));
    EXPECT_EQ(f->cbbNomeBanco->currentText().toStdString(), "salvo_antes") << "the saved name, listed or not";
    EXPECT_TRUE(caixas->mostradas.empty());
}

// A user other than the server's superuser, whose password the server checks (scram-sha-256): Conectar
// reaches the server through the file's database, or a maintenance database when that one is missing, and
// lists the databases that this user may open.
TEST_F(FormConexao, ConectarAsAnotherUserWithAPasswordListsTheDatabasesItMayOpen) {
    const std::string papel = kPapel;
    PgTestDb fechado;
    const auto trava = PapelComSenha("c0rreta");
    t.Exec("REVOKE CONNECT ON DATABASE \"" + fechado.Name() + "\" FROM PUBLIC");
    struct Caso {
        std::string base, senha;
        bool conecta;
    } casos[] = {
        {"salvo_antes", "errada", false}, // the password is checked: the server refuses it
        {"salvo_antes", "c0rreta", true}, // a database the file names that does not exist
        {t.Name(), "c0rreta", true},
        {"", "c0rreta", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.base + " / " + c.senha);
        root.WriteFile("Conf/PDVService.ini",
                       "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" + testsupport::PgPort() +
                           "\nNOME_BASE=" + c.base + "\nUSUARIO=" + papel + "\nSENHA=outra\n");
        caixas->mostradas.clear();
        auto f = Form();
        f->edtSenha->setText(QString::fromStdString(c.senha));
        f->btnConectar->click();
        ASSERT_EQ(ParteDoBancoVisivel(*f), c.conecta)
            << (caixas->mostradas.empty() ? "" : caixas->mostradas[0].texto);
        if (!c.conecta) {
            ASSERT_EQ(caixas->mostradas.size(), 1u);
            EXPECT_NE(caixas->mostradas[0].texto.find("password authentication failed"), std::string::npos)
                << caixas->mostradas[0].texto;
            continue;
        }
        EXPECT_TRUE(caixas->mostradas.empty());
        const auto& bancos = f->cdsBancos;
        EXPECT_NE(std::find(bancos.begin(), bancos.end(), t.Name()), bancos.end());
        EXPECT_EQ(std::find(bancos.begin(), bancos.end(), fechado.Name()), bancos.end())
            << "it may not open it";
        for (const char* nunca : {"postgres", "template0", "template1"})
            EXPECT_EQ(std::find(bancos.begin(), bancos.end(), nunca), bancos.end()) << nunca;
        EXPECT_EQ(f->cbbNomeBanco->currentText().toStdString(), c.base);
    }
    t.Exec("DROP ROLE " + papel);
}

// The dialog on another program's connection file (the configuration program's button edits the installed
// service's own): with no password typed, Conectar and Salvar log in with the password that file keeps, the
// one its program will use, not with that of the running program's file.
TEST_F(FormConexao, WithNoPasswordTypedTheEditedFilesPasswordIsTheOneTried) {
    const std::string papel = kPapel;
    const auto trava = PapelComSenha("c0rreta");
    const std::string servidor = "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                 "\nPORTA=" + testsupport::PgPort() + "\nNOME_BASE=" + t.Name() +
                                 "\nUSUARIO=" + papel + "\nSENHA=";
    root.WriteFile("Conf/PDVService.ini", servidor + "outra\n"); // the running program's
    root.WriteFile("Services/Tavernel/Conf/Tavernel.ini", servidor + "c0rreta\n");
    const fs::path editado = root.Path() / "Services" / "Tavernel" / "Conf" / "Tavernel.ini";
    auto f = Form(false, editado);
    f->btnConectar->click();
    ASSERT_TRUE(ParteDoBancoVisivel(*f)) << (caixas->mostradas.empty() ? "" : caixas->mostradas[0].texto);
    f->cbbNomeBanco->setEditText(QString::fromStdString(t.Name()));
    f->btnGravar->click();
    EXPECT_EQ(f->result(), QDialog::Accepted)
        << (caixas->mostradas.empty() ? "" : caixas->mostradas[0].texto);
    EXPECT_EQ(TIniFile(editado).ReadString("BANCO DE DADOS", "SENHA", ""), "c0rreta");
    EXPECT_EQ(TIniFile(ini).ReadString("BANCO DE DADOS", "SENHA", ""), "outra");
    t.Exec("DROP ROLE " + papel);
}

// A failed Conectar shows the server's message (never the password), and the dialog stays as it was.
TEST_F(FormConexao, ConectarToAServerThatDoesNotAnswerShowsTheServersMessage) {
    auto f = Form();
    const std::string porta = PortaFechada();
    f->edtPorta->setText(QString::fromStdString(porta));
    f->btnConectar->click();
    EXPECT_FALSE(ParteDoBancoVisivel(*f));
    EXPECT_TRUE(f->cdsBancos.empty());
    ASSERT_EQ(caixas->mostradas.size(), 1u);
    const Caixa& c = caixas->mostradas[0];
    EXPECT_EQ(c.titulo, "Configurador");
    EXPECT_EQ(c.icone, ui::Icon::Error);
    EXPECT_TRUE(c.texto.starts_with("Erro ao conectar no banco de dados: ")) << c.texto;
    EXPECT_NE(c.texto.find("port " + porta), std::string::npos) << c.texto;
    EXPECT_EQ(c.texto.find("s3gredo"), std::string::npos) << c.texto;
}

// The server refuses the login: its words, and in the box and the dialog where the user and the password are
// kept; the password is never shown. The dialog takes the right ones, connects and saves them as the file
// keeps them, the other keys as they were.
TEST_F(FormConexao, ARefusedLoginIsRepairedInTheDialog) {
    root.WriteFile("Conf/PDVService.ini",
                   "[GERAL]\nX=1\n[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                       "\nPORTA=" + testsupport::PgPort() +
                       "\nNOME_BASE=salvo_antes\nUSUARIO=usuario_que_nao_existe\nSENHA=s3gredo\n");
    auto f = Form();
    f->show();
    EXPECT_EQ(f->edtUsuario->text().toStdString(), "usuario_que_nao_existe");
    EXPECT_EQ(f->edtSenha->text().toStdString(), "") << "the password is never shown";
    EXPECT_EQ(f->edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(f->lblAcesso->isVisible());
    f->btnConectar->click();
    EXPECT_FALSE(ParteDoBancoVisivel(*f));
    ASSERT_EQ(caixas->mostradas.size(), 1u);
    const std::string onde = "no arquivo " + ini.string() +
                             ", seção [BANCO DE DADOS], chaves USUARIO (o usuário) e SENHA (a senha)";
    const std::string& texto = caixas->mostradas[0].texto;
    EXPECT_NE(texto.find("usuario_que_nao_existe"), std::string::npos) << texto;
    EXPECT_NE(texto.find(onde), std::string::npos) << texto;
    EXPECT_EQ(texto.find("s3gredo"), std::string::npos) << texto;
    EXPECT_TRUE(f->lblAcesso->isVisible());
    EXPECT_NE(f->lblAcesso->text().toStdString().find(onde), std::string::npos);
    EXPECT_EQ(formstest::TextosEncobertos(f.get()), std::vector<std::string>{});

    // The right user, and a password with blanks at its ends (this server takes any).
    caixas->mostradas.clear();
    f->edtUsuario->setText(QString::fromStdString(testsupport::PgUser()));
    f->edtSenha->setText(" nova senha ");
    f->btnConectar->click();
    ASSERT_TRUE(ParteDoBancoVisivel(*f));
    EXPECT_FALSE(f->lblAcesso->isVisible());
    f->cbbNomeBanco->setEditText(QString::fromStdString(t.Name()));
    f->btnGravar->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    TIniFile lido(ini);
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "USUARIO", ""), testsupport::PgUser());
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "SENHA", ""), " nova senha ");
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "NOME_BASE", ""), t.Name());
    EXPECT_EQ(lido.ReadString("GERAL", "X", ""), "1");
    // The saved file connects.
    auto c = UtilsDB::getConexao("teste");
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(testsupport::ReadFile(ini).find("s3gredo"), std::string::npos);
    for (const std::string& l : testsupport::LogMessages(root.Path()))
        EXPECT_EQ(l.find("nova senha"), std::string::npos) << l;
}

TEST_F(FormConexao, NovoBancoRefusesAListedNameCreatesTheDatabaseAndRunsTheScript) {
    fs::path saida = root.Path() / "script_saida.txt";
    Script("{ printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\"; echo \"$PGPASSWORD\"; } > '" + saida.string() +
           "'\n");
    auto f = Form();
    f->btnConectar->click();
    // Only an exact match is refused: the same name in capitals is another database.
    const std::string novo = text::UpperCase(t.Name());
    apagar.push_back(novo);
    caixas->respostas = {t.Name(), novo};
    f->btnNovoBanco->click();

    EXPECT_EQ(caixas->perguntas, (std::vector<std::string>{"Configurador|Digite o nome do banco :|",
                                                           "Configurador|Digite o nome do banco :|"}));
    EXPECT_EQ(
        caixas->mostradas,
        (std::vector<Caixa>{
            {"Configurador", "O banco " + t.Name() + " já existe, favor inserir outro.", ui::Icon::None},
            {"Configurador", "Banco de Dados criado com sucesso!", ui::Icon::Information}}));
    EXPECT_TRUE(BancoExiste(novo));
    EXPECT_NE(std::find(f->cdsBancos.begin(), f->cdsBancos.end(), novo), f->cdsBancos.end()) << "listed anew";
    // The script has ended when the message shows.
    EXPECT_EQ(testsupport::ReadFile(saida), "2|" + testsupport::PgPort() + "|" + novo + "\ns3gredo\n")
        << "port and name as arguments, the password only in the environment";
}

// While the script runs the dialog answers (a timer of its event loop fires) under the busy cursor; its
// end decides the message.
TEST_F(FormConexao, NovoBancoWaitsForTheScriptAndTellsItsFailure) {
    const fs::path sinal = root.Path() / "sinal";
    // Waits until the timer below has run (a bounded number of rounds), then fails with 12 lines of errors.
    Script("i=0; while [ ! -f '" + sinal.string() +
           "' ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n"
           "for n in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"erro $n\" >&2; done\necho saida\nexit 3\n");
    auto f = Form();
    f->btnConectar->click();
    const std::string novo = t.Name() + "_falha";
    apagar.push_back(novo);
    caixas->respostas = {novo};
    bool ocupado = false, paginaDesligada = false;
    QTimer::singleShot(0, [&] {
        ocupado = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        paginaDesligada = !f->PageControl->isEnabled();
        std::ofstream(sinal) << "1";
    });
    f->btnNovoBanco->click();
    EXPECT_TRUE(fs::exists(sinal)) << "the dialog answered while the script ran";
    EXPECT_TRUE(ocupado);
    EXPECT_TRUE(paginaDesligada);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f->PageControl->isEnabled());
    std::string ultimas;
    for (int n = 3; n <= 12; ++n)
        ultimas += "\nerro " + std::to_string(n);
    EXPECT_EQ(caixas->mostradas, (std::vector<Caixa>{{"Configurador",
                                                      "O script " + CaminhoScriptCriaBanco() +
                                                          " terminou com o status 3." + ultimas,
                                                      ui::Icon::Error}}));
}

TEST_F(FormConexao, NovoBancoWithoutTheScriptCreatesNothingAndNamesThePath) {
    auto f = Form();
    f->btnConectar->click();
    caixas->respostas = {""};
    f->btnNovoBanco->click();
    EXPECT_TRUE(caixas->mostradas.empty());

    const std::string novo = t.Name() + "_novo";
    apagar.push_back(novo);
    struct Caso {
        const char* nome;
        bool existe;
        const char* porque;
    };
    for (const Caso& c : {Caso{"missing", false, "script não encontrado."},
                          Caso{"not executable", true, "o script não pode ser executado."}}) {
        SCOPED_TRACE(c.nome);
        if (c.existe) root.WriteFile("instala/criabanco.sh", "#!/bin/sh\n"); // without the right to run it
        caixas->mostradas.clear();
        caixas->respostas = {novo};
        f->btnNovoBanco->click();
        EXPECT_FALSE(BancoExiste(novo)) << "nothing is created without the script";
        EXPECT_EQ(
            caixas->mostradas,
            (std::vector<Caixa>{{"Configurador",
                                 "Ocorreu algo inesperado. Favor verificar os arquivos para configuração.\n" +
                                     CaminhoScriptCriaBanco() + ": " + c.porque,
                                 ui::Icon::Error}}));
    }
}

TEST_F(FormConexao, SalvarWritesServerPortAndDatabaseKeepingTheOtherKeysAndEndsTheProgram) {
    auto f = Form();
    f->btnConectar->click();
    f->cbbNomeBanco->setEditText(QString::fromStdString(t.Name()));
    f->btnGravar->click();

    TIniFile lido(ini);
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "IP", ""), testsupport::PgHost());
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "PORTA", ""), testsupport::PgPort());
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "NOME_BASE", ""), t.Name());
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "USUARIO", ""), testsupport::PgUser());
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "SENHA", ""), "s3gredo");
    EXPECT_EQ(lido.ReadString("GERAL", "X", ""), "1");
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(caixas->mostradas,
              (std::vector<Caixa>{{"Configurador", "O configurador será fechado.\nFavor abrir novamente.",
                                   ui::Icon::Information}}));
    EXPECT_EQ(encerrou, 1);
}

TEST_F(FormConexao, SalvarCreatesAMissingConnectionFile) {
    fs::path outro = root.Path() / "Conf" / "novo" / "Outro.ini";
    auto f = Form(false, outro);
    SalvarNoBancoDoTeste(*f);
    TIniFile lido(outro);
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "NOME_BASE", ""), t.Name());
    EXPECT_EQ(lido.ReadString("BANCO DE DADOS", "PORTA", ""), testsupport::PgPort());
    EXPECT_EQ(encerrou, 1);
}

// The connection file holds the database's password: whatever the umask, Salvar leaves it 0600, whether it
// makes it or finds it readable by all.
TEST_F(FormConexao, SalvarLeavesTheConnectionFileReadableByItsOwnerOnly) {
    const fs::path outro = root.Path() / "Conf" / "novo" / "Outro.ini";
    for (unsigned mascara : {0077u, 0022u}) {
        for (bool existia : {false, true}) {
            SCOPED_TRACE(std::to_string(mascara) + (existia ? " existing" : " new"));
            testsupport::ProcessUmask umask(mascara);
            fs::remove(outro);
            if (existia) {
                root.WriteFile("Conf/novo/Outro.ini", "[BANCO DE DADOS]\nSENHA=s3gredo\n");
                fs::permissions(outro, fs::perms(0644));
            }
            auto f = Form(false, outro);
            SalvarNoBancoDoTeste(*f);
            EXPECT_EQ(TIniFile(outro).ReadString("BANCO DE DADOS", "NOME_BASE", ""), t.Name());
            EXPECT_EQ(TIniFile(outro).ReadString("BANCO DE DADOS", "SENHA", ""), existia ? "s3gredo" : "");
            EXPECT_EQ(testsupport::ModeOf(outro), 0600);
        }
    }
}

// A link planted at the name of the file Salvar writes (the connection file; the configurator's connection
// list) is left as it is and what it points at is not written: the box names the file and why, and the
// program does not end.
TEST_F(FormConexao, SalvarWritesNothingThroughALinkAtTheFilesName) {
    const fs::path alvo = root.Path() / "alvo.txt";
    for (bool configurador : {false, true}) {
        SCOPED_TRACE(configurador ? "connection list" : "connection file");
        const fs::path nome = configurador ? fs::path(CaminhoListaConexoes()) : ini;
        root.WriteFile("alvo.txt", "intacto\n");
        fs::remove(nome);
        fs::create_symlink(alvo, nome);
        caixas->mostradas.clear();
        auto f = Form(configurador);
        SalvarNoBancoDoTeste(*f);
        EXPECT_TRUE(fs::is_symlink(nome));
        EXPECT_EQ(fs::read_symlink(nome), alvo);
        EXPECT_EQ(testsupport::ReadFile(alvo), "intacto\n");
        ASSERT_EQ(caixas->mostradas.size(), 1u);
        EXPECT_NE(caixas->mostradas[0].texto.find(nome.string() + ": o nome é um link simbólico"),
                  std::string::npos)
            << caixas->mostradas[0].texto;
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_EQ(encerrou, 0);
        fs::remove(nome);
    }
}

// A password pasted with a line break (or a database name holding one) would write lines and a section of
// its own into the connection file: Salvar refuses it with a box naming the key, writes nothing and stays.
TEST_F(FormConexao, SalvarRefusesAValueWithALineBreakNamingItsKeyAndWritesNothing) {
    struct Caso {
        const char* chave;
        std::string senha, sufixoBanco;
    };
    const Caso casos[] = {
        {"SENHA", "nova\nNOME_BASE=outra\n[OUTRA]\nX=1", ""},
        {"SENHA", "nova\r", ""},
        {"NOME_BASE", "", "\n[OUTRA]"},
    };
    for (bool configurador : {false, true}) {
        for (const Caso& c : casos) {
            if (configurador && !c.senha.empty()) continue; // the connection list holds no password
            SCOPED_TRACE(std::string(c.chave) + (configurador ? " configurator" : ""));
            const fs::path arquivo = configurador ? fs::path(CaminhoListaConexoes()) : ini;
            root.WriteFile("Conf/ConexoesBanco.txt", "POSTGRES:outro:5432:base\n");
            const std::string antes = testsupport::ReadFile(arquivo);
            caixas->mostradas.clear();
            auto f = Form(configurador);
            f->edtSenha->setText(QString::fromStdString(c.senha));
            f->btnConectar->click();
            ASSERT_TRUE(ParteDoBancoVisivel(*f));
            f->cbbNomeBanco->setEditText(QString::fromStdString(t.Name() + c.sufixoBanco));
            f->btnGravar->click();
            EXPECT_EQ(testsupport::ReadFile(arquivo), antes);
            EXPECT_EQ(testsupport::ReadFile(ini).find("OUTRA"), std::string::npos);
            ASSERT_EQ(caixas->mostradas.size(), 1u);
            const std::string& texto = caixas->mostradas[0].texto;
            EXPECT_NE(texto.find(arquivo.string()), std::string::npos) << texto;
            EXPECT_NE(texto.find(std::string("chave ") + c.chave + " "), std::string::npos) << texto;
            EXPECT_EQ(texto.find("nova"), std::string::npos) << "the password is never shown: " << texto;
            EXPECT_EQ(caixas->mostradas[0].icone, ui::Icon::Error);
            EXPECT_NE(f->result(), QDialog::Accepted);
            EXPECT_EQ(encerrou, 0);
        }
    }
}

TEST_F(FormConexao, SalvarWithADatabaseThatDoesNotOpenWritesNothingAndStays) {
    const std::string antes = testsupport::ReadFile(ini);
    auto f = Form();
    f->btnConectar->click();
    f->cbbNomeBanco->setEditText("banco_que_nao_existe_xyz");
    f->btnGravar->click();
    EXPECT_EQ(testsupport::ReadFile(ini), antes);
    EXPECT_NE(f->result(), QDialog::Accepted);
    // The server's message says why.
    ASSERT_EQ(caixas->mostradas.size(), 1u);
    EXPECT_NE(caixas->mostradas[0].texto.find("banco_que_nao_existe_xyz"), std::string::npos)
        << caixas->mostradas[0].texto;
    EXPECT_EQ(encerrou, 0);
}

TEST_F(FormConexao, TheConfiguratorAppendsToTheConnectionListInstead) {
    root.WriteFile("Conf/ConexoesBanco.txt", "POSTGRES:outro:5432:base\n");
    const std::string antes = testsupport::ReadFile(ini);
    auto f = Form(true);
    f->btnConectar->click();
    f->cbbNomeBanco->setEditText(QString::fromStdString(t.Name()));
    f->btnGravar->click();
    EXPECT_EQ(testsupport::ReadFile(CaminhoListaConexoes()),
              "POSTGRES:outro:5432:base\nPOSTGRES:" + testsupport::PgHost() + ":" + testsupport::PgPort() +
                  ":" + t.Name() + "\n");
    EXPECT_EQ(testsupport::ReadFile(ini), antes);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_TRUE(caixas->mostradas.empty());
    EXPECT_EQ(encerrou, 0);
}

TEST_F(FormConexao, TheFactorysFormModeShowsTheDialogOnItsConnectionFile) {
    EscreverIni(PortaFechada(), t.Name());
    RegistrarFormConfigConexao();
    std::string visto;
    bool semFechar = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto* d = dynamic_cast<Tform_configura_conexao*>(QApplication::activeModalWidget())) {
            timer->stop();
            visto = d->edtPorta->text().toStdString();
            semFechar = !(d->windowFlags() & Qt::WindowCloseButtonHint);
            d->done(QDialog::Rejected);
        }
    });
    timer->start();
    auto c = UtilsDB::getConexao(true, "teste");
    delete timer;
    EXPECT_FALSE(c->Connected());
    EXPECT_EQ(visto, TIniFile(ini).ReadString("BANCO DE DADOS", "PORTA", ""));
    EXPECT_TRUE(semFechar);
}

TEST_F(FormConexao, TheConfiguratorDialogRunsModallyUntilItsUserClosesIt) {
    bool comFechar = false;
    int vezes = 0;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (auto* d = dynamic_cast<Tform_configura_conexao*>(QApplication::activeModalWidget())) {
            // Still shown a few ticks later: showing did not end the modal run.
            if (++vezes < 3) return;
            timer->stop();
            comFechar = d->windowFlags() & Qt::WindowCloseButtonHint;
            d->reject(); // Escape, as the close box does
        }
    });
    timer->start();
    MostrarFormConfigConexao(nullptr, ini.string(), true);
    delete timer;
    EXPECT_EQ(vezes, 3);
    EXPECT_TRUE(comFechar);
}

} // namespace
