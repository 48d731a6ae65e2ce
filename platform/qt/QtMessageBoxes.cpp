#include "platform/qt/QtMessageBoxes.h"

#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QMessageBox::Icon QIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int RunBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, Q(title), Q(text), buttons);
    box.setTextFormat(Qt::PlainText); // the text as given, never read as markup
    box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}

class QtMessageBoxes : public MessageBoxes {
public:
    void Show(const std::string& title, const std::string& text, Icon icon) override {
        RunBox(QIcon(icon), title, text, QMessageBox::Ok, QMessageBox::Ok);
    }

    bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) override {
        return RunBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                      yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    }

    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override {
        QInputDialog dlg;
        dlg.setWindowTitle(Q(caption));
        dlg.setLabelText(Q(prompt));
        dlg.setTextValue(Q(value));
        dlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        return dlg.exec() == QDialog::Accepted ? dlg.textValue().toStdString() : value;
    }
};

} // namespace

std::unique_ptr<MessageBoxes> MakeQtMessageBoxes() {
    return std::make_unique<QtMessageBoxes>();
}

} // namespace ui
