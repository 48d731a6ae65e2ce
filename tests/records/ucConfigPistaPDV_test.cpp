// Terminal settings: the derivation rules of the keys' setters, the packet read by terminal and its
// values of a wrong shape.
#include "records/ucConfigPistaCofreDao.h"
#include "records/ucConfigPistaPDVDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/exceptions.h"
#include "platform/format.h"

#include <functional>

namespace {

// Builds a record from a packet holding a single key. CAM carries the names and DAD the values,
// paired by position, so Pacote("USA_BALANCA", "SIM") loads {"CAM":["USA_BALANCA"],"DAD":["SIM"]}.
// Both texts are pasted in without JSON escaping, so a quote or a backslash in them would break
// the packet. There is no PAD list, which means the key has no default to fall back on.
std::unique_ptr<TConfigPistaPDV> Pacote(const std::string& chave, const std::string& valor) {
    return TGenericEntity::create<TConfigPistaPDV>(R"({"CAM":[")" + chave + R"("],"DAD":[")" + valor +
                                                   R"("]})");
}

// One row of the derivation table: the key and raw text to load, and a check run on the record
// that results. The check is a function and not an expected value because the derived fields
// differ in type and some rows look at two fields at once.
struct CasoDerivado {
    const char* chave;
    const char* valor;
    std::function<bool(const TConfigPistaPDV&)> confere;
    // Printed when the row fails. Several rows share a key, so the key alone would not tell which
    // one it was.
    const char* descricao;
};

} // namespace

// Each key's setter keeps or normalises its own field and may also fill fields derived from it.
// PDV_QTDE_ABAST_CUPOM "0" stays 0 in its own field while NumeroAbastCupom becomes 9999, the
// number used for no limit.
TEST(TConfigPistaPDVRegras, KeySettersDeriveAsTheirRulesSay) {
    testsupport::TempStationRoot raiz; // where the lines of the unreadable numbers go
    // Numbers with a comma or a point are read below, so the format settings are put back first;
    // the rows then do not depend on what an earlier test in the same process left there.
    ResetFormatSettings();
    // Rows sit at the edges of each rule. Decimals are held between 2 and 3: "1" rises to 2, "7"
    // falls to 3 and an unreadable "x" gives 3. Minutes become milliseconds: "2" gives 2 * 60000 =
    // 120000. Customer codes take five digits: " 12" is trimmed and filled to "00012", "123456"
    // loses its first digit. For money the comma is the decimal sign: "1.500,00" is 1500, but
    // "1.500" alone could be meant either way and reads 0.
    const std::vector<CasoDerivado> casos = {
        {"PDV_QUANTIDADE_VIA_SANGRIA", "-2", [](auto& c) { return c.QuantidadeViasSangria == 0; },
         "negative copies"},
        {"PDV_QUANTIDADE_VIA_SANGRIA", "duas", [](auto& c) { return c.QuantidadeViasSangria == 0; },
         "word copies"},
        {"PDV_QUANTIDADE_VIA_SANGRIA", "2", [](auto& c) { return c.QuantidadeViasSangria == 2; },
         "two copies"},
        {"PDV_QUANTIDADE_VIA_SANGRIA", " 2 ", [](auto& c) { return c.QuantidadeViasSangria == 2; },
         "blanks around the copies"},
        {"PDV_CASAS_DECIMAIS_IMP_CUPOM", "1", [](auto& c) { return c.CasasDecmaisImpressaoCupom == 2; },
         "decimals 1"},
        {"PDV_CASAS_DECIMAIS_IMP_CUPOM", "7", [](auto& c) { return c.CasasDecmaisImpressaoCupom == 3; },
         "decimals 7"},
        {"PDV_CASAS_DECIMAIS_IMP_CUPOM", "x", [](auto& c) { return c.CasasDecmaisImpressaoCupom == 3; },
         "decimals x"},
        {"PDV_EMITE_SANGRIA_POR_OPERADOR", " SIM ", [](auto& c) { return c.EmiteSangriaPorOperador; },
         "trimmed"},
        {"USA_BALANCA", " SIM ", [](auto& c) { return !c.PdvUsaBalanca; }, "exact SIM with blanks"},
        {"USA_BALANCA", "SIM", [](auto& c) { return c.PdvUsaBalanca; }, "exact SIM"},
        {"PDV_EMITE_SANGRIA_POR_OPERADOR", "sim", [](auto& c) { return !c.EmiteSangriaPorOperador; }, "case"},
        {"CFG_TELA_EFEITO_ABERTURA", "NAO", [](auto& c) { return !c.EfeitoAberturaDeTela; }, "effect NAO"},
        {"CFG_TELA_EFEITO_ABERTURA", "   ", [](auto& c) { return c.EfeitoAberturaDeTela; }, "effect blanks"},
        {"PDV_TIPO_FORMAS_PGTO_PERMITIDAS", "DINHEIRO;TEF",
         [](auto& c) { return c.PermiteVenderDinheiro && c.PermiteVenderCartao; }, "cash and TEF"},
        {"PDV_TIPO_FORMAS_PGTO_PERMITIDAS", "CHEQUE",
         [](auto& c) { return !c.PermiteVenderDinheiro && !c.PermiteVenderCartao; }, "cheque only"},
        {"PDV_TIPO_FORMAS_PGTO_PERMITIDAS", "dinheiro;CART\u00C3O",
         [](auto& c) { return !c.PermiteVenderDinheiro && c.PermiteVenderCartao; },
         "lower-case cash, accented card"},
        {"PDV_QTDE_ABAST_CUPOM", "0",
         [](auto& c) { return c.NumeroAbastCupom == 9999 && c.PDV_QTDE_ABAST_CUPOM == 0; }, "no limit"},
        {"PDV_QTDE_ABAST_CUPOM", "4", [](auto& c) { return c.NumeroAbastCupom == 4; }, "four fuellings"},
        {"PDV_CODIGO_FILIAL", "12", [](auto& c) { return c.CodigoFilial == 12 && c.PDV_CODIGO_FILIAL == 12; },
         "branch"},
        {"TEMPO_ENVIO_AUTOMATICO_NFCE", "2", [](auto& c) { return c.TEMPO_ENVIO_AUTOMATICO_NFCE == 120000; },
         "ms"},
        {"CODIGO_PARCEIRO_PREMMIA", "42",
         [](auto& c) { return c.CODIGO_PARCEIRO_PREMMIA == "0000000042" && c.PremmiaAtiva; }, "partner code"},
        {"PDV_CLIENTE_PADRAO", "   ", [](auto& c) { return c.ClientePadraoDaVenda == "00001"; },
         "blank customer"},
        {"PDV_CLIENTE_PADRAO", "", [](auto& c) { return c.ClientePadraoDaVenda.empty(); },
         "empty: not assigned"},
        {"PDV_CLIENTE_ALT_V", "123456", [](auto& c) { return c.PDV_CLIENTE_ALT_V == "23456"; }, "last five"},
        {"PDV_CLIENTE_ALT_V", " 12", [](auto& c) { return c.PDV_CLIENTE_ALT_V == "00012"; }, "zero-filled"},
        {"PDV_CLIENTE_BAIXA_AUT0MATICA", " ",
         [](auto& c) { return c.PDV_CLIENTE_BAIXA_AUT0MATICA == "00001"; }, "blank automatic customer"},
        {"UTILIZA_FIDELIDADE_99_POP", "sim", [](auto& c) { return c.UTILIZA_FIDELIDADE_99_POP == "SIM"; },
         "upper"},
        {"TEMPO_ABASTECIMENTO_AUTOMATICO", "12,7", [](auto& c) { return c.TempoCupomAutomatico == 12; },
         "truncated"},
        {"VALOR_MAXIMO_SANGRIA_DINHEIRO", "150,5",
         [](auto& c) { return c.ValorMaximoSangriaDinheiro == 150.5; }, "decimal comma"},
        {"VALOR_MAXIMO_SANGRIA_DINHEIRO", "1.500,00",
         [](auto& c) { return c.ValorMaximoSangriaDinheiro == 1500; }, "thousands point"},
        {"PDV_LIMITE_VENDAS_DINHEIRO", "12.5", [](auto& c) { return c.LimiteVendasDinheiro == 0; },
         "a point that is no thousands point"},
        {"PDV_LIMITE_VENDAS_DINHEIRO", "1.500", [](auto& c) { return c.LimiteVendasDinheiro == 0; },
         "1500 or 1,5"},
        {"CODIGO_PARCEIRO_PREMMIA", " 42 ",
         [](auto& c) { return c.CODIGO_PARCEIRO_PREMMIA == "0000000042" && c.PremmiaAtiva; },
         "blanks around"},
        {"PDV_LIMITE_VENDAS_DINHEIRO", "muito", [](auto& c) { return c.LimiteVendasDinheiro == 0; },
         "unreadable"},
        {"MAXIMO_TROCO_CARTAO", "x", [](auto& c) { return c.ValorMaximoTrocoCartao == 0; }, "not whole"},
        {"bicos_baixa_abast_automatico", "1;2", [](auto& c) { return c.BicoBaixaAutomatico == "1;2"; },
         "key matched without case"},
        {"SLAVE_DO_PDV", "null", [](auto& c) { return c.SLAVE_DO_PDV == "null"; }, "text kept as it came"},
    };
    for (const auto& caso : casos) {
        // A new record for each row, so a field set by one key cannot make a later row pass.
        auto c = Pacote(caso.chave, caso.valor);
        // EXPECT and not ASSERT, so that one failing rule does not hide the results of the rows
        // after it.
        EXPECT_TRUE(caso.confere(*c)) << caso.descricao;
    }
}

// The defaults belong to creation from a packet, not to the constructor. They are set before the
// keys are applied, so a key present in the packet can still change them.
TEST(TConfigPistaPDVRegras, CreationSetsItsDefaultsFirst) {
    // The key and its empty value touch none of the fields checked below; they are here only to
    // give the packet one entry.
    auto c = Pacote("SLAVE_DO_PDV", "");
    EXPECT_TRUE(c->PermiteVenderCartao);
    EXPECT_TRUE(c->PermiteVenderDinheiro);
    EXPECT_EQ(c->PAY_PERMITE_PAGAMENTO_PARCIAL, "SIM");
    // This flag is derived in its key's setter. A key that arrives blank turns the effect on, as
    // in the table above, while a key that does not arrive leaves it off.
    EXPECT_FALSE(c->EfeitoAberturaDeTela); // without its key
    // Built directly, without TGenericEntity::create: the payment flags stay false and the text
    // stays empty.
    TConfigPistaPDV vazio;
    EXPECT_FALSE(vazio.PermiteVenderCartao);
    EXPECT_EQ(vazio.PAY_PERMITE_PAGAMENTO_PARCIAL, "");
}

// A key of a wrong shape for its type reads as its default, else as zero, and its setter derives from that;
// the keys after it are still loaded.
TEST(TConfigPistaPDVRegras, ValuesOfAWrongShapeReadAsTheDefaultOrZero) {
    // Every row below reports an unreadable value, so the temporary root has to exist before the
    // first record is created.
    testsupport::TempStationRoot raiz; // where their lines go
    struct Caso {
        const char* chave;
        // The value and its default are pasted into the packet as they stand, so a text brings its
        // own quotes and a row can also pass a bare null.
        const char* valor;  // JSON
        const char* padrao; // JSON
        std::function<bool(const TConfigPistaPDV&)> confere;
    };
    // The value is tried first, then the default, then zero, and the setter derives from whichever
    // was taken. "2,5" is not a whole number of minutes, so the default "1" is used and gives
    // 60000. Null with a null default gives 0, which the setter turns into 9999 fuellings.
    const Caso casos[] = {
        {"PDV", R"("abc")", R"("")", [](const TConfigPistaPDV& c) { return c.PDV == 0; }},
        {"PDV_QTDE_ABAST_CUPOM", "null", "null",
         [](const TConfigPistaPDV& c) { return c.PDV_QTDE_ABAST_CUPOM == 0 && c.NumeroAbastCupom == 9999; }},
        {"PDV_QTDE_ABAST_CUPOM", R"("")", R"("5")",
         [](const TConfigPistaPDV& c) { return c.PDV_QTDE_ABAST_CUPOM == 5 && c.NumeroAbastCupom == 5; }},
        {"TEMPO_ENVIO_AUTOMATICO_NFCE", R"("2,5")", R"("1")",
         [](const TConfigPistaPDV& c) { return c.TEMPO_ENVIO_AUTOMATICO_NFCE == 60000; }},
        {"CODIGO_PARCEIRO_PREMMIA", R"("P42")", R"("")",
         [](const TConfigPistaPDV& c) { return c.CODIGO_PARCEIRO_PREMMIA.empty() && !c.PremmiaAtiva; }},
        {"NFCE_VALOR_MAX_CLIENTE_NAO_IDENT", R"("1,250.00")", R"("")",
         [](const TConfigPistaPDV& c) { return c.NFCE_VALOR_MAX_CLIENTE_NAO_IDENT == 0; }},
        // A text that a number derives from, holding no number: its default, else what a blank one gives.
        {"PDV_QUANTIDADE_VIA_SANGRIA", R"("duas")", R"(" 1 ")",
         [](const TConfigPistaPDV& c) {
             // The text field takes the default exactly as it came, blanks included, while the
             // number derived from it is read trimmed: " 1 " gives 1.
             return c.QuantidadeViasSangria == 1 && c.PDV_QUANTIDADE_VIA_SANGRIA == " 1 ";
         }},
        {"PDV_QUANTIDADE_VIA_SANGRIA", R"("2 vias")", R"("")",
         [](const TConfigPistaPDV& c) {
             // With no usable default the text is emptied too. Text and number stay in step: "2
             // vias" does not remain beside a count of 0, and its leading digit is not taken as a
             // 2.
             return c.QuantidadeViasSangria == 0 && c.PDV_QUANTIDADE_VIA_SANGRIA.empty();
         }},
        {"PDV_CASAS_DECIMAIS_IMP_CUPOM", R"("x")", R"("duas")",
         [](const TConfigPistaPDV& c) { return c.CasasDecmaisImpressaoCupom == 3; }},
        {"VALOR_MAXIMO_SANGRIA_DINHEIRO", R"("R$ 10,00")", R"("1.000,00")",
         [](const TConfigPistaPDV& c) { return c.ValorMaximoSangriaDinheiro == 1000; }},
        {"TEMPO_ABASTECIMENTO_AUTOMATICO", R"("1e3")", R"("")",
         [](const TConfigPistaPDV& c) { return c.TempoCupomAutomatico == 0; }},
    };
    for (const Caso& caso : casos) {
        // Adds the key to the message of every assertion in this pass, including those that do not
        // print it themselves.
        SCOPED_TRACE(caso.chave);
        // Declared outside the assertion because ASSERT_NO_THROW runs its statement in a block of
        // its own, and the record is needed after it.
        std::unique_ptr<TConfigPistaPDV> c;
        // COFRE_MODELO comes second in the packet, after the bad key. Finding "GUNNEBO" in it
        // shows that the bad value did not stop the loading. A throw has to end the test here,
        // since the lines below dereference the record.
        ASSERT_NO_THROW(c = TGenericEntity::create<TConfigPistaPDV>(
                            std::string(R"({"CAM":[")") + caso.chave + R"(","COFRE_MODELO"],"DAD":[)" +
                            caso.valor + R"(,"GUNNEBO"],"PAD":[)" + caso.padrao + R"(,""]})"));
        EXPECT_TRUE(caso.confere(*c));
        EXPECT_EQ(c->COFRE_MODELO, "GUNNEBO");
        // One report per bad key, even where the default is unreadable as well, as with "x" and
        // "duas". The size is asserted because the next line indexes the first entry.
        ASSERT_EQ(c->ConfiguracoesIlegiveis().size(), 1u);
        EXPECT_EQ(c->ConfiguracoesIlegiveis()[0].chave, caso.chave);
    }
}

// A fall from the first price to the second is a discount and a rise is a surcharge. Each
// direction has its own flag, so 10 to 8 is highlighted by the first flag alone and 8 to 10 only
// once the second is set.
TEST(TConfigPistaPDVRegras, DiscountOrSurchargeIsHighlightedByItsFlag) {
    TConfigPistaPDV c;
    c.DestacaDescontoPrecoEspecial = true;
    EXPECT_TRUE(c.DestacarDescontoAcrescimo(10, 8));
    EXPECT_FALSE(c.DestacarDescontoAcrescimo(8, 10));
    c.DestacaAcrescimoPrecoEspecial = true;
    EXPECT_TRUE(c.DestacarDescontoAcrescimo(8, 10));
    // Both flags are on by now, yet equal prices are neither a discount nor a surcharge.
    EXPECT_FALSE(c.DestacarDescontoAcrescimo(9, 9));
    // Blanks around the word are dropped but its case counts, the same rule the " SIM " and "sim"
    // rows of the sangria key follow.
    EXPECT_TRUE(TConfigPistaPDV::ChaveHabilitada(" SIM "));
    EXPECT_FALSE(TConfigPistaPDV::ChaveHabilitada("Sim"));
}

using TConfigPistaPDVDaoTest = StationDbTest;

// Read takes the terminal's number, while its settings are stored under its code: number 1 is the
// terminal "001".
TEST_F(TConfigPistaPDVDaoTest, ReadsEveryGroupOfTheTerminalInOnePacket) {
    auto c = TConfigPistaPDVDao(Con(), false).Read(1);
    EXPECT_EQ(c->QuantidadeViasSangria, 2);
    EXPECT_TRUE(c->EmiteSangriaPorOperador);
    EXPECT_FALSE(c->PdvUsaBalanca);
    EXPECT_TRUE(c->ImprimeContagemCedulas);
    EXPECT_EQ(c->QTDE_TURNO, "3"); // null value: its default
    // A default passes through the setter just as a stored value does: the text "3" also fills the
    // number of shifts.
    EXPECT_EQ(c->QuantidadeDeTurnos, 3);
    EXPECT_EQ(c->ClientePadraoDaVenda, "00001");
    EXPECT_EQ(c->CODIGO_PARCEIRO_PREMMIA, "0000000042");
    EXPECT_EQ(c->TEMPO_ENVIO_AUTOMATICO_NFCE, 120000);
    EXPECT_EQ(c->COFRE_MODELO, "GUNNEBO");
    EXPECT_EQ(c->DUCHA_USUARIO, "ducha01");
    EXPECT_EQ(c->DUCHA_CHAVE_ACESSO, "d-key");
    EXPECT_EQ(c->PDV_CODIGO_FILIAL, 0); // a group the settings do not read
    EXPECT_EQ(c->PAY_PERMITE_PAGAMENTO_PARCIAL, "SIM");
}

// Without a single settings row the record stays as the constructor leaves it, so not even the
// creation defaults apply. Callers get a record to read in either case, but payment by card is off
// in it.
TEST_F(TConfigPistaPDVDaoTest, TerminalWithoutSettingsGivesAnEmptyRecord) {
    Exec("INSERT INTO pdv (idq, pdv, codpdv, tipo) VALUES (3, 'PISTA 03', '003', 'P')");
    auto c = TConfigPistaPDVDao(Con(), false).Read(3);
    EXPECT_FALSE(c->PermiteVenderCartao);
    EXPECT_EQ(c->PAY_PERMITE_PAGAMENTO_PARCIAL, "");
    // A number that is in no terminal row gives the same empty record, not a null pointer or an
    // exception.
    EXPECT_EQ(TConfigPistaPDVDao(Con(), false).Read(99)->PDV_QUANTIDADE_VIA_SANGRIA, "");

    // One row is enough to bring the creation defaults back, even when its key sets none of the
    // fields checked here.
    Exec("INSERT INTO configpista VALUES ('003', 'PDV', 'QUALQUER_CHAVE', 'x', '')");
    c = TConfigPistaPDVDao(Con(), false).Read(3);
    EXPECT_TRUE(c->PermiteVenderCartao);
    EXPECT_EQ(c->PAY_PERMITE_PAGAMENTO_PARCIAL, "SIM");
}

// Callers may change the record they receive. The changes to the first must not show in the
// second, and a change in the table must show at the next read.
TEST_F(TConfigPistaPDVDaoTest, EachReadGivesARecordOfItsOwnWithTheSettingsAsTheyAreNow) {
    auto primeiro = TConfigPistaPDVDao(Con(), false).Read(1);
    primeiro->QuantidadeViasSangria = 9;
    primeiro->COFRE_MODELO = "OUTRO";
    auto segundo = TConfigPistaPDVDao(Con(), false).Read(1);
    EXPECT_EQ(segundo->QuantidadeViasSangria, 2);
    EXPECT_EQ(segundo->COFRE_MODELO, "GUNNEBO");

    Exec("UPDATE configpista SET valor_configuracao = '3' WHERE codpdv = '001' AND "
         "chave_configuracao = 'PDV_QUANTIDADE_VIA_SANGRIA'");
    // The stored value has just gone from 2 to 3, so a read that answered from settings kept
    // earlier would still give 2.
    EXPECT_EQ(TConfigPistaPDVDao(Con(), false).Read(1)->QuantidadeViasSangria, 3);
    // Another terminal in between, then the first again.
    EXPECT_EQ(TConfigPistaPDVDao(Con(), false).Read(2)->QuantidadeViasSangria, 1);
    auto terceiro = TConfigPistaPDVDao(Con(), false).Read(1);
    EXPECT_EQ(terceiro->QuantidadeViasSangria, 3);
    EXPECT_EQ(terceiro->COFRE_MODELO, "GUNNEBO");

    // A key of a wrong shape reads as its default at every read; the copies carry it, to be told again.
    Exec("INSERT INTO configpista VALUES ('001', 'ECF', 'PDV', 'dois', ' 7 ')");
    // Two passes with nothing changed in between: the second read has to report the bad key again,
    // just as the first did.
    for (int i = 0; i < 2; ++i) {
        auto c = TConfigPistaPDVDao(Con(), false).Read(1);
        EXPECT_EQ(c->PDV, 7);
        ASSERT_EQ(c->ConfiguracoesIlegiveis().size(), 1u);
        // The entry holds the terminal, group, key, stored value and the text read in its place.
        // That last text is the default untrimmed, " 7 ", although the number taken from it is 7.
        const TConfiguracaoIlegivel& m = c->ConfiguracoesIlegiveis()[0];
        EXPECT_EQ(m.terminal + "|" + m.grupo + "|" + m.chave + "|" + m.valor + "|" + m.lido,
                  "001|ECF|PDV|dois| 7 ");
    }
}

TEST_F(TConfigPistaPDVDaoTest, BlankValueTakesTheDefaultAndAWordInANumberReadsZero) {
    // The stored value is three blanks and the default is SIM. A blank counts as no value here, so
    // the default decides.
    Exec("INSERT INTO configpista VALUES ('002', 'PDV', 'PDV_SANGRIA_DINHEIRO', '   ', 'SIM')");
    EXPECT_TRUE(TConfigPistaPDVDao(Con(), false).readReferencia("002")->PdvSangriaDinheiro);

    // The empty default offers no number either, so PDV ends as 0; the key stored before it keeps
    // its effect.
    Exec("INSERT INTO configpista VALUES ('002', 'PDV', 'PDV', 'dois', '')");
    auto c = TConfigPistaPDVDao(Con(), false).Read(2);
    EXPECT_EQ(c->PDV, 0);
    EXPECT_TRUE(c->PdvSangriaDinheiro);
}

// A station database made as SQL_ASCII keeps the point of sale's Windows-1252 bytes as they were written: each
// byte that is not UTF-8 reads as Windows-1252, in every settings reader, and a value of a wrong shape is told
// readably.
TEST(TConfigPistaPDVWindows1252, SettingsWrittenInWindows1252ReadAndAreToldReadably) {
    RegistrarRecordsDoServico();
    NovoPassoConfiguracao();
    // The log is read back from this root at the end, so it must be in place before the settings
    // are read.
    testsupport::TempStationRoot raiz;
    // Declared before the connection, so it is destroyed after it: the database is still there
    // when the connection closes. Under SQL_ASCII the server stores bytes above 127 without
    // converting or checking them.
    testsupport::PgTestDb banco({"station_schema.sql", "station_data.sql"},
                                "ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C'");
    db::Connection con(testsupport::SettingsFor(banco));
    con.Open();
    // The bytes E3 and 96 are not valid UTF-8 where they stand. In Windows-1252 they are a with
    // tilde and the en dash, U+2013. A hex escape in C++ runs on over any hex digits that follow,
    // and here the letter o and the blank end it.
    banco.Exec(
        "UPDATE configpista SET valor_configuracao = 'Posto S\xE3o Jo\xE3o \x96 T1' WHERE codpdv = '001' "
        "AND chave_configuracao = 'COFRE_TERMINAL'");
    banco.Exec("UPDATE configpista SET valor_configuracao = 'Jo\xE3o' WHERE codpdv = '001' "
               "AND chave_configuracao = 'DUCHA_USUARIO'");
    banco.Exec("INSERT INTO configpista VALUES ('001', 'ECF', 'PDV', 'tr\xEAs', '')");
    std::unique_ptr<TConfigPistaCofre> cofre;
    ASSERT_NO_THROW(cofre = TConfigPistaCofreDao(con, false).Read(1));
    EXPECT_EQ(cofre->COFRE_TERMINAL, "Posto S\u00E3o Jo\u00E3o \u2013 T1");
    EXPECT_EQ(cofre->COFRE_MODELO, "GUNNEBO");
    std::unique_ptr<TConfigPistaPDV> terminal;
    ASSERT_NO_THROW(terminal = TConfigPistaPDVDao(con, false).Read(1));
    EXPECT_EQ(terminal->DUCHA_USUARIO, "Jo\u00E3o");
    // The accented word is no number and its default is empty, so the field is zero. The keys
    // around it load as usual.
    EXPECT_EQ(terminal->PDV, 0);
    EXPECT_EQ(terminal->QuantidadeViasSangria, 2);
    // By the terminal's reference, as the printer's reader asks.
    auto porReferencia =
        TGenericEntity::create<TConfigPistaCofre>(LerPacoteConfiguracaoReferencia(con, "001", {"COFRE"}));
    EXPECT_EQ(porReferencia->COFRE_TERMINAL, "Posto S\u00E3o Jo\u00E3o \u2013 T1");
    // Three reads have run, yet a single error line is expected: the accented texts are converted
    // without complaint and only the word stored in PDV is reported.
    const std::vector<std::string> linhas =
        testsupport::StartingWith(testsupport::LogMessages(raiz.Path()), "ERRO->");
    ASSERT_EQ(linhas.size(), 1u);
    // The hour log writes its letters without accents.
    EXPECT_NE(linhas[0].find("chave \"PDV\": valor \"tres\" nao e um numero inteiro"), std::string::npos)
        << linhas[0];
}

// The answer is the terminal's code, and a time of 0 counts as none. The update has no terminal in
// its condition, so it clears the time everywhere and the answer becomes an empty text.
TEST_F(TConfigPistaPDVDaoTest, AutomaticSaleTerminalIsTheFirstWithATime) {
    EXPECT_EQ(TConfigPistaPDVDao(Con(), false).BuscaCodigoPdvBaixaAutomatica(), "002");
    Exec(
        "UPDATE configpista SET valor_configuracao = '0' WHERE chave_configuracao = 'TEMPO_ABASTECIMENTO_AUTOMATICO'");
    EXPECT_EQ(TConfigPistaPDVDao(Con(), false).BuscaCodigoPdvBaixaAutomatica(), "");
}
