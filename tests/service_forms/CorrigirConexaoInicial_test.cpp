// The configuration program started without its database: the reason in a box, then the connection dialog
// on the connection file that the start read, so that the person can correct it.
#include "foundation/forms/uform_config_conexao.h"
#include "foundation/ucGlobal.h"
#include "platform/ini.h"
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

} // namespace
