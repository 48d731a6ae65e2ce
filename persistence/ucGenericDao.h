#pragma once
// TGenericDAO<T>: the data access of one record type. It builds the insert, update, delete and select
// statements of T from T's mapping attributes, runs them on a connection it borrows (never opens, closes or
// frees it), and fills records from query rows. Every value reaches the database as a bound parameter;
// table and column names come only from the mapping. The statements that change data are logged before they
// run ("SQL-INSERT: ", "SQL-UPDATE: ", "SQL-DELETE: ", "SQL-UPDATE-INSERT: "; "SQL-GETKEY: " in debug mode),
// with each value written in its place and secrets as "****".
//
// The work is done by TGenericDaoBase on the record's class information; TGenericDAO<T> only types its
// arguments and results, so that each record's data-access class compiles quickly:
//
//   class TDepositoCofreDao : public TGenericDAO<TDepositoCofre> {
//   public:
//       using TGenericDAO::TGenericDAO;
//       TObjectList<TDepositoCofre> consultaDepositoPendenteSangria();
//   };
#include "platform/db.h"
#include "platform/rtti.h"
#include "platform/variant.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TClientDataSet;

// A list that owns its records.
template <class T> using TObjectList = std::vector<std::unique_ptr<T>>;

// A statement built from the mapping: its text with placeholders, the values to bind, and the text that the
// log line shows (each value written in its place).
struct TComandoSql {
    std::string Sql;
    db::Params Params;
    std::string Texto;
};

class TGenericDaoBase {
public:
    TGenericDaoBase(const rtti::TRttiClass& classe, db::Connection& pConexao, bool pValorZeroComoNull);

    // The connection every instance-level statement runs on; the creator's.
    db::Connection& conexao;
    bool ValorZeradoComoNull() const { return FValorZeradoComoNull; }
    void SetValorZeradoComoNull(bool v) { FValorZeradoComoNull = v; }
    const rtti::TRttiClass& Classe() const { return classe_; }

    // ---- writing ----
    // Insert; the key from the key query (when the class has one) is written into Obj first. True when a
    // row was inserted. A key drawn from a sequence (the key query's nextval) that clashes with the table's
    // primary key says the sequence fell behind the table: the sequence is put past the largest key, with a
    // line saying so, and the insert is tried once more under a new key (inside a transaction the first try
    // runs in a savepoint of its own, so the transaction stays usable). A second clash reaches the caller.
    bool incluir(rtti::TObject& Obj, bool pValorZeroComoNull);
    // Update by key: every mapped column but the keys and the ReadOnly ones. An object whose key is missing
    // (a class without KeyField, a key value written as null) is refused: nothing runs, an "ERRO->" line says
    // so, and the result is false.
    bool alterar(rtti::TObject& Obj, bool pValorZeroComoNull);
    // Update by key of the named columns only (compared without case), logged like alterar; the other
    // columns keep what the database holds. Refused like alterar when the key is missing.
    bool alterarColunas(rtti::TObject& Obj, const std::vector<std::string>& psColunas,
                        bool pValorZeroComoNull);
    // Delete by key, refused like alterar when the key is missing.
    bool excluir(rtti::TObject& Obj);
    // The insert statement (draws the next key and writes it into Obj). psListaCamposDesconsiderar has no
    // effect here.
    TComandoSql getSqlInsert(rtti::TObject& Obj, bool pValorZeroComoNull,
                             const std::string& psListaCamposDesconsiderar);
    // The next key as text from the key query; empty when the class has none or it answers nothing.
    std::string GetKeyGenerateValue();
    // First column of the first row of a plain SQL query, as text.
    std::string GetFieldSql(const std::string& psSql, const db::Params& params = {});
    // Class-SQL (translated) or plain SQL, run without log line; true when a row was affected.
    bool executaInsertUpdate(const std::string& pQry, const db::Params& params = {});
    bool executaInsertUpdateSqlNativo(const std::string& pQry, const db::Params& params = {});
    // Class-SQL, translated, logged as "SQL-UPDATE-INSERT: " and run.
    void executaUpdateInsert(const std::string& pQry, const db::Params& params = {});

    // Insert into psNomeTabela (the mapped table when empty), leaving out the columns that the skip list
    // names; a key is drawn only with pbGerarChave. Runs on conexao, unlogged.
    bool IncluirDados(rtti::TObject& Obj, bool pbGerarChave, const std::string& psNomeTabela,
                      bool pValorZeroComoNull, const std::string& psListaCamposDesconsiderar);
    // Update of the columns that the list names (all when empty) on pConnection; logged twice.
    bool AlterarDados(rtti::TObject& Obj, const std::string& psListaCamposAterar,
                      const std::string& psNomeTabela, bool pValorZeroComoNull, db::Connection& pConnection);
    // Delete from psNomeTabela (the mapped table when empty), refused without key. Runs on conexao, unlogged.
    bool ExcluirDados(rtti::TObject& Obj, const std::string& psNomeTabela);
    // The next key through a dataset of the key query.
    std::string GetKeyGenerateValueDados();
    // Runs a statement on conexao; the rows affected.
    int ExecutarDireto(const std::string& pQry, const db::Params& params = {});

    // Transactions on conexao; true when done.
    bool IniciaTransacao();
    bool ConfirmaTransacao();
    bool CancelaTransacao();

    // ---- reading ----
    // By the first key column (no condition for a class without key), by the reference column (the key's
    // when there is none). The value is bound as text and converted by the database. Never null: a read that
    // finds nothing gives an empty record.
    std::unique_ptr<rtti::TObject> Read(const Variant& pValue);
    std::unique_ptr<rtti::TObject> ReadReference(const Variant& pValue);
    // Read by key that locks the row until the transaction ends (SELECT ... FOR UPDATE), for a change that
    // must see the row as it stands, such as settling a deposit once. Refused outside a transaction.
    std::unique_ptr<rtti::TObject> ReadBloqueado(const Variant& pValue);
    std::unique_ptr<rtti::TObject> ReadObject(const std::string& pQry, bool pConverteClasse,
                                              const db::Params& params = {});
    std::vector<std::unique_ptr<rtti::TObject>> readList(const std::string& pConsulta,
                                                         const db::Params& params = {});
    // The current row of pSql's result copied into vObj.
    void atualizaObj(const std::string& pSql, rtti::TObject& vObj, const db::Params& params = {});
    // Class-SQL translated (and logged with pLog), opened; the result belongs to the caller.
    db::Result executaSql(const std::string& pQry, bool pLog, const db::Params& params = {});
    db::Result executaNativa(const std::string& pQry, const db::Params& params = {});
    Variant getConteudoCampo(const std::string& pQry, const db::Params& params = {});
    // Translated (restricted form) unless pbSqlDireto, and opened into the caller's qry or a new result.
    bool ConsultarSqlFdQuery(db::Result& qry, const std::string& pQry, bool pbConsiderarNomeObjeto,
                             bool pbSqlDireto, const db::Params& params = {});
    db::Result ConsultarSqlFdQuery(const std::string& pQry, bool pbConsiderarNomeObjeto, bool pbSqlDireto,
                                   const db::Params& params = {});

    // ---- datasets and JSON ----
    // The query's rows in pCds (or in a new dataset), returned; "sqlExecutar" runs a statement that may
    // return rows, anything else opens a query.
    std::unique_ptr<TClientDataSet> CdsSql(const std::string& pQry, TClientDataSet* pCds,
                                           const std::string& ptcFuncao, const db::Params& params = {});
    std::unique_ptr<TClientDataSet> CriaCdsSql(const std::string& pQry, const db::Params& params = {});
    Variant ConsultarSql(TClientDataSet& cds, const std::string& pQry, bool pbConsiderarNomeObjeto,
                         bool pbSqlDireto, const db::Params& params = {});
    Variant ConsultarSql(const std::string& pQry, bool pbConsiderarNomeObjeto, bool pbSqlDireto,
                         const db::Params& params = {});
    Variant ConsultarSqlComExecute(const std::string& pQry, bool pbConsiderarNomeObjeto,
                                   const db::Params& params = {});
    Variant ConsultarSqlJson(const std::string& pQry, bool pbConsiderarNomeObjeto,
                             const db::Params& params = {});
    Variant ReadCdsXml(const Variant& pValue);
    std::unique_ptr<rtti::TObject> ReadDados(const Variant& pValue, const std::string& psNomeTabela,
                                             const std::string& psNomeCampo);

    // ---- rows into records and helpers ----
    static std::unique_ptr<rtti::TObject> CreateInstance(const rtti::TRttiClass& classe);
    static std::unique_ptr<rtti::TObject> desmontaObj(const rtti::TRttiClass& classe, const db::Result& pQry);
    static std::unique_ptr<rtti::TObject> desmontaObjCds(const rtti::TRttiClass& classe,
                                                         const TClientDataSet& pQry);
    // The select list of the mapped columns ("table.column as property, ...").
    std::string ListarFieldsTabela(bool pbSomenteCampos, bool pbSemAliasDosCampos) const;
    // The first column of the property named psAtributo; empty when it has none.
    std::string GetNameFieldAtributo(const std::string& psAtributo) const;
    // The JSON text of an empty record of the class.
    std::string StringJson() const;
    static std::string getCampoJsonString(const std::string& psJson, const std::string& psCampo,
                                          const std::string& psProperty);

private:
    std::unique_ptr<rtti::TObject> LerPor(const std::string& coluna, const Variant& pValue,
                                          const char* sufixo);
    std::string TabelaInformada(const std::string& psNomeTabela);
    bool ExecutarAlteracao(const char* operacao, const TComandoSql& comando, bool completo);

    const rtti::TRttiClass& classe_;
    bool FValorZeradoComoNull;
};

template <class T> class TGenericDAO : public TGenericDaoBase {
public:
    TGenericDAO(db::Connection& pConexao, bool pValorZeroComoNull)
        : TGenericDaoBase(T::ClassInfo(), pConexao, pValorZeroComoNull) {}

    bool incluir(T& Obj, bool pValorZeroComoNull) {
        return TGenericDaoBase::incluir(Obj, pValorZeroComoNull);
    }
    bool alterar(T& Obj, bool pValorZeroComoNull) {
        return TGenericDaoBase::alterar(Obj, pValorZeroComoNull);
    }
    bool alterarColunas(T& Obj, const std::vector<std::string>& psColunas, bool pValorZeroComoNull) {
        return TGenericDaoBase::alterarColunas(Obj, psColunas, pValorZeroComoNull);
    }
    bool excluir(T& Obj) { return TGenericDaoBase::excluir(Obj); }
    TComandoSql getSqlInsert(T& Obj, bool pValorZeroComoNull, const std::string& psListaCamposDesconsiderar) {
        return TGenericDaoBase::getSqlInsert(Obj, pValorZeroComoNull, psListaCamposDesconsiderar);
    }
    bool IncluirDados(T& Obj, bool pbGerarChave, const std::string& psNomeTabela, bool pValorZeroComoNull,
                      const std::string& psListaCamposDesconsiderar) {
        return TGenericDaoBase::IncluirDados(Obj, pbGerarChave, psNomeTabela, pValorZeroComoNull,
                                             psListaCamposDesconsiderar);
    }
    bool AlterarDados(T& Obj, const std::string& psListaCamposAterar, const std::string& psNomeTabela,
                      bool pValorZeroComoNull, db::Connection& pConnection) {
        return TGenericDaoBase::AlterarDados(Obj, psListaCamposAterar, psNomeTabela, pValorZeroComoNull,
                                             pConnection);
    }
    bool ExcluirDados(T& Obj, const std::string& psNomeTabela) {
        return TGenericDaoBase::ExcluirDados(Obj, psNomeTabela);
    }

    std::unique_ptr<T> Read(const Variant& pValue) { return Typed(TGenericDaoBase::Read(pValue)); }
    std::unique_ptr<T> ReadReference(const Variant& pValue) {
        return Typed(TGenericDaoBase::ReadReference(pValue));
    }
    std::unique_ptr<T> ReadBloqueado(const Variant& pValue) {
        return Typed(TGenericDaoBase::ReadBloqueado(pValue));
    }
    std::unique_ptr<T> ReadObject(const std::string& pQry, bool pConverteClasse,
                                  const db::Params& params = {}) {
        return Typed(TGenericDaoBase::ReadObject(pQry, pConverteClasse, params));
    }
    TObjectList<T> readList(const std::string& pConsulta, const db::Params& params = {}) {
        TObjectList<T> lista;
        for (auto& o : TGenericDaoBase::readList(pConsulta, params))
            lista.push_back(Typed(std::move(o)));
        return lista;
    }
    void atualizaObj(const std::string& pSql, T& vObj, const db::Params& params = {}) {
        TGenericDaoBase::atualizaObj(pSql, vObj, params);
    }
    std::unique_ptr<T> ReadDados(const Variant& pValue, const std::string& psNomeTabela,
                                 const std::string& psNomeCampo) {
        return Typed(TGenericDaoBase::ReadDados(pValue, psNomeTabela, psNomeCampo));
    }
    static std::unique_ptr<T> CreateInstance() {
        return Typed(TGenericDaoBase::CreateInstance(T::ClassInfo()));
    }
    static std::unique_ptr<T> desmontaObj(const db::Result& pQry) {
        return Typed(TGenericDaoBase::desmontaObj(T::ClassInfo(), pQry));
    }
    static std::unique_ptr<T> desmontaObjCds(const TClientDataSet& pQry) {
        return Typed(TGenericDaoBase::desmontaObjCds(T::ClassInfo(), pQry));
    }

private:
    static std::unique_ptr<T> Typed(std::unique_ptr<rtti::TObject> o) {
        return std::unique_ptr<T>(static_cast<T*>(o.release()));
    }
};

// One transaction on a connection: started when made, rolled back when it goes out of scope unconfirmed.
// It never starts within another (db::Connection::StartTransaction refuses): Confirmar commits.
//   TTransacao t(dao.conexao);
//   auto deposito = dao.ReadBloqueado(chave);   // the row stays locked until the end
//   if (deposito->dec_cd_sangria == 0) { ...; t.Confirmar(); }
class TTransacao {
public:
    explicit TTransacao(db::Connection& conexao);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void Confirmar();
    void Cancelar();

private:
    db::Connection& conexao_;
    bool aberta_ = true;
};

// One save point within the transaction that is open (it raises without one): Confirmar keeps its work in
// that transaction, which commits it or not; going out of scope unconfirmed, or Cancelar, undoes its work
// alone and leaves the transaction usable.
class TPontoSalvamento {
public:
    explicit TPontoSalvamento(db::Connection& conexao);
    ~TPontoSalvamento();
    TPontoSalvamento(const TPontoSalvamento&) = delete;
    TPontoSalvamento& operator=(const TPontoSalvamento&) = delete;
    void Confirmar();
    void Cancelar();

private:
    db::Connection& conexao_;
    bool aberto_ = true;
};

// Work that is one unit whether its caller holds a transaction or not: a transaction of its own outside one,
// which Confirmar commits (Comita() true); a save point within the caller's, which Confirmar keeps for the
// caller's commit (Comita() false). Unconfirmed, its work alone is undone.
class TUnidadeTrabalho {
public:
    explicit TUnidadeTrabalho(db::Connection& conexao);
    bool Comita() const { return static_cast<bool>(transacao_); }
    void Confirmar();

private:
    std::optional<TTransacao> transacao_;
    std::optional<TPontoSalvamento> ponto_;
};

// Runs pTrabalho so that its failure undoes its work alone and leaves the caller's transaction usable: under
// a save point within the open transaction (its work then commits with it), as it stands outside one (each
// statement committing by itself).
void IsoladoDaTransacao(db::Connection& conexao, const std::function<void()>& pTrabalho);

// Runs pIncluir, the insert of one row into psTabela whose key psChave the table's sequence draws
// (psSequencia; empty: the sequence that owns the column). A sequence behind the table's rows (a restored
// database, another program's inserts) clashes at every draw: when the insert clashed on the table's own
// primary key, the sequence is put past the largest key, the line "Chave gerada ja existente na tabela
// <table> (SQLSTATE 23505): sequencia <name> posta apos a maior chave, inclusao repetida com a proxima
// chave" says so ("ja reparada por outro processo" when another got there first), and pIncluir runs once
// more. A repair that fails says why in an "ERRO->" line and the clash reaches the caller, as every other
// failure does. The first try and the repair run isolated (IsoladoDaTransacao): the caller's transaction
// stays usable.
void IncluirComChaveReparada(db::Connection& conexao, const std::string& psTabela, const std::string& psChave,
                             const std::string& psSequencia, const std::function<void()>& pIncluir);
