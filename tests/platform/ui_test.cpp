/*
 * Exercises the message boxes in two forms: the headless one, which logs and answers with
 * defaults, and the Qt one, driven through real modal dialogs. A Qt call blocks until its dialog
 * closes, so each test first arms a timer with WhenShown and then opens the box. The timer fires
 * inside the dialog's own event loop, where the callback inspects, edits and closes it. The tests
 * then compare the returned answer or the captured properties.
 */
#include "platform/format.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

TEST(HeadlessBoxes, LogTheTextAndTakeTheDefaultAnswer) {
    std::vector<std::string> lines;
    // The callback holds a reference to the local vector, so it is removed again before the test
    // returns.
    ui::SetHeadlessLog([&](const std::string& s) { lines.push_back(s); });
    ui::SetMessageBoxes(nullptr);
    ui::MessageBoxes& boxes = ui::ActiveMessageBoxes();
    EXPECT_NE(dynamic_cast<ui::HeadlessMessageBoxes*>(&boxes), nullptr) << "headless unless chosen otherwise";
    boxes.Show("Tavernel", " aviso ", ui::Icon::Information);
    EXPECT_TRUE(boxes.Confirm("Tavernel", "Continuar?", true));
    EXPECT_FALSE(boxes.Confirm("Tavernel", "Continuar?", false));
    // The given value comes back as the answer, while the logged line below carries only the title
    // and the prompt, not "segredo".
    EXPECT_EQ(boxes.Input("Senha", "Informe a senha", "segredo"), "segredo");
    ui::SetHeadlessLog(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "MENSAGEM (Tavernel):  aviso ", "CONFIRMACAO (Tavernel): Continuar? -> Sim",
                         "CONFIRMACAO (Tavernel): Continuar? -> Nao", "DIGITAR (Senha): Informe a senha"}));
}

class QtBoxes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        // The final 0 leaves a platform already set in the environment as it is.
        setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display on the build machines
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
            // On Unix, constructing QApplication adopts the environment's locale, so the numeric
            // locale is set after it.
            UseCNumericLocale();
        }
    }

    // Runs act on the modal dialog as soon as it is shown.
    static void WhenShown(std::function<void(QWidget*)> act) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // Stopped before act runs, so no later tick can call it a second time on the same
                // dialog.
                timer->stop();
                timer->deleteLater();
                act(w);
            }
        });
        timer->start();
    }

    static void PressEnter(QWidget* w) {
        // The key goes to the widget that has focus, as a real key press would, or to the dialog
        // itself when none has.
        QWidget* target = w->focusWidget() ? w->focusWidget() : w;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Created anew for each test, after SetUpTestSuite has made sure that a QApplication exists.
    std::unique_ptr<ui::MessageBoxes> boxes = ui::MakeQtMessageBoxes();
};

TEST_F(QtBoxes, MessageIsOnTopWithTitleIconAndPlainText) {
    QString title, text;
    Qt::WindowFlags flags;
    QMessageBox::Icon icon{};
    Qt::TextFormat format{};
    // Properties are copied out while the dialog is open, since the box can no longer be inspected
    // once Show returns.
    WhenShown([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        flags = box->windowFlags();
        icon = box->icon();
        format = box->textFormat();
        PressEnter(w);
    });
    // The tags would render as bold under Qt's automatic format detection, and the outer blanks
    // show that the text is not trimmed.
    boxes->Show("Tavernel", " <b>x</b> ", ui::Icon::Error);
    EXPECT_EQ(title.toStdString(), "Tavernel");
    EXPECT_EQ(text.toStdString(), " <b>x</b> ");
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(QtBoxes, EnterAnswersWithTheDefaultButton) {
    // Both defaults are tried, so a box that gave the same answer each time would fail one round.
    for (bool yesIsDefault : {false, true}) {
        WhenShown(PressEnter);
        EXPECT_EQ(boxes->Confirm("Tavernel", "Continuar?", yesIsDefault), yesIsDefault);
    }
}

TEST_F(QtBoxes, InputGivesTheEditedTextAfterOkAndTheOriginalAfterCancel) {
    auto edit = [](QWidget* w, bool accept) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dlg->labelText().toStdString(), "Nome");
        // The text is changed before either ending, so the cancelled round proves that an edit is
        // dropped and "original" returned.
        dlg->setTextValue("editado");
        accept ? dlg->accept() : dlg->reject();
    };
    WhenShown([&](QWidget* w) { edit(w, false); });
    EXPECT_EQ(boxes->Input("Titulo", "Nome", "original"), "original");
    WhenShown([&](QWidget* w) { edit(w, true); });
    EXPECT_EQ(boxes->Input("Titulo", "Nome", "original"), "editado");
}

} // namespace
