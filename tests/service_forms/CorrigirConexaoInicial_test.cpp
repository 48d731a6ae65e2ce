// The configuration program started without its database: the reason in a box, then the connection dialog
// on the connection file that the start read, so that the person can correct it.
#include "foundation/forms/uform_config_conexao.h"
#include "foundation/ucGlobal.h"
#include "platform/ini.h"
#include "service/ucSistemaGerenciamento.h"
#include "tests/service_forms/FormConfiguracaoSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

using formstest::Caixa;

struct CorrigirConexaoTest : FormConfiguracaoTest {
    // Runs acao on the connection dialog once it is shown modally; the port it showed.
    std::string porta;
    void AoMostrar(std::function<void(Tform_configura_conexao&)> acao) {
        auto* timer = new QTimer(QApplication::instance());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, acao] {
            if (auto* d = dynamic_cast<Tform_configura_conexao*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                porta = d->edtPorta->text().toStdString();
                acao(*d);
            }
        });
        timer->start();
    }
    std::string Ini() const { return (root.Path() / "Conf" / "PDVService.ini").string(); }
};

const char* const kMotivo = "Erro ao conectar no banco de dados: connection to server at \"127.0.0.1\", "
                            "port 1 failed: Connection refused";

TEST_F(CorrigirConexaoTest, TheReasonIsShownThenTheDialogClosedWithoutSavingEndsTheProgram) {
    const std::string antes = testsupport::ReadFile(Ini());
    AoMostrar([](Tform_configura_conexao& d) { d.btnCancelar->click(); });
    EXPECT_EQ(CorrigirConexaoInicial(kMotivo), 1);
    EXPECT_EQ(porta, TIniFile(Ini()).ReadString("BANCO DE DADOS", "PORTA", "")) << "the file the start read";
    EXPECT_EQ(caixas->mostradas, (std::vector<Caixa>{{NomeExecutavel(),
                                                      std::string(kMotivo) + "\n\nArquivo de conexão: " +
                                                          Ini() + "\nLog: " + CaminhoArquivoLog(),
                                                      ui::Icon::Error}}));
    EXPECT_EQ(testsupport::ReadFile(Ini()), antes);
}

TEST_F(CorrigirConexaoTest, ACorrectedConnectionIsSavedAndTheProgramEnds) {
    testsupport::PgTestDb t;
    AoMostrar([&t](Tform_configura_conexao& d) {
        d.edtPorta->setText(QString::fromStdString(testsupport::PgPort()));
        d.btnConectar->click();
        d.cbbNomeBanco->setEditText(QString::fromStdString(t.Name()));
        d.btnGravar->click();
    });
    EXPECT_EQ(CorrigirConexaoInicial(kMotivo), 0);
    ASSERT_EQ(caixas->mostradas.size(), 2u);
    EXPECT_EQ(caixas->mostradas[1],
              (Caixa{NomeExecutavel(), "O configurador será fechado.\nFavor abrir novamente.",
                     ui::Icon::Information}));
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "PORTA", ""), testsupport::PgPort());
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "NOME_BASE", ""), t.Name());
}

// The start of the configuration program meets a login the server refuses: the box names the file and keys
// that hold the user and the password, the dialog says it again and takes the right ones, and after Salvar
// the next start connects.
TEST_F(CorrigirConexaoTest, ARefusedLoginIsNamedAndRepairedInTheDialog) {
    testsupport::PgTestDb t;
    root.WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                              "\nPORTA=" + testsupport::PgPort() + "\nNOME_BASE=" + t.Name() +
                                              "\nUSUARIO=usuario_errado\nSENHA=s3gredo\n");
    std::string motivo;
    bool recusado = false;
    ASSERT_FALSE(CriarSistemaGerenciamento(motivo, &recusado));
    EXPECT_TRUE(recusado) << motivo;

    bool avisou = false;
    AoMostrar([&](Tform_configura_conexao& d) {
        avisou = d.lblAcesso->isVisible() && d.lblAcesso->text().toStdString().find(
                                                 "chaves USUARIO (o usuário) e SENHA") != std::string::npos;
        d.edtUsuario->setText(QString::fromStdString(testsupport::PgUser()));
        d.edtSenha->setText("certa");
        d.btnConectar->click();
        d.btnGravar->click();
    });
    EXPECT_EQ(CorrigirConexaoInicial(motivo, recusado), 0);
    ASSERT_GE(caixas->mostradas.size(), 1u);
    const std::string& caixa = caixas->mostradas[0].texto;
    EXPECT_TRUE(caixa.starts_with(motivo)) << caixa;
    EXPECT_NE(caixa.find("O servidor recusou o usuário ou a senha. Eles estão no arquivo " + Ini() +
                         ", seção [BANCO DE DADOS], chaves USUARIO (o usuário) e SENHA (a senha)."),
              std::string::npos)
        << caixa;
    EXPECT_EQ(caixa.find("s3gredo"), std::string::npos) << caixa;
    EXPECT_TRUE(avisou);
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "USUARIO", ""), testsupport::PgUser());
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "SENHA", ""), "certa");
    EXPECT_TRUE(CriarSistemaGerenciamento(motivo)) << motivo;
    LiberarSistemaGerenciamento();
}

// Another failure (the server does not answer) says nothing of the user and the password.
TEST_F(CorrigirConexaoTest, AServerThatDoesNotAnswerIsNoRefusedLogin) {
    std::string motivo;
    bool recusado = true;
    ASSERT_FALSE(CriarSistemaGerenciamento(motivo, &recusado));
    EXPECT_FALSE(recusado) << motivo;
}

} // namespace
