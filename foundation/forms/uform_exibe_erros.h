#pragma once
// The warnings report window: warnings as a tree and a (hidden) export to a text file. The configuration
// program creates its one instance, hidden, at start.
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

class QFileDialog;
class QPushButton;
class QTreeWidget;

class Tform_exibe_erro : public QWidget {
public:
    // AOwner is the main form: the window is centred on it and freed with it at the latest.
    explicit Tform_exibe_erro(QWidget* AOwner = nullptr);

    QTreeWidget* tvErros;
    QWidget* Panel1;
    QPushButton* btnExportar;
    QWidget* Panel2;
    QPushButton* BitBtn2;
    QList<QIcon> ImageList1; // node images, 16 x 16
    QFileDialog* dlgSaveTxt;

    // A taskbar button of its own, centred on the main form.
    void FormShow();
    // Closing frees the window.
    void FormClose();
    void BitBtn2Click();
    void btnExportarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The configuration program's instance; null until created and once freed.
extern QPointer<Tform_exibe_erro> form_exibe_erro;
