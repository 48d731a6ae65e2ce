#include "records/ucDepositoCofreDao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/text.h"

namespace {

// The expression (over the time column) of the rows of that terminal, of every terminal when empty.
db::Result HoraDosRegistros(db::Connection& conexao, const std::string& expressao, const std::string& tabela,
                            const std::string& colunaTerminal, const std::string& pTerminal) {
    return conexao.Query("select " + expressao + " from " + tabela + " where ($1 = '' or " + colunaTerminal +
                             " = $1)",
                         {db::Param(pTerminal, db::ParamType::Text)});
}

} // namespace

TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela,
                                  const std::string& colunaHora, const std::string& colunaTerminal,
                                  const std::string& pTerminal) {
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

bool RegistroCofreExistente(db::Connection& conexao, const std::string& tabela,
                            const std::string& colunaReferencia, const std::string& colunaTerminal,
                            const std::string& pReferencia, const std::string& pTerminal) {
    // An empty terminal is stored as null, so that is what an empty one matches. A vendor that sends its id
    // once with a trailing blank and once without sends one movement: the ids compare without their blanks,
    // by the readers' own definition of a blank (the service's index on the same expression serves the test).
    // The vendor's id is trimmed here, by the same definition: on a single-byte database a blank its code page
    // lacks would send the whole id in UTF-8, and a letter of it would no longer be the byte stored.
    db::Result q = conexao.Query("select count(*) > 0 from " + tabela + " where " +
                                     text::SqlTrimBlanks(colunaReferencia, conexao.Encoding()) +
                                     " = $1 and coalesce(" + colunaTerminal + ", '') = $2",
                                 {db::Param(text::TrimBlanks(pReferencia), db::ParamType::Text),
                                  db::Param(pTerminal, db::ParamType::Text)});
    return q.Fields(0).AsBoolean();
}

TDateTime TDepositoCofreDao::getHoraUltimoDepositoPorTerminal(const std::string& pTerminal) {
    return HoraUltimoRegistroCofre(conexao, "deposito_cofre", "dec_ts_deposito", "dec_ds_terminal",
                                   pTerminal);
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
    return RegistroCofreExistente(conexao, "deposito_cofre", "dec_ds_ref_deposito", "dec_ds_terminal",
                                  pIdDeposito, pTerminal);
}

namespace {

// The program's record of which installation stored a deposit: its terminal's pdv_cd_pdv by the deposit's
// key. No foreign key: a constraint would put triggers of ours on the point-of-sale's table.
constexpr const char* kTabelaInstalacao = "tavernel_instalacao_deposito";
constexpr const char* kCriaInstalacao = R"(CREATE TABLE IF NOT EXISTS tavernel_instalacao_deposito (
  tid_cd_deposito_cofre integer NOT NULL,
  tid_cd_pdv integer NOT NULL,
  tid_ts_gravacao timestamp without time zone NOT NULL DEFAULT now(),
  CONSTRAINT tavernel_instalacao_deposito_pkey PRIMARY KEY (tid_cd_deposito_cofre)
))";

// The report a stored sangria owes, by the sangria's key, with its deposit and the installation that stored
// it: written in the sangria's own transaction, deleted once the report is printed or written to its file.
constexpr const char* kTabelaRelatorio = "tavernel_relatorio_devido";
constexpr const char* kCriaRelatorio = R"(CREATE TABLE IF NOT EXISTS tavernel_relatorio_devido (
  trd_cd_sangria integer NOT NULL,
  trd_cd_deposito_cofre integer NOT NULL,
  trd_cd_pdv integer NOT NULL,
  trd_ts_gravacao timestamp without time zone NOT NULL DEFAULT now(),
  CONSTRAINT tavernel_relatorio_devido_pkey PRIMARY KEY (trd_cd_sangria)
))";

bool TabelaExiste(db::Connection& conexao, const char* psTabela) {
    return !conexao.Query(std::string("select to_regclass('") + psTabela + "') is null")
                .Fields(0)
                .AsBoolean();
}

// A table of the program's own, made when it is missing. Looked up first, so that a user who may not create
// tables in the schema still reads and writes the table once it is there; a process that made it at the
// same moment leaves it made (the loser's insert into the catalogue clashes after the winner's commit, or the
// loser finds the winner's row type already there). False when it is missing and this login may not create
// it (the schema is another role's), with the server's words in psCausa; a refusal is told once per run
// and not asked again.
bool GarantirTabelaPropria(db::Connection& conexao, const char* psTabela, const char* psCria,
                           std::string& psCausa) {
    if (TabelaExiste(conexao, psTabela)) return true;
    // Refused once in this run, it is not asked for again until the next start.
    const std::string acao = std::string("criar a tabela ") + psTabela;
    if (UtilsDB::CriacaoRecusada(conexao, acao, &psCausa)) return false;
    try {
        IsoladoDaTransacao(conexao, [&] { conexao.Execute(psCria); });
    } catch (const db::EKeyClash&) {
    } catch (const std::exception& e) {
        const std::string estado = db::SqlState(e);
        if (estado == db::sqlstate::kInsufficientPrivilege) {
            UtilsDB::RecusaDeCriacao(conexao, acao, e);
            psCausa = e.what();
            return false;
        }
        if (estado != db::sqlstate::kDuplicateTable && estado != db::sqlstate::kDuplicateObject) throw;
    }
    return true;
}

// Without the table no deposit has a record, and each is settled as before the record existed.
bool GarantirTabelaInstalacao(db::Connection& conexao, std::string& psCausa) {
    return GarantirTabelaPropria(conexao, kTabelaInstalacao, kCriaInstalacao, psCausa);
}

// A row of a table of the program's own, inside the caller's transaction under a save point: a table this
// login may not write leaves that transaction as it was, with the server's words.
std::string GravarLinhaPropria(db::Connection& conexao, const std::string& psSql, const db::Params& pParams) {
    try {
        TPontoSalvamento ponto(conexao);
        conexao.Execute(psSql, pParams);
        ponto.Confirmar();
    } catch (const std::exception& e) {
        if (db::SqlState(e) != db::sqlstate::kInsufficientPrivilege) throw;
        return e.what();
    }
    return {};
}

// The deposits of the installation of terminal $2 (the one parameter the callers put second): its own and
// those of which no installation is recorded. One text for every query that settles or names deposits;
// every deposit when the table is missing ($2 is then compared with itself, so the parameters stay).
std::string DaInstalacao(db::Connection& conexao, std::string& psCausa) {
    if (!GarantirTabelaInstalacao(conexao, psCausa)) return "$2 = $2";
    return std::string("not exists (select 1 from ") + kTabelaInstalacao +
           " i where i.tid_cd_deposito_cofre = d.dec_cd_deposito_cofre and i.tid_cd_pdv <> $2)";
}

std::string DaInstalacao(db::Connection& conexao) {
    std::string causa;
    return DaInstalacao(conexao, causa);
}

// The dates this program reads, years 1 to 9999: a deposit dated outside them (infinity, a year of five
// digits, one before Christ, as the point of sale or a hand may leave) is in no window and is named apart,
// so that it stops no query of the others.
const std::string kDataLegivel = "d.dec_ts_deposito between '0001-01-01' and '9999-12-31 23:59:59.999999'";

db::Params ParametrosJanela(TDateTime pDesde, int32_t pCdPdv) {
    return {db::Param::Timestamp(pDesde), db::Param(pCdPdv)};
}

} // namespace

TDateTime TDepositoCofreDao::InicioJanelaSangria() {
    return IncDay(Date(), -1);
}

TObjectList<TDepositoCofre> TDepositoCofreDao::consultaDepositoPendenteSangria(TDateTime pDesde,
                                                                               int32_t pCdPdv) {
    std::string causa;
    const std::string daInstalacao = DaInstalacao(conexao, causa);
    if (!causa.empty())
        EscreverLogErro(std::string("Cofre: a tabela ") + kTabelaInstalacao +
                        " nao existe e este usuario do banco nao pode cria-la (" + text::TrechoLog(causa) +
                        "): nenhum deposito registra a instalacao que o gravou, e esta instalacao emite a "
                        "sangria de todos os depositos pendentes, tambem os de outra instalacao desta base");
    return readList(
        "select d.* from deposito_cofre d where d.dec_cd_sangria is null and d.dec_ts_deposito >= "
        "$1 and " +
            kDataLegivel + " and " + daInstalacao + " order by d.dec_ts_deposito",
        ParametrosJanela(pDesde, pCdPdv));
}

int64_t TDepositoCofreDao::contaDepositoPendenteSangria(TDateTime pDesde, int32_t pCdPdv) {
    return conexao
        .Query(
            "select count(*) from deposito_cofre d where d.dec_cd_sangria is null and d.dec_ts_deposito >= "
            "$1 and " +
                kDataLegivel + " and " + DaInstalacao(conexao),
            ParametrosJanela(pDesde, pCdPdv))
        .Fields(0)
        .AsLargeInt();
}

TObjectList<TDepositoCofre> TDepositoCofreDao::consultaDepositoForaDaJanela(TDateTime pDesde, int32_t pCdPdv,
                                                                            int piLimite) {
    const std::string daInstalacao = DaInstalacao(conexao);
    db::Params params = ParametrosJanela(pDesde, pCdPdv);
    params.emplace_back(piLimite);
    return readList(
        "select d.* from deposito_cofre d where d.dec_cd_sangria is null and d.dec_ts_deposito < $1 "
        "and " +
            kDataLegivel + " and " + daInstalacao +
            " order by d.dec_ts_deposito desc, d.dec_cd_deposito_cofre desc limit $3",
        params);
}

TForaDaJanela TDepositoCofreDao::contaDepositoForaDaJanela(TDateTime pDesde, int32_t pCdPdv) {
    const std::string daInstalacao = DaInstalacao(conexao);
    db::Result r = conexao.Query("select count(*), min(d.dec_ts_deposito) from deposito_cofre d where "
                                 "d.dec_cd_sangria is null and d.dec_ts_deposito < $1 and " +
                                     kDataLegivel + " and " + daInstalacao,
                                 ParametrosJanela(pDesde, pCdPdv));
    TForaDaJanela f;
    f.total = r.Fields(0).AsLargeInt();
    if (!r.Fields(1).IsNull()) f.maisAntigo = r.Fields(1).AsDateTime();
    return f;
}

std::vector<TDepositoDataIlegivel> TDepositoCofreDao::consultaDepositoDataIlegivel(int32_t pCdPdv,
                                                                                   int piLimite) {
    const std::string daInstalacao = DaInstalacao(conexao);
    db::Result r = conexao.Query(
        "select d.dec_cd_deposito_cofre, d.dec_ds_ref_deposito, d.dec_vl_deposito, d.dec_ts_deposito::text "
        "from deposito_cofre d where d.dec_cd_sangria is null and not (" +
            kDataLegivel + ") and " + daInstalacao + " order by d.dec_cd_deposito_cofre limit $1",
        {db::Param(piLimite), db::Param(pCdPdv)});
    std::vector<TDepositoDataIlegivel> lista;
    for (r.First(); !r.Eof(); r.Next())
        lista.push_back(
            {r.Fields(0).AsInteger(), r.Fields(1).AsString(), r.Fields(2).AsFloat(), r.Fields(3).AsString()});
    return lista;
}

std::string TDepositoCofreDao::RegistrarInstalacao(int32_t pCdDeposito, int32_t pCdPdv) {
    std::string causa;
    if (!GarantirTabelaInstalacao(conexao, causa)) return causa;
    // A key drawn again (the point of sale removed the deposit that held it) belongs to the deposit now
    // stored under it.
    return GravarLinhaPropria(conexao,
                              std::string("insert into ") + kTabelaInstalacao +
                                  " (tid_cd_deposito_cofre, tid_cd_pdv) values ($1, $2) on conflict "
                                  "(tid_cd_deposito_cofre) do update set tid_cd_pdv = excluded.tid_cd_pdv, "
                                  "tid_ts_gravacao = now()",
                              {db::Param(pCdDeposito), db::Param(pCdPdv)});
}

std::vector<TDepositoDeOutraInstalacao>
TDepositoCofreDao::consultaDepositoDeOutraInstalacao(TDateTime pDesde, int32_t pCdPdv, int piLimite) {
    std::vector<TDepositoDeOutraInstalacao> lista;
    if (!TabelaExiste(conexao, kTabelaInstalacao)) return lista;
    db::Params params = ParametrosJanela(pDesde, pCdPdv);
    params.emplace_back(piLimite);
    db::Result r = conexao.Query(
        std::string("select d.dec_cd_deposito_cofre, d.dec_ds_ref_deposito, d.dec_vl_deposito, "
                    "d.dec_ts_deposito, i.tid_cd_pdv, p.codpdv, count(*) over () from "
                    "deposito_cofre d join ") +
            kTabelaInstalacao +
            " i on i.tid_cd_deposito_cofre = d.dec_cd_deposito_cofre and i.tid_cd_pdv <> $2 left join pdv p "
            "on p.idq = i.tid_cd_pdv where d.dec_cd_sangria is null and d.dec_ts_deposito < $1 and " +
            kDataLegivel + " order by d.dec_ts_deposito desc, d.dec_cd_deposito_cofre desc limit $3",
        params);
    for (r.First(); !r.Eof(); r.Next())
        lista.push_back({r.Fields(0).AsInteger(), r.Fields(1).AsString(), r.Fields(2).AsFloat(),
                         r.Fields(3).AsDateTime(), r.Fields(4).AsInteger(),
                         r.Fields(5).IsNull() ? std::string() : r.Fields(5).AsString(),
                         r.Fields(6).AsLargeInt()});
    return lista;
}

std::string TDepositoCofreDao::RegistrarRelatorioDevido(int32_t pCdSangria, int32_t pCdDeposito,
                                                        int32_t pCdPdv) {
    std::string causa;
    if (!GarantirTabelaPropria(conexao, kTabelaRelatorio, kCriaRelatorio, causa)) return causa;
    // A sangria key drawn again (the point of sale removed the sangria that held it) owes the new report.
    return GravarLinhaPropria(
        conexao,
        std::string("insert into ") + kTabelaRelatorio +
            " (trd_cd_sangria, trd_cd_deposito_cofre, trd_cd_pdv) values ($1, $2, $3) on "
            "conflict (trd_cd_sangria) do update set trd_cd_deposito_cofre = "
            "excluded.trd_cd_deposito_cofre, trd_cd_pdv = excluded.trd_cd_pdv, "
            "trd_ts_gravacao = now()",
        {db::Param(pCdSangria), db::Param(pCdDeposito), db::Param(pCdPdv)});
}

namespace {

// The reports owed that psFiltro keeps ($1 the running installation's pdv_cd_pdv, $2 the bound), oldest
// sangria first, with their sangria's printed number and their deposit's id and amount.
std::vector<TRelatorioDevido> LerRelatoriosDevidos(db::Connection& conexao, const std::string& psFiltro,
                                                   int32_t pCdPdv, int piLimite) {
    std::vector<TRelatorioDevido> lista;
    if (!TabelaExiste(conexao, kTabelaRelatorio)) return lista;
    db::Result r = conexao.Query(
        std::string("select r.trd_cd_sangria, s.san_ds_coo, s.controle is not null, d.dec_ds_ref_deposito, "
                    "coalesce(s.dinheiro, d.dec_vl_deposito, 0), r.trd_cd_pdv, p.codpdv, r.trd_ts_gravacao, "
                    "count(*) over () from ") +
            kTabelaRelatorio +
            " r left join sangria_caixa s on s.controle = r.trd_cd_sangria left join deposito_cofre d on "
            "d.dec_cd_deposito_cofre = r.trd_cd_deposito_cofre left join pdv p on p.idq = r.trd_cd_pdv where " +
            psFiltro + " order by r.trd_cd_sangria limit $2",
        {db::Param(pCdPdv), db::Param(piLimite)});
    auto texto = [&](int i) { return r.Fields(i).IsNull() ? std::string() : r.Fields(i).AsString(); };
    for (r.First(); !r.Eof(); r.Next())
        lista.push_back({r.Fields(0).AsInteger(), texto(1), r.Fields(2).AsBoolean(), texto(3),
                         r.Fields(4).AsFloat(), r.Fields(5).AsInteger(), texto(6), r.Fields(7).AsDateTime(),
                         r.Fields(8).AsLargeInt()});
    return lista;
}

} // namespace

std::vector<TRelatorioDevido> TDepositoCofreDao::consultaRelatorioDevido(int32_t pCdPdv, int piLimite) {
    return LerRelatoriosDevidos(conexao, "r.trd_cd_pdv = $1", pCdPdv, piLimite);
}

std::vector<TRelatorioDevido> TDepositoCofreDao::consultaRelatorioDevidoDeOutraInstalacao(int32_t pCdPdv,
                                                                                          int piLimite) {
    // An installation that runs prints what it owes at its next pass: one owed for an hour is named by the
    // others too.
    return LerRelatoriosDevidos(
        conexao, "r.trd_cd_pdv <> $1 and r.trd_ts_gravacao < localtimestamp - interval '1 hour'", pCdPdv,
        piLimite);
}

bool TDepositoCofreDao::RelatorioDevido(int32_t pCdSangria) {
    if (!TabelaExiste(conexao, kTabelaRelatorio)) return false;
    return conexao
        .Query(std::string("select count(*) > 0 from ") + kTabelaRelatorio + " where trd_cd_sangria = $1",
               {db::Param(pCdSangria)})
        .Fields(0)
        .AsBoolean();
}

void TDepositoCofreDao::QuitarRelatorioDevido(int32_t pCdSangria) {
    if (!TabelaExiste(conexao, kTabelaRelatorio)) return;
    conexao.Execute(std::string("delete from ") + kTabelaRelatorio + " where trd_cd_sangria = $1",
                    {db::Param(pCdSangria)});
}
