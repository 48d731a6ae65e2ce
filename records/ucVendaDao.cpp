/*
 * Builds and runs the SQL by which sales are queued for partner integrations, marked as sent,
 * exported as partner datasets, and looked up or listed. An integration works as a cycle: a query
 * selects rows whose flag is still open, the caller sends them, and an update sets the flag so
 * that the next query passes them over. Sending and marking are separate steps, so a sale sent but
 * not marked can be offered again. Queues return TVenda objects made from whole pedido rows, while
 * the partner datasets return raw results that the caller reads by column alias.
 */
#include "records/ucVendaDao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucTipo.h"
#include "platform/dataset.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

// The version the partners are told, the service's own.
const char* const kVersaoServico = "25.06.5.1";

// situ is null for a valid sale and 'X' for a cancelled one, so a row with another value meets
// neither kValida nor kCancelada. These fragments name the table as pedido, which fits them to
// Vendas; a query that aliases the table as p can't use them, because the alias hides the table's
// name.
const std::string kValida = "pedido.situ IS NULL";
const std::string kCancelada = "pedido.situ = 'X'";
const std::string kFinalizada = "pedido.ven_fl_pedido_finalizado = 'S'";
// Fixes $1 as the terminal, so a queue that uses this condition must pass the terminal as its
// first parameter.
const std::string kDoTerminal = "pedido.pdv = $1";
// Tied to the outer pedido row by codi. EXISTS leaves the sale as one row however many nfce rows
// it has, where a join would repeat it.
const std::string kNfceAutorizada =
    "EXISTS (SELECT 1 FROM nfce WHERE nfce.nfc_cd_pedido = pedido.codi AND nfce.nfc_fl_status = 'A')";
// A sale of another model than NFC-e needs no authorisation here.
const std::string kAutorizada = "(COALESCE(pedido.ven_ds_modelo, '') <> '65' OR " + kNfceAutorizada + ")";
// Identified, or unidentified and old enough for the partner to take it without an identification.
const std::string kIdentificadaOuAntiga = "(COALESCE(pedido.ven_ds_identificacao_fidelidade, '') <> '' OR "
                                          "pedido.ven_ts_venda <= LOCALTIMESTAMP - INTERVAL '30 minutes')";

// condicao is joined in without parentheses, so a fragment containing OR must bring its own, as
// kAutorizada and kIdentificadaOuAntiga do; AND binds tighter and the other conditions would
// otherwise stop applying to one of the alternatives. ordem is appended as it stands, which lets a
// caller put a LIMIT after the sort.
std::string Vendas(const std::string& condicao, const std::string& ordem = "") {
    return "SELECT pedido.* FROM pedido WHERE " + condicao + (ordem.empty() ? "" : " ORDER BY " + ordem);
}

// The 'g' option removes every non-digit; without it regexp_replace would stop after the first.
// '12.345-6' becomes '123456'. The argument becomes part of the statement, so it must be a column
// name written in the code, not a value.
std::string SomenteDigitos(const std::string& coluna) {
    return "regexp_replace(" + coluna + ", '[^0-9]', '', 'g')";
}

// States the parameter's type instead of leaving it to be inferred, for columns that are compared
// as text, such as codi and pdv.
db::Param Texto(const std::string& v) {
    return db::Param(v, db::ParamType::Text);
}

} // namespace

// ---- queues ----

TObjectList<TVenda> TVendaDao::getVendaPendenteAutorizadaMarka(const std::string& pPdvDsReferencia) {
    // 'E' sorts before 'N', so rows flagged 'E' come first, and within each flag the newest sale
    // leads. A null flag matches neither value and keeps the sale out.
    return readList(Vendas("pedido.ven_fl_integracao_marka IN ('N', 'E') AND " + kValida + " AND " +
                               kFinalizada + " AND " + kDoTerminal + " AND " + kAutorizada,
                           "pedido.ven_fl_integracao_marka, pedido.ven_ts_venda DESC"),
                    {Texto(pPdvDsReferencia)});
}

// Same shape as the Marka queue but on its own flag column. The partners' flags are independent,
// so marking a sale for one leaves it waiting for the others.
TObjectList<TVenda> TVendaDao::getVendaPendenteAutorizadaMercaFacil(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_fl_integracao_mercafacil IN ('N', 'E') AND " + kValida + " AND " +
                               kFinalizada + " AND " + kDoTerminal + " AND " + kAutorizada,
                           "pedido.ven_fl_integracao_mercafacil, pedido.ven_ts_venda DESC"),
                    {Texto(pPdvDsReferencia)});
}

TObjectList<TVenda> TVendaDao::getVendaPendenteAutorizadaNoveNove(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_fl_integracao_novenove IN ('N', 'E') AND " + kValida + " AND " +
                               kFinalizada + " AND " + kDoTerminal + " AND " + kAutorizada,
                           "pedido.ven_fl_integracao_novenove, pedido.ven_ts_venda DESC"),
                    {Texto(pPdvDsReferencia)});
}

TObjectList<TVenda> TVendaDao::getVendaPendenteCanceladaMarka(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_fl_integracao_marka = 'N' AND " + kCancelada + " AND " + kFinalizada +
                           " AND " + kDoTerminal),
                    {Texto(pPdvDsReferencia)});
}

// No authorisation is tested here: a cancelled sale is offered whatever the state of its nfce row.
// With no sort given, the order of the rows is left to the database.
TObjectList<TVenda> TVendaDao::getVendaPendenteCanceladaMercaFacil(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_fl_integracao_mercafacil = 'S' AND " + kCancelada + " AND " +
                           kFinalizada + " AND " + kDoTerminal),
                    {Texto(pPdvDsReferencia)});
}

TObjectList<TVenda> TVendaDao::getVendaPendenteCanceladaNoveNove(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_fl_integracao_novenove = 'S' AND " + kCancelada + " AND " +
                           kFinalizada + " AND " + kDoTerminal),
                    {Texto(pPdvDsReferencia)});
}

// The flag is compared with = false, and in SQL null is not equal to false, so a row whose flag
// was never filled stays out of the queue. The same holds for the other boolean flags tested this
// way.
TObjectList<TVenda> TVendaDao::getVendaPendenteAutorizadaPontoCash(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_cd_id_pontocash IS NOT NULL AND " + kValida + " AND " + kFinalizada +
                               " AND pedido.ven_bl_enviado_pontocash = false AND " + kDoTerminal,
                           "pedido.ven_ts_venda DESC"),
                    {Texto(pPdvDsReferencia)});
}

TObjectList<TVenda> TVendaDao::getVendaPendenteCanceladaPontoCash(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_cd_id_pontocash IS NOT NULL AND " + kCancelada + " AND " +
                           kFinalizada + " AND " + kDoTerminal +
                           " AND pedido.ven_bl_enviado_cancelado_pontocash = false"),
                    {Texto(pPdvDsReferencia)});
}

// The authorisation test is written out instead of using kAutorizada because an authorised sat row
// is accepted as well. Its outer parentheses must stay: without them the OR branches would let in
// cancelled sales and those of other terminals.
TObjectList<TVenda> TVendaDao::getVendaPendenteAutorizadaSinapseapis(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_bl_sinapseapis = false AND " + kValida + " AND " + kFinalizada +
                               " AND " + kDoTerminal +
                               " AND (COALESCE(pedido.ven_ds_modelo, '') <> '65' OR " + kNfceAutorizada +
                               " OR EXISTS (SELECT 1 FROM sat WHERE sat.sat_ds_pedido = pedido.codi AND "
                               "sat.sat_fl_status = 'A'))",
                           "pedido.ven_bl_sinapseapis, pedido.ven_ts_venda DESC"),
                    {Texto(pPdvDsReferencia)});
}

TObjectList<TVenda> TVendaDao::getVendaPendenteCanceladaSinapseapis(const std::string& pPdvDsReferencia) {
    return readList(Vendas("pedido.ven_bl_sinapseapis = false AND " + kCancelada + " AND " + kFinalizada +
                           " AND " + kDoTerminal),
                    {Texto(pPdvDsReferencia)});
}

// Covers the sales of all terminals: kDoTerminal is left out, so there is no $1 and no parameter
// to bind.
TObjectList<TVenda> TVendaDao::getVendaPendenteAutorizadaCibus() {
    return readList(Vendas(kValida + " AND " + kFinalizada +
                           " AND pedido.ven_bl_acumulo_enviado_cibus = false AND "
                           "pedido.ven_bl_acumulo_cashback_cibus = true"));
}

TObjectList<TVenda> TVendaDao::getVendaPendenteCanceladaCibus() {
    return readList(Vendas(kCancelada + " AND " + kFinalizada +
                           " AND pedido.ven_bl_enviado_cancelamento_cibus = false AND "
                           "pedido.ven_ds_voucher_cibus <> ''"));
}

// CURRENT_DATE - 3 spans today and the three days before it: on the 10th, fiscal dates from the
// 7th on qualify. A sale older than that drops out even if its status code never changed. Once
// ven_ds_nsu_origem_kmv is filled, the sale is no longer listed.
TObjectList<TVenda> TVendaDao::consultaVendaPendenteKMV() {
    // The status code is text: the 500 range compares as text ("5000" sorts inside it).
    return readList(Vendas("TRIM(COALESCE(pedido.ven_ds_cpf_kmv, '')) <> '' AND pedido.ven_ds_statuscode_kmv "
                           "BETWEEN '500' AND '599' AND pedido.ven_ds_nsu_origem_kmv IS NULL AND "
                           "pedido.dtfiscal >= CURRENT_DATE - 3"));
}

// Yields at most one sale, the newest that qualifies, because the LIMIT travels in the sort
// argument of Vendas. An unidentified sale made at 14:00 qualifies from 14:30 on; an identified
// one does so at once.
TObjectList<TVenda> TVendaDao::getVendaPendentePremmia() {
    return readList(Vendas("pedido.ven_bl_integracao_premmia = false AND " + kIdentificadaOuAntiga,
                           "pedido.ven_ts_venda DESC LIMIT 1"));
}

TObjectList<TVenda> TVendaDao::getVendaPendenteOnFacil() {
    return readList(Vendas("pedido.ven_bl_integracao_onfacil = false AND " + kIdentificadaOuAntiga) +
                    " LIMIT 1");
}

// ---- marking as sent ----

void TVendaDao::atualizaStatusIntegracaoMarka(const TVenda& pVenda) {
    // Stores the flag the caller has already set on the object, so calling this with an unchanged
    // object leaves the sale in the queue it came from. An unknown codi updates no row.
    executaUpdateInsert("UPDATE pedido SET ven_fl_integracao_marka = $1 WHERE codi = $2",
                        {Texto(pVenda.ven_fl_integracao_marka), Texto(pVenda.ven_ds_referencia)});
}

void TVendaDao::atualizaStatusIntegracaoMercaFacil(const TVenda& pVenda) {
    executaUpdateInsert("UPDATE pedido SET ven_fl_integracao_mercafacil = $1 WHERE codi = $2",
                        {Texto(pVenda.ven_fl_integracao_mercafacil), Texto(pVenda.ven_ds_referencia)});
}

// The authorised and the cancelled Sinapseapis queues both look for false in this column, so
// storing true takes the sale out of both.
void TVendaDao::atualizaStatusIntegracaoSinapseapis(const TVenda& pVenda) {
    executaUpdateInsert("UPDATE pedido SET ven_bl_sinapseapis = $1 WHERE codi = $2",
                        {db::Param(pVenda.ven_bl_sinapseapis), Texto(pVenda.ven_ds_referencia)});
}

void TVendaDao::atualizaStatusIntegracaoPremmia(const TVenda&) {}

// Needs only the codi, which getVendaPendenteAgrisal returns as idVenda, and always stores true.
// Until this runs, the same sale fills a place in that dataset's batch of 100.
void TVendaDao::atualizaStatusIntegracaoAgrisal(const std::string& pVenda) {
    executaUpdateInsert("UPDATE pedido SET ven_bl_integracao_agrisal = true WHERE codi = $1",
                        {Texto(pVenda)});
}

void TVendaDao::atualizaStatusIntegracaoFarol(const std::string& pVenda) {
    executaUpdateInsert("UPDATE pedido SET ven_bl_integracao_farol = true WHERE codi = $1", {Texto(pVenda)});
}

// Keyed by ven_ds_uuid, not codi: it is the value that getVendaPendenteClubPetroGestaoMeta returns
// as tax_code.
void TVendaDao::atualizaStatusIntegracaoClubPetro(const std::string& ven_ds_uuid) {
    executaUpdateInsert("UPDATE pedido SET ven_bl_integracao_clubpetro = true WHERE ven_ds_uuid = $1",
                        {Texto(ven_ds_uuid)});
}

// Also stores the identifier given for the sale, in the same statement as the flag, so the row
// can't end up with one and not the other.
void TVendaDao::atualizaStatusIntegracaoClubPetro(const std::string& ven_ds_uuid,
                                                  const std::string& ven_ds_sale_id_club_petro) {
    executaUpdateInsert(
        "UPDATE pedido SET ven_bl_integracao_clubpetro = true, ven_ds_global_id_club_petro = $1 "
        "WHERE ven_ds_uuid = $2",
        {Texto(ven_ds_sale_id_club_petro), Texto(ven_ds_uuid)});
}

// Sets a second flag and leaves ven_bl_integracao_clubpetro alone.
// getVendaCanceladasClubPetroGestaoMeta asks for the first true and the second false, so this
// takes the sale off that list without returning it to the pending one.
void TVendaDao::atualizaStatusIntegracaoCanceladaClubPetro(const std::string& ven_ds_uuid) {
    executaUpdateInsert("UPDATE pedido SET ven_bl_cancelada_clubpetro = true WHERE ven_ds_uuid = $1",
                        {Texto(ven_ds_uuid)});
}

// The loyalty integration has a flag of its own, apart from the one set by
// atualizaStatusIntegracaoClubPetro, so a sale goes through the two independently. The text in
// retorno is kept on the row beside the flag.
void TVendaDao::atualizaStatusIntegracaoClubPetroFidelidade(const std::string& ven_ds_uuid,
                                                            const std::string& retorno) {
    executaUpdateInsert("UPDATE pedido SET ven_bl_integracao_fidelidade_clubpetro = true, "
                        "ven_tx_integracao_fidelidade_clubpetro = $1 WHERE ven_ds_uuid = $2",
                        {Texto(retorno), Texto(ven_ds_uuid)});
}

// Marks a fuelling, not a sale: the key is abastecimentos.controle, which
// getAbastecimentoPendenteXodo returns with each row.
void TVendaDao::atualizaStatusIntegracaoXodoApp(int32_t id_abast) {
    executaUpdateInsert("UPDATE abastecimentos SET abt_bl_integracao_xodoapp = true WHERE controle = $1",
                        {db::Param(id_abast)});
}

// A column name can't be a bound parameter, so it goes into the statement as a quoted identifier,
// while the status and the key stay bound. The column has to accept a boolean.
void TVendaDao::AlteraCampoEnviadoIntegracaoFidelidade(const std::string& pColuna, bool pStatus,
                                                       const std::string& pCodigoVenda) {
    conexao.Execute("UPDATE pedido SET " + conexao.QuoteIdentifier(pColuna) + " = $1 WHERE codi = $2",
                    {db::Param(pStatus), Texto(pCodigoVenda)});
}

// pCodVenda is the key of venda_mobile, not the codi of the sale. The subquery turns it into the
// sale's reference and casts that to text to match codi. If there is no such mobile sale the
// subquery gives null, which equals nothing, so no row changes.
std::string TVendaDao::setCpfCnpjVendaFidelidade(const std::string& pCpfCnpj, const std::string& pCodVenda) {
    executaUpdateInsert("UPDATE pedido SET ven_ds_identificacao_fidelidade = $1 WHERE codi = (SELECT "
                        "vmo_cd_venda_referencia::text FROM venda_mobile WHERE vmo_cd_venda_mobile = $2)",
                        {Texto(pCpfCnpj), db::Param::Untyped(pCodVenda)});
    // The result is empty in every case and says nothing about whether a row was updated.
    return "";
}

// ---- datasets for partners ----

db::Result TVendaDao::getVendaPendenteAgrisal() {
    // The inner join on sat drops sales without a sat record, while the left join keeps those
    // without an address, whose custumer_fiscal is then null. Aliases in mixed case are quoted
    // because PostgreSQL folds unquoted names to lower case. The newest 100 come first; older ones
    // are reached only as these are marked.
    return executaNativa(
        "SELECT p.codi AS \"idVenda\", s.sat_tx_xml AS file, s.sat_cd_numero_serie AS \"nserieSat\", "
        "s.sat_cd_numero AS \"nCfe\", s.sat_dt_recibo AS \"dEmi\", p.valortotal AS total, "
        "p.ven_ds_identificacao_fidelidade AS customer, e.pee_ds_cnpj_cpf AS custumer_fiscal FROM pedido p "
        "INNER JOIN sat s ON s.sat_ds_pedido = p.codi LEFT JOIN pedido_endereco e ON e.pee_ds_pedido = p.codi "
        "WHERE p.ven_bl_integracao_agrisal = false ORDER BY p.ven_ts_venda DESC LIMIT 100");
}

db::Result TVendaDao::getVendaPendenteFarol() {
    // The cross join adds the cnpj to each sale and relies on empresa having a single row; a
    // second row would return every sale twice. cupom is put together from three parts: a cnpj
    // starting 12.345.6, codpdv 003 and cupom 789 give 12345_003_789, and a null in any part makes
    // the whole text null. The cast of vendedor raises an error if a selected sale holds text that
    // is no number.
    return executaNativa(
        "SELECT p.codi AS \"idVenda\", p.ven_ds_identificacao_fidelidade AS \"clientCpf\", "
        "substr(" +
        SomenteDigitos("e.cnpj") +
        ", 1, 5) || '_' || TRIM(pd.codpdv) || '_' || TRIM(p.cupom) AS cupom, "
        "p.vendedor::integer AS \"sellerCod\" FROM pedido p CROSS JOIN empresa e INNER JOIN pdv pd "
        "ON pd.idq = p.ven_cd_pdv_gerou_venda WHERE p.ven_bl_integracao_farol = false AND "
        "p.ven_ds_identificacao_fidelidade ~ '[0-9]' AND p.situ IS NULL "
        "ORDER BY p.ven_ts_venda DESC LIMIT 100");
}

// Items are found by the ven_ds_uuid on their own rows, so this needs the uuid and not the codi
// that getVendaPendenteFarol returns as idVenda. The cast to integer and back drops leading zeros:
// '00042' becomes '42'.
db::Result TVendaDao::getItensVendaFarol(const std::string& vVenda) {
    return executaNativa(
        "SELECT (codpec::integer)::text AS \"prodCode\", valitem AS price, quant AS quantity "
        "FROM itemped WHERE ven_ds_uuid = $1",
        {Texto(vVenda)});
}

// pdv is joined twice for different purposes: pv is the terminal whose idq generated the sale and
// gives the reported code, while pc is the terminal named in p.pdv and gives only its type. The
// two can differ. The only bound parameter is the service version, appended to the provider's
// name.
db::Result TVendaDao::getVendaPendenteClubPetroGestaoMeta() {
    return executaNativa(
        "SELECT " + SomenteDigitos("e.cnpj") +
            " AS store_number, 'Brisolt' || $1 AS provider_info, "
            "pv.codpdv AS pdv, p.ven_ds_uuid AS tax_code, p.ven_ts_venda AS sale_date, "
            "p.ven_ds_identificacao_fidelidade AS customer_number, pc.tipo AS tipo_pdv FROM pedido p "
            "CROSS JOIN empresa e INNER JOIN pdv pv ON pv.idq = p.ven_cd_pdv_gerou_venda INNER JOIN "
            "pdv pc ON pc.codpdv = p.pdv WHERE p.ven_bl_integracao_clubpetro = false AND p.situ IS "
            "NULL ORDER BY p.ven_ts_venda DESC LIMIT 100",
        {Texto(kVersaoServico)});
}

// Lists only sales already marked as integrated, so a sale cancelled before it was sent is not
// reported. Here a value other than null in situ counts as cancelled, which is wider than
// kCancelada.
db::Result TVendaDao::getVendaCanceladasClubPetroGestaoMeta() {
    return executaNativa(
        "SELECT ven_ds_uuid AS tax_code FROM pedido WHERE ven_bl_integracao_clubpetro = true AND "
        "ven_bl_cancelada_clubpetro = false AND situ IS NOT NULL ORDER BY ven_ts_venda DESC "
        "LIMIT 100");
}

// The employee is left-joined, so an item without a matching one is kept with null attendant
// columns. An item counts as a fuelling when idabast is filled.
db::Result TVendaDao::getItensVendaGestaoMetaClubPetro(const std::string& vVen_ds_uuid) {
    return executaNativa(
        "SELECT f.cartaoidentfid AS attendant_rfid, f.matr AS attendant_code, "
        "pr.pro_ds_referencia AS cod, pr.nompro AS name_product, i.valitem AS total_price, "
        "i.valunit AS unit_price, i.quant AS quant, (i.idabast IS NOT NULL) AS \"isAbastecimento\" "
        "FROM itemped i INNER JOIN pedido p ON i.pedido = p.codi INNER JOIN produtos pr ON "
        "pr.codpro = i.codpec LEFT JOIN funcionarios f ON f.matr = i.vei_ds_funcionario "
        "WHERE p.ven_ds_uuid = $1",
        {Texto(vVen_ds_uuid)});
}

// With abastecimentos false, a sale made up only of fuellings is left out, but one that also has
// another item stays. getItensVendaGestaoClubPetroFidelidade must be called with the same value:
// for a sale of one fuelling and one coffee, false lists the sale there and then returns only the
// coffee. The inner join on funcionarios also drops sales whose seller is not found, and the
// seller's matr stands in where the card is null.
db::Result TVendaDao::getVendaPendenteClubPetroFidelidade(bool abastecimentos) {
    return executaNativa(
        "SELECT 'venda' AS operacao, " + SomenteDigitos("pc.pdv_ds_loja_club_petro") +
        " AS cod_loja, p.ven_ts_venda::date AS data, p.ven_ts_venda::time AS hora, pv.codpdv AS pdv, "
        "p.ven_ds_uuid AS id_venda, p.ven_ds_identificacao_fidelidade AS cartao, COALESCE(f.cartaoidentfid, f.matr) "
        "AS vendedor FROM pedido p CROSS JOIN empresa e INNER JOIN pdv pv ON pv.idq = p.ven_cd_pdv_gerou_venda "
        "INNER JOIN pdv pc ON pc.codpdv = p.pdv INNER JOIN funcionarios f ON f.matr = p.vendedor WHERE "
        "p.ven_bl_integracao_fidelidade_clubpetro = false AND p.situ IS NULL" +
        (abastecimentos
             ? ""
             : " AND EXISTS (SELECT 1 FROM itemped i WHERE i.pedido = p.codi AND i.idabast IS NULL)") +
        " ORDER BY p.ven_ts_venda DESC LIMIT 100");
}

db::Result TVendaDao::getItensVendaGestaoClubPetroFidelidade(const std::string& vVen_ds_uuid,
                                                             bool abastecimentos) {
    // The conditional text is wrapped in std::string because + can't join a literal to a plain
    // character pointer. The inner join on grupos means an item whose product has no group doesn't
    // appear.
    return executaNativa(
        "SELECT pr.pro_ds_referencia AS codigoproduto, pr.nompro AS produto, g.grupo AS "
        "grupoproduto, i.valitem AS valor, i.quant AS quantidade, i.idabast AS \"idAbastecimento\" "
        "FROM itemped i INNER JOIN pedido p ON i.pedido = p.codi INNER JOIN produtos pr ON "
        "pr.codpro = i.codpec INNER JOIN grupos g ON g.codi = pr.codgru WHERE p.ven_ds_uuid = $1" +
            std::string(abastecimentos ? "" : " AND i.idabast IS NULL"),
        {Texto(vVen_ds_uuid)});
}

// Returns all fuellings not yet marked, with no limit on their number. The caller marks each by
// its controle through atualizaStatusIntegracaoXodoApp, or it comes back on the next call.
db::Result TVendaDao::getAbastecimentoPendenteXodo() {
    // The offset is written as the partner expects it, whatever the server's zone.
    return executaNativa(
        "SELECT " + SomenteDigitos("e.cnpj") +
        " AS cnpj, a.controle, a.regcbc AS id_erp, a.total, a.litros AS volume, a.pu AS "
        "preco_unitario, a.abt_ds_tempo AS temp_abast, to_char(a.data + a.hora, "
        "'YYYY-MM-DD\"T\"HH24:MI:SS') || '-03:00' AS data_hora, a.ei AS encerrante_inicial, "
        "a.encerrante AS encerrante_final, a.codcb AS cod_bico, a.codpro AS cod_produto, "
        "a.abt_ds_cartao_1 AS identfid_frentista, a.abt_ds_cartao_preco AS identfid_preco FROM "
        "abastecimentos a CROSS JOIN empresa e WHERE a.abt_bl_integracao_xodoapp = false");
}

// A fuelling is offered only during the 15 minutes after it took place; one not handled by then
// drops out without being marked. trunc cuts the litres instead of rounding them, so 10.129 is
// given as 10.12 and never more than was dispensed. The pump's sensor is preferred, and its
// reference is used when the sensor is null.
db::Result TVendaDao::getAbastecimentoPendenteSemParar() {
    return executaNativa(
        "SELECT a.controle, e.unn_cd_codigo_sem_parar AS codigosemparar, a.data || 'T' || a.hora "
        "AS datahora, a.encerrante_automacao AS encerrante, a.bomba, COALESCE(b.bic_ds_sensor_idf, "
        "b.bom_ds_referencia) AS bom_ds_referencia, pr.codigo_anp, a.total, a.pu, "
        "trunc(a.litros, 2) AS litros, b.bic_ds_ip_sem_parar FROM abastecimentos a INNER JOIN bombas "
        "b ON b.codbom = a.bomba INNER JOIN produtos pr ON pr.codpro = a.codpro CROSS JOIN empresa e "
        "WHERE a.abt_cd_status_sem_parar = 1 AND a.imprimiu IS NULL AND b.bic_bl_sem_parar = true "
        "AND a.abt_ts_abastecimento >= LOCALTIMESTAMP - INTERVAL '15 minutes' AND "
        "b.bic_ds_ip_sem_parar IS NOT NULL");
}

// ---- look-ups ----

std::unique_ptr<TVenda> TVendaDao::getVendaPorReferencia(const std::string& psReferencia) {
    // codi is compared as text, so the reference must be written exactly as stored: '00012' does
    // not find '12'.
    return ReadObject("SELECT * FROM pedido WHERE codi = $1", false, {Texto(psReferencia)});
}

std::unique_ptr<TVenda> TVendaDao::readNotaSaida(int32_t pNotaSaida) {
    return ReadObject("SELECT * FROM pedido WHERE ven_cd_nota_saida = $1", false, {db::Param(pNotaSaida)});
}

std::unique_ptr<TVenda> TVendaDao::readPedidoDelivery(int32_t pPedidoDelivery) {
    return ReadObject("SELECT * FROM pedido WHERE ven_cd_delivery_venda = $1", false,
                      {db::Param(pPedidoDelivery)});
}

// ven_cd_venda is a number of its own, bound as an integer, and not the text key codi that
// getVendaPorReferencia takes.
std::unique_ptr<TVenda> TVendaDao::readVenCdVenda(int32_t pVenCdVenda) {
    return ReadObject("SELECT * FROM pedido WHERE ven_cd_venda = $1", false, {db::Param(pVenCdVenda)});
}

// nextval uses the number up at once, and a rollback does not give it back. Call it only when a
// sale is really to be created; gaps in the sequence are normal.
std::string TVendaDao::getProximoReferencia() {
    return GetFieldSql("SELECT nextval('pedido_codi_seq')");
}

// The cast makes MAX compare numbers: of '9' and '10' it takes 10 and returns '11', where a
// comparison as text would pick '9'. A stored coupon of this model that is no number makes the
// statement fail.
std::string TVendaDao::NumeroCupomPorModelo(const std::string& pModelo) {
    return GetFieldSql(
        "SELECT (COALESCE(MAX(cupom::integer), 1) + 1)::text FROM pedido WHERE ven_ds_modelo = $1",
        {Texto(pModelo)});
}

// Finds a valid sale of model '59', at least 30 minutes old, that has no sat row at all. A sat row
// in whatever status is enough to exclude the sale. Only one codi is returned, and with no sort it
// need not be the oldest.
std::string TVendaDao::getConsultarVendaPendenteSat() {
    return GetFieldSql(
        "SELECT p.codi FROM pedido p WHERE p.ven_ds_modelo = '59' AND p.situ IS NULL AND "
        "p.integracaoweb = 'N' AND p.ven_ts_venda <= LOCALTIMESTAMP - INTERVAL '30 minutes' AND "
        "NOT EXISTS (SELECT 1 FROM sat WHERE sat.sat_ds_pedido = p.codi) LIMIT 1");
}

// Returns the odometer reading of the plate's latest valid sale, or of the latest one before a
// given sale. With sales at 09:00 (km 1000.7) and 10:00 (km 1200), naming the 10:00 sale gives
// 1000 and giving no reference gives 1200. If the chosen sale has no km the result is 0; earlier
// sales are not searched.
int32_t TVendaDao::KmAnterior(const std::string& placa, const std::string& pVenDsReferencia,
                              bool sempreAnterior) {
    if (placa.empty()) return 0;
    db::Params params{Texto(placa)};
    std::string sql = "SELECT trunc(COALESCE(km, 0))::integer FROM pedido WHERE placa = $1 AND situ IS NULL";
    // With sempreAnterior and an empty or unknown reference the subquery yields null, the
    // comparison matches no row and the result is 0. The comparison is strict, so the sale itself
    // is left out, along with others at the very same moment. $2 and its parameter are added
    // together, because the number of parameters must match the text.
    if (sempreAnterior || !pVenDsReferencia.empty()) {
        sql += " AND ven_ts_venda < (SELECT v.ven_ts_venda FROM pedido v WHERE v.codi = $2)";
        params.push_back(Texto(pVenDsReferencia));
    }
    // PostgreSQL puts nulls first in a descending sort, so without NULLS LAST a sale lacking a
    // timestamp would be taken for the latest.
    db::Result q = executaNativa(sql + " ORDER BY ven_ts_venda DESC NULLS LAST LIMIT 1", params);
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

// An empty reference is allowed here and means the plate's latest sale of all.
int32_t TVendaDao::GetKmAnteriorVeiculo(const std::string& placa, const std::string& pVenDsReferencia) {
    return KmAnterior(placa, pVenDsReferencia, false);
}

// Here the reference is required in effect: without one the result is 0 and not the latest
// reading.
int32_t TVendaDao::GetKmAnterior(const std::string& placa, const std::string& pVenDsReferencia) {
    return KmAnterior(placa, pVenDsReferencia, true);
}

double TVendaDao::getSomaLitrosPlacaUltimosDiasParametrizados(const std::string& pPlaca,
                                                              int32_t pQuantidadeDeDias) {
    // The time of day is cut off before binding, so the first day counts in full. With 7 days on
    // the 10th the range starts on the 3rd and, as it has no upper end, takes in today as well.
    const TDateTime inicio = IncDay(Now(), -pQuantidadeDeDias);
    db::Result q =
        executaNativa("SELECT COALESCE(SUM(i.quant), 0) FROM itemped i INNER JOIN abastecimentos a ON "
                      "a.controle = i.idabast INNER JOIN pedido p ON i.pedido = p.codi WHERE p.placa = $1 "
                      "AND p.dtfiscal >= $2 AND (p.situ <> 'X' OR p.situ IS NULL)",
                      {Texto(pPlaca), db::Param::Date(DateOf(inicio))});
    // An aggregate without GROUP BY returns exactly one row, and COALESCE turns the null sum of no
    // items into 0, so no test for an empty result is needed.
    return q.Fields(0).AsFloat();
}

// Compares the item's cstsai as text, so '060' and '60' are different codes. EXISTS returns one
// row even for an unknown sale, which then gives false.
bool TVendaDao::temItemComCST(const std::string& pVenda, const std::string& psCst) {
    db::Result q =
        executaNativa("SELECT EXISTS (SELECT 1 FROM pedido p INNER JOIN itemped i ON i.pedido = p.codi "
                      "WHERE p.codi = $1 AND i.cstsai = $2)",
                      {Texto(pVenda), Texto(psCst)});
    return q.Fields(0).AsBoolean();
}

namespace {
// Shared by temPromissoria and getDadosNotaPromissoria so that both agree on what counts. A
// payment qualifies with a positive value, a term of type 'NOTAS' and a name other than 'TROCO';
// COALESCE lets a payment with a null name through, since null <> 'TROCO' would not be true. The
// join on itemped also requires the sale to have an item.
const std::string kPromissoria =
    "FROM pedido p INNER JOIN itemped i ON i.pedido = p.codi INNER JOIN formaspagrecebida f "
    "ON f.pedido = p.codi INNER JOIN prazos z ON z.codpra = f.codpra WHERE p.codi = $1 "
    "AND f.valor > 0 AND COALESCE(f.nomeforma, '') <> 'TROCO' AND "
    "TRIM(z.tpprazo) = 'NOTAS'";
} // namespace

bool TVendaDao::temPromissoria(const std::string& pVenDsReferencia) {
    db::Result q = executaNativa("SELECT EXISTS (SELECT 1 " + kPromissoria + ")", {Texto(pVenDsReferencia)});
    return q.Fields(0).AsBoolean();
}

// The joins give one row per item and matching payment, so 3 items and 2 payments make 6 rows. All
// hold the same values, since only columns of pedido are selected, and LIMIT 1 takes one of them.
std::unique_ptr<TVenda> TVendaDao::getDadosNotaPromissoria(const std::string& psPedido) {
    db::Result q = executaNativa("SELECT p.clie, p.placa, p.ven_tx_observacao, p.dtem, p.turno, p.cupom, "
                                 "p.valortotal, p.desconto, p.ordemabastecimento, p.km " +
                                     kPromissoria + " LIMIT 1",
                                 {Texto(psPedido)});
    auto v = std::make_unique<TVenda>();
    // Without a matching payment the caller gets an object with its default values, not a null
    // pointer. Use temPromissoria to tell that case from a real sale.
    if (q.IsEmpty()) return v;
    // Only the selected columns are filled. ven_ds_referencia stays empty, so this object can't be
    // passed to the methods that update a sale by its key.
    v->cli_ds_referencia = text::Trim(q.FieldByName("clie").AsString());
    v->ven_ds_placa = text::Trim(q.FieldByName("placa").AsString());
    v->ven_tx_observacao = text::Trim(q.FieldByName("ven_tx_observacao").AsString());
    v->ven_dt_movimento = q.FieldByName("dtem").AsDateTime();
    v->ven_ds_turno = text::Trim(q.FieldByName("turno").AsString());
    v->ven_ds_cupom = text::Trim(q.FieldByName("cupom").AsString());
    v->ven_vl_venda = q.FieldByName("valortotal").AsFloat();
    v->ven_vl_desconto = q.FieldByName("desconto").AsFloat();
    v->ven_ds_ordem_abastecimento = text::Trim(q.FieldByName("ordemabastecimento").AsString());
    v->ven_cd_km = q.FieldByName("km").AsFloat();
    return v;
}

// Lists the customer's active payment terms, the default ones first. A term of type card or TEF is
// repeated for each card type in tipos, while another term finds no match in the left join and
// gives one row with type 'T' and an empty description.
std::string TVendaDao::RetornaPagamentoPrazosCliente(const std::string& codigo) {
    // The card types of a card term are the five named kinds; the code list's later entries stand for none.
    const std::string tipos =
        "SELECT * FROM (" +
        TConvertEnum<TTipoCartao>::SqlTabela("TIPO_PRAZO", "TP_ORDEM", "TP_DESCRICAO", FlagsTipoCartao) +
        ") tipos WHERE TP_ORDEM < 5";
    // The amounts are constants cast to a fixed type, so the result already has these columns with
    // their precision, for the reader to fill in. FatorAplicado starts at 1 and the rest at 0. The
    // aliases in mixed case are quoted to keep their spelling.
    const std::string sql =
        "SELECT z.codpra AS pra_ds_referencia, z.nompra AS pra_ds_prazo, z.tpprazo AS pra_fl_tipo, "
        "CAST(COALESCE(t.TIPO_PRAZO, 'T') AS VARCHAR(1)) AS pra_ds_tipo_cartao, "
        "CAST(COALESCE(CASE COALESCE(t.TIPO_PRAZO, '') " +
        TConvertEnum<TTipoCartao>::CaseWhen(FlagsTipoCartao) +
        " END, '') AS VARCHAR(30)) AS pra_ds_descricao_tipo_cartao, "
        "CAST(0.00 AS NUMERIC(18,9)) AS \"FatorDesconto\", CAST(1.00 AS NUMERIC(18,9)) AS \"FatorAplicado\", "
        "CAST(0.00 AS NUMERIC(18,4)) AS \"TotalPagar\", CAST(0.00 AS NUMERIC(18,4)) AS \"TotalVenda\", "
        "CAST(0.00 AS NUMERIC(18,4)) AS \"SaldoPagar\", CAST(0.00 AS NUMERIC(18,4)) AS \"ValorAplicado\", "
        "CAST(0.00 AS NUMERIC(18,4)) AS \"TotalPago\", CAST(0.00 AS NUMERIC(18,4)) AS \"TotalPagoAplicado\", "
        "CAST(0.00 AS NUMERIC(18,4)) AS \"DescontoSobreSaldo\", CAST(0.00 AS NUMERIC(18,4)) AS "
        "\"AcrescimoSobreSaldo\", CAST('N' AS VARCHAR(1)) AS \"PossuiPrecoDiferenciado\" "
        "FROM clientes_prazo cp INNER JOIN prazos z ON z.codpra = cp.codpra LEFT JOIN (" +
        tipos +
        ") t ON TRIM(z.tpprazo) IN ('CART\u00C3O', 'TEF') WHERE cp.cliente = $1 AND cp.ativo = 'S' AND "
        "cp.codpra <> '004' ORDER BY cp.padrao DESC, cp.codpra, t.TP_ORDEM";
    // The logged text holds $1 in place of the customer's code, which is passed separately.
    EscreverLog(sql);
    return ConsultarSql(sql, false, true, {Texto(codigo)}).AsString();
}

// Serves both listings, ConsultaSAT and ConsultaRPS. It picks a base statement, appends a
// condition for each filter that was given and binds the values in the same order. An empty text
// or a zero date means that the filter is not applied.
std::unique_ptr<TClientDataSet>
TVendaDao::ConsultaDocumentos(bool sat, const std::string& pStatus, const std::string& psNota,
                              const std::string& psCliente, const std::string& psSerie,
                              const std::string& psOperador, TDateTime pdtDataIni, TDateTime pdtDataFim) {
    std::string sql;
    // sat is left-joined so that sales without a record remain, which the status 'N' below depends
    // on. The customer is inner-joined, so a sale whose clie matches no customer is missing from
    // either listing. The RPS branch returns fewer columns and none from sat.
    if (sat)
        sql =
            "SELECT p.dtfiscal, p.situ, p.codi, p.cupom, c.cli_nome_a, p.valortotal, p.placa, f.fechado AS "
            "caixa_fechado, s.sat_cd_numero, s.sat_fl_status, c.idq AS cli_cd_cliente, p.ven_cd_pdv_gerou_venda, "
            "p.ven_ts_venda, p.ven_cd_venda, c.cli_fl_cliente_identificado, s.sat_fl_integraweb, s.sat_cd_sat, "
            "s.sat_cd_sat_equipamento FROM pedido p INNER JOIN clientes c ON c.cli_cod_a = p.clie LEFT JOIN "
            "fechacaixa f ON f.dtmov = p.dtem AND f.codpdv = p.pdv AND f.turno = p.turno LEFT JOIN sat s ON "
            "s.sat_ds_pedido = p.codi LEFT JOIN funcionarios fu ON fu.matr = p.vendedor WHERE "
            "p.ven_ds_modelo = '59'";
    else
        sql =
            "SELECT p.dtfiscal, p.situ, p.codi, p.cupom, c.cli_nome_a, p.valortotal, p.placa, f.fechado AS "
            "caixa_fechado, p.ven_cd_venda FROM pedido p INNER JOIN clientes c ON c.cli_cod_a = p.clie LEFT JOIN "
            "fechacaixa f ON f.dtmov = p.dtem AND f.codpdv = p.pdv AND f.turno = p.turno WHERE "
            "p.ven_ds_modelo = 'SE'";
    db::Params params;
    // Adds the value first and then returns its placeholder, so the size of the list is already
    // the right number. With only an operator and a start date given, vendedor gets $1 and
    // dtfiscal $2. The filters can therefore be left out or reordered freely.
    auto parametro = [&](db::Param p) {
        params.push_back(std::move(p));
        return "$" + IntToStr(static_cast<int64_t>(params.size()));
    };
    // A status other than 'A' or 'C' adds no condition on situ at this point.
    if (pStatus == "A") sql += " AND p.situ IS NULL";
    if (pStatus == "C") sql += " AND p.situ = 'X'";
    // For SAT, 'N' asks for valid sales without a sat number, and every other status, including an
    // empty one, asks for a number above 0. COALESCE makes a sale with no sat row count as number
    // 0. In the RPS listing 'N' filters nothing.
    if (sat)
        sql += pStatus == "N"
                   ? " AND p.situ IS NULL AND p.ven_cd_venda IS NULL AND COALESCE(s.sat_cd_numero, 0) = 0"
                   : " AND COALESCE(s.sat_cd_numero, 0) > 0";
    if (!psSerie.empty()) sql += " AND p.pdv = " + parametro(Texto(psSerie));
    if (!psOperador.empty()) sql += " AND p.vendedor = " + parametro(Texto(psOperador));
    // A date value of 0 stands for "no limit". Both ends are inclusive, so the same day given
    // twice lists that one day.
    if (pdtDataIni.Value > 0) sql += " AND p.dtfiscal >= " + parametro(db::Param::Date(pdtDataIni));
    if (pdtDataFim.Value > 0) sql += " AND p.dtfiscal <= " + parametro(db::Param::Date(pdtDataFim));
    // The number is parsed first, which drops leading zeros: '00123' searches for '%123%' and also
    // finds 41235. Text that is no number becomes 0 and searches for coupons containing a 0.
    if (!psNota.empty())
        sql += " AND p.cupom LIKE " + parametro(Texto("%" + IntToStr(StrToIntDef(psNota, 0)) + "%"));
    // ILIKE ignores case. The percent signs belong to the bound value, because a placeholder
    // inside a quoted pattern would not be replaced.
    if (!psCliente.empty()) sql += " AND c.cli_nome_a ILIKE " + parametro(Texto("%" + psCliente + "%"));
    sql += " ORDER BY p.ven_ts_venda";
    GravarDadosDebug(nullptr, sat ? "ConsultaSAT" : "ConsultaRPS", sql);
    return CriaCdsSql(sql, params);
}

// Lists sales of model 'SE'. The caller owns the dataset that is returned.
std::unique_ptr<TClientDataSet> TVendaDao::ConsultaRPS(const std::string& pStatus, const std::string& psNota,
                                                       const std::string& psCliente,
                                                       const std::string& psSerie,
                                                       const std::string& psOperador, TDateTime pdtDataIni,
                                                       TDateTime pdtDataFim) {
    return ConsultaDocumentos(false, pStatus, psNota, psCliente, psSerie, psOperador, pdtDataIni, pdtDataFim);
}

// Lists sales of model '59' together with their sat data; pStatus also decides whether a sat
// number must be present or absent.
std::unique_ptr<TClientDataSet> TVendaDao::ConsultaSAT(const std::string& pStatus, const std::string& psNota,
                                                       const std::string& psCliente,
                                                       const std::string& psSerie,
                                                       const std::string& psOperador, TDateTime pdtDataIni,
                                                       TDateTime pdtDataFim) {
    return ConsultaDocumentos(true, pStatus, psNota, psCliente, psSerie, psOperador, pdtDataIni, pdtDataFim);
}
