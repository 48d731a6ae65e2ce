/*
 * Drives the service configuration form through its buttons, its F3 action and its log timer
 * handler, while a fake service manager answers in place of systemd. Mostrar takes a callback that
 * prepares the fake's answers before the form is shown; a test then acts on the form and compares
 * its status text and enabled buttons with the commands, waits and message boxes recorded
 * meanwhile. The fake's record of calls starts afresh with Mostrar, but the recorded waits and
 * boxes stay in the fixture, so table-driven tests clear them between rows. Answers meant for a
 * click must replace the opening's answers after Mostrar and before that click.
 */
#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "platform/paths.h"
#include "tests/service_forms/FormConfiguracaoSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <chrono>
#include <fstream>

namespace fs = std::filesystem;
using formstest::Caixa;

namespace {

// The opening asks in steps and stops when the next answer would not matter: first whether the
// unit is loaded, then its state, then, for an active unit, its current run. The exact call counts
// hold this order. An empty state answer leaves the service installed and not started, with no
// status text.
TEST_F(FormConfiguracaoTest, ShowingReadsTheServiceStateAndEnablesTheButtonsOfIt) {
    struct Caso {
        const char* nome;
        bool instalado;
        const char* estado;
        const char* habilitados;
        const char* status;
    };
    const Caso casos[] = {
        {"not installed", false, "inactive", "ICL", ""},
        {"installed, stopped", true, "inactive", "DSCL", "Serviço Parado"},
        {"installed, failed", true, "failed", "DSCL", "Serviço Parado"},
        {"installed, running", true, "active", "PL", "Serviço em Execução"},
        {"installed, state unreadable", true, "", "DSCL", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The waits outlive one row, and the last check of the loop needs the list empty for this
        // row alone.
        esperas.clear();
        Mostrar([&](GerenciadorFalso& g) {
            g.instalado = c.instalado;
            g.estados = {c.estado};
        });
        EXPECT_EQ(Habilitados(), c.habilitados);
        EXPECT_EQ(f->Status(), c.status);
        EXPECT_EQ(f->lblVersao->text().toStdString(), "25.06.5.1");
        EXPECT_TRUE(f->cxCbxAtualizarLog->isChecked());
        EXPECT_TRUE(f->tmrLog->isActive());
        // Stops the test before the indexing below, which would be undefined on an empty list.
        ASSERT_FALSE(falso->chamadas.empty());
        EXPECT_EQ(falso->chamadas[0], kConsultaCarga);
        if (c.instalado) {
            // A running unit is asked whether systemd has been restarting it.
            const bool ativo = std::string(c.estado) == "active";
            ASSERT_EQ(falso->chamadas.size(), ativo ? 3u : 2u);
            EXPECT_EQ(falso->chamadas[1], kConsultaEstado);
            if (ativo) EXPECT_EQ(falso->chamadas[2], kConsultaRodada);
        } else {
            // A service that is not installed gets the load question and no other: its state is
            // not asked, whatever the fake would answer.
            EXPECT_EQ(falso->chamadas.size(), 1u);
        }
        EXPECT_TRUE(caixas->mostradas.empty());
        EXPECT_EQ(encerrou, 0);
        // Not even the running row waits: one look at its run is enough to accept it as steady.
        EXPECT_TRUE(esperas.empty());
    }
}

// With the fonts the machine has, every heading, label, button and check box shows its whole text.
TEST_F(FormConfiguracaoTest, EveryTextShowsWhole) {
    Mostrar();
    // Comparing with an empty list, instead of asking for emptiness, makes a failure print the
    // texts that are cut off.
    EXPECT_EQ(formstest::TextosEncobertos(f.get()), std::vector<std::string>{});
}

// A failed connection must not stop the opening: the connection form is requested, the structure
// update logs its error, and the service state is still read and shown afterwards.
TEST_F(FormConfiguracaoTest, AnUnreachableDatabaseOpensTheConnectionFormAndTheStateStillShows) {
    Mostrar([](GerenciadorFalso& g) {
        g.instalado = true;
        g.estados = {"active"};
    });
    // Equality with a one-element list checks both the path handed over and that the connection
    // form was requested a single time.
    EXPECT_EQ(formsConexao, std::vector<std::string>{(root.Path() / "Conf" / "PDVService.ini").string()});
    // The connection object exists even though it could not connect; the assertion protects the
    // dereference that follows.
    ASSERT_TRUE(f->FConexao);
    EXPECT_FALSE(f->FConexao->Connected());
    EXPECT_EQ(f->Status(), "Serviço em Execução");
    const auto erros = testsupport::StartingWith(testsupport::LogMessages(root.Path()),
                                                 "ERRO->UtilsDB.AcertaBanco - ERRO - ");
    EXPECT_EQ(erros.size(), 1u) << "the structure update fails on the unopened connection and says so";
}

// Without rights the form tells the user and requests the program's end, but the request is just
// counted here, so the form lives on and its buttons can still be examined.
TEST_F(FormConfiguracaoTest, WithoutTheRightsToManageServicesTheProgramIsToldToEnd) {
    Mostrar([](GerenciadorFalso& g) {
        g.direitos = false;
        // The service is declared installed on purpose: the buttons still come out as for a
        // missing service, which shows that this answer was not consulted.
        g.instalado = true;
    });
    ASSERT_EQ(caixas->mostradas.size(), 1u);
    const Caixa& c = caixas->mostradas[0];
    EXPECT_EQ(c.icone, ui::Icon::Error);
    const std::string ultima = "\nFavor executar como Administrador";
    // Without this guard a shorter text would make the unsigned subtraction below wrap round, and
    // substr would throw instead of giving a readable failure.
    ASSERT_GE(c.texto.size(), ultima.size());
    EXPECT_EQ(c.texto.substr(c.texto.size() - ultima.size()), ultima);
    EXPECT_EQ(encerrou, 1);
    // The service cannot be opened without the manager: it reads as not installed.
    EXPECT_TRUE(falso->chamadas.empty());
    EXPECT_EQ(Habilitados(), "ICL");
}

// No file is written at the executable's path here, unlike in the install tests below, so both
// buttons must stop at the presence check, before any command is run or the manager is asked.
TEST_F(FormConfiguracaoTest, InstallAndUninstallNeedTheExecutableAtItsPlace) {
    const std::string exe = (root.Path() / "Services" / "Tavernel" / "Tavernel").string();
    EXPECT_EQ(Tform_configuracao_cofre::CaminhoExecutavel(), exe);
    struct Caso {
        const char* nome;
        bool instalado;
        // A pointer to member lets the table name a button before the form exists; it is applied
        // to the current form after Mostrar.
        QPushButton* Tform_configuracao_cofre::*botao;
        const char* habilitados;
    };
    const Caso casos[] = {{"install", false, &Tform_configuracao_cofre::btnInstalar, "ICL"},
                          {"uninstall", true, &Tform_configuracao_cofre::btnDesinstalar, "DSCL"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->mostradas.clear();
        Mostrar([&](GerenciadorFalso& g) { g.instalado = c.instalado; });
        // Counted after the opening's own questions, so that equality after the click means the
        // click asked the manager nothing.
        const size_t consultas = falso->chamadas.size();
        ((*f).*(c.botao))->click();
        ASSERT_EQ(caixas->mostradas.size(), 1u);
        EXPECT_EQ(caixas->mostradas[0],
                  (Caixa{NomeExecutavel(), "Executavel não esta no caminho/nome padrão.\n" + exe,
                         ui::Icon::Information}));
        EXPECT_TRUE(falso->executados.empty());
        EXPECT_EQ(falso->chamadas.size(), consultas);
        EXPECT_TRUE(esperas.empty());
        EXPECT_EQ(Habilitados(), c.habilitados);
    }
}

// Installation goes in a fixed order: run the executable, read the service back, then add the
// recovery settings to the unit. The last step needs the unit file the executable leaves, so it
// cannot come earlier.
TEST_F(FormConfiguracaoTest, InstallRunsTheInstalledExecutableThenReadsTheServiceAndSetsItsRecovery) {
    // The presence check needs a file here; the command itself goes to the fake, which records it.
    root.WriteFile("Services/Tavernel/Tavernel", "#!/bin/sh\n");
    const std::string exe = Tform_configuracao_cofre::CaminhoExecutavel();
    const fs::path unidade = unidades / "VivovodEzeve.service";
    // The hook runs at the clicks, after this callback has returned. It holds the fake by
    // reference so that its change to the installed flag reaches the object the form questions,
    // while the unit's path is copied.
    Mostrar([&](GerenciadorFalso& g) {
        // What the executable's own installation leaves behind.
        g.aoExecutar = [&g, unidade](const Argv& argv) {
            // The switch decides the outcome: /INSTALL marks the service installed and writes a
            // unit, /UNINSTALL marks it removed and leaves the file alone.
            g.instalado = argv.at(1) == "/INSTALL";
            if (g.instalado)
                std::ofstream(unidade) << "[Unit]\nDescription=Tavernel\n\n[Service]\nExecStart=/x\n";
        };
    });
    ASSERT_EQ(Habilitados(), "ICL");
    // Drops the opening's questions, so that the comparison below sees those made after the
    // installation and no others.
    falso->chamadas.clear();

    f->btnInstalar->click();
    EXPECT_EQ(falso->executados, (std::vector<Argv>{{exe, "/INSTALL"}}));
    EXPECT_TRUE(esperas.empty()) << "the program's end is waited for, not a fixed second";
    // The unit is found stopped, so the question about its current run does not follow.
    EXPECT_EQ(falso->chamadas, (std::vector<Argv>{kConsultaCarga, kConsultaEstado}));
    EXPECT_EQ(Habilitados(), "DSCL");
    EXPECT_EQ(f->Status(), "Serviço Parado");
    // The unit written by the hook has none of these three lines, so finding them proves that the
    // form added them. Together they make systemd restart the service after half a second, without
    // its usual limit on frequent starts.
    const std::string texto = testsupport::ReadFile(unidade);
    for (const char* linha : {"Restart=always", "RestartSec=500ms", "StartLimitIntervalSec=0"})
        EXPECT_NE(texto.find(linha), std::string::npos) << linha;
    EXPECT_TRUE(caixas->mostradas.empty());

    falso->chamadas.clear();
    f->btnDesinstalar->click();
    EXPECT_EQ(falso->executados.back(), (Argv{exe, "/UNINSTALL"}));
    EXPECT_TRUE(esperas.empty());
    EXPECT_TRUE(caixas->mostradas.empty());
    EXPECT_TRUE(falso->chamadas.empty()) << "uninstalling reads nothing back";
    // The flag is cleared on the strength of the uninstaller's success, since the service is not
    // queried again.
    EXPECT_FALSE(f->FservicoInstalado);
    EXPECT_EQ(Habilitados(), "ICL");
}

// With no hook set, the run succeeds but leaves no unit file, so the recovery step has nothing to
// edit. The fake still reports the service as not installed, and the buttons stay as they were.
TEST_F(FormConfiguracaoTest, RecoveryThatCannotBeSetIsToldAndTheFormGoesOn) {
    root.WriteFile("Services/Tavernel/Tavernel", "#!/bin/sh\n");
    Mostrar(); // the installation has not written the unit yet
    f->btnInstalar->click();
    ASSERT_EQ(caixas->mostradas.size(), 1u);
    EXPECT_EQ(caixas->mostradas[0].icone, ui::Icon::Error);
    EXPECT_EQ(caixas->mostradas[0].texto,
              "Não foi possivel colocar as configurações de Recuperação.\nFavor fazer manualmente.\n" +
                  (unidades / "VivovodEzeve.service").string() + ": arquivo não encontrado");
    EXPECT_EQ(Habilitados(), "ICL");
}

// The installed program failed: its own words (the unit it could not write and why, systemctl's refusal)
// are in the box, with its status; the recovery step, which would only fail again, is not run.
TEST_F(FormConfiguracaoTest, AFailedInstallOrUninstallShowsWhatTheProgramSaid) {
    root.WriteFile("Services/Tavernel/Tavernel", "#!/bin/sh\n");
    const std::string exe = Tform_configuracao_cofre::CaminhoExecutavel();
    struct Caso {
        const char* nome;
        bool instalado;
        QPushButton* Tform_configuracao_cofre::*botao;
        const char* chave;
        // A positive value is the exit status and appears in the box, with the output on the next
        // line. With -1 the program did not start: the status is left out and the reason follows a
        // colon on the same line.
        int rc;
        std::string saida, esperado;
    };
    const std::string semUnidade = "Não foi possível instalar o serviço VivovodEzeve: "
                                   "/etc/systemd/system/VivovodEzeve.service: Permission denied";
    // The output is trimmed before it is shown: the first row's text has a line break at both
    // ends, and the expected box keeps just the one that separates it from the heading.
    const Caso casos[] = {
        {"install", false, &Tform_configuracao_cofre::btnInstalar, "/INSTALL", 1, "\n" + semUnidade + "\n",
         "Não foi possível executar " + exe + " /INSTALL (status 1)\n" + semUnidade},
        {"uninstall", true, &Tform_configuracao_cofre::btnDesinstalar, "/UNINSTALL", 1,
         "Não foi possível remover o serviço VivovodEzeve (systemctl disable VivovodEzeve.service terminou "
         "com o status 1: Access denied)\n",
         "Não foi possível executar " + exe +
             " /UNINSTALL (status 1)\nNão foi possível remover o serviço VivovodEzeve (systemctl disable "
             "VivovodEzeve.service terminou com o status 1: Access denied)"},
        {"not started", false, &Tform_configuracao_cofre::btnInstalar, "/INSTALL", -1,
         exe + ": Permission denied",
         "Não foi possível executar " + exe + " /INSTALL: " + exe + ": Permission denied"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas->mostradas.clear();
        Mostrar([&](GerenciadorFalso& g) {
            g.instalado = c.instalado;
            g.rcExecutar = c.rc;
            g.saidaExecutar = c.saida;
        });
        ((*f).*(c.botao))->click();
        EXPECT_EQ(falso->executados, (std::vector<Argv>{{exe, c.chave}}));
        // One box is the whole list: had the recovery step run after the failure, its own error
        // box would be here too.
        EXPECT_EQ(caixas->mostradas,
                  (std::vector<formstest::Caixa>{{NomeExecutavel(), c.esperado, ui::Icon::Error}}));
    }
}

// The request returns at once, so the form follows the state itself, with one recorded wait for
// each is-active answer. A refused request skips this: no waits, no state questions, and the
// buttons stay as before the click.
TEST_F(FormConfiguracaoTest, StartAndStopFollowThePendingStateOnePointASecond) {
    struct Caso {
        const char* nome;
        bool rodando;                    // state at show
        bool parar;                      // the button pressed
        int rc;                          // systemctl's answer to the request
        std::deque<std::string> estados; // is-active's answers after the request
        std::vector<std::string> esperas;
        const char* status;
        bool startado;
        const char* habilitados;
    };
    // In the first row, three answers give three waits, and the three seconds of steady running
    // add three more, so the dots grow from none to five. The plain stop row has four answers and
    // four waits, since a stopped unit needs no further watch.
    const Caso casos[] = {
        {"start",
         false,
         false,
         0,
         {"activating", "activating", "active"},
         // Then three seconds active without a restart.
         {"Iniciando serviço ", "Iniciando serviço .", "Iniciando serviço ..", "Iniciando serviço ...",
          "Iniciando serviço ....", "Iniciando serviço ....."},
         "Serviço em Execução",
         true,
         "PL"},
        {"start refused",
         false,
         false,
         5,
         {"inactive"},
         {},
         "Falha ao iniciar serviço - Failed to start VivovodEzeve.service: Access denied",
         false,
         "DSCL"},
        {"start ending failed",
         false,
         false,
         0,
         {"activating", "failed"},
         {"Iniciando serviço ", "Iniciando serviço ."},
         "Falha ao iniciar serviço - estado failed, resultado exit-code, status 1; journalctl -u "
         "VivovodEzeve.service",
         false,
         "DSCL"},
        {"stop",
         true,
         true,
         0,
         {"deactivating", "deactivating", "deactivating", "inactive"},
         {"Parando serviço ", "Parando serviço .", "Parando serviço ..", "Parando serviço ..."},
         "Serviço Parado",
         false,
         "DSCL"},
        {"stop refused",
         true,
         true,
         1,
         {"active"},
         {},
         "Falha ao parar serviço - Failed to stop VivovodEzeve.service: Access denied",
         true,
         "PL"},
        {"stop ending running",
         true,
         true,
         0,
         {"deactivating", "active"},
         {"Parando serviço ", "Parando serviço ."},
         "Erro ao parar serviço - estado active, resultado exit-code, status 1; journalctl -u "
         "VivovodEzeve.service",
         true,
         "PL"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        esperas.clear();
        Mostrar([&](GerenciadorFalso& g) {
            g.instalado = true;
            g.estados = {c.rodando ? "active" : "inactive"};
        });
        falso->chamadas.clear();
        // Replaced after the opening, which used its own answer, so that the first state question
        // after the request meets the first entry here.
        falso->estados = c.estados;
        // Both codes are set because a row presses one of the two buttons, and the other code is
        // not used.
        falso->rcStart = falso->rcStop = c.rc;
        (c.parar ? f->btnStop : f->btnStart)->click();

        // With --no-block systemctl queues the job and returns without waiting for its end, which
        // is why a zero code does not yet mean that the service started or stopped.
        const Argv pedido = {c.parar ? "stop" : "start", "--no-block", "VivovodEzeve.service"};
        ASSERT_FALSE(falso->chamadas.empty());
        EXPECT_EQ(falso->chamadas[0], pedido);
        // A state other than the one asked for is followed by the question for systemd's result.
        const bool falhou = c.rc == 0 && c.startado == c.parar;
        // A unit found active after a start is then watched for a few seconds.
        const size_t rodadas = !c.parar && c.startado ? 1 + Tform_configuracao_cofre::kSegundosEstavel : 0;
        // The index test below counts the run questions back from the end. In the first row there
        // are eight calls: the request, three state questions at 1 to 3, and four run questions
        // from 4 on, since 4 + 4 reaches 8. In "start ending failed" there are four, and the last,
        // at 3, asks for the result.
        ASSERT_GE(falso->chamadas.size(), 1 + rodadas);
        for (size_t i = 1; i < falso->chamadas.size(); ++i)
            EXPECT_EQ(falso->chamadas[i], falhou && i + 1 == falso->chamadas.size() ? kConsultaResultado
                                          : i + rodadas >= falso->chamadas.size()   ? kConsultaRodada
                                                                                    : kConsultaEstado)
                << i;
        // Equality also shows that the polling ends at the first settled state: one question more
        // or less would break it.
        EXPECT_EQ(falso->Contar("is-active"), c.rc == 0 ? static_cast<int>(c.estados.size()) : 0);
        EXPECT_EQ(esperas, c.esperas);
        EXPECT_EQ(f->Status(), c.status);
        EXPECT_EQ(f->FservicoStartado, c.startado);
        EXPECT_EQ(Habilitados(), c.habilitados);
    }
}

// A unit that fails and is restarted every 500 ms is active for a moment at each restart: the start button
// shows it running only once it stayed active for a few seconds without a restart.
TEST_F(FormConfiguracaoTest, AServiceThatKeepsRestartingIsNotShownAsRunning) {
    using G = GerenciadorFalso;
    std::deque<std::string> sempreReiniciada; // active at every look, a new run each time
    // Entry i carries the numbers i and 1000 + 500 * i, so entry 2 has 2 and 2000. Both change
    // from one look to the next, which is what tells a new run from the same one still active.
    for (int i = 0; i < 40; ++i)
        sempreReiniciada.push_back(G::Rodada("active", i, 1000 + 500 * i));
    struct Caso {
        const char* nome;
        std::deque<std::string> rodadas;
        const char* status; // its start; nullptr: running
    } casos[] = {
        {"active, activating, active again",
         {G::Rodada("active", 3, 100), G::Rodada("activating", 4, 100), G::Rodada("active", 4, 700),
          G::Rodada("activating", 5, 700)},
         "Falha ao iniciar serviço - o serviço não fica em execução: reinicia sem parar ("},
        {"active at every look", sempreReiniciada,
         "Falha ao iniciar serviço - o serviço não fica em execução: reinicia sem parar ("},
        {"one restart, then steady",
         {G::Rodada("active", 0, 100), G::Rodada("activating", 1, 100), G::Rodada("active", 1, 900)},
         nullptr},
        {"ends failed",
         {G::Rodada("active", 0, 100), G::Rodada("failed", 0, 100)},
         "Falha ao iniciar serviço - estado failed, resultado exit-code"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Mostrar([](GerenciadorFalso& g) { g.instalado = true; });
        // These two answers take the start request through to active, after which the run answers
        // decide. They also account for the 2 in the limit on waits below.
        falso->estados = {"activating", "active"};
        // Set after the opening, so that the first run answer is still there for the click.
        falso->rodadas = c.rodadas;
        esperas.clear();
        f->btnStart->click();
        // The row with a single restart ends here: a new run during the watch is tolerated as long
        // as it then stays up.
        if (!c.status) {
            EXPECT_EQ(f->Status(), "Serviço em Execução");
            continue;
        }
        EXPECT_TRUE(f->Status().starts_with(c.status)) << f->Status();
        // The search is case-sensitive: the failure text itself says "em execução" with a small
        // letter, and just the running status has the capital.
        EXPECT_EQ(f->Status().find("em Execução"), std::string::npos);
        // A unit that restarts at every look must not hold the form for good: the watch has an
        // upper bound, counted on top of the two waits for the state.
        EXPECT_LE(esperas.size(), 2u + Tform_configuracao_cofre::kSegundosMaximoEstavel);
        // Converted to a string because == between two character pointers would compare addresses.
        // The failed unit is left out since it has ended and there are no restarts to stop.
        if (std::string(c.nome) != "ends failed") {
            // Where to look, and Parar to end the restarts.
            EXPECT_NE(f->Status().find("log: " + (root.Path() / "LOG" / "Tavernel").string() +
                                       " e journalctl -u VivovodEzeve"),
                      std::string::npos)
                << f->Status();
            EXPECT_EQ(Habilitados(), "PL");
        }
    }
}

// The form's opening and F3 read the state once: a unit that systemd keeps restarting is then active for a
// moment, or starting again, and is told as the start button tells it; a unit restarted once long ago and
// steady since is running, without a wait.
TEST_F(FormConfiguracaoTest, OpeningAndF3TellAServiceThatKeepsRestarting) {
    using G = GerenciadorFalso;
    // Run times are microseconds of the steady clock, counted from the present, because the form
    // must tell a run that has just begun from an old one. The last row's run began 3,600,000,000
    // microseconds, one hour, ago.
    const long long agora = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    std::deque<std::string> reiniciando; // a new run at every look, each just begun
    // The entries alternate between active and activating: the first is active with 7 and the
    // present time, the second activating with 8 and half a second later.
    for (int i = 0; i < 40; ++i)
        reiniciando.push_back(G::Rodada(i % 2 ? "activating" : "active", 7 + i, agora + 500000LL * i));
    struct Caso {
        const char* nome;
        const char* estado; // is-active's
        std::deque<std::string> rodadas;
        bool f3;            // read by F3 after an opening that found it stopped
        const char* status; // its start
        const char* habilitados;
        bool esperou;
    } casos[] = {
        {"active for a moment", "active", reiniciando, false,
         "Serviço com falha - o serviço não fica em execução: reinicia sem parar (", "PL", true},
        {"starting again", "activating", reiniciando, false,
         "Serviço com falha - o serviço não fica em execução: reinicia sem parar (", "PL", true},
        {"by F3", "active", reiniciando, true,
         "Serviço com falha - o serviço não fica em execução: reinicia sem parar (", "PL", true},
        {"restarted long ago, steady since",
         "active",
         {G::Rodada("active", 2, agora - 3600000000LL)},
         false,
         "Serviço em Execução",
         "PL",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Mostrar([&](GerenciadorFalso& g) {
            g.instalado = true;
            // For the F3 row the opening finds the unit stopped, and a stopped unit is not asked
            // about its run, so the run answers are all left for F3.
            g.estados = {c.f3 ? "inactive" : c.estado};
            g.rodadas = c.rodadas;
        });
        if (c.f3) {
            ASSERT_EQ(f->Status(), "Serviço Parado");
            falso->estados = {c.estado};
            f->actConfigurarServico->trigger();
        }
        EXPECT_TRUE(f->Status().starts_with(c.status)) << f->Status();
        EXPECT_EQ(Habilitados(), c.habilitados);
        // An old run is accepted at the first look, while a recent one has to be watched, and that
        // shows as waits.
        EXPECT_EQ(!esperas.empty(), c.esperou);
        EXPECT_LE(esperas.size(), 1u + Tform_configuracao_cofre::kSegundosMaximoEstavel);
        esperas.clear();
    }
}

TEST_F(FormConfiguracaoTest, F3ReadsTheServiceAgain) {
    Mostrar([](GerenciadorFalso& g) {
        g.instalado = true;
        g.estados = {"active"};
    });
    ASSERT_EQ(Habilitados(), "PL");
    EXPECT_EQ(f->actConfigurarServico->shortcut(), QKeySequence(Qt::Key_F3));

    // Someone else removed the running service: installed no more, still running as last seen.
    falso->instalado = false;
    f->actConfigurarServico->trigger();
    // Once the unit is not loaded its state is not asked, so the started flag keeps what the
    // opening saw. That is why the buttons differ from those of a service merely not installed:
    // neither installing nor starting is offered.
    EXPECT_FALSE(f->FservicoInstalado);
    EXPECT_TRUE(f->FservicoStartado);
    EXPECT_EQ(Habilitados(), "L");

    // Installed again, the unit has its state read anew, and the stale started flag gives way to
    // the stopped state.
    falso->instalado = true;
    falso->estados = {"inactive"};
    f->actConfigurarServico->trigger();
    EXPECT_EQ(Habilitados(), "DSCL");
    EXPECT_EQ(f->Status(), "Serviço Parado");
}

TEST_F(FormConfiguracaoTest, LogViewShowsTheCurrentHourFileWhileTicked) {
    Mostrar();
    const fs::path arquivo = CaminhoArquivoLog();
    EscreverLogSistema("Linha com acentuação");
    // The handler is called directly, so the test does not depend on the timer firing.
    f->tmrLogTimer();
    const std::string conteudo = testsupport::ReadFile(arquivo);
    // Makes sure that the file holds the line before the view is compared with it; otherwise two
    // empty texts would pass as equal.
    ASSERT_NE(conteudo.find("Linha com acentuação"), std::string::npos);
    EXPECT_EQ(f->mmoLog->toPlainText().toStdString(), conteudo);
    // Position and size both count QString's UTF-16 units. The file's byte length would not do,
    // since accented letters take two bytes each in UTF-8.
    EXPECT_EQ(f->mmoLog->textCursor().position(), f->mmoLog->toPlainText().size()) << "caret after the end";

    // Cleared: the timer stops and the view no longer changes.
    f->cxCbxAtualizarLog->setChecked(false);
    EXPECT_FALSE(f->tmrLog->isActive());
    EscreverLog("mais uma");
    // The stopped timer would not make this call. Making it by hand shows that the handler itself
    // also respects the cleared box, so a late tick cannot change the view.
    f->tmrLogTimer();
    EXPECT_EQ(f->mmoLog->toPlainText().toStdString(), conteudo);

    // Ticked again: the next tick refreshes it.
    f->cxCbxAtualizarLog->setChecked(true);
    EXPECT_TRUE(f->tmrLog->isActive());
    EXPECT_EQ(f->tmrLog->interval(), 1000);
    f->tmrLogTimer();
    EXPECT_NE(f->mmoLog->toPlainText().toStdString().find("mais uma"), std::string::npos);

    // No file for the hour: the view keeps what it shows.
    fs::remove(arquivo);
    // A text that is not in any log tells a view left alone from one that was emptied or filled
    // again.
    f->mmoLog->setPlainText("anterior");
    f->tmrLogTimer();
    EXPECT_EQ(f->mmoLog->toPlainText().toStdString(), "anterior");
}

} // namespace
