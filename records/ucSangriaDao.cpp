/*
 * Reads a register shift's money from the database and turns it into the totals of a TSangria or
 * the rows of a movement report. Both runs go through tables of SQL texts whose placeholders, for
 * the shift key and the operator filters, are filled in before the query; the table row then says
 * whether the value is set, added, subtracted or only listed. One set of parameters (date, shift,
 * terminal) serves those queries. The order of steps matters, because later figures are derived
 * from fields or rows filled earlier. Smaller queries number a sangria, look for a recent equal
 * one and sum one movement type.
 */
#include "records/ucSangriaDao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucIndicesServico.h"
#include "platform/dataset.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

// Quotes a text for direct use in SQL: a'b becomes 'a''b'. The operator filters and the debug log
// use it; the shift key itself travels as bound parameters.
std::string Literal(const std::string& v) {
    return "'" + text::ReplaceAll(v, "'", "''") + "'";
}

// The operator filter of one query: the operator column and the employee-shift column it narrows on.
struct Filtro {
    const char* Campo = "";
    const char* CampoCaixa = "";
    // A second operator column, joined to Campo with OR. It counts only when filtering by
    // operator; a filter by employee shift ignores it.
    const char* Alternativo = "";
};

// How a step's value meets the field: replaces it, adds to it or is taken from it. A field built
// from several steps needs Atribui first, or it would go on from whatever the record held on
// entry.
enum class Efeito { Atribui, Soma, Subtrai };

// One query of the shift's totals. Its text names the shift key as :DATA, :TURNO and :PDV and marks where
// the operator filters go with {F1} and {F2}.
struct Passo {
    // A pointer to member, so one loop can fill any double of the record; it is applied with
    // vSangria.*p.Campo.
    double TSangria::*Campo;
    Efeito Operacao;
    // When such a step is skipped its field is not cleared: it keeps the value the caller put
    // there.
    bool SomenteApurando; // only when the shift's non-cash means are computed
    const char* Rotulo;
    std::string Sql;
    Filtro F1;
    // Used by texts with two alternative row sources, each with its own operator columns; left
    // empty it yields no condition.
    Filtro F2 = {};
    // Its query reads the same rows as the next step's: both sums are read in one query ("SELECT a, b
    // FROM ..."), each step keeping its own text for the debug log.
    bool ComOProximo = false;
};

// The condition goes in without parentheses, between ANDs, so one that contains an OR must bring
// its own. The {F1} mark stays in the text for ComFiltros to replace.
std::string Movimento(const std::string& condicao) {
    return "SELECT SUM(CMO.CMO_VL_VALOR) FROM CAIXA_MOVIMENTO CMO WHERE CMO.CMO_DT_MOVIMENTO = :DATA "
           "AND CMO.CMO_DS_TURNO = :TURNO AND CMO.CMO_DS_PDV = :PDV AND " +
           condicao + "{F1}";
}

// Bank transfers of type 'D' (supplies, only those of a sale) or 'C' (payments): of a sale of the shift,
// or without a sale, of the shift by the register shift of their employee shift.
std::string
Transferencias(const std::string& juncao, const std::string& tipo,
               const std::string& colunas = "COALESCE(SUM(tb.trb_vl_transferencia_bancaria), 0.00)",
               const std::string& final = "") {
    // The two branches are exclusive: P.dtem is set for a transfer tied to a sale and null for one
    // without. Each branch holds its own filter mark inside its parentheses, so the operator
    // condition narrows the right columns and cannot leak past the OR. With an INNER join no
    // unmatched row survives, which leaves the first branch to do the work; the second needs LEFT.
    return "SELECT " + colunas + " FROM transferencia_bancaria tb " + juncao +
           " JOIN PEDIDO P ON P.codi = tb.ven_ds_referencia "
           "LEFT JOIN caixa_funcionario cxf ON tb.trb_cd_caixa_funcionario = cxf.cxf_cd_caixa_funcionario "
           "LEFT JOIN fechacaixa f ON f.cai_cd_caixa = cxf.cxf_cd_caixa "
           "WHERE tb.trb_fl_tipo = '" +
           tipo +
           "' AND ((P.dtem = :DATA AND P.TURNO = :TURNO AND P.PDV = :PDV{F1}) "
           "OR (P.dtem IS NULL AND f.dtmov = :DATA AND tb.trb_ds_turno = :TURNO AND tb.trb_ds_pdv = :PDV{F2}))" +
           final;
}

// This text and the next are shared by the sangria's totals and the report's adjustments, so a
// change here moves both results.
const std::string kSqlPrePago =
    "SELECT SUM(pre_pago.pre_vl_pre_pago) FROM pre_pago WHERE pre_pago.pre_dt_movimento = :DATA AND "
    "pre_pago.pre_ds_turno = :TURNO AND pre_pago.pre_ds_pdv = :PDV{F1}";
const std::string kSqlEmprestimo =
    "SELECT SUM(FINANCEIRO.VALOR) FROM FINANCEIRO WHERE FINANCEIRO.MOVTO = :DATA AND FINANCEIRO.TURNO = :TURNO "
    "AND FINANCEIRO.PDV = :PDV{F1} AND FINANCEIRO.TIPO = 'EMPRESTIMO'";

const Filtro kFiltroMovimento{"CMO.CMO_DS_OPERADOR", "cmo_cd_caixa_funcionario"};
const Filtro kFiltroVenda{"PEDIDO.VENDEDOR", "ven_cd_caixa_funcionario"};
// For transfers the pair works together: this one narrows by the sale's seller in the first
// branch, the next by the transfer's own employee in the branch without a sale.
const Filtro kFiltroTransferenciaVenda{"VENDEDOR", "ven_cd_caixa_funcionario"};
const Filtro kFiltroTransferenciaTurno{"trb_ds_funcionario", "trb_cd_caixa_funcionario"};
const Filtro kFiltroSangria{"OPERADOR", "san_cd_caixa_funcionario"};
const Filtro kFiltroPrePago{"pre_ds_operador", "pre_cd_caixa_funcionario"};
const Filtro kFiltroEmprestimo{"FINANCEIRO.MATRICULA", "not_cd_caixa_funcionario"};

// Each column gets its own COALESCE because in SQL a null makes the whole addition null: 100 +
// null would lose the 100. Loans and expenses are left out. Both the sangria's earlier total and
// the report's TOTAL column use this expression, so a new means of payment must be added here to
// count in either.
const std::string kSangriasAnteriores =
    "COALESCE(DINHEIRO,0) + COALESCE(CHEQUE_PRE,0) + COALESCE(CHEQUE_VISTA,0) + COALESCE(NOTAS,0) + "
    "COALESCE(CARTAO_CREDITO,0) + COALESCE(CRE_VL_VALE,0) + COALESCE(san_vl_atual_transferencia,0) + "
    "COALESCE(CARTA_FRETE,0)";

// The list is built on the first call and kept. Its order is part of the result: ValorSuprimentos
// is set by the first row and then changed by later ones, so 100 set, 50 and 20 added, 30
// subtracted and 10 added gives 150. A row that is read together with its successor must stay
// directly in front of it.
const std::vector<Passo>& Passos() {
    // One step a row: what it fills and how, then its statement and filters (not laid out by clang-format,
    // which would put a row's every field on a line of its own).
    // clang-format off
    static const std::vector<Passo> passos = {
        {&TSangria::ValorSuprimentos, Efeito::Atribui, false, "vSangria.ValorSuprimentos_1",
         "SELECT SUM(SUPRIMENTO.DINHEIRO) FROM SUPRIMENTO WHERE SUPRIMENTO.DTMOV = :DATA AND SUPRIMENTO.TURNO = "
         ":TURNO AND SUPRIMENTO.CODPDV = :PDV{F1}",
         {"SUPRIMENTO.OPERADOR", "cmo_cd_caixa_funcionario"}},
        {&TSangria::ValorSuprimentos, Efeito::Soma, false, "vSangria.ValorSuprimentos_2",
         Movimento("CMO.CMO_FL_TIPO = 'C'"), kFiltroMovimento},
        {&TSangria::ValorSuprimentos, Efeito::Soma, false, "vSangria.ValorSuprimentos_3",
         Transferencias("INNER", "D"), kFiltroTransferenciaVenda, kFiltroTransferenciaTurno},
        {&TSangria::ValorSuprimentos, Efeito::Subtrai, false, "vSangria.ValorSuprimentos_4",
         Movimento("CMO.CMO_FL_TIPO = 'T' AND CMO.CMO_FL_TIPO_DOCUMENTO = 'R'"), kFiltroMovimento},
        {&TSangria::ValorFundoCaixa, Efeito::Atribui, false, "vSangria.ValorFundoCaixa",
         Movimento("CMO.CMO_FL_TIPO = 'S' AND CMO.CMO_BL_FUNDO_CAIXA = TRUE"), kFiltroMovimento},
        {&TSangria::ValorServico, Efeito::Atribui, false, "vSangria.ValorServico",
         Movimento("CMO.CMO_FL_TIPO = 'S' AND CMO.CMO_BL_FUNDO_CAIXA = FALSE"), kFiltroMovimento},
        {&TSangria::ValorTrocoTrocaValores, Efeito::Atribui, false, "vSangria.ValorTrocoTrocaValores_1",
         Movimento("CMO.CMO_FL_TIPO = 'T' AND CMO.CMO_FL_TIPO_DOCUMENTO = 'T'"), kFiltroMovimento},
        {&TSangria::ValorPrePago, Efeito::Atribui, false, "vSangria.ValorPrePago",
         kSqlPrePago, kFiltroPrePago},
        {&TSangria::ValorSuprimentos, Efeito::Soma, false, "vSangria.ValorSuprimentos_4",
         "SELECT COALESCE(SUM(t.VALOR), 0) FROM CHEQUESD t LEFT JOIN PEDIDO P ON P.CODI = t.DOCU WHERE t.DTMOV = "
         ":DATA AND t.TURNO = :TURNO AND t.PDV = :PDV AND coalesce(t.cqt_fl_tipo_documento, '') <> 'R'{F1}",
         {"coalesce(t.cqt_ds_funcionario, P.vendedor)",
          "coalesce(t.cqt_cd_caixa_funcionario, ven_cd_caixa_funcionario)"}},
        {&TSangria::ValorDespesas, Efeito::Atribui, false, "vSangria.ValorDespesas",
         "SELECT SUM(DESPESA_PISTA.VALOR) FROM DESPESA_PISTA WHERE DESPESA_PISTA.DTMOV = :DATA AND "
         "DESPESA_PISTA.TURNO = :TURNO AND DESPESA_PISTA.PDV = :PDV{F1}",
         {"DESPESA_PISTA.MATRICULA", "cmo_cd_caixa_funcionario"}},
        {&TSangria::ValorVendas, Efeito::Atribui, false, "vSangria.ValorVendas",
         "SELECT SUM(ITEMPED.VALITEM) FROM ITEMPED INNER JOIN PEDIDO ON ITEMPED.PEDIDO = PEDIDO.CODI WHERE "
         "PEDIDO.DTEM = :DATA AND PEDIDO.TURNO = :TURNO AND PEDIDO.PDV = :PDV AND COALESCE(PEDIDO.SITU, '') = ''{F1}",
         kFiltroVenda},
        {&TSangria::SangriasAnterioresOperador, Efeito::Atribui, false, "vSangria.SangriasAnterioresOperador",
         "SELECT COALESCE(SUM(" + kSangriasAnteriores +
             "), 0) FROM SANGRIA_CAIXA WHERE DTMOV = :DATA AND TURNO = :TURNO AND CODPDV = :PDV{F1}",
         kFiltroSangria, {}, true},
        {&TSangria::SangriasAnterioresDinheiro, Efeito::Atribui, false, "vSangria.SangriasAnterioresDinheiro",
         "SELECT COALESCE(SUM(COALESCE(DINHEIRO,0)), 0) FROM SANGRIA_CAIXA WHERE DTMOV = :DATA AND TURNO = :TURNO "
         "AND CODPDV = :PDV{F1}",
         kFiltroSangria},
        {&TSangria::ValorEmprestimo, Efeito::Atribui, false, "vSangria.ValorEmprestimo",
         kSqlEmprestimo, kFiltroEmprestimo},
        {&TSangria::ValorValeFuncionario, Efeito::Atribui, false, "vSangria.ValorValeFuncionario",
         "SELECT SUM(vale_funcionario.vlf_valor) FROM vale_funcionario WHERE vale_funcionario.vlf_data = :DATA AND "
         "vale_funcionario.vlf_turno = :TURNO AND vale_funcionario.vlf_pdv = :PDV{F1}",
         {"vale_funcionario.vlf_funcionario_gerador", "vlf_cd_caixa_funcionario"}},
        {&TSangria::Notas, Efeito::Atribui, true, "vSangria.Notas",
         "SELECT COALESCE(SUM(FINANCEIRO.VALOR), 0.00) FROM FINANCEIRO WHERE FINANCEIRO.MOVTO = :DATA AND "
         "FINANCEIRO.TURNO = :TURNO AND FINANCEIRO.PDV = :PDV AND FINANCEIRO.TIPO = 'VENDA'{F1}",
         {"MATRICULA", "not_cd_caixa_funcionario"}},
        {&TSangria::VendasEmCheque, Efeito::Atribui, true, "vSangria.VendasEmCheque",
         "SELECT COALESCE(SUM(CHEQUES.VALOR), 0.00) FROM CHEQUES WHERE CHEQUES.MOVTO = :DATA AND CHEQUES.TURNO = "
         ":TURNO AND CHEQUES.PDV = :PDV{F1}",
         {"MATRICULA", "chq_cd_caixa_funcionario"}},
        {&TSangria::ValorTransferencia, Efeito::Atribui, true, "vSangria.ValorTransferencia",
         Transferencias("LEFT", "C"), kFiltroTransferenciaVenda, kFiltroTransferenciaTurno},
        {&TSangria::VendasEmVale, Efeito::Atribui, true, "vSangria.VendasEmVale",
         "SELECT COALESCE(SUM(creditoscliente.VALOR), 0.00) FROM creditoscliente WHERE creditoscliente.dtpgusado = "
         ":DATA AND creditoscliente.turnousado = :TURNO AND creditoscliente.pdvusado = :PDV{F1}",
         {"funcusado", "val_cd_caixa_funcionario_gerado"}},
        {&TSangria::CartaFrete, Efeito::Atribui, true, "vSangria.CartaFrete",
         "SELECT COALESCE(SUM(CARTA.VALOR), 0.00) FROM CARTA WHERE CARTA.MOVTO = :DATA AND CARTA.TURNO = :TURNO AND "
         "CARTA.PDV = :PDV AND CARTA.TIPO = 'CARTA CONT'{F1}",
         {"MATRICULA", "cta_cd_caixa_funcionario"}},
        {&TSangria::Cartao, Efeito::Atribui, true, "vSangria.Cartao",
         "SELECT COALESCE(SUM(CARTES.VALOR), 0.00) FROM CARTES LEFT JOIN PEDIDO PED ON PED.codi = CARTES.docu WHERE "
         "CARTES.MOVTO = :DATA AND CARTES.TURNO = :TURNO AND CARTES.PDV = :PDV{F1}",
         {"PED.vendedor", "car_cd_caixa_funcionario", "CARTES.MATRICULA"}},
        {&TSangria::Acrescimos, Efeito::Atribui, false, "vSangria.Acrescimos",
         "SELECT SUM(PEDIDO.ACRESCIMO) FROM PEDIDO WHERE PEDIDO.DTEM = :DATA AND PEDIDO.TURNO = :TURNO AND "
         "PEDIDO.PDV = :PDV AND COALESCE(PEDIDO.SITU, '') = ''{F1}",
         kFiltroVenda},
        {&TSangria::Descontos, Efeito::Atribui, false, "vSangria.Descontos",
         "SELECT SUM(PEDIDO.DESCONTO) FROM PEDIDO WHERE PEDIDO.DTEM = :DATA AND PEDIDO.TURNO = :TURNO AND "
         "PEDIDO.PDV = :PDV AND COALESCE(PEDIDO.SITU, '') = ''{F1}",
         kFiltroVenda},
    };
    // clang-format on
    return passos;
}

// The shift key placeholders as the positional parameters they are bound to.
std::string Posicional(const std::string& sql) {
    // A placeholder named twice becomes the same number twice, so one bound value serves every
    // mention; the transfer texts, for example, name the date in both branches. The numbers must
    // match the order in which the callers build their parameters.
    return text::ReplaceAll(text::ReplaceAll(text::ReplaceAll(sql, ":DATA", "$1"), ":TURNO", "$2"), ":PDV",
                            "$3");
}

// A text without the {F2} mark simply drops f2, so a table row that sets a second filter needs the
// mark in its SQL, or the filter has no effect.
std::string ComFiltros(std::string sql, const std::string& f1, const std::string& f2) {
    return text::ReplaceAll(text::ReplaceAll(sql, "{F1}", f1), "{F2}", f2);
}

// "SELECT a FROM t WHERE c" and "SELECT b FROM t WHERE c" as "SELECT a, b FROM t WHERE c"; empty when
// the two read other rows.
std::string Juntas(const std::string& a, const std::string& b) {
    // The first " FROM " is taken as the end of the column list, so a column that holds a subquery
    // must not be used with this function.
    const size_t fa = a.find(" FROM "), fb = b.find(" FROM ");
    // Everything from " FROM " to the end must match to the letter, spaces and filters included.
    // An empty result is no error: the caller then runs the two queries one by one.
    if (fa == std::string::npos || fb == std::string::npos || a.compare(fa, std::string::npos, b, fb) != 0 ||
        b.compare(0, 7, "SELECT ") != 0)
        return {};
    // 7 is the length of "SELECT ". For b = "SELECT b FROM t" fb is 8, so substr(7, 1) yields "b",
    // which goes behind the columns of a as the second one.
    return a.substr(0, fa) + ", " + b.substr(7, fb - 7) + a.substr(fa);
}

} // namespace

void LogDebugTexto(const std::string& psTexto, bool pbDestaque) {
    if (!ModoDebug(false)) return;
    EscreverLog(pbDestaque ? "########## " + psTexto + " ##########" : "     " + psTexto);
}

void LogDebugValor(const std::string& psRotulo, double pdValor) {
    if (!ModoDebug(false)) return;
    EscreverLog("          " + psRotulo + ": " + FloatToStr(pdValor));
}

void LogDebugConsulta(const std::string& psSql, const std::string& psRotulo, const std::string& psTurno,
                      double pdValor, TDateTime pdData, const std::string& psPdv) {
    if (!ModoDebug(false)) return;
    EscreverLog("     " + psRotulo + ": " + FloatToStr(pdValor));
    // Without a query text only the value is logged.
    if (psSql.empty()) return;
    const std::string data = "'" + FormatDateTime("yyyy/mm/dd", pdData) + "'";
    // Upper-casing lets markers match in whatever case they were written. It comes before the
    // values go in, so shift and terminal keep their case, while operator literals already in the
    // text are raised too.
    std::string sql = text::AnsiUpperCase(psSql);
    // The longest marker goes first: if :DAT were replaced before :DATA, an A would be left behind
    // the date.
    for (const char* marcador : {":DATA", ":DTMOV", ":DAT"})
        sql = text::ReplaceAll(sql, marcador, data);
    sql = text::ReplaceAll(sql, ":TURNO", Literal(psTurno));
    sql = text::ReplaceAll(sql, ":PDV", Literal(psPdv));
    GravarDadosDebug(nullptr, psRotulo, sql);
}

// Builds the condition that narrows a query to one employee shift or one operator, or an empty
// text for no narrowing. The result starts with AND, so it fits only behind an existing condition
// of a WHERE.
std::string TSangriaDao::MontaFiltroOperador(bool pbFiltraPorOperador, const std::string& psCampo,
                                             const std::string& psCodigoOperador,
                                             const std::string& psCampoCaixaFuncionario,
                                             int32_t piCdCaixaFuncionario, bool pbUsaWhere,
                                             const std::string& psCampoAlternativo) {
    // A positive employee shift wins over the operator, even when filtering by operator was not
    // asked for: it names one employee's shift exactly.
    if (piCdCaixaFuncionario > 0) {
        const std::string campo = psCampoCaixaFuncionario.empty()
                                      ? std::string("PED.ven_cd_caixa_funcionario")
                                      : psCampoCaixaFuncionario;
        return " AND (" + campo + " = " + IntToStr(piCdCaixaFuncionario) + ") ";
    }
    // An empty registration and "000" both mean no particular operator, so the query then covers
    // the whole register shift.
    if (pbFiltraPorOperador && !psCodigoOperador.empty() && psCodigoOperador != "000") {
        const std::string campo = psCampo.empty() ? std::string("PED.vendedor") : psCampo;
        // The registration comes from the station's own employee table; written as a literal, quotes doubled.
        const std::string valor = Literal(psCodigoOperador);
        // The parentheses keep the OR from widening the rest of the WHERE. With "012",
        // PED.vendedor and CARTES.MATRICULA the result is AND (PED.vendedor = '012' OR
        // CARTES.MATRICULA = '012'), so a card without a sale is still found by its own
        // registration.
        std::string filtro = " AND (" + campo + " = " + valor;
        if (!psCampoAlternativo.empty()) filtro += " OR " + psCampoAlternativo + " = " + valor;
        return filtro + ") ";
    }
    return "";
}

// Runs the steps of Passos in order, each writing one field of vSangria, and then derives the
// figures that depend on several of them. With pbApurarValoresCaixa false the non-cash steps are
// skipped and those fields keep the caller's values, which CalculaValorDisponivel then works with.
void TSangriaDao::AlimentaValoresAnteriores(TSangria& vSangria, TDateTime pData, const std::string& pTurno,
                                            const std::string& pPDV, const std::string& pFuncionario,
                                            bool pEmiteSangriaPorOperador, bool pbApurarValoresCaixa,
                                            int32_t piCdCaixaFuncionario) {
    vSangria.PDV = pPDV;
    vSangria.Turno = pTurno;
    vSangria.DataMovimento = pData;
    LogDebugTexto("TSangriaDao.AlimentaValoresAnteriores", true);
    // Asked once for the whole run of queries: each asking reads the process's status file.
    const bool rastrear = ModoDebug(false);

    // The order follows Posicional: $1 is the date, $2 the shift, $3 the terminal.
    const db::Params chave{db::Param::Date(pData), db::Param(pTurno, db::ParamType::Text),
                           db::Param(pPDV, db::ParamType::Text)};
    auto filtro = [&](const Filtro& f) {
        // An unset filter has to stop here, because MontaFiltroOperador answers empty column names
        // with its PED defaults, and a query without that alias would fail.
        if (!*f.Campo && !*f.CampoCaixa) return std::string();
        return MontaFiltroOperador(pEmiteSangriaPorOperador, f.Campo, pFuncionario, f.CampoCaixa,
                                   piCdCaixaFuncionario, true, f.Alternativo);
    };
    const std::vector<Passo>& passos = Passos();
    // Kept outside the loop because a joined query is read in two rounds: the first step takes
    // column 0, the next one column 1.
    db::Result q;
    int coluna = 0;
    bool lidoAntes = false; // the step's value is the next column of the last query
    for (size_t i = 0; i < passos.size(); ++i) {
        const Passo& p = passos[i];
        // Skipped before lidoAntes is looked at, which is why a pair is joined only when its
        // second step is certain to run.
        if (p.SomenteApurando && !pbApurarValoresCaixa) continue;
        const std::string f1 = filtro(p.F1), f2 = filtro(p.F2);
        if (lidoAntes) {
            ++coluna;
            lidoAntes = false;
        } else {
            // The filters hold literals: the placeholders are turned into parameters before they go in.
            std::string sql = ComFiltros(Posicional(p.Sql), f1, f2);
            // If the next step were going to be skipped, lidoAntes would stay set and a later,
            // unrelated step would take its value from the wrong column. Only pairs are formed: a
            // step that was read along with the previous one never gets here.
            if (p.ComOProximo && i + 1 < passos.size() &&
                (!passos[i + 1].SomenteApurando || pbApurarValoresCaixa)) {
                const Passo& proximo = passos[i + 1];
                // The next text gets its own filters before the comparison, so two steps that
                // narrow on different columns do not join.
                std::string juntas =
                    Juntas(sql, ComFiltros(Posicional(proximo.Sql), filtro(proximo.F1), filtro(proximo.F2)));
                lidoAntes = !juntas.empty();
                if (lidoAntes) sql = std::move(juntas);
            }
            q = conexao.Query(sql, chave);
            coluna = 0;
        }
        // A sum without GROUP BY returns one row even when no record matches, so the test for an
        // empty result is a fallback, not the usual case of a shift without movements.
        const double valor = q.IsEmpty() ? 0 : q.Fields(coluna).AsFloat();
        double& campo = vSangria.*p.Campo;
        switch (p.Operacao) {
        case Efeito::Atribui: campo = valor; break;
        case Efeito::Soma: campo += valor; break;
        case Efeito::Subtrai: campo -= valor; break;
        }
        // The log gets the text with its named placeholders, not the joined or numbered one, so
        // each step can be read and rerun alone with the real values in place.
        if (rastrear) LogDebugConsulta(ComFiltros(p.Sql, f1, f2), p.Rotulo, pTurno, valor, pData, pPDV);
    }
    // The earlier withdrawals other than cash: 500 in all with 320 in cash leaves 180. Both
    // figures come from the same rows and filter, or the difference would mean nothing.
    vSangria.SangriasAnterioresFinanceiro =
        vSangria.SangriasAnterioresOperador - vSangria.SangriasAnterioresDinheiro;
    // Has to come last, since it works from the totals filled above.
    vSangria.CalculaValorDisponivel();
}

// Gives the next sangria number as eight digits: a highest number of 1234 yields "00001235", and a
// table without numeric ones yields "00000001", as coalesce turns the missing maximum into 0. It
// only reads; the number is not reserved for the caller.
std::string TSangriaDao::getCoo() {
    // The largest is read from the service's partial index on the same texts (tavernel_san_coo_idx)
    // instead of the whole table.
    db::Result q = executaNativa(std::string("select lpad((coalesce(max(") + kCooValor +
                                 "), 0) + 1)::text, 8, '0') from sangria_caixa where " + kCooNumerico);
    return q.Fields(0).AsString();
}

// Tells whether a sangria of the same day and the same sum was already stored in the 60 seconds up
// to this one's time. At 14:30:20 it looks from 14:29:20 to 14:30:20, both ends included. Shift,
// terminal and operator are not compared, and neither is the split: 100 in cash plus 50 by card
// equals 150 in cash.
bool TSangriaDao::verificaSangria(const TSangria& pSangria) {
    // The same nine amounts must stand here and in the query. Adding one on a single side would
    // make equal sangrias look different. Unlike the total of earlier withdrawals, loans and
    // expenses count here.
    const double soma = pSangria.Dinheiro + pSangria.ChequePre + pSangria.ChequeVista + pSangria.Cartao +
                        pSangria.Notas + pSangria.CartaFrete + pSangria.Vale + pSangria.Emprestimo +
                        pSangria.Despesa;
    // An amount the point-of-sale software left empty counts as 0 in the sum.
    db::Result q = executaNativa(
        "select count(*) > 0 from sangria_caixa where dtmov = $1 and hsmov between $2 and $3 and "
        "(coalesce(dinheiro, 0) + coalesce(cheque_pre, 0) + coalesce(cheque_vista, 0) + coalesce(cartao_credito, 0) + "
        "coalesce(notas, 0) + coalesce(carta_frete, 0) + coalesce(cre_vl_vale, 0) + coalesce(emprestimo, 0) + "
        "coalesce(despesa, 0)) = $4",
        {db::Param::Date(pSangria.DataMovimento), db::Param::Time(IncSecond(pSangria.Hora, -60)),
         db::Param::Time(pSangria.Hora), db::Param(soma)});
    return q.Fields(0).AsBoolean();
}

// Sums one movement type of a shift. psFundoCaixa "S" keeps only cash-fund movements, "N" only the
// others, and any other value both; an empty operator covers the whole register shift.
double TSangriaDao::getValorTipo(TDateTime pdtData, const std::string& sPDV, const std::string& sOperador,
                                 const std::string& sTurno, const std::string& psTipo,
                                 const std::string& psFundoCaixa) {
    db::Params params{db::Param::Date(pdtData), db::Param(sTurno, db::ParamType::Text),
                      db::Param(sPDV, db::ParamType::Text), db::Param(psTipo, db::ParamType::Text)};
    std::string sql =
        "select sum(cmo_vl_valor) from caixa_movimento where cmo_dt_movimento = $1 and cmo_ds_turno = $2 "
        "and cmo_ds_pdv = $3 and cmo_fl_tipo = $4";
    if (psFundoCaixa == "S") sql += " and cmo_bl_fundo_caixa = true";
    if (psFundoCaixa == "N") sql += " and cmo_bl_fundo_caixa = false";
    if (!sOperador.empty()) {
        // The text and its parameter are added together: $5 may appear only when a fifth value is
        // bound.
        sql += " and cmo_ds_operador = $5";
        params.push_back(db::Param(sOperador, db::ParamType::Text));
    }
    db::Result q = executaNativa(sql, params);
    return q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
}

// ---- The shift's movement summary ----

namespace {

const char* const kResumo = "1. Resumo";

// One means of payment of the summary: its label and sum, one row per part of the union.
std::string Meio(const std::string& rotulo, const std::string& soma, const std::string& resto) {
    // The cast gives the label the same type in every part, and the fixed pair of columns is what
    // lets the parts be joined by UNION.
    return "SELECT CAST('" + rotulo + "' AS VARCHAR(35)) AS DESCRICAO, " + soma + " AS TOTAL " + resto;
}

// Sales of the shift that are not cancelled, for the cheque parts.
const std::string kVendasDoTurno =
    "SELECT PEDIDO.CODI FROM PEDIDO WHERE PEDIDO.DTEM = :DATA AND PEDIDO.TURNO = :TURNO "
    "AND PEDIDO.PDV = :PDV AND PEDIDO.SITU IS NULL{F1}";

std::string Cheques(const std::string& rotulo, const std::string& comparacao) {
    // The comparison of the cheque's due date with its movement date splits them: moved on the
    // 10th and due on the 10th is "=", due on the 25th is "<>". A cheque tied to a sale follows
    // the sale's shift and the first filter; one without a sale follows its own shift and terminal
    // and the second.
    return Meio(rotulo, "SUM(CHEQUES.VALOR)",
                "FROM CHEQUES WHERE CHEQUES.BOMPAR " + comparacao + " CHEQUES.MOVTO AND (CHEQUES.DOCU IN (" +
                    kVendasDoTurno +
                    ") OR (CHEQUES.DOCU IS NULL AND CHEQUES.PDV = :PDV AND CHEQUES.TURNO = :TURNO{F2})) AND "
                    "CHEQUES.MOVTO = :DATA");
}

// Ends inside an open WHERE: users append their own AND conditions, the {F1} mark and, where
// needed, the grouping. Since they test PRAZOS.TPPRAZO, rows without a matching term drop out in
// spite of the LEFT JOIN.
const std::string kPedidoFinanceiro =
    "FROM FINANCEIRO INNER JOIN PEDIDO ON FINANCEIRO.DOCU = PEDIDO.CODI LEFT JOIN "
    "PRAZOS ON PRAZOS.CODPRA = PEDIDO.FORMAPG WHERE PEDIDO.TURNO = :TURNO AND "
    "PEDIDO.PDV = :PDV AND PEDIDO.DTEM = :DATA AND PEDIDO.SITU IS NULL";
// Open-ended in the same way, but it starts from the payments received for the sale, so the term
// is that of each payment, not that of the sale.
const std::string kPedidoRecebido =
    "FROM PEDIDO p INNER JOIN FORMASPAGRECEBIDA f ON f.PEDIDO = p.CODI LEFT JOIN "
    "PRAZOS z ON z.CODPRA = f.CODPRA WHERE p.TURNO = :TURNO AND p.PDV = :PDV AND "
    "p.DTEM = :DATA AND p.SITU IS NULL";

const Filtro kFiltroPedido{"PEDIDO.vendedor", "ven_cd_caixa_funcionario"};
const Filtro kFiltroRecebido{"p.VENDEDOR", "ven_cd_caixa_funcionario"};
const Filtro kFiltroCartao{"CARTES.MATRICULA", "car_cd_caixa_funcionario"};
const Filtro kFiltroSuprimento{" S.OPERADOR", "cmo_cd_caixa_funcionario"};
const Filtro kFiltroChequeTroco{"cqt_ds_funcionario", "cqt_cd_caixa_funcionario"};
const Filtro kFiltroCreditoGerado{"funcgerado", "val_cd_caixa_funcionario_gerado"};

struct ParteMeio {
    std::string Sql;
    Filtro F1;
    Filtro F2 = {};
};

const std::vector<ParteMeio>& PartesMeios() {
    static const std::vector<ParteMeio> partes = {
        {Meio(
             "VENDAS TOTAIS", "SUM(PEDIDO.VALORTOTAL)",
             "FROM PEDIDO INNER JOIN PRAZOS ON PRAZOS.CODPRA = PEDIDO.FORMAPG WHERE PEDIDO.TURNO = :TURNO AND "
             "PEDIDO.PDV = :PDV AND PEDIDO.DTEM = :DATA AND PEDIDO.SITU IS NULL{F1} GROUP BY 1"),
         kFiltroPedido},
        {Meio("CART\u00C3O", "SUM(CARTES.VALOR)",
              "FROM CARTES LEFT JOIN PEDIDO PED ON PED.codi = CARTES.docu WHERE CARTES.MOVTO = :DATA AND "
              "CARTES.TURNO = :TURNO AND CARTES.PDV = :PDV{F1} AND COALESCE(CARTES.TRANSACAO_TEF, '') = ''"),
         kFiltroCartao},
        {Meio("TEF", "SUM(CARTES.VALOR)",
              "FROM CARTES LEFT JOIN PEDIDO PED ON PED.codi = CARTES.docu WHERE CARTES.MOVTO = :DATA AND "
              "CARTES.TURNO = :TURNO AND CARTES.PDV = :PDV{F1} AND COALESCE(CARTES.TRANSACAO_TEF, '') <> ''"),
         {"PED.VENDEDOR", "ven_cd_caixa_funcionario"}},
        {Meio(
             "CARTA FRETE", "SUM(CARTA.VALOR)",
             "FROM CARTA LEFT JOIN PEDIDO ON PEDIDO.TURNO = CARTA.TURNO AND PEDIDO.PDV = CARTA.PDV AND "
             "PEDIDO.DTEM = CARTA.MOVTO AND PEDIDO.CODI = CARTA.DOCU WHERE CARTA.MOVTO = :DATA AND "
             "CARTA.TURNO = :TURNO AND CARTA.PDV = :PDV AND (PEDIDO.CODI IS NULL OR PEDIDO.SITU IS NULL){F1}"),
         {"CARTA.matricula", "cta_cd_caixa_funcionario"}},
        {Cheques("CHEQUE A VISTA", "="), kFiltroPedido, {"CHEQUES.matricula", "chq_cd_caixa_funcionario"}},
        {Cheques("CHEQUE A PRAZO", "<>"), kFiltroPedido, {"CHEQUES.matricula", "chq_cd_caixa_funcionario"}},
        {Meio("NOTAS", "SUM(FINANCEIRO.VALOR)",
              kPedidoFinanceiro + " AND PRAZOS.TPPRAZO IN ('NOTAS', 'DIVERSOS', 'PRE'){F1} GROUP BY 1"),
         kFiltroPedido},
        {Meio("VALE CLIENTE(D)", "SUM(f.VALOR)", kPedidoRecebido + " AND z.TPPRAZO = 'VALE'{F1} GROUP BY 1"),
         kFiltroRecebido},
        {Transferencias("LEFT", "C",
                        "CAST('TRANSFER\u00CANCIA' AS VARCHAR(35)) AS DESCRICAO, "
                        "COALESCE(SUM(tb.trb_vl_transferencia_bancaria), 0.00) AS TOTAL"),
         kFiltroTransferenciaVenda, kFiltroTransferenciaTurno},
    };
    return partes;
}

// The adjustments of the shift total: the sign of each, or none for those that are only traced.
struct Ajuste {
    // The factor applied to the sum. With 0 the query still runs and is logged, but the total does
    // not move. The factor decides, whatever sign the label shows.
    int Sinal;
    const char* Rotulo;
    std::string Sql;
    Filtro F1;
    Filtro F2 = {};
};

const std::string kSqlSuprimento =
    "SELECT COALESCE(SUM(S.DINHEIRO), 0) FROM SUPRIMENTO S WHERE S.DTMOV = :DATA AND "
    "S.TURNO = :TURNO AND S.CODPDV = :PDV{F1}";
const std::string kSqlChequeTroco =
    "SELECT COALESCE(SUM(CHEQUESD.VALOR), 0) FROM CHEQUESD WHERE CHEQUESD.DTMOV = :DATA "
    "AND CHEQUESD.TURNO = :TURNO AND CHEQUESD.PDV = :PDV{F1}";
const std::string kSqlCreditoGerado =
    "SELECT COALESCE(SUM(creditoscliente.valor), 0) FROM creditoscliente WHERE creditoscliente.movtogerado = :DATA "
    "AND creditoscliente.turnogerado = :TURNO AND creditoscliente.pdvgerado = :PDV{F1}";

// All these are added to the sales total, so their order affects only the log. Two rows work as a
// pair: cheques of type 'R' are subtracted and then all cheques added. With 200 in cheques, 50 of
// them 'R', that is -50 + 200 = 150, the same as leaving out 'R'.
const std::vector<Ajuste>& Ajustes() {
    static const std::vector<Ajuste> ajustes = {
        {+1, "vTotal_1", kSqlSuprimento, kFiltroSuprimento},
        {-1, "vTotal_2(-)", Movimento("CMO.CMO_FL_TIPO = 'T' AND CMO.CMO_FL_TIPO_DOCUMENTO = 'R'"),
         kFiltroMovimento},
        {0, "vSuprimento_1", kSqlSuprimento + TSangriaDao::MontaFiltroSuprimmento(), kFiltroSuprimento},
        {-1, "vSuprimento_2(-)", kSqlChequeTroco + " AND CHEQUESD.CQT_FL_TIPO_DOCUMENTO = 'R'",
         kFiltroChequeTroco},
        {+1, "vChequeTroco (vTotal+)", kSqlChequeTroco, kFiltroChequeTroco},
        {-1,
         "vDespesas (vTotal+)",
         "SELECT COALESCE(SUM(D.VALOR), 0) FROM DESPESA_PISTA D WHERE D.DTMOV = :DATA AND D.TURNO = :TURNO AND "
         "D.PDV = :PDV{F1}",
         {"D.MATRICULA", "cmo_cd_caixa_funcionario"}},
        {-1,
         "vValeFuncionario (vTotal+)",
         "SELECT COALESCE(SUM(F.vlf_valor), 0) FROM VALE_FUNCIONARIO F WHERE F.vlf_data = :DATA AND "
         "F.vlf_turno = :TURNO AND F.vlf_pdv = :PDV{F1}",
         {"F.vlf_funcionario_gerador", "vlf_cd_caixa_funcionario"}},
        {0, "vValeCliente", kSqlCreditoGerado, kFiltroCreditoGerado},
        {0, "vValeClienteTroco", kSqlCreditoGerado + " AND creditoscliente.cupom IS NOT NULL",
         kFiltroCreditoGerado},
        {-1, "vEmprestimo (vTotal+)", kSqlEmprestimo, kFiltroEmprestimo},
        {+1, "vFundoDeCaixa (vTotal+)", Movimento("CMO.CMO_FL_TIPO = 'S' AND CMO.CMO_BL_FUNDO_CAIXA = TRUE"),
         kFiltroMovimento},
        {+1, "vServico (vTotal+)", Movimento("CMO.CMO_FL_TIPO = 'S' AND CMO.CMO_BL_FUNDO_CAIXA = FALSE"),
         kFiltroMovimento},
        {+1, "Troco em Transferencia (vTotal+)", Transferencias("INNER", "D"), kFiltroTransferenciaVenda,
         kFiltroTransferenciaTurno},
        {+1, "vPrePago (vTotal+)", kSqlPrePago, kFiltroPrePago},
    };
    return ajustes;
}

// A detail group of the report: one row per line of its query, under its group name ("<n>. <label>"),
// with the columns that hold each row's description, value and count ("" for none).
struct Detalhe {
    const char* Grupo;
    std::string Sql;
    Filtro F1;
    Filtro F2;
    // The three names must be columns of the row's own query, since the report reads them by name.
    // Value and description are required; only the count may be "".
    const char* Descricao;
    const char* Valor;
    const char* Quantidade;
};

// Takes "=" for POS or "<>" for TEF and compares the TEF transaction with an empty text, null
// counting as empty. The operator filter sits before GROUP BY, so it narrows the cards before they
// are summed and counted. A card whose administrator is not registered is dropped by the INNER
// JOIN.
std::string CartoesPorAdministradora(const char* condicao) {
    return "SELECT CARTES.CODADM, ADMINISTRADORA.NOMADM, SUM(CARTES.VALOR) AS VALOR, COUNT(*) AS QTDCARTAO FROM "
           "CARTES INNER JOIN ADMINISTRADORA ON ADMINISTRADORA.CODADM = CARTES.CODADM LEFT JOIN PEDIDO PED ON "
           "PED.codi = CARTES.docu LEFT JOIN FUNCIONARIOS F ON PED.vendedor = F.matr WHERE CARTES.MOVTO = :DATA "
           "AND CARTES.TURNO = :TURNO AND CARTES.PDV = :PDV AND COALESCE(CARTES.TRANSACAO_TEF, '') " +
           std::string(condicao) +
           " ''{F1} GROUP BY CARTES.CODADM, ADMINISTRADORA.NOMADM ORDER BY CARTES.CODADM";
}

const std::vector<Detalhe>& Detalhes() {
    // Declared before the list, which copies it into both card rows while it is built.
    static const Filtro kFiltroCartaoVenda{"CARTES.MATRICULA", "ven_cd_caixa_funcionario"};
    // One detail a row, its title first (not laid out by clang-format, which would put a row's every field on
    // a line of its own).
    // clang-format off
    static const std::vector<Detalhe> detalhes = {
        // Cards by administrator, POS first and then TEF.
        {"2. Detalhe de Valores em CART\u00C3O - POS", CartoesPorAdministradora("="), kFiltroCartaoVenda, {}, "NOMADM",
         "VALOR", "QTDCARTAO"},
        {"3. Detalhe de Valores em CART\u00C3O - TEF", CartoesPorAdministradora("<>"), kFiltroCartaoVenda, {},
         "NOMADM", "VALOR", "QTDCARTAO"},
        {"5. Detalhe de Valores em NOTAS",
         "SELECT CAST(PRAZOS.NOMPRA AS VARCHAR(35)) AS DESCRICAO, PRAZOS.TPPRAZO, SUM(FINANCEIRO.VALOR) AS TOTAL " +
             kPedidoFinanceiro + " AND (PRAZOS.TPPRAZO = 'NOTAS' OR TRIM(PRAZOS.TPPRAZO) = 'PRE'){F1} GROUP BY 1, 2",
         kFiltroPedido, {}, "DESCRICAO", "TOTAL", ""},
        {"6. Detalhe de Valores em TRANSFER\u00CANCIA/PIX",
         Transferencias("LEFT", "C",
                        "CASE WHEN tb.trb_cd_tipo = 2 AND tb.trb_ds_instituicao IS NOT NULL THEN "
                        "'PIX-INTEGRADO' WHEN tb.trb_cd_tipo = 2 THEN 'PIX-MANUAL' ELSE "
                        "'TRANSFER\u00CANCIA-MANUAL' END AS DESCRICAO, "
                        "COALESCE(SUM(tb.trb_vl_transferencia_bancaria), 0.00) AS TOTAL, COUNT(*) AS QUANTIDADE",
                        " GROUP BY 1 ORDER BY 1, 2"),
         kFiltroTransferenciaVenda, kFiltroTransferenciaTurno, "DESCRICAO", "TOTAL", "QUANTIDADE"},
    };
    // clang-format on
    return detalhes;
}

// The rows of the report and the running row number of one call.
class TRelatorioMovimento {
public:
    explicit TRelatorioMovimento(TClientDataSet& cds) : cds_(cds) {}

    // Appends one row. Valor stays unset for a zero amount and for rows that show only a balance;
    // the amount of the latter goes to Saldo alone. The starting Saldo is the full amount, before
    // any withdrawal.
    void AdicionaRegistro(const std::string& rotulo, bool mostraSaldo, const std::string& grupo, double valor,
                          bool somenteSaldo, int linhasSalto, double quantidade) {
        LogDebugValor("Registro." + rotulo, valor);
        ++ordem_;
        cds_.Append();
        cds_.FieldByName("Descricao").SetAsString(rotulo);
        if (valor != 0 && !somenteSaldo) cds_.FieldByName("Valor").SetAsFloat(valor);
        cds_.FieldByName("MostraSaldo").SetAsBoolean(mostraSaldo);
        cds_.FieldByName("SomenteSaldo").SetAsBoolean(somenteSaldo);
        cds_.FieldByName("LinhasSalto").SetAsInteger(linhasSalto);
        cds_.FieldByName("Ordem").SetAsInteger(ordem_);
        cds_.FieldByName("Grupo").SetAsString(grupo);
        if (mostraSaldo) cds_.FieldByName("Saldo").SetAsFloat(valor);
        cds_.FieldByName("Quantidade").SetAsFloat(quantidade);
        cds_.Post();
    }

    // Enters what was withdrawn of one means and recomputes its balance: 300 received less 120
    // withdrawn leaves 180. When no row has that label, a withdrawal other than zero can still get
    // one of its own.
    void AtualizaValorSangria(const std::string& rotulo, bool adicionaSeFaltar, const std::string& grupo,
                              double valor) {
        LogDebugValor("ValorSangria." + rotulo, valor);
        if (Localiza(rotulo)) {
            cds_.Edit();
            cds_.FieldByName("Sangria").SetAsFloat(valor);
            // Rows that show no balance get the withdrawal but no Saldo.
            if (cds_.FieldByName("MostraSaldo").AsBoolean())
                cds_.FieldByName("Saldo").SetAsFloat(cds_.FieldByName("Valor").AsFloat() - valor);
            cds_.Post();
        } else if (adicionaSeFaltar && valor != 0) {
            ++ordem_;
            // The failed search has left the dataset at its end; going back to the first row puts
            // the new one at the top. Its Ordem is still the next free number.
            cds_.First();
            cds_.Insert();
            cds_.FieldByName("Descricao").SetAsString(rotulo);
            cds_.FieldByName("Valor").SetAsFloat(0);
            cds_.FieldByName("Sangria").SetAsFloat(valor);
            // Nothing was received under this label, so withdrawing 50 gives a balance of -50.
            cds_.FieldByName("Saldo").SetAsFloat(0 - valor);
            cds_.FieldByName("MostraSaldo").SetAsBoolean(true);
            cds_.FieldByName("Grupo").SetAsString(grupo);
            cds_.FieldByName("Ordem").SetAsInteger(ordem_);
            cds_.Post();
        }
    }

    // The row of that label (letter case included) made current; false when there is none.
    bool Localiza(const std::string& rotulo) {
        // Moves the dataset's current row, which callers depend on: after true they edit or read
        // the row found, after false they stand at the end. With equal labels the first match
        // wins.
        for (cds_.First(); !cds_.Eof(); cds_.Next())
            if (cds_.FieldByName("Descricao").AsString() == rotulo) return true;
        return false;
    }

private:
    TClientDataSet& cds_;
    // Grows by one for each added row, so numbers are unique within one call and begin at 1.
    int ordem_ = 0;
};

} // namespace

std::string TSangriaDao::MontaFiltroSuprimmento() {
    // The coalesce keeps rows without a document type: in SQL null <> 'R' is not true, so they
    // would be dropped without it.
    return " AND coalesce(CMO_FL_TIPO_DOCUMENTO, '') <> 'R' ";
}

// Fills the report in a fixed sequence: means of payment, cash and total, details, and last the
// withdrawals, which are matched by label to rows that must already exist. The cash row is not
// queried but is what remains of the adjusted total after the other means.
void TSangriaDao::AlimentaValoresTotaisMovimento(TClientDataSet& pCdsRelatorio, TDateTime pData,
                                                 const std::string& pTurno, const std::string& pPDV,
                                                 const std::string& pFuncionario,
                                                 bool pEmiteSangriaPorOperador, bool /*pbApurarValoresCaixa*/,
                                                 int32_t piCdCaixaFuncionario) {
    LogDebugTexto("TSangriaDao.AlimentaValoresTotaisMovimento", true);
    if (!pCdsRelatorio.Active()) {
        try {
            pCdsRelatorio.CreateDataSet();
        } catch (const std::exception&) {
            // A dataset that cannot be created fails at the first row instead.
        }
    }
    // Rows left from an earlier call would be found by label and updated in place of the new ones.
    pCdsRelatorio.EmptyDataSet();
    TRelatorioMovimento relatorio(pCdsRelatorio);

    const db::Params chave{db::Param::Date(pData), db::Param(pTurno, db::ParamType::Text),
                           db::Param(pPDV, db::ParamType::Text)};
    auto filtro = [&](const Filtro& f) {
        // Empty filters end here, before the default PED columns could get into a query that has
        // no such alias.
        if (!*f.Campo && !*f.CampoCaixa) return std::string();
        return MontaFiltroOperador(pEmiteSangriaPorOperador, f.Campo, pFuncionario, f.CampoCaixa,
                                   piCdCaixaFuncionario, true, f.Alternativo);
    };
    // The filters hold literals: the placeholders are turned into parameters before they go in.
    auto montar = [&](const std::string& sql, const Filtro& f1, const Filtro& f2) {
        return ComFiltros(Posicional(sql), filtro(f1), filtro(f2));
    };
    auto rastrear = [&](const std::string& sql, const std::string& rotulo, double valor) {
        LogDebugConsulta(sql, rotulo, pTurno, valor, pData, pPDV);
    };
    // Runs one single-value query and logs it. Callers take the number as it is; the sign is
    // theirs to apply.
    auto soma = [&](const std::string& sql, const Filtro& f1, const Filtro& f2, const std::string& rotulo) {
        const std::string texto = montar(sql, f1, f2);
        db::Result q = conexao.Query(texto, chave);
        const double valor = q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
        rastrear(texto, rotulo, valor);
        return valor;
    };

    // vDinheiro gathers the means other than cash; the cash itself is vTotal - vDinheiro.
    double vTotal = 0, vDinheiro = 0, vFundoCaixaDebito = 0;

    // UNION promises no row order, so the loop below goes by label, not by position. The same
    // three parameters serve all parts.
    std::string meios;
    for (const ParteMeio& parte : PartesMeios())
        meios += (meios.empty() ? "" : " UNION ") + montar(parte.Sql, parte.F1, parte.F2);
    db::Result q = conexao.Query(meios, chave);
    rastrear(meios, "TotaisMovimento", 0);
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string rotulo = q.FieldByName("DESCRICAO").AsString();
        const double valor = q.FieldByName("TOTAL").AsFloat();
        // The sales row only starts the total and gets no row in the report. If the shift has no
        // sales the row is absent and the total starts from 0.
        if (text::Trim(rotulo) == "VENDAS TOTAIS") {
            vTotal = valor;
            LogDebugValor("TotaisMovimento.vTotal", vTotal);
        } else {
            vDinheiro += valor;
            LogDebugValor("TotaisMovimento.vDinheiro + " + rotulo, valor);
            relatorio.AdicionaRegistro(rotulo, true, kResumo, valor, false, 0, 0);
        }
        LogDebugValor("TotaisMovimento.vDinheiro (total) ", vDinheiro);
    }

    // Sales of 1000, supplies of 100 and expenses of 40 make 1060; with 700 in other means, the
    // DINHEIRO row below shows 360.
    for (const Ajuste& a : Ajustes())
        vTotal += a.Sinal * soma(a.Sql, a.F1, a.F2, a.Rotulo);
    // Kept out of the total: it is only compared with the cash balance at the end.
    vFundoCaixaDebito = soma(Movimento("CMO.CMO_FL_TIPO = 'D' AND CMO.CMO_BL_FUNDO_CAIXA = TRUE"),
                             kFiltroMovimento, {}, "vFundoCaixaDebito");

    LogDebugValor("Totalizador DINHEIRO (vTotal - vDinheiro)", vTotal - vDinheiro);
    LogDebugValor("Totalizador TOTAL (vTotal)", vTotal);
    relatorio.AdicionaRegistro("DINHEIRO", true, kResumo, vTotal - vDinheiro, false, 0, 0);
    relatorio.AdicionaRegistro("TOTAL", true, kResumo, vTotal, false, 0, 0);
    // Both rows show only a balance. The second is a placeholder of 0, because the cash balance is
    // not final until the withdrawals are entered.
    if (vFundoCaixaDebito > 0) {
        relatorio.AdicionaRegistro("FUNDO CX DEB", true, kResumo, vFundoCaixaDebito, true, 1, 0);
        relatorio.AdicionaRegistro("DIFEREN\u00C7A", true, kResumo, 0, true, 0, 0);
    }

    // The detail groups, in their order on the report.
    for (const Detalhe& d : Detalhes()) {
        const std::string sql = montar(d.Sql, d.F1, d.F2);
        db::Result linhas = conexao.Query(sql, chave);
        rastrear(sql, text::CopyFrom(d.Grupo, 4), 0);
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            relatorio.AdicionaRegistro(linhas.FieldByName(d.Descricao).AsString(), false, d.Grupo,
                                       linhas.FieldByName(d.Valor).AsFloat(), false, 0,
                                       *d.Quantidade ? linhas.FieldByName(d.Quantidade).AsFloat() : 0);
    }

    // This sum enters neither the total nor a row; it gives the log a directly recorded cash
    // figure to hold against the computed one.
    soma("SELECT COALESCE(SUM(f.VALOR), 0) " + kPedidoRecebido +
             " AND (z.TPPRAZO = 'DINHEIRO' OR f.VEP_DS_TROCO = 'D'){F1}",
         kFiltroRecebido, {}, "Detalhe de Valores em DINHEIRO");

    {
        // Sums without GROUP BY, so exactly one row comes back even for a shift without
        // withdrawals, and the fields can be read without testing for an empty result.
        const std::string sql = montar(
            "SELECT COALESCE(SUM(DINHEIRO), 0) AS DINHEIRO, COALESCE(SUM(CHEQUE_PRE), 0) AS CHEQUE_PRE, "
            "COALESCE(SUM(CHEQUE_VISTA), 0) AS CHEQUE_VISTA, COALESCE(SUM(CARTAO_CREDITO), 0) AS CARTAO_CREDITO, "
            "COALESCE(SUM(NOTAS), 0) AS NOTAS, COALESCE(SUM(CARTA_FRETE), 0) AS CARTA_FRETE, COALESCE(SUM(CRE_VL_VALE), "
            "0) AS CRE_VL_VALE, COALESCE(SUM(san_vl_atual_transferencia), 0) AS san_vl_atual_transferencia, "
            "COALESCE(SUM(" +
                kSangriasAnteriores +
                "), 0) AS TOTAL FROM SANGRIA_CAIXA WHERE SANGRIA_CAIXA.TURNO = :TURNO AND SANGRIA_CAIXA.CODPDV = :PDV "
                "AND SANGRIA_CAIXA.DTMOV = :DATA{F1}",
            {"SANGRIA_CAIXA.OPERADOR", "san_cd_caixa_funcionario"}, {});
        db::Result sangrias = conexao.Query(sql, chave);
        rastrear(sql, "SANGRIA_CAIXA", sangrias.FieldByName("TOTAL").AsFloat());
        // Label of the report row and column that holds its withdrawals. The labels must equal
        // those of the summary letter for letter; a different one would add a second row with a
        // negative balance and leave the real one untouched.
        static const std::pair<const char*, const char*> kSangrias[] = {
            {"DINHEIRO", "DINHEIRO"},
            {"CHEQUE A PRAZO", "CHEQUE_PRE"},
            {"CHEQUE A VISTA", "CHEQUE_VISTA"},
            {"CART\u00C3O", "CARTAO_CREDITO"},
            {"NOTAS", "NOTAS"},
            {"CARTA FRETE", "CARTA_FRETE"},
            {"VALE CLIENTE(D)", "CRE_VL_VALE"},
            {"TRANSFER\u00CANCIA", "san_vl_atual_transferencia"},
            {"TOTAL", "TOTAL"}};
        // Runs after DINHEIRO and TOTAL were added, or they would be taken for missing and
        // inserted again. Means that were withdrawn but not received get their own row.
        for (const auto& [rotulo, coluna] : kSangrias)
            relatorio.AtualizaValorSangria(rotulo, true, kResumo, sangrias.FieldByName(coluna).AsFloat());
        // Card withdrawals are stored in one column and shown against the card row, so an existing
        // TEF row gets 0 and keeps its full balance; none is added if it is missing.
        relatorio.AtualizaValorSangria("TEF", false, kResumo, 0);
    }

    if (vFundoCaixaDebito > 0) {
        // Read at once after the search, while the found row is still current; the next search
        // moves away from it.
        const double saldoDinheiro =
            relatorio.Localiza("DINHEIRO") ? pCdsRelatorio.FieldByName("Saldo").AsFloat() : 0;
        if (relatorio.Localiza("DIFEREN\u00C7A")) {
            pCdsRelatorio.Edit();
            // The fund debit less the cash left after withdrawals: 200 against a balance of 180
            // gives 20, and a negative figure means more cash than the debit.
            pCdsRelatorio.FieldByName("Saldo").SetAsFloat(vFundoCaixaDebito - saldoDinheiro);
            pCdsRelatorio.Post();
        }
    }
    // The searches have moved the current row, so the caller gets the report back at its start.
    pCdsRelatorio.First();
}
