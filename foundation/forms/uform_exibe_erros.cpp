/*
 * Builds a fixed-size window that stays on top, holding a tree, an OK button and a hidden export
 * button, all placed by absolute coordinates. Each showing passes through showEvent into FormShow,
 * which detaches the native window from its owner and centres it. OK calls close(), which Qt
 * delivers as closeEvent; FormClose then marks the window for deletion and the event is accepted.
 * A closed window is therefore gone, and a QPointer to it reads null, so it must be tested before
 * use.
 */
#include "foundation/forms/uform_exibe_erros.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QWindow>

QPointer<Tform_exibe_erro> form_exibe_erro;

Tform_exibe_erro::Tform_exibe_erro(QWidget* AOwner) : QWidget(AOwner, Qt::Window) {
    setObjectName("form_exibe_erro");
    setWindowTitle(QString::fromUtf8("Relatório de Advertências"));
    // Fixed single border with only the close box, above every other window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(521, 312);
    setFont(QFont("Tahoma", 8));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    // Position matters to code that picks a node image by index: 0 is the warning icon, 1 the
    // critical one.
    ImageList1 = {style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16),
                  style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16)};

    tvErros = new QTreeWidget(this);
    tvErros->setObjectName("tvErros");
    tvErros->setGeometry(8, 8, 505, 260);
    tvErros->setHeaderHidden(true);
    tvErros->setIconSize(QSize(16, 16));
    tvErros->setIndentation(19);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    // The panel starts at y = 281, below the tree's end at 268. Inside it, Panel2 starts at x =
    // 336, so OK spans 438 to 513 and lines up with the tree's right edge.
    Panel1->setGeometry(0, 312 - 31, 521, 31);

    btnExportar = new QPushButton("Exportar", Panel1);
    btnExportar->setObjectName("btnExportar");
    btnExportar->setGeometry(8, 2, 75, 25);
    btnExportar->setVisible(false);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(521 - 185, 0, 185, 31);

    BitBtn2 = new QPushButton("&OK", Panel2);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(102, 2, 75, 25);
    BitBtn2->setCursor(Qt::PointingHandCursor);

    dlgSaveTxt = new QFileDialog(this);
    dlgSaveTxt->setObjectName("dlgSaveTxt");
    dlgSaveTxt->setAcceptMode(QFileDialog::AcceptSave);
    dlgSaveTxt->setDefaultSuffix("txt");
    dlgSaveTxt->setNameFilter("Arquivo (*.txt)");

    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
}

void Tform_exibe_erro::FormShow() {
    // No transient owner: the window manager gives the window a taskbar button of its own.
    if (QWindow* w = windowHandle()) w->setTransientParent(nullptr);
    // Without a parent the screen's free area is used. For an area of 1920 x 1080 at the origin
    // the centres are (959, 539) and (260, 155), so the window moves to (699, 384).
    QRect area = parentWidget() ? parentWidget()->frameGeometry()
                                : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
}

void Tform_exibe_erro::FormClose() {
    // Setting this during the close is early enough: Qt tests the attribute after closeEvent
    // returns accepted, then deletes the window later from the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
}

void Tform_exibe_erro::BitBtn2Click() {
    close();
}

void Tform_exibe_erro::btnExportarClick() {
    // The export has no content yet: the button stays hidden and does nothing.
}

void Tform_exibe_erro::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void Tform_exibe_erro::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}
