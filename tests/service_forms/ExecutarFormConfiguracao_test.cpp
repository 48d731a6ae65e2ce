// The configuration mode as the start-up runs it, in a process of its own: the application it makes shows
// the form, and the test, from inside that application, answers every window until the form has closed.
#include "foundation/forms/uform_config_conexao.h"
#include "platform/ui.h"
#include "service/forms/Brisolt.h"
#include "service/forms/uform_configuracao_cofre.h"
#include "service/vendors/udm_socket.h"
#include "tests/service_forms/FormConfiguracaoSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

bool gResponderJanelas = false;
bool gViuFormulario = false;
std::vector<std::string> gSkinsDuranteOForm;
std::vector<std::string> gCaixas; // the text of every box answered

// Runs when the application is made: a timer that closes what the program shows.
void ResponderJanelas() {
    if (!gResponderJanelas) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
                gCaixas.push_back(caixa->text().toStdString());
                caixa->done(QMessageBox::Ok);
            } else if (auto* conexao = dynamic_cast<Tform_configura_conexao*>(w)) {
                conexao->done(0);
            } else if (auto* form = dynamic_cast<Tform_configuracao_cofre*>(w);
                       form &&
                       (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == form)) {
                gViuFormulario = form->isModal();
                gSkinsDuranteOForm = cxLookAndFeelPaintersManager().Names();
                form->done(0);
            }
        }
    });
    timer->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ResponderJanelas)

namespace {

TEST(ExecutarFormConfiguracao, ShowsTheFormModallyUntilItClosesAndCleansUp) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process without an application yet";
    testsupport::TempStationRoot root;
    root.WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=127.0.0.1\nPORTA=" +
                                              std::to_string(testsupport::UnusedLocalPort()) + "\n");
    gResponderJanelas = true;
    static int argc = 2;
    static char nome[] = "test_service_forms", modo[] = "CONFIG";
    static char* argv[] = {nome, modo, nullptr};
    std::vector<std::string> passos;
    auto iniciar = [&] {
        passos.push_back(QApplication::instance() && !gViuFormulario ? "iniciar" : "iniciar fora de hora");
        dm_socket = std::make_unique<Tdm_socket>(0);
    };
    auto encerrar = [&] {
        passos.push_back(QApplication::instance() && gViuFormulario ? "encerrar" : "encerrar fora de hora");
        dm_socket.reset();
    };
    // A service manager of its own: what the machine has of systemd changes nothing here.
    EXPECT_EQ(ExecutarFormConfiguracao(argc, argv, iniciar, encerrar, std::make_unique<GerenciadorFalso>()),
              0);
    EXPECT_EQ(passos, (std::vector<std::string>{"iniciar", "encerrar"}));
    gResponderJanelas = false;

    EXPECT_TRUE(gViuFormulario);
    EXPECT_EQ(gSkinsDuranteOForm, (std::vector<std::string>{"Brisolt", "BrisoltWxi"}));
    EXPECT_TRUE(cxLookAndFeelPaintersManager().Names().empty());
    EXPECT_FALSE(dm_socket);
    EXPECT_TRUE(dynamic_cast<ui::HeadlessMessageBoxes*>(&ui::ActiveMessageBoxes()));
    EXPECT_FALSE(QCoreApplication::instance());
}

// On a machine without systemctl the program says so, whoever runs it, and ends. The database is reached:
// the connection dialog's close would end the program before the box is seen.
TEST(ExecutarFormConfiguracao, WithoutSystemctlTheBoxSaysSoAndTheProgramEnds) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process without an application yet";
    testsupport::PgTestDb banco;
    testsupport::TempStationRoot root;
    root.WriteFile("Conf/PDVService.ini",
                   "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" + testsupport::PgPort() +
                       "\nNOME_BASE=" + banco.Name() + "\nUSUARIO=" + testsupport::PgUser() + "\n");
    const std::filesystem::path vazio = testsupport::MakeTempDir("sem-systemctl");
    const std::string path = std::getenv("PATH");
    setenv("PATH", vazio.c_str(), 1);
    gResponderJanelas = true;
    gCaixas.clear();
    static int argc = 2;
    static char nome[] = "test_service_forms", modo[] = "CONFIG";
    static char* argv[] = {nome, modo, nullptr};
    const int codigo = ExecutarFormConfiguracao(argc, argv);
    gResponderJanelas = false;
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(vazio);
    EXPECT_EQ(codigo, 0);
    const std::string esperado = "Não foi possível abrir o gerenciador de serviços do sistema: o programa "
                                 "systemctl não foi encontrado no PATH (" +
                                 vazio.string() + ")";
    bool disse = false;
    for (const std::string& c : gCaixas) {
        disse = disse || c.rfind(esperado, 0) == 0;
        EXPECT_EQ(c.find("Administrador"), std::string::npos) << c;
    }
    EXPECT_TRUE(disse) << testing::PrintToString(gCaixas);
}

} // namespace
