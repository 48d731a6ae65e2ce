/*
 * Checks the warnings window's fixed look, its placement over a parent and when it is freed. Tests
 * reach it through form_exibe_erro, a shared guarded pointer that turns null once the window is
 * destroyed. Closing only queues that destruction, so Liberar must run before the pointer is
 * checked.
 */
#include "foundation/forms/uform_exibe_erros.h"
#include "tests/foundation_forms/FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

namespace {

struct FormExibeErro : ::testing::Test {
    static void SetUpTestSuite() { formstest::GarantirAplicacao(); }
    // No event loop runs here, so pending deferred deletions are delivered by hand; the null
    // receiver means those of every object.
    static void Liberar() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(FormExibeErro, IsAFixedWindowAboveTheOthersWithAHiddenExport) {
    QWidget principal;
    principal.setGeometry(100, 100, 800, 600);
    form_exibe_erro = new Tform_exibe_erro(&principal);
    Tform_exibe_erro& f = *form_exibe_erro;
    EXPECT_FALSE(f.isVisible()) << "created hidden";
    EXPECT_EQ(f.windowTitle().toStdString(), "Relatório de Advertências");
    EXPECT_EQ(f.size(), QSize(521, 312));
    // Equal minimum and maximum sizes are what stop the user resizing it.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(f.tvErros->indentation(), 19);
    EXPECT_EQ(f.tvErros->topLevelItemCount(), 0);
    EXPECT_EQ(f.ImageList1.size(), 2);
    EXPECT_EQ(f.BitBtn2->text().toStdString(), "&OK");
    EXPECT_EQ(f.btnExportar->text().toStdString(), "Exportar");

    f.show();
    EXPECT_FALSE(f.btnExportar->isVisible());
    // The parent spans x 100 to 899, centre 499, so 497 to 501 passes.
    EXPECT_LE(std::abs(f.frameGeometry().center().x() - principal.frameGeometry().center().x()), 2)
        << "centred on the main form";
    f.btnExportar->click(); // even when triggered it does nothing
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.tvErros->topLevelItemCount(), 0);
    // Deleted while its parent still lives, it leaves the parent's child list and is not destroyed
    // twice.
    delete form_exibe_erro.data();
}

TEST_F(FormExibeErro, ClosingFreesTheWindowByCloseBoxOrOk) {
    for (bool pelaCaixa : {true, false}) {
        form_exibe_erro = new Tform_exibe_erro;
        form_exibe_erro->show();
        if (pelaCaixa)
            form_exibe_erro->close();
        else
            form_exibe_erro->BitBtn2->click();
        Liberar();
        EXPECT_TRUE(form_exibe_erro.isNull()) << (pelaCaixa ? "close box" : "OK");
    }
}

TEST_F(FormExibeErro, AHiddenWindowStaysUntilClosed) {
    form_exibe_erro = new Tform_exibe_erro;
    // Would destroy the window if creating it had queued a deletion.
    Liberar();
    EXPECT_FALSE(form_exibe_erro.isNull());
    delete form_exibe_erro.data();
}

} // namespace
