#pragma once
// The database connection dialog: server, port, user and password, Conectar, then the database from the
// server's list (or a new one) and Salvar into the connection file. Outside the configurator mode a save ends
// the program, which must be started again to use the new settings; in the configurator mode the dialog can
// be closed and a save appends the connection to the connection list of the product's other programs instead.
#include "foundation/ucUtilsDB.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TIniFile;

class Tform_configura_conexao : public QDialog {
public:
    Tform_configura_conexao(QWidget* AOwner, const std::string& vCaminhoIni, bool bModoConfigurador);
    ~Tform_configura_conexao() override;

    // Server and port from the connection file; the close box only in the configurator mode.
    void FormShow();
    // Connects to the server and lists its databases; once connected only the database part is usable. A
    // failure shows the server's message.
    void btnConectarClick();
    // Asks for a name, looks for the installation's preparation script, creates the database and runs the
    // script: success only when it ends with status 0, else its status and the last lines of its error
    // output. Without the script nothing is created.
    void btnNovoBancoClick();
    // Checks that the chosen database opens and saves the connection: server, port, database and user, and
    // the password when one was typed, in the file's own form.
    void btnGravarClick();
    // Says in the dialog that the server refused the login, and where the user and the password are kept.
    void MostrarAcessoRecusado();

    QStackedWidget* PageControl;
    QLabel* lbl8;
    QLabel* lblIp;
    QLineEdit* edtIp;
    QLabel* lblPorta;
    QLineEdit* edtPorta;
    QLabel* lblUsuario;
    QLineEdit* edtUsuario;
    QLabel* lblSenha;
    // Masked; left empty, the connection file's password is used and kept.
    QLineEdit* edtSenha;
    // Shown once the server refused the login: which file and keys hold the user and the password.
    QLabel* lblAcesso;
    QPushButton* btnConectar;
    QLabel* lblNomeBanco;
    QComboBox* cbbNomeBanco;
    QToolButton* btnNovoBanco;
    QPushButton* btnGravar;
    // Closes the dialog without saving (as Escape does).
    QPushButton* btnCancelar;
    // The databases of the server, as listed by the last Conectar.
    std::vector<std::string> cdsBancos;

    // Ends the program after a save outside the configurator mode: by default the application's event
    // loop is asked to quit (at once when it runs, else as soon as it starts).
    std::function<void()> EncerrarAplicacao;

    // Cancelar and Escape close the dialog without saving, in every mode.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Conectar();
    // The user and the password as typed (what Salvar writes); AcessoDoArquivo, what a connection is tried
    // with: the typed ones, an empty password being the one the file shown keeps.
    UtilsDB::TAcesso Acesso() const;
    UtilsDB::TAcesso AcessoDoArquivo() const;
    // NOME_BASE of the connection file; empty when missing.
    std::string BancoDoArquivo() const;
    // The server's message in a box; after a refused login also where the user and the password are kept.
    void MostrarFalha(const std::string& motivo, bool acessoRecusado);
    // Grows the labels and buttons to their texts under the fonts at hand, moving what follows them.
    void AjustarAoTexto();
    // How the preparation script ended: started or not, ended by itself (normal) with its status, and the
    // last lines of its error output.
    struct TResultadoScript {
        bool iniciou = false;
        bool normal = false;
        int status = 0;
        std::string ultimasLinhas;
        std::string erro; // why it did not start
    };
    // Runs the script and waits for its end, the dialog answering meanwhile.
    TResultadoScript ExecutarScript(const std::string& script, const std::vector<std::string>& argumentos,
                                    const std::string& senha);
    std::unique_ptr<TIniFile> ini;
    bool bConfigurador;
};

// What the person does when the server refused the login, in the dialog.
std::string ComoCorrigirAcesso();
// Shows the dialog modally on the connection file and frees it.
void MostrarFormConfigConexao(QWidget* AOwner, const std::string& vCaminhoIni, bool bModoConfigurador);
// Makes the connection factory's form mode show this dialog (configurator mode off).
void RegistrarFormConfigConexao();

// The list of connections that the configurator mode appends to: $MORAVEN_ROOT/Conf/ConexoesBanco.txt.
std::string CaminhoListaConexoes();
// The installation's script that prepares a new database: $MORAVEN_ROOT/instala/criabanco.sh. It is run
// with the port and the database name as its two arguments and the database password in PGPASSWORD.
std::string CaminhoScriptCriaBanco();
