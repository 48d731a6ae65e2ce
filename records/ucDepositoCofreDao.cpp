#include "records/ucDepositoCofreDao.h"

namespace {

// The expression (over the time column) of the rows of that terminal, of every terminal when empty.
db::Result HoraDosRegistros(db::Connection& conexao, const std::string& expressao, const std::string& tabela,
                            const std::string& colunaTerminal, const std::string& pTerminal) {
    return conexao.Query("select " + expressao + " from " + tabela + " where ($1 = '' or " + colunaTerminal +
                             " = $1)",
                         {db::Param(pTerminal, db::ParamType::Text)});
}

} // namespace

TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela, const std::string& colunaHora,
                                  const std::string& colunaTerminal, const std::string& pTerminal) {
    return HoraDosRegistros(conexao, "coalesce(max(" + colunaHora + "), current_date)", tabela,
                            colunaTerminal, pTerminal)
        .Fields(0)
        .AsDateTime();
}

TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela,
                                  const std::string& colunaHora, const std::string& colunaTerminal,
                                  const std::string& pTerminal, TDateTime pSeNenhum) {
    db::Result q = HoraDosRegistros(conexao, "max(" + colunaHora + ")", tabela, colunaTerminal, pTerminal);
    return q.Fields(0).IsNull() ? pSeNenhum : q.Fields(0).AsDateTime();
}

std::optional<TRegistroCofreRecente>
RegistroCofreRecente(db::Connection& conexao, const std::string& tabela, const std::string& colunaHora,
                     const std::string& colunaReferencia, const std::string& colunaTerminal,
                     const std::string& pTerminal, std::optional<TDateTime> pAte) {
    db::Params params{db::Param(pTerminal, db::ParamType::Text)};
    std::string ate;
    if (pAte) {
        ate = " and " + colunaHora + " <= $2";
        params.push_back(db::Param::Timestamp(*pAte));
    }
    db::Result q =
        conexao.Query("select " + colunaHora + ", " + colunaReferencia + ", " + colunaTerminal + " from " +
                          tabela + " where ($1 = '' or " + colunaTerminal + " = $1) and " + colunaHora +
                          " is not null" + ate + " order by " + colunaHora + " desc limit 1",
                      params);
    if (q.IsEmpty()) return std::nullopt;
    return TRegistroCofreRecente{q.Fields(0).AsDateTime(), q.Fields(1).AsString(), q.Fields(2).AsString()};
}

bool RegistroCofreExistente(db::Connection& conexao, const std::string& tabela, const std::string& colunaReferencia,
                            const std::string& colunaTerminal, const std::string& pReferencia,
                            const std::string& pTerminal) {
    // An empty terminal is stored as null, so that is what an empty one matches. A vendor that sends its id
    // once with a trailing blank and once without sends one movement: the ids compare without their blanks
    // (the service's index on the same expression serves the test).
    db::Result q = conexao.Query(
        "select count(*) > 0 from " + tabela + " where btrim(" + colunaReferencia +
            ") = btrim($1) and coalesce(" + colunaTerminal + ", '') = $2",
        {db::Param(pReferencia, db::ParamType::Text), db::Param(pTerminal, db::ParamType::Text)});
    return q.Fields(0).AsBoolean();
}

TDateTime TDepositoCofreDao::getHoraUltimoDepositoPorTerminal(const std::string& pTerminal) {
    return HoraUltimoRegistroCofre(conexao, "deposito_cofre", "dec_ts_deposito", "dec_ds_terminal", pTerminal);
}

TDateTime TDepositoCofreDao::getHoraUltimoDepositoPorTerminal(const std::string& pTerminal,
                                                              TDateTime pSeNenhum) {
    return HoraUltimoRegistroCofre(conexao, "deposito_cofre", "dec_ts_deposito", "dec_ds_terminal", pTerminal,
                                   pSeNenhum);
}

std::optional<TRegistroCofreRecente>
TDepositoCofreDao::getUltimoDepositoPorTerminal(const std::string& pTerminal, std::optional<TDateTime> pAte) {
    return RegistroCofreRecente(conexao, "deposito_cofre", "dec_ts_deposito", "dec_ds_ref_deposito",
                                "dec_ds_terminal", pTerminal, pAte);
}

bool TDepositoCofreDao::DepositoExistente(const std::string& pIdDeposito, const std::string& pTerminal) {
    return RegistroCofreExistente(conexao, "deposito_cofre", "dec_ds_ref_deposito", "dec_ds_terminal", pIdDeposito,
                                  pTerminal);
}

TObjectList<TDepositoCofre> TDepositoCofreDao::consultaDepositoPendenteSangria() {
    return readList("select TDepositoCofre.* from TDepositoCofre where TDepositoCofre.dec_cd_sangria is null "
                    "and TDepositoCofre.dec_ts_deposito >= current_date - 1 "
                    "order by TDepositoCofre.dec_ts_deposito ");
}
