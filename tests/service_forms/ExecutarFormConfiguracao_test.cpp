// The configuration mode as the start-up runs it, in a process of its own: the application it makes shows
// the form, and the test, from inside that application, answers every window until the form has closed.
#include "foundation/forms/uform_config_conexao.h"
#include "platform/ui.h"
#include "service/forms/Brisolt.h"
#include "service/forms/uform_configuracao_cofre.h"
#include "service/vendors/udm_socket.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

bool gResponderJanelas = false;
bool gViuFormulario = false;
std::vector<std::string> gSkinsDuranteOForm;

// Runs when the application is made: a timer that closes what the program shows.
void ResponderJanelas() {
    if (!gResponderJanelas) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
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
    EXPECT_EQ(ExecutarFormConfiguracao(argc, argv, iniciar, encerrar), 0);
    EXPECT_EQ(passos, (std::vector<std::string>{"iniciar", "encerrar"}));
    gResponderJanelas = false;

    EXPECT_TRUE(gViuFormulario);
    EXPECT_EQ(gSkinsDuranteOForm, (std::vector<std::string>{"Brisolt", "BrisoltWxi"}));
    EXPECT_TRUE(cxLookAndFeelPaintersManager().Names().empty());
    EXPECT_FALSE(dm_socket);
    EXPECT_TRUE(dynamic_cast<ui::HeadlessMessageBoxes*>(&ui::ActiveMessageBoxes()));
    EXPECT_FALSE(QCoreApplication::instance());
}

} // namespace
