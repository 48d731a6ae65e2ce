/*
 * These tests construct TIniAplicacao against a temporary station folder and check which ini file
 * and section it settles on, what it asks the user, and what ends up on disk. The constructor does
 * the choosing, asking and writing, so files, the application title and the message boxes must be
 * in place before the object is declared. Answers are scripted through Digitacao, which records
 * each question in the fixture's vector. Results are mostly read back from disk rather than from
 * the object.
 */
#include "service/ucIniAplicacao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/exceptions.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Input boxes answered with the next typed text; what was asked is kept.
class Digitacao : public ui::MessageBoxes {
public:
    // The answers are owned here, but the questions go to the caller's vector by reference,
    // because the box object is handed over to ui::SetMessageBoxes. That vector must outlive the
    // installed boxes.
    Digitacao(std::vector<std::string> respostas, std::vector<std::string>& perguntas)
        : respostas_(std::move(respostas)), perguntas_(perguntas) {}
    void Show(const std::string&, const std::string&, ui::Icon) override {}
    bool Confirm(const std::string&, const std::string&, bool sim) override { return sim; }
    std::string Input(const std::string& titulo, const std::string& prompt,
                      const std::string& valor) override {
        perguntas_.push_back(titulo + "|" + prompt + "|" + valor);
        // With no answers left, the prefilled value comes back, so a question too many does not
        // block the test but still shows in the record.
        if (respostas_.empty()) return valor;
        std::string r = respostas_.front();
        respostas_.erase(respostas_.begin());
        return r;
    }

private:
    std::vector<std::string> respostas_;
    std::vector<std::string>& perguntas_;
};

class IniAplicacaoTest : public ::testing::Test {
protected:
    // Boxes and title are global and would leak into the next test. This runs before the fixture's
    // members are destroyed, so the boxes go while the vector they refer to still exists.
    void TearDown() override {
        ui::SetMessageBoxes(nullptr);
        DefinirTituloAplicacao("");
    }
    // Opens the file afresh on every call, so it sees what was written to disk. The default
    // "<nada>" makes a missing key stand out in a failure.
    std::string Ler(const std::string& arquivo, const std::string& secao, const std::string& chave) {
        return TIniFile(raiz.Path() / "Conf" / arquivo).ReadString(secao, chave, "<nada>");
    }
    testsupport::TempStationRoot raiz;
    std::vector<std::string> perguntas;
};

} // namespace

TEST_F(IniAplicacaoTest, NewInstallationAsksForServerAndDatabase) {
    // The password is not asked for: it is taken from this key and must reappear as PASSWORD
    // below.
    raiz.WriteFile("Conf/Instalacao.ini", "[SERVICOS]\nSENHA_PADRAO_BANCO=123456\n");
    ui::SetMessageBoxes(
        std::make_unique<Digitacao>(std::vector<std::string>{"10.0.0.9", "posto_x"}, perguntas));
    TIniAplicacao ini;
    EXPECT_EQ(ini.ArquivoIni, (raiz.Path() / "Conf" / "PDVService.ini").string());
    EXPECT_EQ(ini.ConexaoDados, "BANCO DE DADOS");
    // Order matters: the first scripted answer goes to IP and the second to NOME_BASE. The last
    // part of each entry is the value offered.
    EXPECT_EQ(perguntas, (std::vector<std::string>{"Configuração|IP do Servidor|localhost",
                                                   "Configuração|Nome do banco de dados|database"}));
    EXPECT_EQ(Ler("PDVService.ini", "BANCO DE DADOS", "IP"), "10.0.0.9");
    EXPECT_EQ(Ler("PDVService.ini", "BANCO DE DADOS", "NOME_BASE"), "posto_x");
    EXPECT_EQ(Ler("PDVService.ini", "BANCO DE DADOS", "USUARIO"), "postgres");
    EXPECT_EQ(Ler("PDVService.ini", "BANCO DE DADOS", "PASSWORD"), "123456");
    // It holds the password: its owner's alone, whatever the umask.
    EXPECT_EQ(testsupport::ModeOf(raiz.Path() / "Conf" / "PDVService.ini"), 0600);
}

TEST_F(IniAplicacaoTest, CompleteFileIsLeftAlone) {
    // All four keys are present, so nothing is asked, and the whole text is compared to catch even
    // a reformatting rewrite.
    const std::string conteudo = "[BANCO DE DADOS]\nIP=a\nNOME_BASE=b\nUSUARIO=c\nPASSWORD=d\n";
    raiz.WriteFile("Conf/PDVService.ini", conteudo);
    ui::SetMessageBoxes(std::make_unique<Digitacao>(std::vector<std::string>{}, perguntas));
    TIniAplicacao ini;
    EXPECT_TRUE(perguntas.empty());
    EXPECT_EQ(testsupport::ReadFile(raiz.Path() / "Conf/PDVService.ini"), conteudo);
}

TEST_F(IniAplicacaoTest, CancelledBoxesWriteTheirPrefilledValues) {
    TIniAplicacao ini; // the headless boxes answer as a cancel would
    EXPECT_EQ(Ler("PDVService.ini", "BANCO DE DADOS", "IP"), "localhost");
    EXPECT_EQ(Ler("PDVService.ini", "BANCO DE DADOS", "NOME_BASE"), "database");
}

TEST_F(IniAplicacaoTest, ThePointOfSaleProgramsFiles) {
    DefinirTituloAplicacao("MoravenPDV");
    {
        TIniAplicacao ini;
        EXPECT_EQ(ini.ArquivoIni, (raiz.Path() / "Conf" / "Conexao.ini").string());
        EXPECT_EQ(ini.ConexaoDados, "CONEXAO_SERVIDOR");
        EXPECT_EQ(Ler("Conexao.ini", "CONEXAO_SERVIDOR", "USUARIO"), "postgres");
    }
    // Conexao.ini still exists from the block above, so this shows PDV.ini taking precedence once
    // it is there.
    raiz.WriteFile("Conf/PDV.ini", "[BANCO DE DADOS]\nIP=x\n");
    TIniAplicacao ini;
    EXPECT_EQ(ini.ArquivoIni, (raiz.Path() / "Conf" / "PDV.ini").string());
    EXPECT_EQ(ini.ConexaoDados, "BANCO DE DADOS");
    EXPECT_EQ(Ler("PDV.ini", "BANCO DE DADOS", "IP"), "x");
}

TEST_F(IniAplicacaoTest, SingleValues) {
    TIniAplicacao ini;
    EXPECT_TRUE(ini.GravaIniString("S", "A", "12a"));
    EXPECT_TRUE(ini.GravaIniInteger("S", "N", 42));
    ini.GravaIniString("S", "T1", "true");
    ini.GravaIniString("S", "T2", "TRUE");
    ini.GravaIniString("S", "T3", "1");
    ini.GravaIniString("S", "T4", "True");
    // "12a" is not read as 12: text that is not wholly a number gives the default, 7.
    EXPECT_EQ(ini.LeIniInteger("S", "A", 7), 7);
    EXPECT_EQ(ini.LeIniInteger("S", "N", 7), 42);
    // Only the exact spelling "True" counts as true. Each default is the opposite of the expected
    // result, so falling back to it would fail.
    for (const char* k : {"T1", "T2", "T3"})
        EXPECT_FALSE(ini.LeIniBoolean("S", k, "True")) << k;
    EXPECT_TRUE(ini.LeIniBoolean("S", "T4", "False"));
    EXPECT_TRUE(ini.LeIniBoolean("S", "X", "True"));
    EXPECT_EQ(ini.LeIniString("S", "X", "p"), "p");
}

// The file it completes is the one the connection factory reads: the program's own file beside the
// executable whatever is at its name. One it cannot write (a link whose target is gone) is refused with its
// name, and the station's file, which the factory does not read, is left untouched.
TEST_F(IniAplicacaoTest, CompletesTheFileTheConnectionFactoryReads) {
    const std::filesystem::path pasta = raiz.Path() / "exe";
    testsupport::ExeIn exe(pasta);
    const std::filesystem::path proprio = pasta / "Conf" / (NomeExecutavel() + ".ini");
    const std::filesystem::path estacao = raiz.Path() / "Conf" / "PDVService.ini";
    struct Caso {
        const char* nome;
        std::function<void()> fazer;
        bool recusado;
    };
    const Caso casos[] = {
        {"file", [&] { std::ofstream(proprio) << "[BANCO DE DADOS]\nIP=a\n"; }, false},
        {"dangling link",
         [&] { std::filesystem::create_symlink(raiz.Path() / "desmontado" / "x.ini", proprio); }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts clean: a leftover file would make create_symlink throw, and an old
        // station file would spoil the last check.
        std::filesystem::remove_all(pasta);
        std::filesystem::remove(estacao);
        std::filesystem::create_directories(pasta / "Conf");
        c.fazer();
        // Confirms the premise first: the factory picks this path even when the link's target is
        // missing.
        ASSERT_EQ(UtilsDB::CaminhoIniConexao(), proprio.string());
        try {
            TIniAplicacao ini;
            // Reached only when the constructor did not throw; the catch checks the opposite, so
            // either wrong outcome fails.
            EXPECT_FALSE(c.recusado);
            EXPECT_EQ(ini.ArquivoIni, proprio.string());
            EXPECT_EQ(TIniFile(proprio).ReadString("BANCO DE DADOS", "USUARIO", ""), "postgres");
        } catch (const EInOutError& e) {
            EXPECT_TRUE(c.recusado);
            EXPECT_NE(std::string(e.what()).find(proprio.string()), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(estacao));
    }
}
