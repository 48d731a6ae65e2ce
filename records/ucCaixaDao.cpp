/*
 * Finds register shifts by terminal, employee, moment or number, and prepares the next shift of a
 * terminal. The queries are written with class and property names and bind their values as
 * numbered parameters. Lookups that may match several shifts end in kUltimo, which leaves the one
 * with the highest number. Methods here use a lookup's result without a null test, relying on an
 * empty record when nothing matches.
 */
#include "records/ucCaixaDao.h"

#include "records/ucConfigPistaPDVDao.h"
#include "records/ucPdvDao.h"

#include "platform/datetime.h"
#include "platform/format.h"

namespace {

// Every lookup selects the whole shift row and keeps the latest of the rows it asks for.
const std::string kSelect = "select TCaixa.* from TCaixa where ";
// The blanks at both ends matter, since this is joined directly to the condition before it.
const std::string kUltimo = " order by TCaixa.cai_cd_caixa_referencia desc limit 1 ";

// Binds the value explicitly as text, for the terminal, shift and employee references, which are
// compared with text properties.
db::Param Texto(const std::string& v) {
    return db::Param(v, db::ParamType::Text);
}

} // namespace

std::unique_ptr<TCaixa> TCaixaDao::readReferencia(TDate pCaiDtMovimento, const std::string& pCaiDsPdv,
                                                  const std::string& pCaiDsTurno) {
    // The parameter list follows the placeholders, not the method's arguments: shift text,
    // terminal, then date.
    return ReadObject(kSelect + "TCaixa.cai_ds_turno = $1 and TCaixa.cai_ds_pdv = $2 "
                                "and TCaixa.cai_dt_movimento = $3 ",
                      true,
                      {Texto(pCaiDsTurno), Texto(pCaiDsPdv), db::Param::Date(TDateTime(pCaiDtMovimento))});
}

std::unique_ptr<TCaixa> TCaixaDao::readReferencia(int32_t pCaiCdCaixaReferencia) {
    return ReadObject(kSelect + "TCaixa.cai_cd_caixa_referencia = $1 ", true,
                      {db::Param(pCaiCdCaixaReferencia)});
}

int32_t TCaixaDao::getCaiCdCaixaAberto(int32_t pPDV) {
    // With no open shift the record is empty and its number is 0, so the answer needs no separate
    // case.
    return getCaixaAberto(pPDV)->cai_cd_caixa_referencia;
}

// Resolves the code to a terminal reference, because shifts are stored under the reference.
// SLAVE_DO_PDV already holds the master's reference, so the master is read by reference and the
// terminal itself by code.
std::unique_ptr<TCaixa> TCaixaDao::getCaixaAberto(int32_t pPdvCdPdv) {
    std::unique_ptr<TConfigPistaPDV> config = TConfigPistaPDVDao(conexao, false).Read(pPdvCdPdv);
    TPdvDao pdvDao(conexao, false);
    // A slave terminal sells in the shift of its master terminal.
    std::unique_ptr<TPdv> pdv =
        config->SLAVE_DO_PDV.empty() ? pdvDao.Read(pPdvCdPdv) : pdvDao.ReadReferencia(config->SLAVE_DO_PDV);
    return getCaixaAberto(pdv->pdv_ds_referencia);
}

std::unique_ptr<TCaixa> TCaixaDao::getCaixaAberto(const std::string& pPdvDsReferencia) {
    // Should a terminal have shifts 10 and 12 open, 12 is returned.
    db::Result q = executaSql(kSelect + "TCaixa.cai_ds_pdv = $1 and TCaixa.cai_fl_fechado = 'N' " + kUltimo,
                              false, {Texto(pPdvDsReferencia)});
    return desmontaObj(q);
}

std::unique_ptr<TCaixa> TCaixaDao::getCaixaAbertoFuncionario(const std::string& pFunDsReferencia) {
    db::Result q =
        executaSql(kSelect + "TCaixa.cai_ds_funcionario = $1 and TCaixa.cai_fl_fechado = 'N' " + kUltimo,
                   false, {Texto(pFunDsReferencia)});
    return desmontaObj(q);
}

// The bounds of "between" are inclusive, so a moment equal to the opening or the closing time
// still belongs to the shift. Where two closed shifts share such a moment, the higher number wins.
std::unique_ptr<TCaixa> TCaixaDao::getCaixaFechadoFuncionarioDataHora(const std::string& pFunDsReferencia,
                                                                      TDateTime pDataHora) {
    db::Result q = executaSql(kSelect +
                                  "TCaixa.cai_ds_funcionario = $1 and TCaixa.cai_fl_fechado = 'S' "
                                  "and $2 between TCaixa.cai_ts_abertura and TCaixa.cai_ts_fechamento " +
                                  kUltimo,
                              true, {Texto(pFunDsReferencia), db::Param::Timestamp(pDataHora)});
    return desmontaObj(q);
}

// An open shift is bounded only by its opening time; the closing time takes no part in the
// condition.
std::unique_ptr<TCaixa> TCaixaDao::getCaixaAbertoFuncionarioDataHora(const std::string& pFunDsReferencia,
                                                                     TDateTime pDataHora) {
    db::Result q = executaSql(kSelect +
                                  "TCaixa.cai_ds_funcionario = $1 and TCaixa.cai_fl_fechado = 'N' "
                                  "and TCaixa.cai_ts_abertura <= $2 " +
                                  kUltimo,
                              true, {Texto(pFunDsReferencia), db::Param::Timestamp(pDataHora)});
    return desmontaObj(q);
}

// Joins on the terminal reference, the value a shift keeps, to restrict the search to terminals of
// type 'P'. The result is the latest open shift among all of them, not one for each terminal.
std::unique_ptr<TCaixa> TCaixaDao::getUltimoCaixaAbertoDePista() {
    db::Result q =
        executaSql("select TCaixa.* from TCaixa inner join TPdv on TCaixa.cai_ds_pdv = "
                   "TPdv.pdv_ds_referencia where TCaixa.cai_fl_fechado = 'N' and TPdv.pdv_fl_tipo = 'P' " +
                       kUltimo,
                   false);
    return desmontaObj(q);
}

// Open and closed shifts both count here, which getProximoCaixa needs to go on with the numbering
// of the day.
std::unique_ptr<TCaixa> TCaixaDao::getUltimoCaixa(const std::string& pCaiDsPdv) {
    db::Result q = executaSql(kSelect + "TCaixa.cai_ds_pdv = $1 " + kUltimo, false, {Texto(pCaiDsPdv)});
    return desmontaObj(q);
}

// A record passed in keeps the fields not set below, such as its operator and its shift number;
// the caller fills those.
bool TCaixaDao::getProximoCaixa(std::unique_ptr<TCaixa>& vCaixa, const std::string& pCaiDsPdv) {
    std::unique_ptr<TCaixa> ultimo = getUltimoCaixa(pCaiDsPdv);
    if (!vCaixa) vCaixa = std::make_unique<TCaixa>();
    const TDateTime agora = Now();
    const TDate hoje(Date());
    vCaixa->cai_ds_pdv = pCaiDsPdv;
    vCaixa->cai_dt_movimento = hoje;
    vCaixa->cai_ts_abertura = agora;
    vCaixa->cai_fl_pendente_abertura = "N";
    vCaixa->cai_fl_consolidado = "N";
    vCaixa->cai_fl_fechado = "N";
    vCaixa->cai_fl_enviado = "N";
    vCaixa->cai_fl_liberado_data_posterior = "N";
    // The ordinal restarts with each movement date: after today's shift 2 comes 3, with the text
    // "3º TURNO", while a latest shift from another day gives 1.
    vCaixa->cai_cd_turno =
        DateOf(ultimo->cai_dt_movimento).Value == hoje.Value ? ultimo->cai_cd_turno + 1 : 1;
    vCaixa->cai_ds_turno = IntToStr(vCaixa->cai_cd_turno) + "\u00BA TURNO";
    // Number 0 marks the empty record that getUltimoCaixa gives for a terminal without shifts.
    return ultimo->cai_cd_caixa_referencia != 0;
}

bool TCaixaDao::CaixaAberto(int32_t pCaiCdCaixaReferencia) {
    // Compares with "S" rather than "N", so an empty flag counts as open.
    return readReferencia(pCaiCdCaixaReferencia)->cai_fl_fechado != "S";
}
