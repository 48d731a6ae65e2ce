/*
 * Asks the database for one terminal's settings as a single JSON text and loads that text into a
 * TConfigPistaPDV. PacoteConfiguracao writes the query; the readers around it choose the row
 * filter, the treatment of null values and the case of the keys. Read asks for the groups of
 * kGrupos, and readReferencia first turns a reference into a code and then goes through Read.
 */
#include "records/ucConfigPistaPDVDao.h"

#include "records/ucPdvDao.h"

#include "platform/text.h"

namespace {

// The groups of the terminal settings; "FIDELIDADE_APP" is the loyalty-points app partner's.
const std::vector<std::string> kGrupos = {
    "PDV",       "TEF",        "ECF",         "PAY",         "MARKA",         "DUCHA",
    "CONFIG",    "SAT",        "NFCE",        "RESTAURANTE", "PIX",           "XULIZ",
    "SHELLBOX",  "INFORLUB",   "PICPAY",      "MERCADOPAGO", "AME",           "COFRE",
    "BALANCA",   "PRO_FROTAS", "PONTUAX",     "CLUB_PETRO",  "CUPOM_SORTEIO", "FIDELIDADE_APP",
    "PONTOCASH", "CANCELA",    "NOVENOVEPOP", "DELIVERY",    "PREMMIA",       "SUPER_TROCO",
    "POSHCASH",  "CHARRUA"};

// Quotes a text for SQL by doubling its single quotes: D'OR becomes 'D''OR'.
std::string Literal(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

} // namespace

namespace {

// The packet of the rows that the filter (with its one parameter) keeps among the groups.
std::string PacoteConfiguracao(db::Connection& conexao, const std::string& filtro, const db::Param& parametro,
                               const std::vector<std::string>& grupos, bool pbPadraoSeNulo,
                               bool pbMaiusculas) {
    // The groups go into the text as literals, so $1 stays free for the filter's own parameter:
    // PDV and TEF give 'PDV','TEF'. At least one group is needed, since PostgreSQL rejects "in
    // ()".
    std::string lista;
    for (const auto& g : grupos) {
        if (!lista.empty()) lista += ',';
        lista += Literal(g);
    }
    // One aggregation over the same rows builds every array, so the n-th value belongs to the n-th key.
    const std::string valor = pbPadraoSeNulo ? "case when trim(coalesce(p.valor_configuracao, '')) = '' "
                                               "then p.valor_padrao else p.valor_configuracao end"
                                             : "case when trim(p.valor_configuracao) = '' "
                                               "then p.valor_padrao else p.valor_configuracao end";
    const std::string chave = pbMaiusculas ? "upper(p.chave_configuracao)" : "p.chave_configuracao";
    // Over no rows json_agg and min give null, and one null operand makes a whole || chain null;
    // each coalesce keeps the text whole by writing the word null instead.
    const std::string sql =
        "select '{\"CAM\":' || coalesce(json_agg(" + chave +
        ")::text, 'null') || ',\"DAD\":' || coalesce(json_agg(" + valor +
        ")::text, 'null') || ',\"GRU\":' || coalesce(json_agg(p.grupo)::text, 'null') || "
        "',\"PAD\":' || coalesce(json_agg(p.valor_padrao)::text, 'null') || ',\"TER\":' || "
        "coalesce(to_json(min(p.codpdv))::text, 'null') || '}' from configpista p " +
        filtro + " and p.grupo in (" + lista + ")";
    db::Result q = conexao.Query(sql, {parametro});
    // With rows, CAM starts with a bracket, so the null prefix tested below cannot match a filled
    // packet. The longer no-row text is cut to the shared constant, which callers compare for
    // equality.
    const std::string pacote = q.IsEmpty() ? std::string() : q.Fields(0).AsString();
    // No row: the packet says so in its one form.
    if (pacote.empty() || pacote.rfind(R"({"CAM":null,)", 0) == 0) return PacoteConfiguracaoVazio;
    return pacote;
}

} // namespace

// The settings rows carry codpdv while the caller has the numeric code, hence the join through
// pdv.idq. With pbPadraoSeNulo false a null value stays null, because trim(null) = '' is not true
// and the else branch returns it.
std::string LerPacoteConfiguracao(db::Connection& conexao, int32_t pPdvCdPdv,
                                  const std::vector<std::string>& grupos, bool pbPadraoSeNulo) {
    return PacoteConfiguracao(conexao, "inner join pdv pd on p.codpdv = pd.codpdv where pd.idq = $1",
                              db::Param(pPdvCdPdv), grupos, pbPadraoSeNulo, true);
}

std::string LerPacoteConfiguracaoReferencia(db::Connection& conexao, const std::string& psReferencia,
                                            const std::vector<std::string>& grupos) {
    return PacoteConfiguracao(conexao, "where p.codpdv = $1", db::Param(psReferencia), grupos, true, false);
}

// Without settings the record is plainly constructed and Inicializar does not run, so its
// defaults, such as partial payment "SIM", are absent.
std::unique_ptr<TConfigPistaPDV> TConfigPistaPDVDao::Read(int32_t pValue) {
    const std::string pacote = LerPacoteConfiguracao(conexao, pValue, kGrupos, true);
    if (pacote == PacoteConfiguracaoVazio) return std::make_unique<TConfigPistaPDV>();
    return TGenericEntity::createKeptCopy<TConfigPistaPDV>(pacote);
}

std::unique_ptr<TConfigPistaPDV> TConfigPistaPDVDao::readReferencia(const std::string& pValue) {
    const int32_t codigo = TPdvDao(conexao, false).ReadReference(pValue)->pdv_cd_pdv;
    return Read(codigo);
}

std::string TConfigPistaPDVDao::BuscaCodigoPdvBaixaAutomatica() {
    // A null value fails the <> test and is passed over, while a blank one passes it. No match
    // gives an empty text.
    db::Result q =
        executaSql("select codpdv from configpista where chave_configuracao = "
                   "'TEMPO_ABASTECIMENTO_AUTOMATICO' and valor_configuracao <> '0' order by codpdv limit 1",
                   false);
    return q.IsEmpty() ? std::string() : text::Trim(q.Fields(0).AsString());
}
