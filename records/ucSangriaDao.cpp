#include "records/ucSangriaDao.h"

#include "foundation/ucGlobal.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

std::string Literal(const std::string& v) { return "'" + text::ReplaceAll(v, "'", "''") + "'"; }

// The operator filter of one query: the operator column and the employee-shift column it narrows on.
struct Filtro {
    const char* Campo = "";
    const char* CampoCaixa = "";
    const char* Alternativo = "";
};

enum class Efeito { Atribui, Soma, Subtrai };

// One query of the shift's totals. Its text names the shift key as :DATA, :TURNO and :PDV and marks where
// the operator filters go with {F1} and {F2}.
struct Passo {
    double TSangria::*Campo;
    Efeito Operacao;
    bool SomenteApurando; // only when the shift's non-cash means are computed
    const char* Rotulo;
    std::string Sql;
    Filtro F1;
    Filtro F2 = {};
};

std::string Movimento(const std::string& condicao) {
    return "SELECT SUM(CMO.CMO_VL_VALOR) FROM CAIXA_MOVIMENTO CMO WHERE CMO.CMO_DT_MOVIMENTO = :DATA "
           "AND CMO.CMO_DS_TURNO = :TURNO AND CMO.CMO_DS_PDV = :PDV AND " +
           condicao + "{F1}";
}

// Bank transfers of type 'D' (supplies, only those of a sale) or 'C' (payments): of a sale of the shift,
// or without a sale, of the shift by the register shift of their employee shift.
std::string Transferencias(const std::string& juncao, const std::string& tipo) {
    return "SELECT COALESCE(SUM(tb.trb_vl_transferencia_bancaria), 0.00) FROM transferencia_bancaria tb " + juncao +
           " JOIN PEDIDO P ON P.codi = tb.ven_ds_referencia "
           "LEFT JOIN caixa_funcionario cxf ON tb.trb_cd_caixa_funcionario = cxf.cxf_cd_caixa_funcionario "
           "LEFT JOIN fechacaixa f ON f.cai_cd_caixa = cxf.cxf_cd_caixa "
           "WHERE tb.trb_fl_tipo = '" +
           tipo +
           "' AND ((P.dtem = :DATA AND P.TURNO = :TURNO AND P.PDV = :PDV{F1}) "
           "OR (P.dtem IS NULL AND f.dtmov = :DATA AND tb.trb_ds_turno = :TURNO AND tb.trb_ds_pdv = :PDV{F2}))";
}

const Filtro kFiltroMovimento{"CMO.CMO_DS_OPERADOR", "cmo_cd_caixa_funcionario"};
const Filtro kFiltroVenda{"PEDIDO.VENDEDOR", "ven_cd_caixa_funcionario"};
const Filtro kFiltroTransferenciaVenda{"VENDEDOR", "ven_cd_caixa_funcionario"};
const Filtro kFiltroTransferenciaTurno{"trb_ds_funcionario", "trb_cd_caixa_funcionario"};
const Filtro kFiltroSangria{"OPERADOR", "san_cd_caixa_funcionario"};

const std::string kSangriasAnteriores =
    "COALESCE(DINHEIRO,0) + COALESCE(CHEQUE_PRE,0) + COALESCE(CHEQUE_VISTA,0) + COALESCE(NOTAS,0) + "
    "COALESCE(CARTAO_CREDITO,0) + COALESCE(CRE_VL_VALE,0) + COALESCE(san_vl_atual_transferencia,0) + "
    "COALESCE(CARTA_FRETE,0)";

const std::vector<Passo>& Passos() {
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
         "SELECT SUM(pre_pago.pre_vl_pre_pago) FROM pre_pago WHERE pre_pago.pre_dt_movimento = :DATA AND "
         "pre_pago.pre_ds_turno = :TURNO AND pre_pago.pre_ds_pdv = :PDV{F1}",
         {"pre_ds_operador", "pre_cd_caixa_funcionario"}},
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
         kFiltroSangria},
        {&TSangria::SangriasAnterioresDinheiro, Efeito::Atribui, false, "vSangria.SangriasAnterioresDinheiro",
         "SELECT COALESCE(SUM(COALESCE(DINHEIRO,0)), 0) FROM SANGRIA_CAIXA WHERE DTMOV = :DATA AND TURNO = :TURNO "
         "AND CODPDV = :PDV{F1}",
         kFiltroSangria},
        {&TSangria::ValorEmprestimo, Efeito::Atribui, false, "vSangria.ValorEmprestimo",
         "SELECT SUM(FINANCEIRO.VALOR) FROM FINANCEIRO WHERE FINANCEIRO.MOVTO = :DATA AND FINANCEIRO.TURNO = :TURNO "
         "AND FINANCEIRO.PDV = :PDV{F1} AND FINANCEIRO.TIPO = 'EMPRESTIMO'",
         {"FINANCEIRO.MATRICULA", "not_cd_caixa_funcionario"}},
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
    return passos;
}

// The shift key placeholders as the positional parameters they are bound to.
std::string Posicional(const std::string& sql) {
    return text::ReplaceAll(text::ReplaceAll(text::ReplaceAll(sql, ":DATA", "$1"), ":TURNO", "$2"), ":PDV", "$3");
}

std::string ComFiltros(std::string sql, const std::string& f1, const std::string& f2) {
    return text::ReplaceAll(text::ReplaceAll(sql, "{F1}", f1), "{F2}", f2);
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
    if (psSql.empty()) return;
    const std::string data = "'" + FormatDateTime("yyyy/mm/dd", pdData) + "'";
    std::string sql = text::AnsiUpperCase(psSql);
    for (const char* marcador : {":DATA", ":DTMOV", ":DAT"}) sql = text::ReplaceAll(sql, marcador, data);
    sql = text::ReplaceAll(sql, ":TURNO", Literal(psTurno));
    sql = text::ReplaceAll(sql, ":PDV", Literal(psPdv));
    GravarDadosDebug(nullptr, psRotulo, sql);
}

std::string TSangriaDao::MontaFiltroOperador(bool pbFiltraPorOperador, const std::string& psCampo,
                                             const std::string& psCodigoOperador,
                                             const std::string& psCampoCaixaFuncionario, int32_t piCdCaixaFuncionario,
                                             bool pbUsaWhere, const std::string& psCampoAlternativo) {
    if (piCdCaixaFuncionario > 0) {
        const std::string campo =
            psCampoCaixaFuncionario.empty() ? std::string("PED.ven_cd_caixa_funcionario") : psCampoCaixaFuncionario;
        return " AND (" + campo + " = " + IntToStr(piCdCaixaFuncionario) + ") ";
    }
    if (pbFiltraPorOperador && !psCodigoOperador.empty() && psCodigoOperador != "000") {
        const std::string campo = psCampo.empty() ? std::string("PED.vendedor") : psCampo;
        // The registration comes from the station's own employee table; written as a literal, quotes doubled.
        const std::string valor = Literal(psCodigoOperador);
        std::string filtro = " AND (" + campo + " = " + valor;
        if (!psCampoAlternativo.empty()) filtro += " OR " + psCampoAlternativo + " = " + valor;
        return filtro + ") ";
    }
    return "";
}

void TSangriaDao::AlimentaValoresAnteriores(TSangria& vSangria, TDateTime pData, const std::string& pTurno,
                                            const std::string& pPDV, const std::string& pFuncionario,
                                            bool pEmiteSangriaPorOperador, bool pbApurarValoresCaixa,
                                            int32_t piCdCaixaFuncionario) {
    vSangria.PDV = pPDV;
    vSangria.Turno = pTurno;
    vSangria.DataMovimento = pData;
    LogDebugTexto("TSangriaDao.AlimentaValoresAnteriores", true);

    const db::Params chave{db::Param::Date(pData), db::Param(pTurno, db::ParamType::Text),
                           db::Param(pPDV, db::ParamType::Text)};
    auto filtro = [&](const Filtro& f) {
        if (!*f.Campo && !*f.CampoCaixa) return std::string();
        return MontaFiltroOperador(pEmiteSangriaPorOperador, f.Campo, pFuncionario, f.CampoCaixa,
                                   piCdCaixaFuncionario, true, f.Alternativo);
    };
    for (const Passo& p : Passos()) {
        if (p.SomenteApurando && !pbApurarValoresCaixa) continue;
        const std::string f1 = filtro(p.F1), f2 = filtro(p.F2);
        // The filters hold literals: the placeholders are turned into parameters before they go in.
        db::Result q = conexao.Query(ComFiltros(Posicional(p.Sql), f1, f2), chave);
        const double valor = q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
        double& campo = vSangria.*p.Campo;
        switch (p.Operacao) {
        case Efeito::Atribui: campo = valor; break;
        case Efeito::Soma: campo += valor; break;
        case Efeito::Subtrai: campo -= valor; break;
        }
        LogDebugConsulta(ComFiltros(p.Sql, f1, f2), p.Rotulo, pTurno, valor, pData, pPDV);
    }
    vSangria.SangriasAnterioresFinanceiro = vSangria.SangriasAnterioresOperador - vSangria.SangriasAnterioresDinheiro;
    vSangria.CalculaValorDisponivel();
}

std::string TSangriaDao::getCoo() {
    db::Result q = executaNativa("select lpad((coalesce(max(trim(san_ds_coo)::integer), 0) + 1)::text, 8, '0') "
                                 "from sangria_caixa where trim(san_ds_coo) <> ''");
    return q.Fields(0).AsString();
}

bool TSangriaDao::verificaSangria(const TSangria& pSangria) {
    const double soma = pSangria.Dinheiro + pSangria.ChequePre + pSangria.ChequeVista + pSangria.Cartao +
                        pSangria.Notas + pSangria.CartaFrete + pSangria.Vale + pSangria.Emprestimo + pSangria.Despesa;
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

double TSangriaDao::getValorTipo(TDateTime pdtData, const std::string& sPDV, const std::string& sOperador,
                                 const std::string& sTurno, const std::string& psTipo, const std::string& psFundoCaixa) {
    db::Params params{db::Param::Date(pdtData), db::Param(sTurno, db::ParamType::Text),
                      db::Param(sPDV, db::ParamType::Text), db::Param(psTipo, db::ParamType::Text)};
    std::string sql = "select sum(cmo_vl_valor) from caixa_movimento where cmo_dt_movimento = $1 and cmo_ds_turno = $2 "
                      "and cmo_ds_pdv = $3 and cmo_fl_tipo = $4";
    if (psFundoCaixa == "S") sql += " and cmo_bl_fundo_caixa = true";
    if (psFundoCaixa == "N") sql += " and cmo_bl_fundo_caixa = false";
    if (!sOperador.empty()) {
        sql += " and cmo_ds_operador = $5";
        params.push_back(db::Param(sOperador, db::ParamType::Text));
    }
    db::Result q = executaNativa(sql, params);
    return q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
}
