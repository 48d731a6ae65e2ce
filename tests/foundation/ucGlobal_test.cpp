/*
 * Exercises the program-wide helpers: program names and logs, command-line switches, service
 * recovery, process ending, message boxes, status texts, and text and number formatting. What
 * depends on the executable's name or ends the process runs in a child: the test binary is copied
 * under another name and started in a registered child mode, and the parent judges it by its
 * output, its end and the files it leaves. Command line, descriptor, message boxes and format
 * settings are shared by the whole process, so tests that change them put them back or set them up
 * anew.
 */
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/dataset.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/servicehost.h"
#include "platform/ui.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::ReadFile;

namespace {

// True once the child has left the forked test binary for its copy (the name the walk looks at).
bool RunsItsOwnProgram(pid_t pid) {
    // A thousand polls 10 ms apart give the child about ten seconds to change over.
    for (int i = 0; i < 1000; ++i) {
        if (process::ExePathOf(pid).filename() != "test_foundation") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// ---- child modes: this binary run again, as a copy under a name of its own -------------------------------

bool WaitForFile(const fs::path& p, int seconds) {
    // A hundred polls per second of waiting: 30 seconds make 3000. Zero seconds returns false
    // without looking at the file once.
    for (int i = 0; i < seconds * 100; ++i) {
        if (fs::exists(p)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The value is of no interest: initialising it runs the lambda, which registers the modes during
// static initialisation, before the tests run.
const bool childModes = [] {
    testsupport::RegisterChildMode("wait", [](const auto&) {
        // Longer than the 20 seconds the parent waits for the caller, so an early end means that
        // something ended this child.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    });
    // Waits for the trigger file, then restarts the process: returning at all is a failure.
    testsupport::RegisterChildMode("encerrar", [](const std::vector<std::string>& a) {
        // The codes tell the failures apart: 2 means the trigger did not come in 30 seconds, 3
        // that EncerrarProcesso returned.
        if (!WaitForFile(a.at(0), 30)) return 2;
        EncerrarProcesso();
        return 3;
    });
    // Replaces its own file (args[0]) as an upgrade does, then tells its names and ends itself.
    testsupport::RegisterChildMode("replaced", [](const std::vector<std::string>& a) {
        // Removed first, because Linux refuses to open a running executable for writing. The new
        // text gets a file of its own while this process goes on running the old one.
        fs::remove(a.at(0));
        std::ofstream(a.at(0)) << "the new version";
        // The closing std::endl flushes the output. EncerrarProcesso ends the process with
        // SIGKILL, which would lose anything still in the buffer.
        std::cout << NomeExecutavel() << "\n"
                  << paths::ParamStr(0) << "\n"
                  << paths::ExeFileName() << "\n"
                  << UtilsDB::CaminhoIniConexao() << std::endl;
        EscreverLog("depois da troca");
        EncerrarProcesso();
        return 3;
    });
    testsupport::RegisterChildMode("names", [](const auto&) {
        // Has to come first: the last line printed reads the descriptor that this call creates.
        InicializarAplicacao();
        std::cout << NomeExecutavel() << "\n"
                  << CaminhoArquivoLog(EncodeDateTime(2025, 6, 9, 14, 5, 0)) << "\n"
                  << Aplicacao->AppDef.InternalName << "\n";
        return 0;
    });
    testsupport::RegisterChildMode("debug-dump", [](const auto&) {
        // Printed before any dump, so the parent can tell "00", no debugger and no DEBUG switch,
        // from "11", run under a debugger.
        std::cout << ModoDebug(true) << ModoDebug(false) << "\n";
        TClientDataSet ds;
        ds.FieldDefs.Add("pdv_cd_pdv", TFieldType::ftInteger);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName("pdv_cd_pdv").SetAsInteger(1);
        ds.Post();
        // The four calls cover data with text, data alone, text alone under a name that has its
        // own extension, and neither. The parent looks for the matching files, and for none where
        // there was nothing to write.
        GravarDadosDebug(&ds, "ConsultaRPS", "select * from pdv where pdv_cd_pdv = 1");
        GravarDadosDebug(&ds, "SoDados", "");
        GravarDadosDebug(nullptr, "lista.txt", "a;b");
        GravarDadosDebug(nullptr, "vazio", "");
        return 0;
    });
    return true;
}();

// One record for all three kinds of box. Fields that a kind does not set keep their defaults, so
// yesIsDefault has meaning only for "confirm".
struct Box {
    std::string kind, title, text;
    ui::Icon icon = ui::Icon::None;
    bool yesIsDefault = false;
};

// Records every box and answers as told.
class RecordingBoxes : public ui::MessageBoxes {
public:
    // Only a reference is kept, so the vector must outlive the boxes. The tests declare it first
    // and remove the boxes with SetMessageBoxes(nullptr) before it goes out of scope.
    explicit RecordingBoxes(std::vector<Box>& log) : log_(log) {}
    void Show(const std::string& title, const std::string& text, ui::Icon icon) override {
        log_.push_back({"show", title, text, icon});
    }
    bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) override {
        log_.push_back({"confirm", title, text, ui::Icon::Question, yesIsDefault});
        // Answers the opposite of the default, so a test can see that the result came from the box
        // and not from the default.
        return !yesIsDefault;
    }
    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override {
        // Prompt and preset value share one field, joined by a bar: "Sub" and "conteudo" are kept
        // as "Sub|conteudo".
        log_.push_back({"input", caption, prompt + "|" + value});
        return "digitado";
    }

private:
    std::vector<Box>& log_;
};

// ---- log files: the program name of a copy with points in its name --------------------------------------

TEST(NomeExecutavel, CutBeforeTheFirstPoint) {
    testsupport::TempStationRoot root;
    fs::path exe = testsupport::CopyOfSelf(root.Path(), "Tavernel.Servico.exe");
    ChildProcess child(exe, "names", {});
    // The two names are cut differently: the program name ends at the first point, giving
    // "Tavernel", while the internal name loses only the last extension, giving
    // "Tavernel.Servico". In the log path the folders are padded (06/09) but the file name is not:
    // 2025, 6, 9 and hour 14 make 20256914. Minutes are left out, so one file serves a whole hour.
    EXPECT_EQ(child.Output(), "Tavernel\n" +
                                  (root.Path() / "LOG/Tavernel/2025/06/09/Tavernel_20256914.txt").string() +
                                  "\nTavernel.Servico\n");
}

// ---- command line, debug mode, process control -----------------------------------------------------------

struct CommandLineGuard {
    // Empties the command line on every way out of the test, so that a DEBUG switch does not leak
    // into the tests that follow.
    ~CommandLineGuard() { paths::SetCommandLine(std::vector<std::string>{}); }
};

TEST(ComandoLinha, SwitchesAreWholeExactParametersInAnyPosition) {
    CommandLineGuard g;
    paths::SetCommandLine({"Tavernel", "CONFIG", "DEBUG", " SEM_IMPRESSAO "});
    EXPECT_TRUE(ParametroInformado("DEBUG"));
    EXPECT_TRUE(ParametroInformado("CONFIG"));
    // Neither case nor surrounding blanks are forgiven: " SEM_IMPRESSAO " was given with blanks
    // and so does not match the bare name.
    EXPECT_FALSE(ParametroInformado("debug"));
    EXPECT_FALSE(ParametroInformado("SEM_IMPRESSAO"));
    EXPECT_TRUE(ParametroInformado(paths::ExePath().string())) << "parameter 0 counts";
    // The argument sets how strict the question is: with false the DEBUG switch is enough, with
    // true only a debugger counts.
    EXPECT_TRUE(ModoDebug(false));
    EXPECT_FALSE(ModoDebug(true)) << "the switch alone is no debugger";
    paths::SetCommandLine({"Tavernel", "HOMOLOGACAO"});
    EXPECT_FALSE(ModoDebug());
}

TEST(ComandoLinha, LerIpIniReadsOnlyWhenAskedOrInDebugMode) {
    CommandLineGuard g;
    testsupport::TempStationRoot root;
    paths::SetCommandLine({"Tavernel"});
    EXPECT_EQ(LerIpIni("URL_RETARGUARDA", "padrao", true), "padrao") << "no file";
    root.WriteFile("conf/IP.INI", "[servidor]\nURL_RETARGUARDA=http://retaguarda:8080\nEXECUTAR=SIM\n");
    // The third argument forces the read. Without it the file is ignored, even though it exists
    // and holds the key.
    EXPECT_EQ(LerIpIni("URL_RETARGUARDA", "padrao", false), "padrao") << "not read outside debug mode";
    EXPECT_EQ(LerIpIni("URL_RETARGUARDA", "padrao", true), "http://retaguarda:8080");
    // The file is read here but lacks this key, so the default comes back.
    EXPECT_EQ(LerIpIni("PERFIL", "104", true), "104");
    paths::SetCommandLine({"Tavernel", "DEBUG"});
    EXPECT_EQ(LerIpIni("EXECUTAR", "NAO", false), "SIM");
    // A file there that cannot be read is an error of the read: an empty text, not the default.
    std::filesystem::remove(root.Path() / "conf/IP.INI");
    // A folder under the file's name exists but cannot be read as a file, which sets this case
    // apart from the missing file above.
    std::filesystem::create_directories(root.Path() / "conf/IP.INI");
    EXPECT_EQ(LerIpIni("EXECUTAR", "NAO", true), "");
}

TEST(ComandoLinha, RecoverySettingsGoIntoTheUnitFile) {
    testsupport::TempStationRoot root;
    // The boxes take their title from the product name in the descriptor, so it has to exist
    // before one can be shown.
    InicializarAplicacao();
    std::vector<Box> boxes;
    ui::SetMessageBoxes(std::make_unique<RecordingBoxes>(boxes));
    root.WriteFile("VivovodEzeve.service",
                   "[Unit]\nDescription=Tavernel\n\n[Service]\nExecStart=/opt/moraven/Tavernel\n"
                   "Restart=on-failure\n\n[Install]\nWantedBy=multi-user.target\n");
    ConfigurarRecuperacaoServico((root.Path() / "VivovodEzeve.service").string());
    // An empty path is passed over in silence, unlike the missing file on the next call, which
    // raises a box.
    ConfigurarRecuperacaoServico("");
    ConfigurarRecuperacaoServico((root.Path() / "missing.service").string());
    ui::SetMessageBoxes(nullptr);

    // Each setting lands in its own section: StartLimitIntervalSec at the end of [Unit], the
    // existing Restart line changed in place, the two new lines at the end of [Service] before the
    // blank line. To systemd, a start limit interval of 0 means that repeated restarts are not cut
    // off.
    EXPECT_EQ(
        ReadFile(root.Path() / "VivovodEzeve.service"),
        "[Unit]\nDescription=Tavernel\nStartLimitIntervalSec=0\n\n[Service]\nExecStart=/opt/moraven/"
        "Tavernel\n"
        "Restart=always\nRestartSec=500ms\nTimeoutStopSec=720\n\n[Install]\nWantedBy=multi-user.target\n");
    ASSERT_EQ(boxes.size(), 1u) << "only the missing unit is reported";
    // The box names the file and why.
    EXPECT_EQ(boxes[0].text,
              "Não foi possivel colocar as configurações de Recuperação.\nFavor fazer manualmente.\n" +
                  (root.Path() / "missing.service").string() + ": arquivo não encontrado");
    EXPECT_EQ(boxes[0].icon, ui::Icon::Error);
    EXPECT_EQ(boxes[0].title, "Tavernel");
    // Reporting the missing unit must not create it.
    EXPECT_FALSE(fs::exists(root.Path() / "missing.service"));
}

// The unit the program installs holds its recovery settings from its one write: nothing is then edited in
// it, in place or otherwise.
TEST(ComandoLinha, TheInstalledUnitHoldsItsRecoveryAndIsLeftAsWritten) {
    testsupport::TempStationRoot root;
    InicializarAplicacao();
    std::vector<Box> boxes;
    ui::SetMessageBoxes(std::make_unique<RecordingBoxes>(boxes));
    servicehost::UnitSettings s;
    s.Name = "VivovodEzeve";
    s.Description = "Tavernel";
    s.ExecStart = "/opt/moraven/Tavernel";
    const std::string texto = servicehost::UnitText(s);
    for (const std::string& linha :
         {"Wants=network-online.target\nStartLimitIntervalSec=0\n\n[Service]",
          "KillSignal=SIGTERM\nRestart=always\nRestartSec=500ms\nTimeoutStopSec=720\n\n"
          "[Install]"})
        EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
    const fs::path unidade = root.Path() / "VivovodEzeve.service";
    root.WriteFile("VivovodEzeve.service", texto);
    struct stat antes {};
    ASSERT_EQ(::stat(unidade.c_str(), &antes), 0);
    // Access and modification time are both moved far into the past, so that even a write within
    // the same second as the first would show in the modification time.
    const timespec passado[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, unidade.c_str(), passado, 0), 0);
    ConfigurarRecuperacaoServico(unidade.string());
    ui::SetMessageBoxes(nullptr);
    struct stat depois {};
    ASSERT_EQ(::stat(unidade.c_str(), &depois), 0);
    // The two checks cover both ways to write: a new file renamed over the old one changes the
    // inode, a write in place changes the modification time.
    EXPECT_EQ(depois.st_ino, antes.st_ino);
    EXPECT_EQ(depois.st_mtim.tv_sec, 1000000000) << "written again";
    EXPECT_EQ(ReadFile(unidade), texto);
    EXPECT_TRUE(boxes.empty());
}

TEST(ComandoLinha, EncerrarProcessoEndsOnlyTheCaller) {
    testsupport::TempStationRoot root; // holds the copies too, and goes with them
    const fs::path& dir = root.Path();
    // A name of this run alone, so that nothing here can reach copies that other test runs started.
    std::string name = "encerrar_" + std::to_string(getpid());
    fs::path exe = testsupport::CopyOfSelf(dir, name), trigger = dir / "go";
    // Copies of the same executable started before and after the one that fails: the service beside an
    // operator's run.
    ChildProcess before(exe, "wait", {});
    ChildProcess caller(exe, "encerrar", {trigger.string()});
    ChildProcess after(exe, "wait", {});
    // The children must all run under the copied name before the trigger is given. One still in
    // the forked test binary would not look like the same program, and its survival would prove
    // nothing.
    for (pid_t pid : {before.Pid(), caller.Pid(), after.Pid()})
        ASSERT_TRUE(RunsItsOwnProgram(pid)) << pid;
    // Opening the stream already creates the file the caller is waiting for; the byte itself is
    // not looked at.
    std::ofstream(trigger).put('g');
    ASSERT_TRUE(caller.WaitEnd(20000));
    // The process kills itself outright, so no exit code of its own is seen. Starting again is
    // left to the service manager, which the unit's Restart=always tells to do so.
    EXPECT_TRUE(caller.KilledBy(SIGKILL));
    // The half second lets a kill that wrongly reached the others take effect before either is
    // judged.
    EXPECT_FALSE(before.WaitEnd(500)) << "started before the caller";
    EXPECT_TRUE(after.Running()) << "started after the caller";
    std::string log;
    // The date folders and the hour in the file name depend on when the test runs, so every file
    // below the program's folder is read.
    for (const auto& e : fs::recursive_directory_iterator(root.Path() / "LOG" / name))
        if (e.is_regular_file()) log += ReadFile(e.path());
    EXPECT_NE(log.find(" Reinicia Processo!\n"), std::string::npos) << log;
}

// An upgrade replaces the executable while it runs: the program keeps its name, its log folder and its
// connection file, and ending itself after a failure still ends it.
TEST(ComandoLinha, AnExecutableReplacedWhileRunning) {
    testsupport::TempStationRoot root;
    const std::string name = "troca_" + std::to_string(getpid());
    fs::path exe = testsupport::CopyOfSelf(root.Path(), name);
    root.WriteFile("Conf/" + name + ".ini", "[BANCO DE DADOS]\nIP=127.0.0.1\n");
    ChildProcess child(exe, "replaced", {exe.string()});
    ASSERT_TRUE(child.WaitEnd(20000));
    EXPECT_TRUE(child.KilledBy(SIGKILL)) << "EncerrarProcesso returned";
    // Once the file is removed, Linux reports the path of the running executable with " (deleted)"
    // added. None of the four lines may show that: program name, parameter 0, file name and
    // connection file stay as they were at the start.
    EXPECT_EQ(child.Output(), name + "\n" + exe.string() + "\n" + name + "\n" +
                                  (root.Path() / "Conf" / (name + ".ini")).string() + "\n");
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(root.Path() / "LOG"))
        folders.push_back(e.path().filename().string());
    // A second folder would mean that the lines logged after the swap went under another name.
    EXPECT_EQ(folders, std::vector<std::string>{name});
    std::string log;
    for (const auto& e : fs::recursive_directory_iterator(root.Path() / "LOG"))
        if (e.is_regular_file()) log += ReadFile(e.path());
    EXPECT_NE(log.find(" depois da troca\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Reinicia Processo!\n"), std::string::npos) << log;
}

TEST(ComandoLinha, DebugDumpsOnlyUnderADebugger) {
    testsupport::TempStationRoot root;
    const fs::path& dir = root.Path();
    fs::path exe = testsupport::CopyOfSelf(dir, "Tavernel");
    {
        // Run first, while the folder is still empty: the traced run below creates _Dados, and its
        // absence could then no longer be checked.
        ChildProcess plain(exe, "debug-dump", {});
        EXPECT_EQ(plain.Output(), "00\n");
        EXPECT_FALSE(fs::exists(dir / "_Dados"));
    }
    std::unique_ptr<ChildProcess> traced;
    try {
        // The last argument asks for a traced child. Where the system does not allow that the
        // constructor throws, and the test is skipped rather than failed.
        traced = std::make_unique<ChildProcess>(exe, "debug-dump", std::vector<std::string>{}, true);
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    EXPECT_EQ(traced->Output(), "11\n");
    // A name without an extension gets .sql for its text, while lista.txt keeps its own. The text
    // is written with a line end added.
    EXPECT_EQ(ReadFile(dir / "_Dados/ConsultaRPS.sql"), "select * from pdv where pdv_cd_pdv = 1\n");
    EXPECT_EQ(ReadFile(dir / "_Dados/lista.txt"), "a;b\n");
    EXPECT_FALSE(fs::exists(dir / "_Dados/vazio.sql"));
    EXPECT_FALSE(fs::exists(dir / "_Dados/SoDados.sql"));
    for (const char* name : {"ConsultaRPS.xml", "SoDados.xml"}) {
        TClientDataSet back;
        back.LoadFromFile((dir / "_Dados" / name).string());
        // Saving the loaded data again in binary form must give the same bytes, which proves the
        // file's format whatever its .xml extension says.
        EXPECT_EQ(back.SaveToString(TDataPacketFormat::dfBinary), ReadFile(dir / "_Dados" / name))
            << "binary form";
        EXPECT_EQ(back.FieldByName("pdv_cd_pdv").AsInteger(), 1);
    }
}

// ---- application descriptor, message boxes, status texts -------------------------------------------------

TEST(Aplicacao, DescriptorHoldsTheBuiltInVersionDataAndIsKeptOnASecondStart) {
    // The test starts without a descriptor; the program's own comes back when it ends.
    struct SemDescritor {
        // Moving the pointer out leaves Aplicacao null for the test. The destructor puts the old
        // descriptor back even if an ASSERT leaves early.
        std::unique_ptr<TAplicacao> antes = std::move(Aplicacao);
        ~SemDescritor() { Aplicacao = std::move(antes); }
    } semDescritor;
    InicializarAplicacao();
    ASSERT_TRUE(Aplicacao);
    TAplicacao* first = Aplicacao.get();
    const TEXEVersionData& d = Aplicacao->AppDef;
    EXPECT_EQ(d.ProductName, "Tavernel");
    EXPECT_EQ(d.FileDescription, "Tavernel");
    EXPECT_EQ(d.FileVersion, "25.06.1.1");
    EXPECT_EQ(d.ProductVersion, "1.0.0.0");
    EXPECT_EQ(d.InternalName, "test_foundation") << "no internal name in the version data: the file name";
    EXPECT_EQ(d.CompanyName, "");
    EXPECT_EQ(Aplicacao->ControleMensagem, tpWindows);
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 0);

    // These changes tell apart what a second start keeps from what it reads again: the object, the
    // code 7 and the internal name stay, while FileVersion returns from "9" to the built-in value.
    Aplicacao->CodigoRegistroSistema = 7;
    Aplicacao->AppDef.InternalName = "Interno";
    Aplicacao->AppDef.FileVersion = "9";
    InicializarAplicacao();
    EXPECT_EQ(Aplicacao.get(), first);
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 7);
    EXPECT_EQ(Aplicacao->AppDef.InternalName, "Interno") << "a name already there is kept";
    EXPECT_EQ(Aplicacao->AppDef.FileVersion, "25.06.1.1");

    // Another file carries no version data: nothing changes.
    Aplicacao->AppDef.ProductName = "outro";
    LerVersaoArquivo("/bin/sh");
    EXPECT_EQ(Aplicacao->AppDef.ProductName, "outro");
}

TEST(Mensagens, BlankTextsShowNothingAndOthersShowUntrimmedUnderTheProductName) {
    InicializarAplicacao();
    std::vector<Box> boxes;
    ui::SetMessageBoxes(std::make_unique<RecordingBoxes>(boxes));
    TMensagens::MensagemAviso("   ");
    TMensagens::MensagemErro("\t");
    TMensagens::MensagemSistema("");
    TMensagens::MensagemAviso(" x ");
    TMensagens::MensagemErro("erro");
    TMensagens::MensagemSistema("sistema");
    // The recording box answers the opposite of the default, so true here can only be its own
    // answer.
    EXPECT_TRUE(TMensagens::MensagemConfirmacao("", false)) << "always shown, answer from the box";
    EXPECT_EQ(TMensagens::MensagemDigitar("Titulo", "Sub", "conteudo"), "digitado");
    ui::SetMessageBoxes(nullptr);

    // Eight calls were made and the three blank ones left no box. The ASSERT guards the indexing
    // that follows.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, " x ");
    EXPECT_EQ(boxes[0].icon, ui::Icon::Information);
    EXPECT_EQ(boxes[1].icon, ui::Icon::Error);
    EXPECT_EQ(boxes[2].icon, ui::Icon::None);
    // Only the first four carry the product name; the input box is shown under the caption it was
    // given.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boxes[i].title, "Tavernel");
    EXPECT_EQ(boxes[3].kind, "confirm");
    EXPECT_FALSE(boxes[3].yesIsDefault);
    EXPECT_EQ(boxes[4].title, "Titulo");
    EXPECT_EQ(boxes[4].text, "Sub|conteudo");
}

TEST(Mensagens, HeadlessBoxesWriteTheHourLogAndTakeTheDefault) {
    testsupport::TempStationRoot root;
    InicializarAplicacao();
    // With no boxes installed, messages go to the log and questions are answered without waiting
    // for anyone.
    ui::SetMessageBoxes(nullptr);
    TMensagens::MensagemErro("Não conectou");
    EXPECT_FALSE(TMensagens::MensagemConfirmacao("Apagar?", false));
    EXPECT_EQ(TMensagens::MensagemDigitar("Senha", "Informe", "segredo"), "segredo");
    std::string log = testsupport::ReadFile(CaminhoArquivoLog());
    // Accents are dropped on the way into the log: "Não conectou" is written as "Nao conectou".
    EXPECT_NE(log.find(" MENSAGEM (Tavernel): Nao conectou\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" CONFIRMACAO (Tavernel): Apagar? -> Nao\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("segredo"), std::string::npos) << "an input box's value is never logged";
}

TEST(Situacao, CodesNamesColoursAndEditability) {
    // Codes are matched with their case, so "a" is as unknown as the empty code: black, no name,
    // not editable. "X" is black too but has a name, so the colour alone does not identify an
    // unknown code.
    struct Case {
        const char* code;
        TColor colour;
        const char* name;
        bool editable;
    } cases[] = {{"A", clHighlight, "Aberta", true}, {"C", clRed, "Cancelada", false},
                 {"B", clGreen, "Baixada", false},   {"X", clBlack, "Bloqueada", false},
                 {"a", clBlack, "", false},          {"", clBlack, "", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TSituacao::CorSituacao(c.code), c.colour) << c.code;
        EXPECT_EQ(TSituacao::NomeSituacao(c.code), c.name) << c.code;
        EXPECT_EQ(TSituacao::isEditavel(c.code), c.editable) << c.code;
    }
}

TEST(Situacao, SelectListTextEndsEachLineWithACarriageReturn) {
    // The wording differs from NomeSituacao, "Aberto" here against "Aberta" there, so the two
    // lists cannot share their texts. The second case reads pve_bl_orcamento whatever field is
    // passed in, so the query using this text must supply that column.
    EXPECT_EQ(TSituacao::MontaSqlSituacao("pve.pve_fl_situacao", "situacao"),
              "case \r"
              "  when pve.pve_fl_situacao = 'A' then 'Aberto' \r"
              "  when pve.pve_fl_situacao = 'C' then 'Cancelado' \r"
              "  when pve.pve_fl_situacao = 'B' then 'Baixado' \r"
              "  when pve.pve_fl_situacao = 'X' then 'Bloqueado' \r"
              "  else '' \r"
              "end as situacao, \r"
              "case \r"
              "  when pve_bl_orcamento then 'Orçamento' \r"
              "  else '' \r"
              "end as TipoVenda \r");
}

} // namespace

namespace {

// ---- text and number helpers -----------------------------------------------------------------------------

TEST(Texto, FillAndCut) {
    // The fill is repeated once for each missing character, not until the width is reached: "a" to
    // width 3 lacks two, so "xy" is added twice and gives five characters. Text that is too long
    // is treated differently by each helper: CompletarDireita leaves it whole, CompletarEsquerda
    // keeps the first characters ("123" of 12345) and ZerosEsquerdaFixo the last ("76543" of
    // 9876543).
    struct Case {
        std::string got, want;
    } cases[] = {
        {CompletarDireita("  ab  ", "*", 5), "ab***"},
        {CompletarDireita("abcdef", "*", 3), "abcdef"},
        {CompletarDireita("a", "xy", 3), "axyxy"},
        {CompletarDireita(" a ", "*", 0), "a"},
        {CompletarEsquerda("7", "0", 3), "007"},
        {CompletarEsquerda("12345", "0", 3), "123"},
        {CompletarEsquerda("7", "ab", 3), "abab7"},
        {CompletarEsquerda("7", "0", 0), ""},
        {CompletarEspacos("ab", 4), "ab  "},
        {CompletarEspacos("abcdef", 4), "abcd"},
        {CompletarEspacos("ab", 0), ""},
        {CompletarEspacos(" ção ", 5), "ção  "},
        {ZerosEsquerdaFixo(" 12 ", 3), "012"},
        {ZerosEsquerdaFixo("9876543", 5), "76543"},
        {ZerosEsquerdaFixo("1", 0), ""},
        {Replicar("-", 0), ""},
        {Replicar("ab", 3), "ababab"},
        {Centralizar("abcd", 11), "    abcd   "},
        {Centralizar("abcd", 10), "    abcd  "},
        {Centralizar("0123456789", 10), " 0123456789"},
        {Centralizar("", 4), "    "},
        {Centralizar("é", 4), "  é "},
    };
    // Centralizar puts half of the gap plus one blank on the left and the rest on the right:
    // "abcd" in 11 has a gap of 7, so 3 + 1 go before and 3 after. Text that already fills the
    // width still gets the one blank and comes out one longer. Widths count characters, not bytes,
    // as the rows with accents show.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Texto, MasksDigitsAndReplacement) {
    EXPECT_EQ(RemoverMascara("(11) 3456-7890"), "1134567890");
    EXPECT_EQ(RemoverMascara("12.345.678/0001-95"), "12345678000195");
    EXPECT_EQ(RemoverMascara("a{b}c\\d"), "abcd");
    // White space is trimmed at the ends only; the tab between the digits stays.
    EXPECT_EQ(RemoverMascara("\t1\t2\r\n"), "1\t2");
    EXPECT_EQ(SomenteNumeros("R$ 7.890,12"), "789012");
    EXPECT_EQ(SomenteNumeros("١٢3"), "3") << "other Unicode digits are dropped";
    EXPECT_EQ(SubstituirTexto("Abc abc", "abc", "x"), "Abc x");
    // The search runs from the left and goes on after each match: the first two letters become "b"
    // and the third is left alone.
    EXPECT_EQ(SubstituirTexto("aaa", "aa", "b"), "ba");
    // An empty search text would match everywhere, so it changes nothing.
    EXPECT_EQ(SubstituirTexto("abc", "", "x"), "abc");
}

TEST(Texto, SepararTextoIsStrictWithQuotes) {
    using L = std::vector<std::string>;
    // Quotes count only at the start of a field. There they shield separators, a doubled quote
    // stands for one, and a missing closing quote takes everything to the end. Text straight after
    // a closing quote starts a new field, so "ab"cd gives two. An empty input gives no fields at
    // all, while a lone separator gives two empty ones.
    struct Case {
        const char* in;
        L want;
    } cases[] = {
        {"1;2;;3", {"1", "2", "", "3"}},
        {"1;", {"1", ""}},
        {";", {"", ""}},
        {" a ; b ", {" a ", " b "}},
        {"", {}},
        {"\"a;b\";c", {"a;b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open;rest", {"open;rest"}},
        {"\"ab\"cd;e", {"ab", "cd", "e"}},
        {"x\"y;z", {"x\"y", "z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SepararTexto(';', c.in), c.want) << c.in;
}

TEST(Texto, FormatarCpfCnpj) {
    EXPECT_EQ(FormatarCpfCnpj("12345678901"), "123.456.789-01");
    EXPECT_EQ(FormatarCpfCnpj("123.456.789-01"), "123.456.789-01");
    EXPECT_EQ(FormatarCpfCnpj("12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(FormatarCpfCnpj("12.345.678/0001-95"), "12.345.678/0001-95");
    // The mask is filled from the left even when digits run out, so its punctuation stays. Too
    // many digits are cut, as the 16-digit case shows by losing its last two.
    EXPECT_EQ(FormatarCpfCnpj("98765"), "987.65.-");
    EXPECT_EQ(FormatarCpfCnpj("1234567800019599"), "12.345.678/0001-95");
}

struct FormatGuard {
    // The format settings belong to the whole process, so they are reset even when a check fails.
    ~FormatGuard() { ResetFormatSettings(); }
};

TEST(Numero, TruncarDecimaisCutsOnlyWhatShowsAFraction) {
    FormatGuard g;
    FormatSettings().DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(TruncarDecimais(2, true, 12.349), 12.34);
    EXPECT_DOUBLE_EQ(TruncarDecimais(2, true, -12.349), -12.34);
    // With false the decimals are implied in the whole part: 1234.7 loses its fraction and 1234 is
    // read as 12.34.
    EXPECT_DOUBLE_EQ(TruncarDecimais(2, false, 1234.7), 12.34);
    // In binary, 0.29 times 100 falls just below 29, so cutting the product would give 0.28.
    // Cutting the written form keeps 0.29.
    EXPECT_DOUBLE_EQ(TruncarDecimais(2, true, 0.29), 0.29);
    EXPECT_DOUBLE_EQ(TruncarDecimais(0, true, 7.9), 7.0);
    EXPECT_DOUBLE_EQ(TruncarDecimais(9, true, 1.0000000019), 1.000000001);
    EXPECT_DOUBLE_EQ(TruncarDecimais(2, true, 1e300), 1e300) << "shows no comma: left whole";
    FormatSettings().DecimalSeparator = '.';
    // The cut looks for a comma in the written number. With a point as separator there is none, so
    // the value comes back whole.
    EXPECT_DOUBLE_EQ(TruncarDecimais(2, true, 12.349), 12.349);
    // Zero to nine decimals are accepted; the first number beyond either end throws.
    EXPECT_THROW(TruncarDecimais(10, true, 1.0), EConvertError);
    EXPECT_THROW(TruncarDecimais(-1, true, 1.0), EConvertError);
}

} // namespace
