/*
 * Shows the program's message, question and input boxes as Qt dialogs. Show, Confirm and Ask
 * translate their icons and buttons to Qt's and share RunBox, while Input sets up a dialog of its
 * own. Each box holds its caller in exec() until it is closed. The busy cursor is separate:
 * InstallQtBusyCursor registers a handler that needs no box.
 */
#include "platform/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Icon::None and a value outside the enumeration both leave the switch and give no icon.
QMessageBox::Icon QIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

int RunBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, Q(title), Q(text), buttons);
    box.setTextFormat(Qt::PlainText); // the text as given, never read as markup
    box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The result is the pressed standard button's value as an int, which Confirm and Ask compare
    // with Qt's constants.
    return box.exec();
}

class QtMessageBoxes : public MessageBoxes {
public:
    void Show(const std::string& title, const std::string& text, Icon icon) override {
        RunBox(QIcon(icon), title, text, QMessageBox::Ok, QMessageBox::Ok);
    }

    bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) override {
        // Whatever ends the box other than Yes counts as a refusal.
        return RunBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                      yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    }

    Answer Ask(const std::string& title, const std::string& text, Buttons buttons, Icon icon,
               int defaultButton) override {
        // Indexed by the number of an Answer, so the order must follow that enumeration. Ask reads
        // the table forwards to build the buttons and backwards to translate the result.
        static const QMessageBox::StandardButton qt[] = {
            QMessageBox::NoButton, QMessageBox::Ok,     QMessageBox::Cancel, QMessageBox::Abort,
            QMessageBox::Retry,    QMessageBox::Ignore, QMessageBox::Yes,    QMessageBox::No};
        QMessageBox::StandardButtons set;
        for (int i = 0; i < 3; ++i) {
            Answer a = ButtonAt(buttons, i);
            // A later position that yields the first button again marks the end of the set: if
            // positions 0 and 1 both give Ok, the box has Ok alone.
            if (i > 0 && a == ButtonAt(buttons, 0)) break;
            set |= qt[static_cast<int>(a)];
        }
        // defaultButton is a position in the set, not an Answer, so it goes through ButtonAt too.
        int pressed =
            RunBox(QIcon(icon), title, text, set, qt[static_cast<int>(ButtonAt(buttons, defaultButton))]);
        // Starts at 1 because entry 0 is NoButton, which stands for no answer.
        for (int a = 1; a <= 7; ++a)
            if (pressed == qt[a]) return static_cast<Answer>(a);
        return Answer::Cancel; // the box closed without a button
    }

    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override {
        QInputDialog dlg;
        dlg.setWindowTitle(Q(caption));
        dlg.setLabelText(Q(prompt));
        dlg.setTextValue(Q(value));
        dlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Cancelling returns the starting value, so the caller cannot tell it from accepting the
        // text unchanged.
        return dlg.exec() == QDialog::Accepted ? dlg.textValue().toStdString() : value;
    }
};

} // namespace

std::unique_ptr<MessageBoxes> MakeQtMessageBoxes() {
    return std::make_unique<QtMessageBoxes>();
}

void InstallQtBusyCursor() {
    // Qt keeps override cursors on a stack, so each call with true needs its own call with false
    // before the earlier cursor returns.
    SetBusyCursorHandler([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

} // namespace ui
