// Product data access on the fixture's catalogue (fuel 1, water 7, oil 123, kit 200 of inputs 201 and 202)
// with the barcodes, stocks, groups and customer lists that each case adds.
#include "records/ucConfigPistaPDV.h"
#include "records/ucProdutoDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/dataset.h"
#include "platform/exceptions.h"

#include <filesystem>

namespace {

// Loads the XML that a list query returns into a fresh dataset and collects one field from each
// row as text. The vector keeps row order and row count, so one comparison shows a missing row, an
// extra row and a wrong sort alike.
std::vector<std::string> Coluna(const std::string& xml, const std::string& campo) {
    TClientDataSet cds;
    cds.SetXMLData(xml);
    std::vector<std::string> r;
    for (cds.First(); !cds.Eof(); cds.Next())
        r.push_back(cds.FieldByName(campo).AsString());
    return r;
}

} // namespace

// Shared rows for the cases below. Water has two barcodes and the oil one. One kit 200 takes two
// of input 201 and one of input 202, and the water has balances in three stocks, the third of
// which is closed to the point of sale.
class TProdutoDaoConsultas : public StationDbTest {
protected:
    // The base SetUp comes first because Exec needs the database it prepares. Format settings are
    // reset since several cases compare prices as text with a decimal comma, such as "32,90".
    void SetUp() override {
        StationDbTest::SetUp();
        ResetFormatSettings();
        Exec(
            "INSERT INTO grupos (idq, codi, grupo, imagemtouch, pgr_fl_inforlub, pgr_bl_cash_back) VALUES "
            "(1, '001', 'COMBUSTIVEIS', 9, 'N', false), (2, '002', 'BEBIDAS', 1, 'N', true), "
            "(3, '003', 'LUBRIFICANTES', 2, 'S', false), (4, '004', 'LAVAGEM', 3, 'N', false);"
            "INSERT INTO produto_cbarra (codproduto, cbarra) VALUES ('00123', '7891000100103'), "
            "('00123', '78912345'), ('00999', '7890000000999');"
            "INSERT INTO produtos_insumos (codpro_composto, codpro_insumo, quantidade) VALUES "
            "('00200', '00201', 2), ('00200', '00202', 1);"
            "INSERT INTO estoque (est_cd_estoque, est_bl_venda_pdv) VALUES (1, true), (2, true), (3, false);"
            "INSERT INTO saldo_estoque (sle_cd_produto, sle_cd_estoque, sle_vl_estoque, sle_vl_padrao) VALUES "
            "(7, 1, 10, 50), (7, 2, NULL, 5), (7, 3, 100, 0), (201, 1, 20, 0), (202, 1, 20, 0), (200, 1, 5, 0)");
    }
};

TEST_F(TProdutoDaoConsultas, ReadsByCodes) {
    TProdutoDao dao(Con(), false);
    // Keys and reference codes cross over in this catalogue: reference "00123" is the water, whose
    // key is 7, while key 123 is the oil, whose reference is "00999". Mixing the two up still
    // finds a product, only the wrong one.
    EXPECT_EQ(dao.ReadIDQ(7)->pro_ds_referencia, "00123");
    EXPECT_EQ(dao.ReadReferencia("00999")->pro_cd_produto, 123);
    EXPECT_EQ(dao.readPorCodigoExterno("EXT-1")->pro_cd_produto, 1);
    // An unknown code still gives an object, with key 0. Callers have to test the key, not the
    // pointer.
    EXPECT_EQ(dao.readPorCodigoExterno("nada")->pro_cd_produto, 0);
    EXPECT_EQ(dao.readPorCodigoPremmiaBarras("PRM-7", "")->pro_cd_produto, 7);
    EXPECT_EQ(dao.readPorCodigoPremmiaBarras("", "0999")->pro_cd_produto, 123);
    // Leading zeros make no difference: this input and the stored 78912345 both become
    // 00000078912345.
    EXPECT_EQ(dao.readPorCodigoPremmiaBarras("", "0078912345")->pro_cd_produto, 7); // zero-filled to 14
    // The first argument belongs to the water and the second to the oil. The check asks only that
    // some product is found and leaves open which argument wins.
    EXPECT_EQ(dao.readPorCodigoPremmiaBarras("PRM-7", "0999")->pro_cd_produto != 0, true);
    EXPECT_EQ(dao.readPorCodigoPremmiaBarras("X", "Y")->pro_cd_produto, 0);
    EXPECT_EQ(dao.readPorCodigoPremmiaBarras("", "%")->pro_cd_produto, 0); // a barcode is no pattern

    auto insumos = dao.ReadListaPorTipo("INSUMO");
    ASSERT_EQ(insumos.size(), 2u);
    // Group 003 is the one seeded with pgr_fl_inforlub 'S', so the oil alone qualifies.
    auto inforlub = dao.ConsultarProdutosInforlub();
    ASSERT_EQ(inforlub.size(), 1u);
    EXPECT_EQ(inforlub[0]->pro_ds_codigo_barra, "7890000000999");
    EXPECT_EQ(inforlub[0]->pro_ds_produto, "OLEO 1L");
    // This list fills in barcode and description but leaves the key at 0, so its objects cannot be
    // used to look a product up by key.
    EXPECT_EQ(inforlub[0]->pro_cd_produto, 0);
}

TEST_F(TProdutoDaoConsultas, BarcodesAndFlags) {
    TProdutoDao dao(Con(), false);
    // Comparing lengths accepts the two barcodes in either order: 13 + 3 + 8 = 24 characters both
    // ways.
    EXPECT_EQ(dao.CodigoDeBarras("00123").size(), std::string("7891000100103 / 78912345").size());
    // The product has two barcodes, and which of them is returned is left open.
    EXPECT_NE(dao.CodigoBarraReferencia("00123"), "");
    EXPECT_EQ(dao.readCodigoBarrasNfce("00999"), "7890000000999");
    // The barcode stays stored, but with this flag at 'N' the literal SEM GTIN takes its place. A
    // product without a barcode gets the same literal, so the text alone does not tell the two
    // situations apart.
    Exec("UPDATE produtos SET pro_fl_envia_gtin = 'N' WHERE codpro = '00999'");
    EXPECT_EQ(dao.readCodigoBarrasNfce("00999"), "SEM GTIN");
    EXPECT_EQ(dao.readCodigoBarrasNfce("00200"), "SEM GTIN"); // no barcode
    EXPECT_TRUE(dao.existeCodigoBarras("00123", "78912345"));
    // 7891234 is the start of the stored 78912345, so this shows that the whole barcode must match
    // and a prefix is not enough.
    EXPECT_FALSE(dao.existeCodigoBarras("00123", "7891234"));
    EXPECT_EQ(dao.GetCodigoBarraToCodigoProduto("7890000000999"), "00999");
    // An unknown barcode gives an empty string, not an exception.
    EXPECT_EQ(dao.LerProdutoPeloCodigoDeBarras("nada"), "");
    Exec("INSERT INTO anp VALUES ('320102001', 'GASOLINA C COMUM')");
    EXPECT_EQ(dao.DescricaoANP("320102001"), "GASOLINA C COMUM");
    EXPECT_EQ(dao.RetornaQuantidadeComplementosGratuitos("00123"), 2);
    // The answer comes from the product's group: the water's group 002 is seeded with
    // pgr_bl_cash_back true, the oil's group 003 with false.
    EXPECT_TRUE(dao.VerificaDisponibilidadeCashBackGrupo("00123"));
    EXPECT_FALSE(dao.VerificaDisponibilidadeCashBackGrupo("00999"));
    // The discount variant is a separate permission. The water's group grants cash back and is
    // still refused here.
    EXPECT_FALSE(dao.VerificaDisponibilidadeDescontoCashBackGrupo("00123"));

    // Both products get the same quantity and differ only in their dates: the water's period runs
    // from today to tomorrow, the oil's ended yesterday. Dates relative to CURRENT_DATE keep the
    // case valid on whatever day it runs. Product 00001 is not touched and is refused as well.
    Exec("UPDATE produtos SET ipp_cd_qtd_km = 10, ipp_dt_ini = CURRENT_DATE, ipp_dt_fim = CURRENT_DATE + 1 "
         "WHERE codpro = '00123'; UPDATE produtos SET ipp_cd_qtd_km = 10, ipp_dt_ini = CURRENT_DATE - 9, "
         "ipp_dt_fim = CURRENT_DATE - 1 WHERE codpro = '00999'");
    EXPECT_TRUE(dao.LiberadoResgateKVM("00123"));
    EXPECT_FALSE(dao.LiberadoResgateKVM("00999"));
    EXPECT_FALSE(dao.LiberadoResgateKVM("00001"));
}

TEST_F(TProdutoDaoConsultas, FleetPartnerPrice) {
    TProdutoDao dao(Con(), false);
    // The flag in the company row picks which of the product's prices applies to fleet sales: A
    // gives 6.19, B 6.09 and C 6.29. An unknown flag gives 0 instead of an error, so a caller must
    // not take 0 for a real price.
    for (auto [flag, preco] : {std::pair{"A", 6.19}, {"B", 6.09}, {"C", 6.29}, {"X", 0.0}}) {
        Exec(std::string("UPDATE empresa SET unn_fl_preco_pro_frotas = '") + flag + "'");
        EXPECT_DOUBLE_EQ(dao.consultarPrecoProFrotas(1), preco) << flag;
    }
    // The stored price equals the price that flag A selects, so nothing counts as modified.
    Exec("UPDATE empresa SET unn_fl_preco_pro_frotas = 'A'; INSERT INTO preco_pro_frotas VALUES (1, 6.19)");
    EXPECT_EQ(dao.consultarProdutosProFrotasPrecosModificados().RecordCount(), 0);
    // Only the flag changes. The price in force becomes 6.09 while the stored one is still 6.19,
    // and that difference alone puts the product on the list, with the new price as its value.
    Exec("UPDATE empresa SET unn_fl_preco_pro_frotas = 'B'");
    db::Result modificados = dao.consultarProdutosProFrotasPrecosModificados();
    ASSERT_EQ(modificados.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(modificados.FieldByName("valor").AsFloat(), 6.09);
}

TEST_F(TProdutoDaoConsultas, StockThatASaleMayTake) {
    TProdutoDao dao(Con(), false);
    // 9999999 is the answer where no balance limits the sale. The three products reach it for
    // different reasons, and none of them depends on what the stock holds.
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(1, 1, false, "="), 9999999);   // fuel, not blocked
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(200, 1, true, "="), 9999999);  // kit
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(123, 1, false, "="), 9999999); // sells below zero
    // Water: stock 1 holds 10, stock 2 a null balance (its QTDEAT 40 counts), stock 3 does not sell here.
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(7, 1, false, "="), 10);
    // Stock 0 stands for all stocks: 10 from stock 1 plus 40 for stock 2 gives 50. The 100 in
    // stock 3 stays out because that stock is closed to the point of sale.
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(7, 0, false, "="), 50);
    // Everything but stock 1 means stocks 2 and 3, and only stock 2 may sell, which leaves 40.
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(7, 1, false, "<>"), 40);
    // No stock has a key of 5 or more, and then the answer is 0, not the unlimited 9999999.
    EXPECT_DOUBLE_EQ(dao.QuantidadeDisponivelEmEstoque(7, 5, false, ">="), 0);
    // The comparison operator is passed as text. One that brings a condition of its own raises an
    // exception instead of widening the sum to other rows.
    EXPECT_THROW(dao.QuantidadeDisponivelEmEstoque(7, 1, false, "= 1 OR true OR 1 ="), Exception);
}

TEST_F(TProdutoDaoConsultas, StockUpdateExplodesKits) {
    TProdutoDao dao(Con(), false);
    // Gives "product total/balance in stock 1" as one text, with "-" where the balance row is
    // absent. The float8 casts drop trailing zeros, so 94 does not turn up as 94.000.
    auto estoque = [&](const char* codpro) {
        return Scalar(
            std::string("select p.qtdeat::float8 || '/' || coalesce(s.sle_vl_estoque::float8::text, '-') "
                        "from produtos p left join saldo_estoque s on s.sle_cd_produto = p.idq and "
                        "s.sle_cd_estoque = 1 where p.codpro = '") +
            codpro + "'");
    };
    // Three kits take 3 x 2 = 6 of input 201, so its balance goes from 20 to 14, and 3 x 1 = 3 of
    // input 202, from 20 to 17. With the last argument false the kit's own stock stays at 5.
    dao.atualizaEstoque("00200", 200, 1, 3, false);
    EXPECT_EQ(estoque("00201"), "94/14");
    EXPECT_EQ(estoque("00202"), "47/17");
    EXPECT_EQ(estoque("00200"), "5/5");
    // Now the kit's own stock falls, 5 - 3 = 2, found by key alone. The inputs do not move, as the
    // figures further down still start from 94/14 and 47/17.
    dao.atualizaEstoque("", 200, 1, 3, true);
    EXPECT_EQ(estoque("00200"), "2/2");
    // The code alone reaches the product total, 40 - 1.5 = 38.5, while the balance stays at 10.
    dao.atualizaEstoque("00123", 0, 1, 1.5, false); // no key: the balance row is not reached
    EXPECT_EQ(estoque("00123"), "38.5/10");
    dao.atualizaEstoque("", 0, 1, 1, false); // neither: nothing
    EXPECT_EQ(estoque("00123"), "38.5/10");

    // A kit inside a kit is exploded too; one that holds itself is refused.
    Exec(
        "INSERT INTO produtos (idq, codpro, nompro, tpprod, ativo) VALUES (210, '00210', 'KIT DUPLO', 'KIT', 'S');"
        "INSERT INTO produtos_insumos VALUES ('00210', '00200', 2), ('00210', '00201', 1)");
    // Quantities multiply down the levels. One 00210 holds two kits 00200 and one loose 00201, so
    // input 201 loses 2 x 2 + 1 = 5 (94 to 89) and input 202 loses 2 x 1 = 2 (47 to 45).
    dao.atualizaEstoque("00210", 210, 1, 1, false);
    EXPECT_EQ(estoque("00201"), "89/9");
    EXPECT_EQ(estoque("00202"), "45/15");
    // Closes a loop over two levels: 00210 holds 00200, which now holds 00210.
    Exec("INSERT INTO produtos_insumos VALUES ('00200', '00210', 1)");
    EXPECT_THROW(dao.atualizaEstoque("00210", 210, 1, 1, false), Exception);
    EXPECT_EQ(estoque("00201"), "89/9");
    EXPECT_EQ(estoque("00202"), "45/15");
    // Refused before any stock changed: the input met before the kit itself keeps its stock.
    Exec("INSERT INTO produtos (idq, codpro, nompro, tpprod, ativo) VALUES (220, '00220', 'KIT EM SI', "
         "'KIT', 'S');"
         "INSERT INTO produtos_insumos VALUES ('00220', '00201', 1), ('00220', '00220', 1)");
    // Input 201 is listed ahead of the self reference. If stock were taken while the kit is still
    // being walked, 201 would end at 88/8 in spite of the exception.
    EXPECT_THROW(dao.atualizaEstoque("00220", 220, 1, 1, false), Exception);
    EXPECT_EQ(estoque("00201"), "89/9");
}

TEST_F(TProdutoDaoConsultas, CustomerAndVehicleRestrictions) {
    TProdutoDao dao(Con(), false);
    // A customer without a product list may buy anything. The first row added below turns the list
    // into a restriction.
    EXPECT_TRUE(dao.ProdutosLiberadoParaOCliente("C1", "00123", 0));
    Exec("INSERT INTO clientes_produtos VALUES ('C1', '00001')");
    EXPECT_FALSE(dao.ProdutosLiberadoParaOCliente("C1", "00123", 0));
    EXPECT_TRUE(dao.ProdutosLiberadoParaOCliente("C1", "00001", 0));
    // A vehicle's list replaces the customer's and does not add to it: vehicle 4 may take 00123,
    // which the customer's list lacks, and may not take 00001, which that list allows.
    Exec("INSERT INTO cliente_veiculo_produto VALUES ('C1', 4, '00123')");
    EXPECT_TRUE(dao.ProdutosLiberadoParaOCliente("C1", "00123", 4));
    EXPECT_FALSE(dao.ProdutosLiberadoParaOCliente("C1", "00001", 4));
    EXPECT_FALSE(dao.ProdutosLiberadoParaOCliente("C1", "00123", 5)); // no vehicle list: the customer's
}

TEST_F(TProdutoDaoConsultas, ScreenAndTerminalLists) {
    TProdutoDao dao(Con(), false);
    db::Result busca = dao.ConsultarProdutosBuscaPreco();
    ASSERT_EQ(busca.RecordCount(), 3); // the water twice, once per barcode
    EXPECT_EQ(busca.FieldByName("CODBAR").AsString(), "7890000000999");
    EXPECT_EQ(busca.FieldByName("PRECO").AsString(), "32,90");
    busca.Next();
    EXPECT_EQ(busca.FieldByName("cd_produto").AsString(), "00123");
    EXPECT_EQ(busca.FieldByName("PRECO").AsString(), "2,50");
    EXPECT_EQ(dao.ConsultarProdutos().RecordCount(), 2);

    // Builds two levels under group 2: subgroups 12 and 13 at the top, with 34 and 35 below 13.
    // The water is placed in 13 and 34, which leaves 12 and 35 without a product.
    Exec(
        "INSERT INTO produto_sub_grupo VALUES (12, 'REFRIGERANTES', 5, 0, 2), (13, 'AGUAS', 6, 0, 2), "
        "(34, 'SEM GAS', 7, 13, 2), (35, 'VAZIO', 8, 13, 2);"
        "UPDATE produtos SET pro_cd_produto_sub_grupo_b = 13, pro_cd_produto_sub_grupo_c = 34 WHERE idq = 7");
    // The prefix "g" asks for the top subgroups of a group, and a bare number for the children of
    // a subgroup. Subgroups that hold no product, 12 and 35 here, are left out. A "g" with no
    // number after it throws.
    EXPECT_EQ(Coluna(dao.ConsultarListaSubGrupos("g2"), "gru_ds_grupo"), (std::vector<std::string>{"AGUAS"}));
    EXPECT_EQ(Coluna(dao.ConsultarListaSubGrupos("13"), "gru_cd_grupo"), (std::vector<std::string>{"34"}));
    EXPECT_ANY_THROW(dao.ConsultarListaSubGrupos("g"));
    EXPECT_EQ(Coluna(dao.ConsultarListaGrupos(""), "gru_ds_referencia"), (std::vector<std::string>{"002"}));

    const auto lista = dao.ConsultarListaProdutos(R"({"CdEstoque":"1","CodigoGrupo":"002"})");
    EXPECT_EQ(Coluna(lista, "pro_ds_referencia"), (std::vector<std::string>{"00123"}));
    // This total counts all stocks, 10 + 100 = 110, including the one closed to the point of sale;
    // the null balance adds nothing. It therefore differs from the 50 that a sale may take.
    EXPECT_EQ(Coluna(lista, "estoque_total"), (std::vector<std::string>{"110"}));
    // Stock 1 holds 10 against a standard of 50, so 40 are to be replenished.
    EXPECT_EQ(Coluna(lista, "quantidade_repor"), (std::vector<std::string>{"40"}));
    EXPECT_EQ(
        Coluna(dao.ConsultarListaProdutos(R"({"CdEstoque":"1","CodigoSubGrupo":"34"})"), "pro_cd_produto"),
        (std::vector<std::string>{"7"}));
    // When a fuelling is named, its unit price 6.25 is the sale price listed for the fuel.
    Exec("INSERT INTO abastecimentos (controle, pu) VALUES (77, 6.25)");
    EXPECT_EQ(Coluna(dao.ConsultarListaProdutos(R"({"CodigoProduto":"00001","CodigoAbastecimento":"77"})"),
                     "pun_vl_preco_venda"),
              (std::vector<std::string>{"6,25"}));
}

TEST_F(TProdutoDaoConsultas, PriceTableWithTheCallersFilter) {
    TProdutoDao dao(Con(), false);
    // The condition drops the fuel and leaves five of the six products, sorted by reference. The
    // positions used below depend on that order: 0 is the water, 4 the oil.
    const auto tabela = dao.ConsultarTabela(R"({"FiltroSQL":"produtos.codgru <> '001'","CdEstoque":"1"})");
    EXPECT_EQ(Coluna(tabela, "pro_ds_referencia"),
              (std::vector<std::string>{"00123", "00200", "00201", "00202", "00999"}));
    EXPECT_EQ(Coluna(tabela, "lista_codigo_de_barras")[0], "7891000100103 / 78912345");
    EXPECT_EQ(Coluna(tabela, "estoque_total")[4], ""); // the oil has no balance row
    EXPECT_EQ(Coluna(tabela, "estoque_pdv")[0], "10");
    // A filter that goes on into a second statement is refused, and the count of 6 afterwards
    // shows that the DELETE did not run.
    EXPECT_THROW(dao.ConsultarTabela(R"({"FiltroSQL":"true; DELETE FROM produtos"})"), Exception);
    EXPECT_EQ(Scalar("select count(*) from produtos"), "6");

    // The caller supplies the whole tail of the query, WHERE and ORDER BY included, so it has to
    // use the alias TProduto and that query's column names.
    EXPECT_EQ(Coluna(dao.ConsultaDadosProduto(
                         " WHERE TProduto.pro_ds_grupo = '004' ORDER BY TProduto.pro_cd_produto"),
                     "idq"),
              (std::vector<std::string>{"200", "201", "202"}));
    TClientDataSet precos;
    dao.consultarPrecosTabelaPreco(precos);
    ASSERT_EQ(precos.RecordCount(), 1);
    EXPECT_EQ(precos.FieldByName("selecao").AsString(), "N");
    EXPECT_DOUBLE_EQ(precos.FieldByName("app_vl_tabela_preco_anterior").AsFloat(), 6.09);
}

TEST_F(TProdutoDaoConsultas, PointOfSaleSearchAndBestSellers) {
    TProdutoDao dao(Con(), false);
    // The shop centre sells the water and the forecourt centre the oil. The water sells 2 and 3 in
    // two orders, the oil 1, so both have sales but only one belongs to the shop.
    Exec(
        "INSERT INTO centrocusto VALUES (1, 'LOJA-01'), (2, 'PISTA-01');"
        "INSERT INTO centro_custo_produto VALUES (1, '00123'), (2, '00999');"
        "INSERT INTO pedido (codi) VALUES ('B1'), ('B2');"
        "INSERT INTO itemped (pedido, valitem, codpec, quant) VALUES ('B1', 5, '00123', 2), ('B2', 5, '00123', 3), "
        "('B1', 32.9, '00999', 1)");
    auto config = TGenericEntity::create<TConfigPistaPDV>(R"({"CAM":["CENTRO_CUSTO"],"DAD":["LOJA"]})");
    auto referencias = [](db::Result r) {
        std::vector<std::string> v;
        for (r.First(); !r.Eof(); r.Next())
            v.push_back(r.FieldByName("pro_ds_referencia").AsString());
        return v;
    };
    // A typed text finds the oil although its cost centre is not the terminal's, and lower case
    // matches the stored OLEO 1L. The barcode search below crosses centres too. Only the search
    // with neither text nor barcode is held to the terminal's centres.
    EXPECT_EQ(referencias(dao.ConsultarProdutos("oleo", "", 1, *config)),
              (std::vector<std::string>{"00999"}));
    EXPECT_EQ(referencias(dao.ConsultarProdutos("", "", 1, *config)), (std::vector<std::string>{"00123"}));
    EXPECT_EQ(referencias(dao.ConsultarProdutos("", "0999", 1, *config)),
              (std::vector<std::string>{"00999"}));
    db::Result agua = dao.ConsultarProdutos("agua", "", 1, *config);
    EXPECT_EQ(agua.FieldByName("desconto").AsString(), "S");
    EXPECT_DOUBLE_EQ(agua.FieldByName("pun_vl_quantidade").AsFloat(), 10);

    // Best sellers: only products that a cost centre of the terminal sells.
    db::Result vendidos = dao.ConsultarProdutosVendidos("", "", 1, *config);
    ASSERT_EQ(vendidos.RecordCount(), 1);
    EXPECT_EQ(vendidos.FieldByName("pro_ds_referencia").AsString(), "00123");
    // Quantities are added up over the orders: 2 + 3 = 5.
    EXPECT_DOUBLE_EQ(vendidos.FieldByName("Quantidade").AsFloat(), 5);
}

TEST_F(TProdutoDaoConsultas, ImageFoldersUnderTheStationRoot) {
    // Created before the call, so that the image folders land in a temporary root and not in a
    // real station's.
    testsupport::TempStationRoot raiz;
    TProdutoDao dao(Con(), false);
    {
        // With umask 000 a directory made with the default mode would come out as 0777, so 0755
        // can only come from a mode the program sets itself.
        testsupport::ProcessUmask umask(000); // folders of the program are 0755 whatever the umask
        dao.CriarPastaImagens();
    }
    EXPECT_TRUE(std::filesystem::is_directory(raiz.Path() / "IMAGENS" / "Reduzida"));
    EXPECT_EQ(testsupport::ModeOf(raiz.Path() / "IMAGENS"), 0755);
    EXPECT_EQ(testsupport::ModeOf(raiz.Path() / "IMAGENS" / "Reduzida"), 0755);
    // The call names no product, and the count below checks that no product received the price.
    dao.atualizarPrecoProduto(9.99);
    EXPECT_EQ(Scalar("select count(*) from produtos where valvenda = 9.99"), "0");
}
