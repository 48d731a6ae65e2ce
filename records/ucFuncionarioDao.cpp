/*
 * Finds employees by the different marks they are known by, checks logins and payment terms, and
 * lists staff for other parts of the program. Queries that name TFuncionario are written with its
 * member names, while those sent through executaNativa name the real tables and columns. Values
 * from callers travel as parameters, not as part of the SQL text. The methods keep no state of
 * their own between calls.
 */
#include "records/ucFuncionarioDao.h"

#include "foundation/ucGlobal.h"
#include "platform/text.h"

namespace {

// Fixes the parameter's type as text, so a registration or code made of digits is still sent as
// text.
db::Param Texto(const std::string& v) {
    return db::Param(v, db::ParamType::Text);
}

// No row and a blank value both come back as an empty string, so callers cannot tell them apart.
std::string TextoOuVazio(const db::Result& q) {
    return q.IsEmpty() ? std::string() : text::Trim(q.Fields(0).AsString());
}

} // namespace

std::unique_ptr<TFuncionario> TFuncionarioDao::ReadReferencia(const std::string& pFunDsReferencia) {
    return ReadObject("select TFuncionario.* from TFuncionario where TFuncionario.fun_ds_referencia = $1 ",
                      true, {Texto(pFunDsReferencia)});
}

// For a blank id the caller gets a new object whose key is 0, not a null pointer, and no query is
// run.
std::unique_ptr<TFuncionario> TFuncionarioDao::ReadReferenciaCofre(const std::string& pFunDsRefCofre) {
    // Both sides fold by the database's own UPPER: a database made under a Portuguese locale or ICU folds
    // accents too ("João" is "JOÃO"), and a fold of a to z alone on this side would never match it. Both
    // lose their blanks at the ends by the one definition of a blank of an id: the vendor's here, the stored
    // one there. A deposit that names nobody is nobody's: a blank id would match every employee whose safe
    // id is blank and book the deposit to whichever came first.
    if (text::IsBlank(pFunDsRefCofre)) return std::make_unique<TFuncionario>();
    return ReadObject("select TFuncionario.* from TFuncionario where UPPER( " +
                          text::SqlTrimBlanks(" TFuncionario.fun_ds_ref_cofre ", conexao.Encoding()) +
                          " ) = UPPER( $1 ) ",
                      true, {Texto(text::TrimBlanks(pFunDsRefCofre))});
}

// The code may stand anywhere in the stored text. The inactive flag must be exactly N, so a row
// where it is null is not found.
std::unique_ptr<TFuncionario> TFuncionarioDao::ReadIdentifid(const std::string& pcodigoIdentifid) {
    // The code stands inside a LIKE pattern as given.
    return ReadObject("select TFuncionario.* from TFuncionario where TFuncionario.fup_ds_identfid like $1 "
                      "and TFuncionario.fun_fl_inativo = 'N' ",
                      true, {Texto("%" + pcodigoIdentifid + "%")});
}

// The number is looked for both with and without its mask, so it is found whichever way the caller
// or the row writes it.
std::unique_ptr<TFuncionario> TFuncionarioDao::ReadPorCPF(const std::string& pCpf) {
    return ReadObject("select TFuncionario.* from TFuncionario where ( TFuncionario.fun_ds_cpf = $1 "
                      "or TFuncionario.fun_ds_cpf = $2 ) ",
                      true, {Texto(FormatarCpfCnpj(pCpf)), Texto(RemoverMascara(pCpf))});
}

// The whole name must match as stored; accents, case and blanks are not evened out here as they
// are for the safe's id.
std::unique_ptr<TFuncionario> TFuncionarioDao::ReadPorNome(const std::string& pNome) {
    return ReadObject("select * from funcionarios where nome = $1", false, {Texto(pNome)});
}

// Active employees with a card that has no registration code yet. The code is tested for null
// alone, so a row holding an empty string there is left out.
TObjectList<TFuncionario> TFuncionarioDao::getFuncionariosCadastroIdentifid() {
    return readList(
        "select TFuncionario.* from TFuncionario where coalesce( TFuncionario.fup_ds_identfid ,'') <> '' "
        "and TFuncionario.fup_ds_registro_cartao_identifid is null "
        "and TFuncionario.fun_fl_inativo = 'N' ");
}

// Wider than the list above: inactive employees and cards already registered are included.
TObjectList<TFuncionario> TFuncionarioDao::getFuncionariosParaSincronizarIDF() {
    return readList(
        "select TFuncionario.* from TFuncionario where coalesce( TFuncionario.fup_ds_identfid ,'') <> '' ");
}

// A missing fun_ds_md5_cartao_idf counts as an empty string, so an employee with a card and a
// filled fun_ds_md5 but no card value is a change. A null fun_ds_md5 makes the comparison null,
// and that row is not counted.
bool TFuncionarioDao::temMudancaNosCartoesIdentificao() {
    db::Result q =
        executaSql("select count(*) >0 as tem_mudanca from TFuncionario  where coalesce( "
                   "TFuncionario.fup_ds_identfid ,'') <> ''    and TFuncionario.fun_ds_md5 <> coalesce( "
                   "TFuncionario.fun_ds_md5_cartao_idf ,'') ",
                   false);
    // A count without grouping returns one row even when nothing matches, so no test for an empty
    // result is needed.
    return q.Fields(0).AsBoolean();
}

// Returns the employee's key, or 0 when no row matches; an unknown registration and a wrong
// password give the same 0.
int32_t TFuncionarioDao::efetuaLogin(const std::string& matricula, const std::string& senha,
                                     bool pbLoginSemSenha) {
    db::Params params{Texto(matricula)};
    std::string sql = "select TFuncionario.fun_cd_funcionario as fun_cd_funcionario from TFuncionario "
                      "where TFuncionario.fun_ds_referencia = $1 ";
    // The condition and its value are added together, so that $2 and the second parameter are
    // either both present or both absent.
    if (!pbLoginSemSenha) {
        sql += "and TFuncionario.fun_ds_senha = $2 ";
        params.push_back(Texto(senha));
    }
    db::Result q = executaSql(sql, false, params);
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

// An employee with no terms recorded may use any of them; the first recorded term turns the list
// into a restriction. With terms 30 and 60 recorded, "30" gives true and "90" false.
bool TFuncionarioDao::VerificaPrazo(const std::string& pFuncionario, const std::string& pPrazo) {
    // Shared by both queries so that they count the same rows. The inner joins drop a link whose
    // term no longer exists, so such a link does not restrict the employee.
    const std::string juncao =
        "from funcionario_prazo fp inner join funcionarios f on fp.fpa_cd_funcionario = f.idq "
        "inner join prazos p on fp.fpa_cd_prazo = p.idq where f.matr = $1";
    db::Result total = executaNativa("select count(*) " + juncao, {Texto(pFuncionario)});
    if (total.Fields(0).AsInteger() == 0) return true;
    db::Result comPrazo = executaNativa("select count(*) > 0 " + juncao + " and p.codpra = $2",
                                        {Texto(pFuncionario), Texto(pPrazo)});
    return comPrazo.Fields(0).AsBoolean();
}

// The order refers to the second column, the registration; a column inserted before it would
// change the sorting.
db::Result TFuncionarioDao::Consultar() {
    return executaSql(
        "select TFuncionario.fun_cd_funcionario as fun_cd_funcionario , TFuncionario.fun_ds_referencia "
        "as fun_ds_referencia , TFuncionario.fun_ds_funcionario as fun_ds_funcionario from TFuncionario "
        "where TFuncionario.fun_fl_inativo = 'N' order by 2 ",
        false);
}

// Sorted by name, unlike Consultar, and only the key is renamed: the other two columns keep their
// table names.
Variant TFuncionarioDao::ListaFuncionario() {
    return ConsultarSql(
        "SELECT NOME, MATR, IDQ AS fun_cd_funcionario FROM FUNCIONARIOS WHERE INATIVO = 'N' ORDER BY "
        "NOME",
        false, true);
}

std::string TFuncionarioDao::getNomeMesa(int32_t pCdMesa) {
    return TextoOuVazio(
        executaNativa("select referencia_mesa from restaurante where mesa = $1", {db::Param(pCdMesa)}));
}

// The waiter is joined by registration, not by key. A table with no waiter, or with a code no
// employee has, gives an empty string.
std::string TFuncionarioDao::getNomeFuncioanrioMesa(int32_t pCdMesa) {
    return TextoOuVazio(
        executaNativa("select f.nome from restaurante r inner join funcionarios f on f.matr = "
                      "r.codigo_garcom where r.mesa = $1",
                      {db::Param(pCdMesa)}));
}
