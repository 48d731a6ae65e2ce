// Sale, product and the small point-of-sale records: their computed members and setters, and their data
// access through the generic class on the fixture's tables.
#include "records/ucConfigPistaMarkaDao.h"
#include "records/ucIBPTDao.h"
#include "records/ucProdutoDao.h"
#include "records/ucSubPrazo.h"
#include "records/ucToken.h"
#include "records/ucVendaDao.h"
#include "records/ucVendaEnderecoDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/exceptions.h"

#include <filesystem>

namespace {
// Everything the log writers wrote under a temporary station root.
std::string LogDe(const testsupport::TempStationRoot& raiz) {
    // Files are joined in whatever order the directory gives them, so callers look for pieces of
    // text and should not rely on the position of one file relative to another.
    std::string log;
    for (const auto& f : std::filesystem::recursive_directory_iterator(raiz.Path()))
        if (f.is_regular_file()) log += testsupport::ReadFile(f.path());
    return log;
}
} // namespace

TEST(TVendaCalculos, TotalsOfTheSaleBeingRungUp) {
    TVenda v;
    v.AcrescimoDigitado = 2.00;
    v.AcrescimoSistema = 0.50;
    v.DescontoDigitado = 1.00;
    v.ven_vl_desconto_fidelidade = 0.30;
    v.ValorDescontoTEF = 0.20;
    v.TotalPrecoVenda = 100.00;
    // 2.00 typed plus 0.50 from the system.
    EXPECT_DOUBLE_EQ(v.AcrescimoFinal(), 2.50);
    // The loyalty discount of 0.30 and the TEF discount of 0.20 are not part of this figure.
    EXPECT_DOUBLE_EQ(v.DescontoFinal(), 1.00);
    // This is not simply the difference of the two results above, which would be 1.50. The net
    // total is the 100.00 plus this 0.50. A tolerance is used because amounts such as 0.30 have no
    // exact binary form.
    EXPECT_NEAR(v.AcrescimoDescontoAplicado(), 0.50, 1e-12);
    EXPECT_NEAR(v.TotalLiquido(), 100.50, 1e-12);

    v.cli_ds_referencia = "00042";
    // A price customer made of blanks counts as not set, and the customer of the sale is used
    // instead.
    v.ven_ds_cliente_preco = "   ";
    EXPECT_EQ(v.getClientePreco(), "00042");
    v.ven_ds_cliente_preco = " 00077 ";
    // Blanks are looked at just to decide whether a value exists; the value itself is returned
    // untrimmed.
    EXPECT_EQ(v.getClientePreco(), " 00077 ");
}

TEST(TVendaCalculos, TablesJoinTheJsonArray) {
    TVenda v;
    // The first call starts from an empty text and creates the array. Adding table 3 again is not
    // filtered out, so the array records each call in order.
    v.setMesa(3);
    v.setMesa(5);
    v.setMesa(3);
    EXPECT_EQ(v.ven_js_mesas, "[3,5,3]");
    // The first text is valid JSON but an object, the second is no JSON at all. Both have to end
    // in the same exception.
    for (const char* invalido : {"{\"mesa\":1}", "mesa 1"}) {
        v.ven_js_mesas = invalido;
        EXPECT_THROW(v.setMesa(7), EInvalidCast) << invalido;
        // A failed call leaves the stored text as it was, so existing content is not replaced by a
        // new array.
        EXPECT_EQ(v.ven_js_mesas, invalido);
    }
}

TEST(TVendaCalculos, CurrentOperatorIsLogged) {
    // Created before the sale, so that the log line lands in the temporary folder that is read
    // afterwards.
    testsupport::TempStationRoot raiz;
    TVenda v;
    v.SetOperadorVendaAtual("0007");
    const std::string log = LogDe(raiz);
    // The line break in the search text makes sure that the operator code is the end of the entry.
    EXPECT_NE(log.find(" setOperador Venda0007\n"), std::string::npos) << log;
}

TEST(TProdutoRegras, SettersNormaliseWhatTheyGet) {
    TProduto p;
    // Names are cut at 35 characters; the next case shows that exactly 35 pass unchanged.
    p.Set_pro_ds_produto(std::string(40, 'A'));
    EXPECT_EQ(p.pro_ds_produto, std::string(35, 'A'));
    p.Set_pro_ds_produto(std::string(35, 'B'));
    EXPECT_EQ(p.pro_ds_produto, std::string(35, 'B'));
    // The four accented letters take two bytes each in UTF-8, so the 35 letters kept are 39 bytes.
    // A cut at 35 bytes would already end at SIC.
    p.Set_pro_ds_produto("\u00C1GUA T\u00D4NICA COM G\u00C1S E LIM\u00C3O SICILIANO 350ML");
    EXPECT_EQ(p.pro_ds_produto,
              "\u00C1GUA T\u00D4NICA COM G\u00C1S E LIM\u00C3O SICILIA"); // 35 letters, not bytes
    p.Set_pro_ds_resumido(std::string(21, 'C'));
    EXPECT_EQ(p.pro_ds_resumido, std::string(20, 'C'));

    // A code of six characters loses its first one, while codes of five and seven are stored as
    // given.
    for (auto [dado, guardado] : {std::pair{"900123", "00123"}, {"00123", "00123"}, {"1000123", "1000123"}}) {
        p.Set_pro_ds_referencia(dado);
        EXPECT_EQ(p.pro_ds_referencia, guardado) << dado;
    }
    // One-letter codes become full names, and a full name passes through. Unknown input is kept,
    // and letter case matters: C is fuel, c is not. The LMC flag follows from the resulting name,
    // so both C and COMBUSTIVEL give S.
    struct {
        const char* tipo;
        const char* guardado;
        const char* lmc;
    } const tipos[] = {{"C", "COMBUSTIVEL", "S"}, {"P", "PRODUTO", "N"},
                       {"I", "INSUMO", "N"},      {"O", "COMPOSTO", "N"},
                       {"U", "USO CONSUMO", "N"}, {"K", "KIT", "N"},
                       {"S", "SERVICO", "N"},     {"X", "X", "N"},
                       {"c", "c", "N"},           {"COMBUSTIVEL", "COMBUSTIVEL", "S"}};
    for (const auto& t : tipos) {
        // A value that the setter does not produce, so that a flag left over from the previous
        // case cannot pass as the new one.
        p.pro_fl_possui_lmc = "?";
        p.Set_pro_fl_tipo(t.tipo);
        EXPECT_EQ(p.pro_fl_tipo, t.guardado) << t.tipo;
        EXPECT_EQ(p.pro_fl_possui_lmc, t.lmc) << t.tipo;
    }
    // The flag depends on a rate above zero: 0.01 sets it, and a negative rate is treated like
    // none.
    for (auto [taxa, flag] : {std::pair{0.0, "N"}, {0.01, "S"}, {-1.0, "N"}}) {
        p.Set_pds_vl_pr_desconto(taxa);
        EXPECT_EQ(p.pro_fl_desconto, flag) << taxa;
    }
    // The numeric LMC code is also stored as text in a second field.
    p.Set_pro_cd_produto_lmc(17);
    EXPECT_EQ(p.pro_ds_cod_lmc, "17");
}

TEST(TProdutoRegras, SellingQuestions) {
    // The last case is the one that blocks. Each of the others differs from it in a single value:
    // fuel group 001, fuel type, CST 090 or 099, or permission to sell with negative stock. One
    // exemption is therefore enough to allow the sale.
    struct Caso {
        const char* grupo;
        const char* tipo;
        const char* negativo;
        const char* cst;
        bool bloqueia;
    };
    for (const Caso& c :
         {Caso{"001", "PRODUTO", "N", "060", false}, Caso{"002", "COMBUSTIVEL", "N", "060", false},
          Caso{"002", "PRODUTO", "N", "090", false}, Caso{"002", "PRODUTO", "N", "099", false},
          Caso{"002", "PRODUTO", "S", "060", false}, Caso{"002", "PRODUTO", "N", "060", true}}) {
        TProduto p;
        p.pro_ds_grupo = c.grupo;
        p.pro_fl_tipo = c.tipo;
        p.pun_fl_vende_estoque_negativo = c.negativo;
        p.pti_ds_cst_saida = c.cst;
        EXPECT_EQ(p.BloqueiaEstoqueNegativo(), c.bloqueia) << c.grupo << c.tipo << c.negativo << c.cst;
    }

    TProduto p;
    // Fewer than eight characters are not accepted as a barcode, and the fixed text for products
    // without one is returned.
    p.pro_ds_codigo_barra = "1234567";
    EXPECT_EQ(p.getCodigoBarras(), "SEM GTIN");
    // The blanks are removed from the result, leaving the eight digits.
    p.pro_ds_codigo_barra = " 12345678 ";
    EXPECT_EQ(p.getCodigoBarras(), "12345678");

    // Each case is a product record and the verdict on it. With CST 000 and a rate of 0 the
    // verdict depends on simples: false without it, true with it. CST 060 passes with a rate of 0,
    // but not with a price of 0 or a blank name. An empty or one-digit CST is refused.
    struct Cadastro {
        const char* cst;
        double icms, preco;
        const char* nome;
        bool simples, correto;
    };
    for (const Cadastro& c :
         {Cadastro{"000", 0, 5, "X", false, false}, Cadastro{"000", 0, 5, "X", true, true},
          Cadastro{"000", 18, 5, "X", false, true}, Cadastro{"010", 18, 5, "X", true, false},
          Cadastro{"060", 0, 0, "X", false, false}, Cadastro{"060", 0, 5, "  ", false, false},
          Cadastro{"060", 0, 5, "AGUA", false, true}, Cadastro{"", 0, 5, "AGUA", false, false},
          Cadastro{"6", 0, 5, "AGUA", false, false}}) {
        TProduto q;
        q.pti_ds_cst_saida = c.cst;
        q.pti_vl_pr_icms_saida = c.icms;
        q.pun_vl_preco_venda = c.preco;
        q.pro_ds_produto = c.nome;
        EXPECT_EQ(q.VerificaCadastroCorretoProduto(c.simples), c.correto)
            << c.cst << " " << c.icms << " " << c.preco;
    }
}

TEST(TTokenRegras, RegisterCodeIsTracedWhenRead) {
    testsupport::TempStationRoot raiz;
    TToken t;
    // Reading is what writes the trace, so this first call also produces the Result:0 entry looked
    // for at the end.
    EXPECT_EQ(t.TOK_CD_IDQ_CAIXA(), 0);
    t.SetTOK_CD_IDQ_CAIXA(57);
    EXPECT_EQ(t.TOK_CD_IDQ_CAIXA(), 57);
    const std::string log = LogDe(raiz);
    // Searching backwards finds the trace of the last read, the one that returned 57. The two
    // searches that start from here then cannot be satisfied by the earlier read.
    const auto inicio = log.rfind("GetTOK_CD_IDQ_CAIXA_173");
    // Has to stop the test on failure, since the position is used as a starting point below.
    ASSERT_NE(inicio, std::string::npos);
    EXPECT_NE(log.find("Result:57\n", inicio), std::string::npos);
    EXPECT_NE(log.find("GetTOK_CD_IDQ_CAIXA_181", inicio), std::string::npos);
    EXPECT_NE(log.find("Result:0\n"), std::string::npos);
}

TEST(TTokenRegras, LoadsFromJsonByName) {
    // The first key is written in lower case while the member is OperadorCodigo, so names are
    // matched regardless of case.
    auto t =
        TGenericEntity::create<TToken>(R"({"operadorcodigo":"0007","TOK_CD_PDV":3,"isPdvEspelho":true})");
    EXPECT_EQ(t->OperadorCodigo, "0007");
    EXPECT_EQ(t->TOK_CD_PDV, 3);
    EXPECT_TRUE(t->isPdvEspelho);
}

using TVendaDaoTest = StationDbTest;

TEST_F(TVendaDaoTest, SaleWritesAndReadsItsMappedColumnsOnly) {
    TVendaDao dao(Con(), false);
    TVenda v;
    v.ven_ds_referencia = "P9";
    v.ven_vl_venda = 12.34;
    v.ven_dt_movimento = EncodeDate(2025, 6, 12);
    v.ven_tm_venda = EncodeTime(16, 5, 30, 0);
    v.ven_ts_venda = Momento(2025, 6, 12, 16, 5, 30);
    v.ven_ds_turno = "2\u00BA TURNO";
    v.ven_fl_integracao_marka = "N";
    v.ven_bl_sinapseapis = true;
    v.ven_cd_id_PontoCash = 88;
    v.TotalPrecoVenda = 99; // working state: not stored
    ASSERT_TRUE(dao.incluir(v, false));
    // The object's names differ from the columns: ven_vl_venda is stored in valortotal and
    // ven_tm_venda in hsmov. The exit note number was never set and is stored as NULL, so it needs
    // coalesce, or the whole text would be NULL.
    EXPECT_EQ(Scalar("select valortotal || '|' || hsmov || '|' || ven_ts_venda || '|' || "
                     "coalesce(ven_cd_nota_saida::text, 'null') || '|' || ven_cd_id_pontocash from pedido "
                     "where codi = 'P9'"),
              "12.34|16:05:30|2025-06-12 16:05:30|null|88");

    // The order of the pairs matters: 42 is written first, and setting 0 afterwards must clear the
    // column back to NULL and not store a zero.
    for (auto [nota, gravada] : {std::pair{42, "42"}, {0, "null"}}) {
        v.ven_cd_nota_saida = nota;
        ASSERT_TRUE(dao.alterar(v, false));
        EXPECT_EQ(Scalar("select coalesce(ven_cd_nota_saida::text, 'null') from pedido where codi = 'P9'"),
                  gravada);
    }

    auto lida = dao.Read("P9");
    EXPECT_EQ(lida->ven_ds_referencia, "P9");
    EXPECT_DOUBLE_EQ(lida->ven_vl_venda, 12.34);
    EXPECT_EQ(lida->ven_ds_turno, "2\u00BA TURNO");
    EXPECT_TRUE(lida->ven_bl_sinapseapis);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", lida->ven_ts_venda), "12/06/2025 16:05:30");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", lida->ven_tm_venda), "16:05:30");
    // The 99 set before saving is gone, because the member has no column and a fresh record starts
    // at 0.
    EXPECT_DOUBLE_EQ(lida->TotalPrecoVenda, 0);
    // An unknown key gives an empty record, not a null pointer.
    EXPECT_TRUE(dao.Read("NADA")->ven_ds_referencia.empty());
    EXPECT_TRUE(dao.excluir(*lida));
    EXPECT_EQ(Scalar("select count(*) from pedido where codi = 'P9'"), "0");
}

TEST_F(TVendaDaoTest, AddressOfASale) {
    TVendaEnderecoDao dao(Con(), false);
    TVendaEndereco e;
    e.pee_ds_pedido = "P1";
    e.pee_ds_cidade = "CIDADE EXEMPLO";
    e.pee_cd_cidade = 4106902;
    // This member has no column of its own here. The insert must succeed in spite of it, and the
    // value comes back empty.
    e.pee_ds_razaosocial = "not stored";
    ASSERT_TRUE(dao.incluir(e, false));
    auto lido = dao.Read("P1");
    EXPECT_EQ(lido->pee_ds_cidade, "CIDADE EXEMPLO");
    EXPECT_EQ(lido->pee_cd_cidade, 4106902);
    EXPECT_TRUE(lido->pee_ds_razaosocial.empty());
}

using TProdutoDaoTest = StationDbTest;

TEST_F(TProdutoDaoTest, KeyAndReferenceReadDifferentColumns) {
    TProdutoDao dao(Con(), false);
    // The two numbers are chosen to cross: the product with reference 00123 has key 7, while key
    // 123 belongs to reference 00999. Using the other column would return the other product.
    EXPECT_EQ(dao.ReadReference("00123")->pro_cd_produto, 7);
    EXPECT_EQ(dao.Read(123)->pro_ds_referencia, "00999");
    // 999 exists as a reference but not as a key, so the record comes back with key 0.
    EXPECT_EQ(dao.Read(999)->pro_cd_produto, 0);

    auto combustivel = dao.Read(1);
    EXPECT_EQ(combustivel->pro_fl_possui_lmc, "S"); // stored N, derived from the type
    EXPECT_EQ(combustivel->pro_fl_desconto, "N");   // stored S, derived from a rate of 0
    EXPECT_TRUE(combustivel->GrupoCombustivel());
    EXPECT_EQ(combustivel->pro_ds_referencia_web, "web-1");
    auto agua = dao.Read(7);
    EXPECT_EQ(agua->pro_fl_tipo, "PRODUTO");
    EXPECT_EQ(agua->pro_fl_possui_lmc, "N");
    EXPECT_EQ(agua->pro_fl_desconto, "S");
    EXPECT_EQ(agua->pro_ds_codigo_barra, "78912345");
    EXPECT_TRUE(agua->pro_bl_imprimir_expedicao);
    // Not filled by reading the product; it keeps its initial value.
    EXPECT_EQ(agua->CodigoAbastecimento, 0);
}

TEST_F(TProdutoDaoTest, UpdateWritesTheWebReferenceColumn) {
    TProdutoDao dao(Con(), false);
    auto p = dao.Read(123);
    p->pro_ds_referencia_web = "web-123";
    p->pun_vl_preco_venda = 33.5;
    ASSERT_TRUE(dao.alterar(*p, false));
    // The names cross here: the column pro_ds_referencia holds the web reference, while the member
    // pro_ds_referencia is stored in codpro. The update must leave 00999 alone. The price shows
    // the four decimals of its column.
    EXPECT_EQ(
        Scalar("select codpro || '|' || pro_ds_referencia || '|' || valvenda from produtos where idq = 123"),
        "00999|web-123|33.5000");
}

using TRegistrosPdvTest = StationDbTest;

TEST_F(TRegistrosPdvTest, LoyaltyPartnerSettingsOfATerminal) {
    TConfigPistaMarkaDao dao(Con(), false);
    // Without settings for the terminal the record is empty, and the three questions answer no.
    auto vazio = dao.Read(1);
    EXPECT_TRUE(vazio->MARKA_LOGIN.empty());
    EXPECT_FALSE(vazio->PermitePontuarPorCPF() || vazio->PermitePontuarPorCNPJ() ||
                 vazio->ObrigaAtualizarCadastroMarka());

    // The rows differ in how the value is chosen. Keys match regardless of case. A blank or empty
    // value falls back to the default, giving 77 and Sim. The row in group PDV has a known key but
    // must not be picked up.
    Exec(
        "INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) VALUES "
        "('001', 'MARKA', 'marka_login', 'posto01', ''), ('001', 'MARKA', 'MARKA_SENHA', 'segredo', ''), "
        "('001', 'MARKA', 'MARKA_ID_LOJA', '  ', '77'), ('001', 'MARKA', 'MARKA_ID_CLIENTE', NULL, '5'), "
        "('001', 'MARKA', 'MARKA_PONTUAR_POR_CPF', ' sim ', 'NAO'), "
        "('001', 'MARKA', 'MARKA_PONTUAR_POR_CNPJ', 'S', 'NAO'), "
        "('001', 'MARKA', 'MARKA_OBRIGA_ATUALIZAR_CADASTRO', '', 'Sim'), "
        "('001', 'PDV', 'MARKA_ID_CLIENTE', 'outro grupo', '')");
    // The number 1 is turned into the terminal code 001 used in the table.
    auto m = dao.Read(1);
    EXPECT_EQ(m->MARKA_LOGIN, "posto01");
    EXPECT_EQ(m->MARKA_SENHA, "segredo");
    EXPECT_EQ(m->MARKA_ID_LOJA, "77");
    // NULL is not treated like a blank: it becomes the text null, and the default 5 is not used.
    EXPECT_EQ(m->MARKA_ID_CLIENTE, "null");
    // The value is trimmed and compared regardless of case, so a padded sim counts as yes. The
    // single letter S in the next check does not.
    EXPECT_TRUE(m->PermitePontuarPorCPF());
    EXPECT_FALSE(m->PermitePontuarPorCNPJ());
    EXPECT_TRUE(m->ObrigaAtualizarCadastroMarka());
    // Settings of terminal 001 do not leak into another terminal.
    EXPECT_TRUE(dao.Read(2)->MARKA_LOGIN.empty());
}

TEST_F(TRegistrosPdvTest, TaxBurdenAndSubTerms) {
    auto ibpt = TIBPTDao(Con(), false).Read("27101259");
    EXPECT_DOUBLE_EQ(ibpt->ibpt_vl_pr_nacional, 13.45);
    EXPECT_DOUBLE_EQ(ibpt->ibpt_vl_pr_importacao, 17.20);
    EXPECT_DOUBLE_EQ(ibpt->ibpt_vl_pr_estadual, 18);
    // An unknown NCM gives an empty record.
    EXPECT_TRUE(TIBPTDao(Con(), false).Read("0")->ibpt_ds_ncm.empty());

    // The generic class is used directly for this type. The record is found by the text code 004,
    // not by its numeric id, which is 2.
    auto sub = TGenericDAO<TSubPrazo>(Con(), false).Read("004");
    EXPECT_EQ(sub->subpr_cd_id, 2);
    EXPECT_EQ(sub->subpr_ds_vendas_Ate, "15");
    EXPECT_EQ(sub->subpr_ds_vence, "20");
}
