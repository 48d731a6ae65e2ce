#include "foundation/forms/uform_config_conexao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const char* const kSecao = "BANCO DE DADOS";
const char* const kOrigem = "getConexao2";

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

} // namespace

std::string CaminhoListaConexoes() {
    return paths::StationPath("Conf/ConexoesBanco.txt").string();
}

std::string CaminhoScriptCriaBanco() {
    return paths::StationPath("instala/criabanco.sh").string();
}

Tform_configura_conexao::Tform_configura_conexao(QWidget* AOwner, const std::string& vCaminhoIni,
                                                 bool bModoConfigurador)
    : QDialog(AOwner), ini(std::make_unique<TIniFile>(vCaminhoIni)), bConfigurador(bModoConfigurador) {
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
    edtIp = new QLineEdit(pagina);
    edtIp->setObjectName("edtIp");
    edtIp->setGeometry(8, 56, 200, 21);
    lblPorta = Rotulo("Porta", pagina, "lblPorta", 216, 40);
    edtPorta = new QLineEdit(pagina);
    edtPorta->setObjectName("edtPorta");
    edtPorta->setGeometry(216, 56, 65, 21);
    btnConectar = new QPushButton("Conectar", pagina);
    btnConectar->setObjectName("btnConectar");
    btnConectar->setGeometry(296, 54, 105, 25);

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

    EncerrarAplicacao = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    };

    connect(btnConectar, &QPushButton::clicked, this, [this] { btnConectarClick(); });
    connect(btnNovoBanco, &QToolButton::clicked, this, [this] { btnNovoBancoClick(); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
}

Tform_configura_conexao::~Tform_configura_conexao() = default;

void Tform_configura_conexao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tform_configura_conexao::reject() {
    if (bConfigurador) QDialog::reject();
}

void Tform_configura_conexao::FormShow() {
    if (ini) {
        edtIp->setText(QString::fromStdString(ini->ReadString(kSecao, "IP", "localhost")));
        edtPorta->setText(QString::fromStdString(ini->ReadString(kSecao, "PORTA", "5432")));
    }
    // The constructor set them already: changing the flags of a shown window would hide it.
    if (windowFlags() != Bordas(bConfigurador) && !isVisible()) setWindowFlags(Bordas(bConfigurador));
}

void Tform_configura_conexao::btnConectarClick() {
    Protegido([this] { Conectar(); });
}

void Tform_configura_conexao::Conectar() {
    bool conectado = false;
    {
        std::unique_ptr<db::Connection> conexao =
            UtilsDB::getConexao(conectado, Texto(edtIp), "", Texto(edtPorta), kOrigem);
        if (conectado) {
            db::Result r =
                conexao->Query("SELECT datname         FROM pg_database where datistemplate = false  "
                               " and datname != 'postgres' order by 1");
            cdsBancos.clear();
            for (r.First(); !r.Eof(); r.Next())
                cdsBancos.push_back(r.Fields(0).AsString());
            cbbNomeBanco->clear();
            for (const std::string& nome : cdsBancos)
                cbbNomeBanco->addItem(QString::fromStdString(nome));
            cbbNomeBanco->setEditText(
                QString::fromStdString(ini ? ini->ReadString(kSecao, "NOME_BASE", "") : ""));
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lblNomeBanco, cbbNomeBanco, btnGravar, btnNovoBanco})
        w->setVisible(conectado);
    for (QWidget* w : std::initializer_list<QWidget*>{edtIp, edtPorta, btnConectar})
        w->setEnabled(!conectado);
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
            const std::string porta = Texto(edtPorta);
            std::string senha;
            {
                bool conectado = false;
                std::unique_ptr<db::Connection> conexao =
                    UtilsDB::getConexao(conectado, Texto(edtIp), "", porta, kOrigem);
                senha = conexao->Settings().Password;
                if (conectado) conexao->Execute("CREATE DATABASE " + conexao->QuoteIdentifier(nome));
            }
            // Started, not waited for. The password goes in the script's environment, never on its command
            // line, where every user of the machine could read it.
            if (process::StartDetached({CaminhoScriptCriaBanco(), porta, nome}, {"PGPASSWORD=" + senha})) {
                Conectar();
                caixas.Show(Titulo(), "Banco de Dados criado com sucesso!", ui::Icon::Information);
            } else {
                caixas.Show(Titulo(),
                            "Ocorreu algo inesperado. Favor verificar os arquivos para configuração.",
                            ui::Icon::Error);
            }
            return;
        }
    });
}

void Tform_configura_conexao::btnGravarClick() {
    Protegido([this] {
        const std::string ip = Texto(edtIp), porta = Texto(edtPorta);
        const std::string banco = cbbNomeBanco->currentText().toStdString();
        {
            bool conectado = false;
            UtilsDB::getConexao(conectado, ip, banco, porta, kOrigem);
            if (!conectado) return;
        }
        const std::string linha = "POSTGRES:" + ip + ":" + porta + ":" + banco;
        if (bConfigurador) {
            const fs::path lista = CaminhoListaConexoes();
            std::vector<std::string> linhas;
            if (fs::exists(lista)) {
                std::ifstream in(lista, std::ios::binary);
                for (std::string l; std::getline(in, l);) {
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    linhas.push_back(l);
                }
                if (in.bad()) throw EInOutError("Erro ao ler " + lista.string());
            } else {
                fs::create_directories(lista.parent_path());
            }
            linhas.push_back(linha);
            std::ofstream out(lista, std::ios::binary | std::ios::trunc);
            for (const std::string& l : linhas)
                out << l << "\n";
            if (!out) throw EInOutError("Erro ao gravar " + lista.string());
        } else {
            const fs::path caminho = ini->FileName();
            if (!fs::exists(caminho)) {
                fs::create_directories(paths::StationRoot() / "Conf");
                if (caminho.has_parent_path()) fs::create_directories(caminho.parent_path());
                std::ofstream criar(caminho, std::ios::binary);
                if (!criar) throw EInOutError("Erro ao criar " + caminho.string());
            }
            ini->WriteString(kSecao, "IP", ip);
            ini->WriteString(kSecao, "PORTA", porta);
            ini->WriteString(kSecao, "NOME_BASE", banco);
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
