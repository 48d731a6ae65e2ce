/*
 * Reads, searches and lists the products of the catalogue, answers single questions about
 * barcodes, groups and prices, and lowers stock. Optional conditions are appended to a statement
 * together with their parameter, so the $ number in the text and the place in the list must move
 * together. The touch-screen lists share SQL fragments declared at the top, which expect fixed
 * table names and aliases. Statements name the real tables and columns, except two written on
 * TProduto and its properties. A stock decrease first works out the plain products behind a kit
 * and only then writes.
 */
#include "records/ucProdutoDao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucGlobalRede.h"
#include "foundation/ucUtilsXE.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "records/ucConfigPistaPDV.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// Binds codes explicitly as text, so a reference such as "00123" keeps its leading zeros in the
// comparison.
db::Param Texto(const std::string& v) {
    return db::Param(v, db::ParamType::Text);
}

// The price the company lets the fleet partner see.
const std::string kPrecoProFrotas =
    "COALESCE(CASE e.unn_fl_preco_pro_frotas WHEN 'A' THEN p.valvenda WHEN 'B' THEN "
    "p.pun_vl_tabela_preco WHEN 'C' THEN p.pun_vl_preco_venda_c END, 0)";

// Products that the touch screen offers.
const std::string kTelaToque = "produtos.tpprod IN ('PRODUTO', 'KIT') AND produtos.valvenda > 0 AND "
                               "produtos.posicaotouch > 0 AND produtos.ativo = 'S'";

// The barcodes and the stock columns of the price and touch-screen tables; the stock of the chosen code
// comes from the join "s".
const std::string kBarrasEEstoque =
    "(SELECT string_agg(b.cbarra, ' / ') FROM produto_cbarra b WHERE b.codproduto = produtos.codpro) AS "
    "lista_codigo_de_barras, CAST(SUM(COALESCE(s.sle_vl_estoque, 0)) AS NUMERIC(18,4)) AS estoque_pdv, "
    "CAST(SUM(COALESCE(s.sle_vl_padrao, 0)) AS NUMERIC(18,4)) AS estoque_padrao, "
    "CAST(SUM(COALESCE(s.sle_vl_padrao, 0) - COALESCE(s.sle_vl_estoque, 0)) AS NUMERIC(18,4)) AS quantidade_repor";
// Adds up the balances of a product over all stocks. It is a subquery because the join "s" is
// limited to the chosen stock and cannot give this total. The statement around it must call the
// table produtos. A product without balance rows gives NULL, which ConsultarListaProdutos turns
// into 0 and ConsultarTabela passes on.
const std::string kEstoqueTotal = "(SELECT SUM(COALESCE(t.sle_vl_estoque, 0)) FROM saldo_estoque t WHERE "
                                  "t.sle_cd_produto = produtos.idq)";

// Takes one field of the JSON text as a string. The callers treat an empty string as "no such
// filter".
std::string Campo(const std::string& psParametro, const std::string& nome) {
    return UtilsXE::getCampoJson(psParametro, nome).AsString();
}

// A filter of the calling code goes into the statement as it stands, but only as one statement's part.
const std::string& UmaSoInstrucao(const std::string& filtro) {
    // The test looks for the character anywhere, so a semicolon inside a quoted literal is refused
    // too. An accepted filter comes back unchanged, by reference to the argument.
    if (filtro.find(';') != std::string::npos)
        throw Exception("Filtro SQL recusado: mais de uma instru\u00E7\u00E3o (" + filtro + ")");
    return filtro;
}

} // namespace

// ---- reading products ----

std::unique_ptr<TProduto> TProdutoDao::ReadIDQ(int32_t piIDQ) {
    // The statement names the real table, and false goes with it; TPdvDao passes true for a
    // statement on the entity name.
    return ReadObject("SELECT * FROM produtos WHERE idq = $1", false, {db::Param(piIDQ)});
}

std::unique_ptr<TProduto> TProdutoDao::ReadReferencia(const std::string& pProDsReferencia) {
    return ReadObject("SELECT * FROM produtos WHERE codpro = $1", false, {Texto(pProDsReferencia)});
}

std::unique_ptr<TProduto> TProdutoDao::readPorCodigoExterno(const std::string& pCodigoExterno) {
    return ReadObject("SELECT * FROM produtos WHERE pro_ds_codigo_externo = $1", false,
                      {Texto(pCodigoExterno)});
}

std::unique_ptr<TProduto> TProdutoDao::readPorCodigoPremmiaBarras(const std::string& pCodigoPremmia,
                                                                  const std::string& Barras) {
    // Each condition takes its number from the size of the list just after its value is added.
    // With both arguments the programme code is $1 and the barcode $2; with the barcode alone, the
    // barcode is $1.
    db::Params params;
    std::vector<std::string> condicoes;
    if (!pCodigoPremmia.empty()) {
        params.push_back(Texto(pCodigoPremmia));
        condicoes.push_back("p.pro_ds_codigo_premmia = $" + IntToStr(static_cast<int64_t>(params.size())));
    }
    if (!Barras.empty()) {
        params.push_back(Texto(Barras));
        const std::string n = "$" + IntToStr(static_cast<int64_t>(params.size()));
        // strpos finds the text anywhere in the code and, unlike LIKE, gives no special meaning to
        // % or _. Padding to 14 digits lets a 14-digit code find a stored 13-digit one:
        // "7891234567895" is compared as "07891234567895". One parameter serves all three tests.
        condicoes.push_back("(strpos(b.cbarra, " + n + ") > 0 OR strpos(lpad(b.cbarra, 14, '0'), " + n +
                            ") > 0 OR strpos(lpad(p.brp_ds_ean_br, 14, '0'), " + n + ") > 0)");
    }
    // The left join keeps products without a row in produto_cbarra, which can still match by
    // programme code or by brp_ds_ean_br.
    std::string sql = "SELECT p.* FROM produtos p LEFT JOIN produto_cbarra b ON b.codproduto = p.codpro";
    for (size_t i = 0; i < condicoes.size(); ++i)
        sql += (i == 0 ? " WHERE " : " OR ") + condicoes[i];
    // A product with several matching barcodes yields several joined rows; the limit reduces them
    // to one record.
    return ReadObject(sql + " LIMIT 1", false, params);
}

TObjectList<TProduto> TProdutoDao::ReadListaPorTipo(const std::string& pTipo) {
    // Compares with the column as stored, so the type is given by its full name, such as
    // "PRODUTO"; the letter codes that Set_pro_fl_tipo understands are not translated here.
    return readList("SELECT * FROM produtos WHERE ativo = 'S' AND tpprod = $1", {Texto(pTipo)});
}

TObjectList<TProduto> TProdutoDao::ConsultarProdutosInforlub() {
    // Gives one row for each barcode, so a product with two barcodes appears twice. A product with
    // none in produto_cbarra appears once with its own codbar. ORDER BY 1 sorts by the resulting
    // barcode.
    db::Result q = executaNativa(
        "SELECT COALESCE(b.cbarra, p.codbar) AS codbar, upper(substr(p.nompro, 1, 50)) AS nompro, p.uni, "
        "p.valvenda FROM produtos p INNER JOIN grupos g ON g.codi = p.codgru LEFT JOIN produto_cbarra b ON "
        "b.codproduto = p.codpro WHERE p.ativo = 'S' AND g.pgr_fl_inforlub = 'S' ORDER BY 1");
    TObjectList<TProduto> lista;
    for (q.First(); !q.Eof(); q.Next()) {
        // Four members are filled and the rest keep their defaults, so pro_cd_produto is 0 and the
        // record cannot stand in for one read from the table.
        auto p = std::make_unique<TProduto>();
        p->pro_ds_codigo_barra = text::Trim(q.FieldByName("codbar").AsString());
        // The setter cuts the name to 35 characters, although the statement lets 50 through.
        p->Set_pro_ds_produto(text::Trim(q.FieldByName("nompro").AsString()));
        p->pro_ds_unidade_medida_venda = text::Trim(q.FieldByName("uni").AsString());
        p->pun_vl_preco_venda = q.FieldByName("valvenda").AsFloat();
        lista.push_back(std::move(p));
    }
    return lista;
}

// ---- barcodes, codes and flags ----

std::string TProdutoDao::CodigoBarraReferencia(const std::string& pProDsReferencia) {
    return GetFieldSql("SELECT cbarra FROM produto_cbarra WHERE codproduto = $1 LIMIT 1",
                       {Texto(pProDsReferencia)});
}

std::string TProdutoDao::CodigoDeBarras(const std::string& psCodigoProduto) {
    // Joins all barcodes of the product into one text, such as "111 / 222", in no fixed order.
    return GetFieldSql("SELECT string_agg(cbarra, ' / ') AS lista_codigo_de_barras FROM produto_cbarra WHERE "
                       "codproduto = $1",
                       {Texto(psCodigoProduto)});
}

std::string TProdutoDao::readCodigoBarrasNfce(const std::string& psCodigoProduto) {
    // COALESCE wraps the whole subquery so that a missing row counts like a NULL: an unknown
    // product, one without a barcode and one whose pro_fl_envia_gtin is not 'S' all give "SEM
    // GTIN".
    return GetFieldSql("SELECT COALESCE((SELECT b.cbarra FROM produtos p INNER JOIN produto_cbarra b ON "
                       "b.codproduto = p.codpro WHERE p.codpro = $1 AND p.pro_fl_envia_gtin = 'S' LIMIT 1), "
                       "'SEM GTIN')",
                       {Texto(psCodigoProduto)});
}

bool TProdutoDao::existeCodigoBarras(const std::string& psCodigoProduto, const std::string& psCodigoBarras) {
    // EXISTS returns one row whether or not the barcode is there, so the field can be read without
    // testing for an empty result.
    return executaNativa("SELECT EXISTS (SELECT 1 FROM produto_cbarra WHERE codproduto = $1 AND cbarra = $2)",
                         {Texto(psCodigoProduto), Texto(psCodigoBarras)})
        .Fields(0)
        .AsBoolean();
}

std::string TProdutoDao::GetCodigoBarraToCodigoProduto(const std::string& CodigoBarra) {
    return GetFieldSql("SELECT codproduto FROM produto_cbarra WHERE cbarra = $1", {Texto(CodigoBarra)});
}

std::string TProdutoDao::LerProdutoPeloCodigoDeBarras(const std::string& psCodigoBarra) {
    return GetFieldSql("SELECT codproduto FROM produto_cbarra WHERE cbarra = $1 LIMIT 1",
                       {Texto(psCodigoBarra)});
}

std::string TProdutoDao::DescricaoANP(const std::string& psAnp) {
    return GetFieldSql("SELECT anp_ds_produto FROM anp WHERE anp_ds_codigo_anp = $1", {Texto(psAnp)});
}

int32_t TProdutoDao::RetornaQuantidadeComplementosGratuitos(const std::string& pReferenciaProduto) {
    db::Result q = executaNativa("SELECT pro_cd_quant_compl_sem_cobr FROM produtos WHERE codpro = $1",
                                 {Texto(pReferenciaProduto)});
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

bool TProdutoDao::VerificaDisponibilidadeCashBackGrupo(const std::string& pReferencia) {
    // The inner join drops a product whose group does not exist; the empty result then reads as
    // false, like an unknown product.
    db::Result q = executaNativa("SELECT g.pgr_bl_cash_back FROM produtos p INNER JOIN grupos g ON g.codi = "
                                 "p.codgru WHERE p.codpro = $1",
                                 {Texto(pReferencia)});
    return !q.IsEmpty() && q.Fields(0).AsBoolean();
}

bool TProdutoDao::VerificaDisponibilidadeDescontoCashBackGrupo(const std::string& pReferencia) {
    db::Result q =
        executaNativa("SELECT g.pgr_bl_resgatar_cash_back FROM produtos p INNER JOIN grupos g ON g.codi = "
                      "p.codgru WHERE p.codpro = $1",
                      {Texto(pReferencia)});
    return !q.IsEmpty() && q.Fields(0).AsBoolean();
}

bool TProdutoDao::LiberadoResgateKVM(const std::string& psProduto) {
    // Both ends of the period count: from the 1st to the 10th, the 10th is still allowed. A
    // missing date or quantity can make the test NULL, which COALESCE turns into false.
    db::Result q = executaNativa("SELECT COALESCE(ipp_cd_qtd_km > 0 AND CURRENT_DATE BETWEEN ipp_dt_ini AND "
                                 "ipp_dt_fim, false) AS liberado FROM produtos WHERE codpro = $1",
                                 {Texto(psProduto)});
    return !q.IsEmpty() && q.Fields(0).AsBoolean();
}

double TProdutoDao::consultarPrecoProFrotas(int32_t pProCdProduto) {
    // The fragment needs the aliases p for the product and e for the company. The company's letter
    // picks the price: "A" the sale price, "B" the table price, "C" the third price. Another
    // letter, or a NULL in the chosen column, gives 0, the same answer as an unknown product.
    db::Result q =
        executaNativa("SELECT " + kPrecoProFrotas + " FROM produtos p CROSS JOIN empresa e WHERE p.idq = $1",
                      {db::Param(pProCdProduto)});
    return q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
}

// ---- lists ----

db::Result TProdutoDao::ConsultarProdutos() {
    // Lists inactive products as well and returns ativo for the caller to judge. The left join
    // keeps products whose group is missing, with a NULL group name.
    return executaNativa(
        "SELECT p.idq AS codigo, p.nompro AS nome, p.ativo, p.valvenda AS preco, p.qtdeat AS "
        "estoque, g.grupo, p.vendeestoquenegativo AS vende_estoque_negativo FROM produtos p LEFT "
        "JOIN grupos g ON g.codi = p.codgru WHERE p.tpprod = 'PRODUTO'");
}

db::Result TProdutoDao::ConsultarProdutosBuscaPreco() {
    // Gives the price twice: "PRECO" as text for display, where 5.5 becomes "5,50", and
    // "PRECO_BUSCA_PRECO" as a number. The pattern has room for five digits before the decimal
    // point. The quoted aliases keep their capitals, which PostgreSQL would otherwise fold to
    // lower case. Products without a barcode or a group are left out by the inner joins.
    return executaNativa(
        "SELECT b.cbarra AS \"CODBAR\", upper(substr(p.nompro, 1, 50)) AS \"NOME\", "
        "trim(replace(to_char(p.valvenda, '99990.99'), '.', ',')) AS \"PRECO\", p.valvenda AS "
        "\"PRECO_BUSCA_PRECO\", p.codpro AS cd_produto FROM produtos p INNER JOIN produto_cbarra b "
        "ON b.codproduto = p.codpro INNER JOIN grupos g ON g.codi = p.codgru WHERE p.ativo = 'S' "
        "AND p.valvenda > 0 ORDER BY b.cbarra");
}

db::Result TProdutoDao::Busca(bool vendidos, const std::string& pBuscaTexto, const std::string& pBarCode,
                              int32_t cdEstoque, const TConfigPistaPDV& pConfig) {
    // The order fixes the numbers used below: $1 stock, $2 cost centre, $3 search text, and $4
    // only when there is a barcode. The search text is upper-cased and the column is not, so "caf"
    // becomes "%CAF%" and finds short descriptions stored in capitals. An empty search gives "%%",
    // which any description other than NULL matches.
    db::Params params{db::Param(cdEstoque), Texto(pConfig.CENTRO_CUSTO),
                      Texto("%" + text::AnsiUpperCase(pBuscaTexto) + "%")};
    std::string condicoes = "p.tpprod = 'PRODUTO' AND p.valvenda > 0 AND p.ativo = 'S' AND "
                            "p.descricao_resumida LIKE $3";
    if (!pBarCode.empty()) {
        params.push_back(Texto(pBarCode));
        condicoes += " AND EXISTS (SELECT 1 FROM produto_cbarra b WHERE b.codproduto = p.codpro AND "
                     "strpos(b.cbarra, $4) > 0)";
    }
    const std::string colunas =
        "p.idq AS pro_cd_produto, p.descricao_resumida AS pro_ds_produto, p.valvenda AS "
        "pun_vl_preco_venda, s.sle_vl_estoque AS pun_vl_quantidade, p.vendeestoquenegativo AS "
        "pun_fl_vende_estoque_negativo, p.codpro AS pro_ds_referencia, p.preco_minimo AS "
        "pro_vl_preco_minimo";
    // The stock number is tested in the join and not in WHERE, so a product without a balance in
    // that stock stays in the list with a NULL quantity.
    const std::string estoque = " FROM produtos p LEFT JOIN saldo_estoque s ON s.sle_cd_produto = p.idq AND "
                                "s.sle_cd_estoque = $1";
    // The bracket of EXISTS is left open here; each of the two statements below closes it, the one
    // for sold products after adding a condition of its own.
    const std::string centroCusto =
        "EXISTS (SELECT 1 FROM centrocusto cc INNER JOIN centro_custo_produto ccp ON "
        "ccp.ccp_cd_centro_custo = cc.idq WHERE strpos(cc.codcc, $2) > 0";
    if (!vendidos) {
        // Without a search the list holds only products placed on the touch screen; a typed text
        // or a barcode also reaches those with no place there.
        if (pBuscaTexto.empty() && pBarCode.empty()) condicoes += " AND p.posicaotouch > 0";
        return executaNativa(
            "SELECT " + colunas +
                ", CASE WHEN COALESCE(p.perdesconto, 0) = 0 THEN 'N' ELSE 'S' END AS desconto, "
                "p.perdesconto" +
                estoque + " WHERE " + condicoes + " AND " + centroCusto + ") ORDER BY p.codpro",
            params);
    }
    // Sold quantities are summed over the items alone, each counted once.
    return executaNativa(
        "SELECT " + colunas +
            ", p.desconto AS pro_fl_desconto, p.perdesconto, SUM(i.quant) AS "
            "\"Quantidade\"" +
            estoque +
            " INNER JOIN itemped i ON i.codpec = p.codpro INNER JOIN pedido v ON v.codi = "
            "i.pedido WHERE " +
            condicoes + " AND " + centroCusto +
            " AND ccp.pro_ds_referencia = p.codpro) GROUP BY p.idq, p.descricao_resumida, "
            "p.valvenda, s.sle_vl_estoque, p.vendeestoquenegativo, p.codpro, p.preco_minimo, "
            "p.desconto, p.perdesconto ORDER BY SUM(i.quant) DESC LIMIT 20",
        params);
}

db::Result TProdutoDao::ConsultarProdutos(const std::string& pBuscaTexto, const std::string& pBarCode,
                                          int32_t cdEstoque, const TConfigPistaPDV& pConfig) {
    return Busca(false, pBuscaTexto, pBarCode, cdEstoque, pConfig);
}

db::Result TProdutoDao::ConsultarProdutosVendidos(const std::string& pBuscaTexto, const std::string& pBarCode,
                                                  int32_t cdEstoque, const TConfigPistaPDV& pConfig) {
    return Busca(true, pBuscaTexto, pBarCode, cdEstoque, pConfig);
}

std::string TProdutoDao::ConsultarTabela(const std::string& psParametro) {
    const std::string filtro = Campo(psParametro, "FiltroSQL");
    Campo(psParametro, "OrdemSQL"); // read, but the table is always in reference order
    // The stock is compared as text, so a CdEstoque that is no number matches no balance and shows
    // 0 in estoque_pdv, where a cast of the parameter would fail the statement.
    std::string sql =
        "SELECT produtos.codpro AS pro_ds_referencia, produtos.nompro AS pro_ds_produto, produtos.idq "
        "AS pro_cd_produto, produtos.uni AS pro_ds_unidade_medida_venda, produtos.valvenda AS "
        "pun_vl_preco_venda, " +
        kBarrasEEstoque + ", CAST(" + kEstoqueTotal +
        " AS NUMERIC(18,4)) AS estoque_total, produtos.pun_ds_fabricante FROM produtos LEFT JOIN "
        "saldo_estoque s ON s.sle_cd_produto = produtos.idq AND s.sle_cd_estoque::text = $1 WHERE "
        "produtos.ativo = 'S' AND produtos.valvenda > 0";
    // WHERE already has two conditions, so the filter must be a bare condition, without a leading
    // WHERE or AND, and name columns of produtos.
    if (!text::Trim(filtro).empty()) sql += " AND " + UmaSoInstrucao(filtro);
    // The stock sums of kBarrasEEstoque make the grouping necessary. A plain column added to the
    // SELECT has to be added here too, or PostgreSQL may reject the statement.
    sql += " GROUP BY produtos.codpro, produtos.nompro, produtos.idq, produtos.uni, produtos.valvenda, "
           "produtos.pun_ds_fabricante ORDER BY produtos.codpro";
    return ConsultarSql(sql, false, false, {Texto(Campo(psParametro, "CdEstoque"))}).AsString();
}

std::string TProdutoDao::ConsultarListaProdutos(const std::string& psParametro) {
    const std::string produto = Campo(psParametro, "CodigoProduto");
    const std::string grupo = Campo(psParametro, "CodigoGrupo");
    const std::string subGrupo = Campo(psParametro, "CodigoSubGrupo");
    // The fixed part of the statement uses these two as $1 and $2, so they must come first. An
    // abastecimento code that is no number becomes 0.
    db::Params params{Texto(Campo(psParametro, "CdEstoque")),
                      db::Param(StrToIntDef(Campo(psParametro, "CodigoAbastecimento"), 0))};
    std::string condicoes;
    // A product asked for by its code skips the touch-screen conditions, so it is found even when
    // inactive, without a price or without a place on the screen. Its number is always $3, as
    // nothing optional comes before it.
    if (!produto.empty()) {
        params.push_back(Texto(produto));
        condicoes = "produtos.codpro = $3";
    } else {
        condicoes = kTelaToque;
    }
    if (!grupo.empty()) {
        params.push_back(Texto(grupo));
        condicoes += " AND produtos.codgru = $" + IntToStr(static_cast<int64_t>(params.size()));
    }
    if (!subGrupo.empty()) {
        params.push_back(db::Param(StrToIntDef(subGrupo, 0)));
        const std::string n = "$" + IntToStr(static_cast<int64_t>(params.size()));
        // A product may belong to up to three subgroups, and a match in one of them is enough.
        // With product, group and subgroup all given, the subgroup is $5; with the subgroup alone
        // it is $3.
        condicoes += " AND " + n +
                     " IN (produtos.pro_cd_produto_sub_grupo, produtos.pro_cd_produto_sub_grupo_b, "
                     "produtos.pro_cd_produto_sub_grupo_c)";
    }
    // When the row of abastecimentos with the given code exists, its pu replaces the sale price;
    // otherwise the price is valvenda rounded to two decimals. The code itself is returned in each
    // row. "Quantidade" is what itemped holds for the product, taken by a subquery so that the
    // join with the balances cannot multiply it.
    const std::string sql =
        "SELECT produtos.imagemtouch AS pro_cd_imagemtouch, grupos.imagemtouch AS gru_cd_imagemtouch, "
        "produtos.posicaotouch, $2::integer AS \"CodigoAbastecimento\", CAST(COALESCE((SELECT SUM(i.quant) FROM "
        "itemped i WHERE i.codpec = produtos.codpro), 0) AS DOUBLE PRECISION) AS \"Quantidade\", produtos.codpro AS "
        "pro_ds_referencia, produtos.nompro AS pro_ds_produto, produtos.idq AS pro_cd_produto, produtos.uni AS "
        "pro_ds_unidade_medida_venda, produtos.pro_cd_quant_compl_sem_cobr, CASE WHEN a.controle IS NOT NULL THEN "
        "a.pu ELSE round(produtos.valvenda, 2) END AS pun_vl_preco_venda, " +
        kBarrasEEstoque + ", CAST(COALESCE(" + kEstoqueTotal +
        ", 0) AS NUMERIC(18,4)) AS estoque_total, produtos.pro_cd_imagem FROM produtos LEFT JOIN saldo_estoque s "
        "ON s.sle_cd_produto = produtos.idq AND s.sle_cd_estoque::text = $1 LEFT JOIN grupos ON grupos.codi = "
        "produtos.codgru LEFT JOIN abastecimentos a ON a.controle = $2 WHERE " +
        condicoes +
        " GROUP BY produtos.codpro, produtos.nompro, produtos.idq, produtos.uni, a.controle, a.pu, "
        "produtos.valvenda, produtos.posicaotouch, produtos.imagemtouch, grupos.imagemtouch, produtos.pro_cd_imagem, "
        "produtos.pro_cd_quant_compl_sem_cobr ORDER BY produtos.posicaotouch, produtos.codpro";
    return ConsultarSql(sql, false, true, params).AsString();
}

std::string TProdutoDao::ConsultarListaGrupos(const std::string&) {
    // Shows a group only when it has at least one product that the touch screen offers, so no
    // button leads to an empty page. The parent is a fixed 0, under the same column name that
    // ConsultarListaSubGrupos uses.
    return ConsultarSql(
               "SELECT grupos.imagemtouch AS gru_cd_imagemtouch, grupos.codi AS gru_ds_referencia, "
               "grupos.grupo AS gru_ds_grupo, grupos.idq AS gru_cd_grupo, grupos.pgr_cd_imagem, 0 AS "
               "psg_cd_produto_sub_grupo_pai FROM grupos WHERE EXISTS (SELECT 1 FROM produtos WHERE "
               "produtos.codgru = grupos.codi AND " +
                   kTelaToque + ") ORDER BY grupos.imagemtouch, grupos.grupo",
               false, true)
        .AsString();
}

std::string TProdutoDao::ConsultarListaSubGrupos(const std::string& psParametro) {
    // A text without digits has no number: the database refuses the empty one.
    const db::Param numero = db::Param::Untyped(SomenteNumeros(psParametro));
    // The letter "g" says what the number means: "g12" asks for the top subgroups of group 12,
    // whose parent is 0, while "12" asks for the subgroups directly under subgroup 12.
    const std::string nivel = psParametro.find('g') != std::string::npos
                                  ? "sg.psg_cd_produto_sub_grupo_pai = 0 AND sg.psg_cd_produto_grupo = $1"
                                  : "sg.psg_cd_produto_sub_grupo_pai = $1";
    // The empty reference keeps the column that the list of groups has. A subgroup needs a
    // touch-screen product linked to itself through one of the three subgroup columns; products
    // linked only to its children do not bring it in.
    return ConsultarSql("SELECT CAST('' AS VARCHAR(10)) AS gru_ds_referencia, sg.psg_ds_produto_sub_grupo AS "
                        "gru_ds_grupo, sg.psg_cd_produto_sub_grupo AS gru_cd_grupo, sg.psg_cd_imagem AS "
                        "pgr_cd_imagem, sg.psg_cd_produto_sub_grupo_pai FROM produto_sub_grupo sg WHERE " +
                            nivel +
                            " AND EXISTS (SELECT 1 FROM produtos WHERE sg.psg_cd_produto_sub_grupo IN "
                            "(produtos.pro_cd_produto_sub_grupo, produtos.pro_cd_produto_sub_grupo_b, "
                            "produtos.pro_cd_produto_sub_grupo_c) AND " +
                            kTelaToque + ") ORDER BY sg.psg_ds_produto_sub_grupo",
                        false, true, {numero})
        .AsString();
}

std::string TProdutoDao::ConsultaDadosProduto(const std::string& psFiltro) {
    // The filter is everything that follows the table name, so it brings its own WHERE or ORDER
    // BY, written in the property names of TProduto.
    return ConsultarSql(" SELECT * FROM TProduto " + UmaSoInstrucao(psFiltro), false, false).AsString();
}

void TProdutoDao::consultarPrecosTabelaPreco(TClientDataSet& pCds) {
    // The dataset may still hold the rows and fields of an earlier query; it is closed before its
    // definitions are cleared so that the new columns define it.
    pCds.Close();
    pCds.FieldDefs.Clear();
    // Covers the active products of group '001'. The table price and the third price come twice,
    // once as the current and once as the "anterior" value, and valvenda is repeated as preco; at
    // loading the values of each pair are equal. Each row starts unselected, with 'N'.
    ConsultarSql(
        pCds,
        "SELECT CAST('N' AS VARCHAR(1)) AS selecao, codpro, nompro, valvenda, valvenda AS preco, "
        "pun_vl_tabela_preco AS app_vl_tabela_preco, pun_vl_tabela_preco AS app_vl_tabela_preco_anterior, "
        "pun_vl_preco_venda_c AS app_vl_preco_venda_c, pun_vl_preco_venda_c AS "
        "app_vl_preco_venda_anterior_c FROM produtos WHERE codgru = '001' AND ativo = 'S' ORDER BY codpro",
        false, true);
}

db::Result TProdutoDao::consultarProdutosProFrotasPrecosModificados() {
    // Compares the stored partner price with the one the company's setting gives now: 5.79 stored
    // against 5.89 returns the fuel. A fuel with no stored price counts as 0, so it is returned
    // once its price is other than 0, with a NULL ppf_cd_produto. At 0 on both sides it is left
    // out.
    return executaNativa(
        "SELECT p.idq, " + kPrecoProFrotas +
        " AS valor, p.codigo_anp, f.ppf_cd_produto FROM produtos p CROSS JOIN empresa e LEFT JOIN "
        "preco_pro_frotas f ON f.ppf_cd_produto = p.idq WHERE p.tpprod = 'COMBUSTIVEL' AND "
        "COALESCE(f.ppf_vl_preco, 0) <> " +
        kPrecoProFrotas);
}

// ---- checks and updates ----

bool TProdutoDao::ProdutosLiberadoParaOCliente(const std::string& psCliente, const std::string& psProduto,
                                               int32_t pClvCdClienteVeiculo) {
    // Has three answers: nothing when the query finds no list, so that the next list is asked;
    // true when the product is in the list; false when a list exists without it. The listed code
    // is trimmed before the comparison, psProduto is not.
    auto liberado = [&](const std::string& sql, const db::Params& params) -> std::optional<bool> {
        db::Result q = executaNativa(sql, params);
        if (q.IsEmpty()) return std::nullopt;
        for (q.First(); !q.Eof(); q.Next())
            if (text::Trim(q.Fields(0).AsString()) == psProduto) return true;
        return false;
    };
    // The vehicle's own list comes first and is final: if it holds only "00010", product "00020"
    // is refused even when the client's list has it. A vehicle without a list falls through to the
    // client's.
    if (pClvCdClienteVeiculo > 0)
        if (auto r = liberado("SELECT cvp_ds_produto_referencia FROM cliente_veiculo_produto WHERE "
                              "cvp_ds_cliente_referencia = $1 AND cvp_cd_cliente_veiculo = $2",
                              {Texto(psCliente), db::Param(pClvCdClienteVeiculo)}))
            return *r;
    if (auto r = liberado("SELECT codpro FROM clientes_produtos WHERE cliente = $1", {Texto(psCliente)}))
        return *r;
    // With neither list there is no restriction.
    return true;
}

double TProdutoDao::QuantidadeDisponivelEmEstoque(int32_t piIdqProduto, int32_t piCdEstoque,
                                                  bool ConfigPDVBloqueiaEstoqueNegativo,
                                                  const std::string& psComparador) {
    constexpr double kSemLimite = 9999999;
    // An unknown code gives an empty record, which has no "S" flag and no type: it passes both
    // tests below and ends with a quantity of 0.
    auto produto = ReadIDQ(piIdqProduto);
    // The terminal setting or the product alone is enough to impose the limit; both must allow
    // negative stock for the unlimited figure.
    if (!ConfigPDVBloqueiaEstoqueNegativo && !produto->BloqueiaEstoqueNegativo()) return kSemLimite;
    // A kit normally has no balance to check, since a sale lowers its inputs instead. Their stock
    // is not examined here.
    if (produto->pro_fl_tipo == "KIT") return kSemLimite;
    // Counts only stocks marked for sale at the terminal. A balance row with a NULL quantity falls
    // back to the product's general quantity, and no row at all gives 0.
    std::string sql =
        "SELECT COALESCE(SUM(COALESCE(s.sle_vl_estoque, p.qtdeat)), 0) FROM saldo_estoque s INNER JOIN "
        "produtos p ON p.idq = s.sle_cd_produto INNER JOIN estoque e ON e.est_cd_estoque = "
        "s.sle_cd_estoque WHERE s.sle_cd_produto = $1 AND e.est_bl_venda_pdv = true";
    db::Params params{db::Param(piIdqProduto)};
    // Stock 0 means all of them, and psComparador is then ignored. With stock 3, "=" counts that
    // stock alone and "<>" counts the others together.
    if (piCdEstoque != 0) {
        // The operator reaches the statement itself, so only comparison operators pass.
        static const char* const kOperadores[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        const std::string operador = text::Trim(psComparador);
        if (std::none_of(std::begin(kOperadores), std::end(kOperadores),
                         [&](const char* o) { return operador == o; }))
            throw Exception("Operador de compara\u00E7\u00E3o inv\u00E1lido: " + psComparador);
        sql += " AND s.sle_cd_estoque " + operador + " $2";
        params.push_back(db::Param(piCdEstoque));
    }
    // A sum without GROUP BY returns exactly one row, so the first field can be read at once.
    return executaNativa(sql, params).Fields(0).AsFloat();
}

void TProdutoDao::atualizaEstoque(const std::string& psReferenciaProduto, int32_t piCdProduto,
                                  int32_t piCdEstoque, double pdQuantidade, bool pbEstoqueVariavel) {
    // The whole kit is exploded first: a kit that holds itself is refused with no stock changed.
    std::set<std::string> kits;
    std::vector<TBaixaEstoque> baixas;
    PlanejarBaixa(psReferenciaProduto, piCdProduto, pdQuantidade, pbEstoqueVariavel, kits, baixas);
    // An input reached through two kits is planned twice and lowered twice, which adds up to the
    // right total. The subtraction happens inside the database on the current value, so two sales
    // at once do not overwrite each other's result.
    for (const TBaixaEstoque& b : baixas) {
        executaInsertUpdate(
            "UPDATE TProduto SET TProduto.pun_vl_quantidade = TProduto.pun_vl_quantidade - $1 WHERE "
            "TProduto.pro_ds_referencia = $2",
            {db::Param(b.quantidade), Texto(b.referencia)});
        executaInsertUpdateSqlNativo(
            "UPDATE saldo_estoque SET sle_vl_estoque = sle_vl_estoque - $1 WHERE "
            "sle_cd_produto = $2 AND sle_cd_estoque = $3",
            {db::Param(b.quantidade), db::Param(b.cdProduto), db::Param(piCdEstoque)});
    }
}

// Appends to baixas the plain products behind an item and writes nothing. Quantities multiply on
// the way down: 2 of a kit that holds 3 of a product plan 6 of it, and if that product is a kit
// with 4 of another, 24. kits holds the references of the kits being opened, from the first to the
// current one.
void TProdutoDao::PlanejarBaixa(const std::string& psReferenciaProduto, int32_t piCdProduto,
                                double pdQuantidade, bool pbEstoqueVariavel, std::set<std::string>& kits,
                                std::vector<TBaixaEstoque>& baixas) {
    std::unique_ptr<TProduto> produto;
    std::string referencia = psReferenciaProduto;
    // The reference takes precedence over the code. With the code alone, the reference is read
    // from the record, because the plan, the search for inputs and the test for loops all need it.
    // With neither, there is nothing to plan.
    if (!referencia.empty()) {
        produto = ReadReferencia(referencia);
    } else if (piCdProduto > 0) {
        produto = ReadIDQ(piCdProduto);
        referencia = produto->pro_ds_referencia;
    } else {
        return;
    }
    // pbEstoqueVariavel makes a kit count as a plain product, so its own quantity is lowered. The
    // calls for the inputs pass false, so this holds for the first item only and kits further down
    // are always opened.
    if (produto->pro_fl_tipo != "KIT" || pbEstoqueVariavel) {
        baixas.push_back({referencia, piCdProduto, pdQuantidade});
        return;
    }
    // A kit that holds itself, directly or through another kit, would never end.
    if (!kits.insert(referencia).second)
        throw Exception("O kit " + referencia + " cont\u00E9m a si mesmo entre os seus insumos.");
    // Inputs that are missing from produtos are dropped by the inner join, and a kit without
    // inputs plans nothing.
    db::Result insumos =
        executaNativa("SELECT i.codpro_insumo, p.idq, i.quantidade FROM produtos_insumos i INNER JOIN "
                      "produtos p ON p.codpro = i.codpro_insumo WHERE i.codpro_composto = $1",
                      {Texto(referencia)});
    for (insumos.First(); !insumos.Eof(); insumos.Next())
        PlanejarBaixa(text::Trim(insumos.Fields(0).AsString()), insumos.Fields(1).AsInteger(),
                      pdQuantidade * insumos.Fields(2).AsFloat(), false, kits, baixas);
    // Leaves the set on the way back up. Without this, a kit that appears in two separate branches
    // of a larger one would be taken for a loop and refused.
    kits.erase(referencia);
}

void TProdutoDao::CriarPastaImagens() {
    // Names the folder of the reduced images under the station's root; a failure to create it is
    // raised with the full path and the cause.
    const std::filesystem::path reduzida = paths::StationRoot() / "IMAGENS" / "Reduzida";
    std::error_code ec;
    if (!files::CreateFolders(reduzida, ec))
        throw EInOutError("Não foi possível criar " + reduzida.string() + ": " + files::Cause(ec));
}

void TProdutoDao::ConsultaImagem() {
    // The folder is created only while there is an internet connection. The catch takes in every
    // exception, including the EInOutError of CriarPastaImagens, so a full or protected disk does
    // not stop the caller.
    try {
        if (InternetConectada()) CriarPastaImagens();
    } catch (...) {
        // The images are a convenience of the touch screen; their folders may be missing.
    }
}

void TProdutoDao::atualizarPrecoProduto(double prValor) {
    // The statement names its product by a parameter that nothing fills: it changes no row.
    executaInsertUpdateSqlNativo("UPDATE produtos SET valvenda = $1 WHERE codpro = $2",
                                 {db::Param(prValor), db::Param::Null()});
}
