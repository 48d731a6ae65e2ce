#include "foundation/ucGlobal.h"
#include "platform/ui.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// ---- application descriptor, message boxes, status texts -------------------------------------------------

TEST(Aplicacao, DescriptorHoldsTheBuiltInVersionDataAndIsKeptOnASecondStart) {
    Aplicacao.reset();
    InicializarAplicacao();
    ASSERT_TRUE(Aplicacao);
    TAplicacao* first = Aplicacao.get();
    const TEXEVersionData& d = Aplicacao->AppDef;
    EXPECT_EQ(d.ProductName, "Tavernel");
    EXPECT_EQ(d.FileDescription, "Tavernel");
    EXPECT_EQ(d.FileVersion, "25.06.1.1");
    EXPECT_FALSE(d.ProductVersion.empty());
    EXPECT_EQ(d.InternalName, "test_foundation") << "no internal name in the version data: the file name";
    EXPECT_EQ(d.CompanyName, "");
    EXPECT_EQ(Aplicacao->ControleMensagem, tpWindows);
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 0);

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

struct Box {
    std::string kind, title, text;
    ui::Icon icon = ui::Icon::None;
    bool yesIsDefault = false;
};

// Records every box and answers as told.
class RecordingBoxes : public ui::MessageBoxes {
public:
    explicit RecordingBoxes(std::vector<Box>& log) : log_(log) {}
    void Show(const std::string& title, const std::string& text, ui::Icon icon) override {
        log_.push_back({"show", title, text, icon});
    }
    bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) override {
        log_.push_back({"confirm", title, text, ui::Icon::Question, yesIsDefault});
        return !yesIsDefault;
    }
    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override {
        log_.push_back({"input", caption, prompt + "|" + value});
        return "digitado";
    }

private:
    std::vector<Box>& log_;
};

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
    EXPECT_TRUE(TMensagens::MensagemConfirmacao("", false)) << "always shown, answer from the box";
    EXPECT_EQ(TMensagens::MensagemDigitar("Titulo", "Sub", "conteudo"), "digitado");
    ui::SetMessageBoxes(nullptr);

    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, " x ");
    EXPECT_EQ(boxes[0].icon, ui::Icon::Information);
    EXPECT_EQ(boxes[1].icon, ui::Icon::Error);
    EXPECT_EQ(boxes[2].icon, ui::Icon::None);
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
    ui::SetMessageBoxes(nullptr);
    TMensagens::MensagemErro("Não conectou");
    EXPECT_FALSE(TMensagens::MensagemConfirmacao("Apagar?", false));
    EXPECT_EQ(TMensagens::MensagemDigitar("Senha", "Informe", "segredo"), "segredo");
    std::string log = testsupport::ReadFile(CaminhoArquivoLog());
    EXPECT_NE(log.find(" MENSAGEM (Tavernel): Nao conectou\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" CONFIRMACAO (Tavernel): Apagar? -> Nao\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("segredo"), std::string::npos) << "an input box's value is never logged";
}

TEST(Situacao, CodesNamesColoursAndEditability) {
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
