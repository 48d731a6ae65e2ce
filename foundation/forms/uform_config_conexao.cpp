#include "foundation/forms/uform_config_conexao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kSecao = "BANCO DE DADOS";
const char* const kOrigem = "getConexao2";
const char* const kAlgoInesperado = "Ocorreu algo inesperado. Favor verificar os arquivos para configuração.";

std::string Titulo() {
    std::string t = TituloAplicacao();
    return t.empty() ? NomeExecutavel() : t;
}

std::string Texto(const QLineEdit* e) {
    return e->text().toStdString();
}

QLabel* Rotulo(const char* texto, QWidget* pai, const char* nome, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(texto), pai);
    l->setObjectName(nome);
    l->move(x, y);
    return l;
}

QLineEdit* Edicao(QWidget* pai, const char* nome, const QRect& lugar) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setGeometry(lugar);
    return e;
}

// Title-bar buttons: only the configurator mode has the system menu with its close box.
Qt::WindowFlags Bordas(bool configurador) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (configurador) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

// Errors that the dialog does not handle itself end the handler with the program's error box.
template <class F> void Protegido(F&& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        TMensagens::MensagemErro(e.what());
    }
}

// The error output kept of the script, and the lines of it that the message shows.
constexpr qsizetype kMaxErrosScript = 4096;
constexpr int kLinhasErroScript = 10;

// A value as the connection file keeps it: as typed, between quotes only where the file's reader would
// otherwise change it (blanks at its ends, or quotes around it).
std::string ValorIni(const std::string& valor) {
    const bool entreAspas =
        valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front();
    return text::Trim(valor) != valor || entreAspas ? "\"" + valor + "\"" : valor;
}

} // namespace

std::string ComoCorrigirAcesso() {
    return "Digite-os nos campos Usuário e Senha da janela de conexão e clique em Conectar; Salvar os grava "
           "no "
           "arquivo.";
}

Tform_configura_conexao::TResultadoScript
Tform_configura_conexao::ExecutarScript(const std::string& script, const std::vector<std::string>& argumentos,
                                        const std::string& senha) {
    TResultadoScript r;
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("PGPASSWORD", QString::fromStdString(senha));
    p.setProcessEnvironment(ambiente);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    QByteArray erros;
    QObject::connect(&p, &QProcess::readyReadStandardError, &p, [&] {
        erros += p.readAllStandardError();
        if (erros.size() > kMaxErrosScript) erros = erros.right(kMaxErrosScript);
    });
    QStringList args;
    for (const std::string& a : argumentos)
        args << QString::fromStdString(a);

    // Waited for on an event loop of its own: the busy cursor shows and the dialog keeps painting, while
    // its page is off so that nothing starts twice.
    QEventLoop espera;
    QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PageControl->setEnabled(false);
    p.start(QString::fromStdString(script), args);
    r.iniciou = p.waitForStarted(-1);
    if (r.iniciou && p.state() != QProcess::NotRunning) espera.exec();
    PageControl->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!r.iniciou) {
        r.erro = p.errorString().toStdString();
        return r;
    }

    erros += p.readAllStandardError();
    r.normal = p.exitStatus() == QProcess::NormalExit;
    r.status = p.exitCode();
    r.ultimasLinhas = text::LastLines(erros.right(kMaxErrosScript).toStdString(), kLinhasErroScript);
    return r;
}

std::string CaminhoListaConexoes() {
    return paths::StationPath("Conf/ConexoesBanco.txt").string();
}

std::string CaminhoScriptCriaBanco() {
    return paths::StationPath("instala/criabanco.sh").string();
}

Tform_configura_conexao::Tform_configura_conexao(QWidget* AOwner, const std::string& vCaminhoIni,
                                                 bool bModoConfigurador)
    : QDialog(AOwner), ini(std::make_unique<TIniFile>(vCaminhoIni, TIniFile::Holds::Password)),
      bConfigurador(bModoConfigurador) {
    setObjectName("form_configura_conexao");
    setWindowTitle(QString::fromStdString(Titulo()));
    setFixedSize(419, 128);
    setFont(QFont("Tahoma", 8));
    setWindowFlags(Bordas(bConfigurador));

    // One page of a page control whose tabs are hidden.
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setGeometry(0, 0, 419, 128);
    auto* pagina = new QWidget(PageControl);
    pagina->setObjectName("tsConexao");
    PageControl->addWidget(pagina);

    lbl8 = Rotulo("Configurações Conexão Banco de Dados", pagina, "lbl8", 8, 6);
    lbl8->setFont(QFont("Arial", 16, QFont::Bold));
    lbl8->adjustSize();

    lblIp = Rotulo("Ip", pagina, "lblIp", 8, 40);
    edtIp = Edicao(pagina, "edtIp", {8, 56, 200, 21});
    lblPorta = Rotulo("Porta", pagina, "lblPorta", 216, 40);
    edtPorta = Edicao(pagina, "edtPorta", {216, 56, 65, 21});
    lblUsuario = Rotulo("Usuário", pagina, "lblUsuario", 8, 84);
    edtUsuario = Edicao(pagina, "edtUsuario", {8, 100, 200, 21});
    lblSenha = Rotulo("Senha", pagina, "lblSenha", 216, 84);
    edtSenha = Edicao(pagina, "edtSenha", {216, 100, 150, 21});
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setPlaceholderText(QString::fromUtf8("a do arquivo"));
    lblAcesso = Rotulo("", pagina, "lblAcesso", 8, 124);
    lblAcesso->setWordWrap(true);
    lblAcesso->setVisible(false);
    btnConectar = new QPushButton("Conectar", pagina);
    btnConectar->setObjectName("btnConectar");
    btnConectar->setGeometry(296, 54, 105, 25);
    btnCancelar = new QPushButton("Cancelar", pagina);
    btnCancelar->setObjectName("btnCancelar");
    btnCancelar->setGeometry(409, 54, 105, 25);

    lblNomeBanco = Rotulo("Nome Banco", pagina, "lblNomeBanco", 8, 84);
    btnNovoBanco = new QToolButton(pagina);
    btnNovoBanco->setObjectName("btnNovoBanco");
    btnNovoBanco->setText("Novo banco");
    btnNovoBanco->setGeometry(120, 80, 80, 20);
    cbbNomeBanco = new QComboBox(pagina);
    cbbNomeBanco->setObjectName("cbbNomeBanco");
    cbbNomeBanco->setEditable(true); // shows the saved name even when the server does not list it
    cbbNomeBanco->setInsertPolicy(QComboBox::NoInsert);
    cbbNomeBanco->setToolTip("Nome Banco");
    cbbNomeBanco->setGeometry(8, 100, 273, 21);
    btnGravar = new QPushButton("Salvar", pagina);
    btnGravar->setObjectName("btnGravar");
    btnGravar->setGeometry(296, 98, 105, 25);
    for (QWidget* w : std::initializer_list<QWidget*>{lblNomeBanco, cbbNomeBanco, btnNovoBanco, btnGravar})
        w->setVisible(false);
    AjustarAoTexto();

    EncerrarAplicacao = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    };

    connect(btnConectar, &QPushButton::clicked, this, [this] { btnConectarClick(); });
    connect(btnNovoBanco, &QToolButton::clicked, this, [this] { btnNovoBancoClick(); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

Tform_configura_conexao::~Tform_configura_conexao() = default;

void Tform_configura_conexao::AjustarAoTexto() {
    // The places above hold for the fonts they were drawn with; with wider or taller fonts each label and
    // button grows to its text and what stands below or beside it moves on, so nothing is clipped or
    // covered. The dialog grows with them.
    auto crescer = [](QWidget* w, int largura, int altura) {
        const QSize dica = w->sizeHint();
        w->resize(std::max(largura, dica.width()), std::max(altura, dica.height()));
    };
    for (QLabel* l : {lbl8, lblIp, lblPorta, lblUsuario, lblSenha, lblNomeBanco})
        l->adjustSize();

    const int yRotulos = std::max(40, lbl8->geometry().bottom() + 3);
    lblIp->move(8, yRotulos);
    lblPorta->move(216, yRotulos);
    const int yEdicao = std::max(56, yRotulos + std::max(lblIp->height(), lblPorta->height()));
    crescer(edtIp, 200, 21);
    crescer(edtPorta, 65, 21);
    edtIp->move(8, yEdicao);
    lblPorta->move(std::max(216, edtIp->geometry().right() + 9), yRotulos);
    edtPorta->move(lblPorta->x(), yEdicao);
    crescer(btnConectar, 105, 25);
    const int xBotoes = std::max(296, edtPorta->geometry().right() + 16);
    btnConectar->move(xBotoes, yEdicao + (edtIp->height() - btnConectar->height()) / 2);
    crescer(btnCancelar, 105, 25);
    btnCancelar->move(btnConectar->geometry().right() + 9, btnConectar->y());

    // The user and the password, under the server and the port.
    const int yRotulosAcesso = std::max(edtIp->geometry().bottom(), btnConectar->geometry().bottom()) + 5;
    lblUsuario->move(8, yRotulosAcesso);
    crescer(edtUsuario, 200, 21);
    edtUsuario->move(8, yRotulosAcesso + std::max(lblUsuario->height(), lblSenha->height()));
    lblSenha->move(lblPorta->x(), yRotulosAcesso);
    crescer(edtSenha, 150, 21);
    edtSenha->move(lblSenha->x(), edtUsuario->y());

    const int yRotulo2 = edtUsuario->geometry().bottom() + 5;
    lblNomeBanco->move(8, yRotulo2);
    crescer(btnNovoBanco, 80, 20);
    btnNovoBanco->move(std::max(120, lblNomeBanco->geometry().right() + 9),
                       yRotulo2 + (lblNomeBanco->height() - btnNovoBanco->height()) / 2);
    const int yCombo =
        std::max({100, lblNomeBanco->geometry().bottom() + 1, btnNovoBanco->geometry().bottom() + 3});
    crescer(cbbNomeBanco, 273, 21);
    cbbNomeBanco->move(8, yCombo);
    crescer(btnGravar, 105, 25);
    btnGravar->move(xBotoes, yCombo + (cbbNomeBanco->height() - btnGravar->height()) / 2);

    int largura = 419, altura = 128;
    for (QWidget* w : PageControl->widget(0)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == lblAcesso) continue;
        largura = std::max(largura, w->geometry().right() + 1 + 8);
        altura = std::max(altura, w->geometry().bottom() + 1 + 5);
    }
    // The refused login's words, under everything and as wide as the dialog; it grows when they show.
    lblAcesso->setFixedWidth(largura - 16);
    lblAcesso->setFixedHeight(std::max(1, lblAcesso->heightForWidth(largura - 16)));
    lblAcesso->move(8, altura);
    if (!lblAcesso->isHidden()) altura = lblAcesso->geometry().bottom() + 1 + 5;
    PageControl->setGeometry(0, 0, largura, altura);
    setFixedSize(largura, altura);
}

void Tform_configura_conexao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tform_configura_conexao::reject() {
    // Cancelar and Escape close the dialog in every mode, writing nothing: the person who opened it to
    // look, or who cannot reach the server now, must not be held in it.
    QDialog::reject();
}

void Tform_configura_conexao::FormShow() {
    if (ini) {
        edtIp->setText(QString::fromStdString(ini->ReadString(kSecao, "IP", "localhost")));
        edtPorta->setText(QString::fromStdString(ini->ReadString(kSecao, "PORTA", "5432")));
        // The password is never shown: the field stays empty for a new one.
        edtUsuario->setText(QString::fromStdString(ini->ReadString(kSecao, "USUARIO", "postgres")));
    }
    // The constructor set them already: changing the flags of a shown window would hide it.
    if (windowFlags() != Bordas(bConfigurador) && !isVisible()) setWindowFlags(Bordas(bConfigurador));
}

void Tform_configura_conexao::btnConectarClick() {
    Protegido([this] { Conectar(); });
}

std::string Tform_configura_conexao::BancoDoArquivo() const {
    return ini ? ini->ReadString(kSecao, "NOME_BASE", "") : "";
}

UtilsDB::TAcesso Tform_configura_conexao::Acesso() const {
    UtilsDB::TAcesso acesso;
    if (!Texto(edtUsuario).empty()) acesso.usuario = Texto(edtUsuario);
    if (!edtSenha->text().isEmpty()) acesso.senha = edtSenha->text().toStdString();
    return acesso;
}

UtilsDB::TAcesso Tform_configura_conexao::AcessoDoArquivo() const {
    UtilsDB::TAcesso acesso = Acesso();
    // The file shown may be another program's (the installed service's, from the configuration program):
    // the password it keeps is the one its program will log in with.
    if (!acesso.senha && ini && ini->ReadError().empty()) acesso.senha = ini->ReadString(kSecao, "SENHA", "");
    return acesso;
}

void Tform_configura_conexao::MostrarAcessoRecusado() {
    lblAcesso->setText(QString::fromStdString(
        UtilsDB::OndeEstaoUsuarioESenha(ini ? ini->FileName().string() : UtilsDB::CaminhoIniConexao()) + " " +
        ComoCorrigirAcesso()));
    lblAcesso->setVisible(true);
    AjustarAoTexto();
}

void Tform_configura_conexao::MostrarFalha(const std::string& motivo, bool acessoRecusado) {
    std::string texto = "Erro ao conectar no banco de dados: " + motivo;
    if (acessoRecusado) {
        MostrarAcessoRecusado();
        texto += "\n\n" + lblAcesso->text().toStdString();
    }
    ui::ActiveMessageBoxes().Show(Titulo(), texto, ui::Icon::Error);
}

void Tform_configura_conexao::Conectar() {
    bool conectado = false, recusado = false;
    std::string motivo;
    {
        std::unique_ptr<db::Connection> conexao =
            UtilsDB::getConexaoServidor(conectado, motivo, recusado, Texto(edtIp), BancoDoArquivo(),
                                        Texto(edtPorta), AcessoDoArquivo(), kOrigem);
        if (conectado) {
            // The databases that this user may open.
            db::Result r =
                conexao->Query("SELECT datname FROM pg_database WHERE datistemplate = false AND datname != "
                               "'postgres' AND datallowconn AND has_database_privilege(oid, 'CONNECT') "
                               "ORDER BY 1");
            cdsBancos.clear();
            for (r.First(); !r.Eof(); r.Next())
                cdsBancos.push_back(r.Fields(0).AsString());
            cbbNomeBanco->clear();
            for (const std::string& nome : cdsBancos)
                cbbNomeBanco->addItem(QString::fromStdString(nome));
            cbbNomeBanco->setEditText(QString::fromStdString(BancoDoArquivo()));
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lblNomeBanco, cbbNomeBanco, btnGravar, btnNovoBanco})
        w->setVisible(conectado);
    for (QWidget* w : std::initializer_list<QWidget*>{edtIp, edtPorta, edtUsuario, edtSenha, btnConectar})
        w->setEnabled(!conectado);
    if (conectado) lblAcesso->setVisible(false);
    if (!conectado) MostrarFalha(motivo, recusado);
}

void Tform_configura_conexao::btnNovoBancoClick() {
    Protegido([this] {
        ui::MessageBoxes& caixas = ui::ActiveMessageBoxes();
        for (;;) {
            const std::string nome = caixas.Input(Titulo(), "Digite o nome do banco :", "");
            if (nome.empty()) return;
            if (std::find(cdsBancos.begin(), cdsBancos.end(), nome) != cdsBancos.end()) {
                caixas.Show(Titulo(), "O banco " + nome + " já existe, favor inserir outro.", ui::Icon::None);
                continue;
            }
            // The script is looked for before anything is created: without it the new database would stay
            // behind unprepared.
            const std::string script = CaminhoScriptCriaBanco();
            std::error_code ec;
            if (!fs::is_regular_file(script, ec) || access(script.c_str(), X_OK) != 0) {
                const bool existe = fs::exists(script, ec);
                caixas.Show(Titulo(),
                            std::string(kAlgoInesperado) + "\n" + script + ": " +
                                (existe ? "o script não pode ser executado." : "script não encontrado."),
                            ui::Icon::Error);
                return;
            }
            const std::string porta = Texto(edtPorta);
            std::string senha;
            {
                bool conectado = false, recusado = false;
                std::string motivo;
                std::unique_ptr<db::Connection> conexao =
                    UtilsDB::getConexaoServidor(conectado, motivo, recusado, Texto(edtIp), BancoDoArquivo(),
                                                porta, AcessoDoArquivo(), kOrigem);
                senha = conexao->Settings().Password;
                if (!conectado) {
                    MostrarFalha(motivo, recusado);
                    return;
                }
                conexao->Execute("CREATE DATABASE " + conexao->QuoteIdentifier(nome));
            }
            // The password goes in the script's environment, never on its command line, where every user
            // of the machine could read it.
            const TResultadoScript r = ExecutarScript(script, {porta, nome}, senha);
            if (!r.iniciou) {
                caixas.Show(Titulo(), std::string(kAlgoInesperado) + "\n" + script + ": " + r.erro,
                            ui::Icon::Error);
            } else if (r.normal && r.status == 0) {
                Conectar();
                caixas.Show(Titulo(), "Banco de Dados criado com sucesso!", ui::Icon::Information);
            } else {
                std::string texto = "O script " + script +
                                    (r.normal ? " terminou com o status " + std::to_string(r.status) + "."
                                              : " foi interrompido.");
                if (!r.ultimasLinhas.empty()) texto += "\n" + r.ultimasLinhas;
                caixas.Show(Titulo(), texto, ui::Icon::Error);
            }
            return;
        }
    });
}

void Tform_configura_conexao::btnGravarClick() {
    Protegido([this] {
        const std::string ip = Texto(edtIp), porta = Texto(edtPorta);
        const std::string banco = cbbNomeBanco->currentText().toStdString();
        const UtilsDB::TAcesso acesso = Acesso();
        // What is written holds the person's values as they typed them: the server, the port, the database
        // and, in the connection file, the user and the password that just connected. A value with a line
        // break (a pasted password) would write lines of its own; it is refused before anything is tried,
        // with its key.
        std::vector<TIniFile::Value> valores = {
            {kSecao, "IP", ip}, {kSecao, "PORTA", porta}, {kSecao, "NOME_BASE", banco}};
        if (!bConfigurador && acesso.usuario)
            valores.push_back({kSecao, "USUARIO", ValorIni(*acesso.usuario)});
        if (!bConfigurador && acesso.senha) valores.push_back({kSecao, "SENHA", ValorIni(*acesso.senha)});
        for (const TIniFile::Value& v : valores) {
            if (const std::string recusa = TIniFile::RefusedValue(v); !recusa.empty()) {
                const std::string arquivo = bConfigurador ? CaminhoListaConexoes() : ini->FileName().string();
                ui::ActiveMessageBoxes().Show(
                    Titulo(), "Não foi possível gravar " + arquivo + ": " + recusa + "; nada foi gravado.",
                    ui::Icon::Error);
                return;
            }
        }
        {
            bool conectado = false, recusado = false;
            std::string motivo;
            UtilsDB::getConexao(conectado, motivo, recusado, ip, banco, porta, AcessoDoArquivo(), kOrigem);
            if (!conectado) {
                MostrarFalha(motivo, recusado);
                return;
            }
        }
        const std::string linha = "POSTGRES:" + ip + ":" + porta + ":" + banco;
        if (bConfigurador) {
            const fs::path lista = CaminhoListaConexoes();
            std::string conteudo;
            if (fs::exists(lista)) {
                std::ifstream in(lista, std::ios::binary);
                for (std::string l; std::getline(in, l);) {
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    conteudo += l + "\n";
                }
                if (in.bad()) throw EInOutError("Erro ao ler " + lista.string());
            }
            conteudo += linha + "\n";
            // The list holds no password: a settings file, written whole and never through a link.
            std::error_code ec;
            if (!files::CreateFolders(lista.parent_path(), ec) ||
                !files::WriteWhole(lista, conteudo, ec, files::kSettings))
                throw EInOutError("Erro ao gravar " + lista.string() + ": " + files::Cause(ec));
        } else {
            // The connection file holds the database's password: 0600, written whole once. The file's
            // password stays when none was typed.
            ini->WriteStrings(valores);
            ini.reset();
        }
        accept();
        if (!bConfigurador) {
            ui::ActiveMessageBoxes().Show(Titulo(), "O configurador será fechado.\nFavor abrir novamente.",
                                          ui::Icon::Information);
            if (EncerrarAplicacao) EncerrarAplicacao();
        }
    });
}

void MostrarFormConfigConexao(QWidget* AOwner, const std::string& vCaminhoIni, bool bModoConfigurador) {
    Tform_configura_conexao form(AOwner, vCaminhoIni, bModoConfigurador);
    form.exec();
}

void RegistrarFormConfigConexao() {
    RegistrarFormularioConexao(
        [](const std::string& caminhoIni) { MostrarFormConfigConexao(nullptr, caminhoIni, false); });
}
