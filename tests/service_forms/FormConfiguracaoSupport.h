#pragma once
// The configuration form against a fake service manager that records every systemctl argument vector and
// program start, and answers the state queries from a script.
#include "foundation/ucUtilsDB.h"
#include "service/forms/ucGerenciadorServico.h"
#include "service/forms/uform_configuracao_cofre.h"
#include "tests/foundation_forms/FormsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStatusBar>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Argv = std::vector<std::string>;

class GerenciadorFalso : public TGerenciadorServico {
public:
    bool direitos = true;
    bool instalado = false;
    // Answers of "is-active", in order; the last one repeats.
    std::deque<std::string> estados = {"inactive"};
    // Answers of the question for the unit's present run (state, restarts, time it became active), in
    // order; the last one repeats. By default a unit that stays active.
    std::deque<std::string> rodadas = {Rodada("active", 0, 1000)};
    static std::string Rodada(const std::string& estado, int reinicios, long long desde) {
        return "ActiveState=" + estado + "\nNRestarts=" + std::to_string(reinicios) +
               "\nActiveEnterTimestampMonotonic=" + std::to_string(desde) + "\n";
    }
    int rcStart = 0, rcStop = 0;
    std::vector<Argv> chamadas;   // systemctl argument vectors
    std::vector<Argv> executados; // programs run
    // What the install or uninstall program does, as the fake's effect; its exit code and what it wrote.
    std::function<void(const Argv&)> aoExecutar;
    int rcExecutar = 0;
    std::string saidaExecutar;

    std::string causa; // why it may not manage services, beside the missing rights
    bool AbrirGerenciador(std::string& psCausa) override {
        psCausa = direitos ? "" : causa;
        return direitos;
    }
    int Systemctl(const Argv& args, std::string& saida, std::string& erros) override {
        chamadas.push_back(args);
        saida.clear();
        erros.clear();
        if (args.at(0) == "show" && args.at(1) == "--property=LoadState") {
            saida = instalado ? "loaded\n" : "not-found\n";
            return 0;
        }
        if (args.at(0) == "show" && args.at(1) == "--property=ActiveState") {
            saida = rodadas.front();
            if (rodadas.size() > 1) rodadas.pop_front();
            return 0;
        }
        if (args.at(0) == "show") {
            saida = "Result=exit-code\nExecMainStatus=1\n";
            return 0;
        }
        if ((args.at(0) == "start" && rcStart != 0) || (args.at(0) == "stop" && rcStop != 0))
            erros = "Failed to " + args.at(0) + " VivovodEzeve.service: Access denied\n";
        if (args.at(0) == "is-active") {
            saida = estados.front() + "\n";
            if (estados.size() > 1) estados.pop_front();
            return saida == "active\n" ? 0 : 3;
        }
        if (args.at(0) == "start") return rcStart;
        if (args.at(0) == "stop") return rcStop;
        return 1;
    }
    int Executar(const Argv& argv, std::string& saida) override {
        executados.push_back(argv);
        if (aoExecutar) aoExecutar(argv);
        saida = saidaExecutar;
        return rcExecutar;
    }
    int Contar(const std::string& comando) const {
        int n = 0;
        for (const Argv& a : chamadas)
            n += a.at(0) == comando;
        return n;
    }
};

// A station root whose connection file points at a closed port (the form's database work fails fast), the
// recorded boxes and connection-form requests, and the form built on the fake.
struct FormConfiguracaoTest : ::testing::Test {
    static void SetUpTestSuite() { formstest::GarantirAplicacao(); }

    testsupport::TempStationRoot root;
    formstest::CaixasDoTeste caixas;
    std::filesystem::path unidades = testsupport::MakeTempDir("unidades");
    GerenciadorFalso* falso = nullptr;
    std::unique_ptr<Tform_configuracao_cofre> f;
    std::vector<std::string> esperas; // the status text at each wait
    int encerrou = 0;
    std::vector<std::string> formsConexao;

    void SetUp() override {
        setenv("TAVERNEL_SYSTEMD_DIR", unidades.c_str(), 1);
        EscreverIni(std::to_string(testsupport::UnusedLocalPort()), "posto");
        RegistrarFormularioConexao([this](const std::string& c) { formsConexao.push_back(c); });
    }
    void TearDown() override {
        f.reset();
        RegistrarFormularioConexao(nullptr);
        unsetenv("TAVERNEL_SYSTEMD_DIR");
        std::error_code ec;
        std::filesystem::remove_all(unidades, ec);
    }
    void EscreverIni(const std::string& porta, const std::string& base) {
        root.WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                                  "\nPORTA=" + porta + "\nNOME_BASE=" + base +
                                                  "\nUSUARIO=" + testsupport::PgUser() + "\n");
    }
    // The fake set up by the caller, then the form shown.
    void Mostrar(const std::function<void(GerenciadorFalso&)>& preparo = {}) {
        auto g = std::make_unique<GerenciadorFalso>();
        falso = g.get();
        if (preparo) preparo(*g);
        f = std::make_unique<Tform_configuracao_cofre>(std::move(g));
        f->Esperar = [this](int ms) {
            EXPECT_EQ(ms, 1000);
            esperas.push_back(f->Status());
        };
        f->EncerrarAplicacao = [this] { ++encerrou; };
        f->show();
    }
    // "I" Instalar, "D" Desinstalar, "S" Iniciar, "P" Parar, "C" Configura Conexão, "L" Simular Leitura.
    std::string Habilitados() const {
        std::string s;
        const std::pair<char, QPushButton*> botoes[] = {{'I', f->btnInstalar}, {'D', f->btnDesinstalar},
                                                        {'S', f->btnStart},    {'P', f->btnStop},
                                                        {'C', f->btnConexao},  {'L', f->btnProcessoLeitura}};
        for (const auto& [letra, b] : botoes)
            if (b->isEnabled()) s += letra;
        return s;
    }
};

inline const Argv kConsultaCarga = {"show", "--property=LoadState", "--value", "VivovodEzeve.service"};
inline const Argv kConsultaEstado = {"is-active", "VivovodEzeve.service"};
inline const Argv kConsultaResultado = {"show", "--property=Result", "--property=ExecMainStatus",
                                        "VivovodEzeve.service"};
inline const Argv kConsultaRodada = {"show", "--property=ActiveState", "--property=NRestarts",
                                     "--property=ActiveEnterTimestampMonotonic", "VivovodEzeve.service"};
