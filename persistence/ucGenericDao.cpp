/*
 * Turns records into SQL statements and result rows back into records, using a mapping of each
 * class that is worked out once and shared by all threads under a mutex. A write passes each value
 * through Renderizar into TMontagem, which grows the statement and its log text together; updates
 * and deletes also carry a flag for a complete key, and without it they are refused before
 * reaching the database. A read selects the mapped columns and stores the fields through the
 * property setters, either from a query result or from a client dataset. The guards at the end
 * undo their work on destruction unless it was confirmed or cancelled first, and the sequence
 * repair relies on their save points to try a clashing insert a second time.
 */
#include "persistence/ucGenericDao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "foundation/ucUtilsXE.h"
#include "persistence/ucAtribEntity.h"
#include "persistence/ucUtilsSQL.h"
#include "platform/dataset.h"
#include "platform/dataset_db.h"
#include "platform/exceptions.h"
#include "platform/sigilo.h"
#include "platform/text.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <regex>
#include <string_view>
#include <unordered_map>

namespace {

// ---- the mapping, read once per class -------------------------------------------------------------------

// One column of a mapped property, with the qualifiers that stood before its FieldName.
struct TColuna {
    // Points into the class's type information, which lives as long as the program, so the mapping
    // can keep it without owning it.
    const rtti::TRttiProperty* prop;
    std::string nome;
    std::string minusculo; // the name as the server spells an unquoted one
    // Makes a whole number 0 go to the database as null in inserts and updates, since 0 stands for
    // no referenced row.
    bool estrangeira;
    // Consulted by alterar and alterarColunas, which then leave the column out of the SET list;
    // the insert builder does not look at it.
    bool somenteLeitura;
    // Decimals kept when an insert asks for truncation; 0 means the number is bound as it is.
    int casas;
    bool sigiloso = false; // its value never shows in a log line
    bool chave = false;    // one of the class's key columns
};

// Letter case is no part of a field name.
uint64_t HashSemCaixa(std::string_view s) {
    // Folds only the letters a to z, so 'a' (97) hashes as 'A' (65). Equal hashes do not prove
    // equal names: whoever looks a name up here still compares it with SameText, so a collision
    // costs one more comparison and never a wrong column.
    uint64_t h = 1469598103934665603ull;
    for (char ch : s)
        h = (h ^ static_cast<unsigned char>((ch >= 'a' && ch <= 'z' ? ch - 32 : ch))) * 1099511628211ull;
    return h;
}

// What a class's attributes say of its table, worked out once: the table, the keys, the first key, the
// reference column and the key query (the first attribute of each kind), the mapped columns in property
// order, their select list, and the columns by the case-blind hash of their names.
struct TMapeamento {
    // chave is the first KeyField and serves the generated key and the reads by one value; chaves
    // holds all of them and serves the condition of updates and deletes. An empty string means the
    // class carries no such attribute.
    std::string tabela, chave, referencia, geradora;
    std::vector<std::string> chaves;
    std::vector<TColuna> colunas;
    std::string listaColunas; // "a,b,c"
    // Maps the hash to an index in colunas. It is a multimap because two properties may name the
    // same column and because different names may share a hash.
    std::unordered_multimap<uint64_t, size_t> porNome;
    // Allows the short path in ColunasLidas, which pairs columns and fields by position and would
    // be wrong if two columns competed for one field.
    bool nomesUnicos = true; // no two columns share a name
};

bool Sigiloso(const TColuna& c);

// Gives an empty string when the class has no attribute of the kind, which callers test instead of
// a null pointer.
template <class A> std::string PrimeiroNome(const rtti::TRttiClass& c) {
    const A* a = c.Attribute<A>();
    return a ? a->Name() : std::string();
}

std::vector<TColuna> LerColunas(const rtti::TRttiClass& c) {
    std::vector<TColuna> r;
    for (const rtti::TRttiProperty* p : c.Properties()) {
        // The qualifiers build up while the attributes are walked in order, so each one counts
        // only for a FieldName after it: ForeingKey(), FieldName("x") gives a foreign column,
        // FieldName("x"), ForeingKey() does not. A property with two FieldName attributes yields
        // two columns.
        bool estrangeira = false, somenteLeitura = false;
        int casas = 0;
        for (const auto& a : p->Attributes()) {
            if (dynamic_cast<const ForeingKey*>(a.get()))
                estrangeira = true;
            else if (dynamic_cast<const ReadOnly*>(a.get()))
                somenteLeitura = true;
            else if (auto* t = dynamic_cast<const Truncar*>(a.get()))
                casas = t->Casas();
            else if (auto* f = dynamic_cast<const FieldName*>(a.get()))
                r.push_back({p, f->Name(), text::LowerCase(f->Name()), estrangeira, somenteLeitura, casas});
        }
    }
    // A second pass, because the secrecy test reads both the finished column's name and its
    // property.
    for (TColuna& col : r)
        col.sigiloso = Sigiloso(col);
    return r;
}

TMapeamento LerMapeamento(const rtti::TRttiClass& c) {
    TMapeamento m;
    m.tabela = PrimeiroNome<TableName>(c);
    m.chave = PrimeiroNome<KeyField>(c);
    m.referencia = PrimeiroNome<ReferenceField>(c);
    m.geradora = PrimeiroNome<GeneratedQry>(c);
    for (const auto& a : c.Attributes())
        if (auto* k = dynamic_cast<const KeyField*>(a.get())) m.chaves.push_back(k->Name());
    m.colunas = LerColunas(c);
    for (size_t i = 0; i < m.colunas.size(); ++i) {
        TColuna& col = m.colunas[i];
        // The comparison is exact, letter case included: a KeyField must be spelled just like the
        // FieldName of its column, or no column is marked by it.
        for (const std::string& k : m.chaves)
            col.chave = col.chave || k == col.nome;
        m.listaColunas += (i ? "," : "") + col.nome;
        const uint64_t h = HashSemCaixa(col.nome);
        // The check runs before the column itself is entered in porNome; the other way round it
        // would find itself and no class would count as having unique names.
        for (auto [de, ate] = m.porNome.equal_range(h); de != ate; ++de)
            if (text::SameText(m.colunas[de->second].nome, col.nome)) m.nomesUnicos = false;
        m.porNome.emplace(h, i);
    }
    return m;
}

// A class's properties and attributes never change once it is registered, and registered classes live as
// long as the program: the mapping of each is worked out on its first use.
const TMapeamento& Mapeamento(const rtti::TRttiClass& c) {
    static std::mutex m;
    // The mappings sit behind pointers so that their addresses hold when the table grows:
    // references handed out earlier stay valid after the lock is released.
    static std::unordered_map<const rtti::TRttiClass*, std::unique_ptr<const TMapeamento>> lidas;
    // The lock is held while a mapping is built, so two threads never build the same one.
    // LerMapeamento must therefore not call Mapeamento, which would wait for its own lock. If
    // building throws, the entry stays null and the next use tries again.
    std::lock_guard<std::mutex> trava(m);
    auto& v = lidas[&c];
    if (!v) v = std::make_unique<const TMapeamento>(LerMapeamento(c));
    return *v;
}

const std::vector<TColuna>& Colunas(const rtti::TRttiClass& c) {
    return Mapeamento(c).colunas;
}

// A property of an object kind that holds nothing takes no part in a statement.
bool Participa(const TColuna& c, const rtti::TObject& o) {
    // Only object properties can be left out here. One that is assigned goes on to Renderizar,
    // which refuses kinds it has no case for.
    return c.prop->Kind() != rtti::TTypeKind::tkClass || c.prop->IsAssigned(o);
}

// Columns whose value is a secret: marked Sigiloso, or a text or whole number named as passwords, PINs,
// secrets and tokens are. A name's first part is its table's prefix when a type code follows it
// ("pin_ds_nome" is a column of the "pin" table); dates, times, flags and amounts are no secrets
// ("pdv_ts_token_ipp" is when a token was issued), and neither is a fiscal access key ("chave_acesso",
// printed on every receipt).
bool Sigiloso(const TColuna& c) {
    // The explicit mark is tested before the type, so it also hides a date, flag or amount, which
    // the name rules below never do.
    if (c.prop->Attribute<::Sigiloso>()) return true;
    const rtti::TTypeKind tipo = c.prop->Kind();
    if (tipo != rtti::TTypeKind::tkUString && tipo != rtti::TTypeKind::tkInteger &&
        tipo != rtti::TTypeKind::tkInt64)
        return false;
    for (const std::string& nome : {text::LowerCase(c.nome), text::LowerCase(c.prop->Name())}) {
        const std::vector<std::string> partes = text::Split(nome, '_');
        // "pin_ds_nome" splits into three parts of sizes 3, 2 and 4, so the search starts at "ds"
        // and finds no secret. "pin_codigo" has only two parts, so it starts at "pin" and is
        // hidden. The prefix is skipped only when something follows the type code.
        const size_t inicio = partes.size() > 2 && partes[0].size() == 3 && partes[1].size() == 2 ? 1 : 0;
        for (size_t i = inicio; i < partes.size(); ++i) {
            const std::string& p = partes[i];
            // "api" alone says nothing of secrecy: "api_key" is hidden, "api_url" is not. The last
            // part gets an empty follower, which avoids reading past the end.
            const std::string seguinte = i + 1 < partes.size() ? partes[i + 1] : "";
            if (p == "senha" || p == "password" || p == "passowrd" || p == "secret" || p == "token" ||
                p == "pin" || (p == "api" && seguinte == "key"))
                return true;
        }
    }
    return false;
}

// ---- values ----------------------------------------------------------------------------------------------

// One value of a statement: the parameter bound and the text the log line shows in its place.
struct TValor {
    db::Param param;
    std::string texto;
    // Tells Condicao that a key has no value; the log text cannot serve for that, as its spelling
    // differs between cases.
    bool nulo = false;
};

TValor Nulo(const char* texto) {
    return {db::Param::Null(), texto, true};
}

// Drops the milliseconds, so that the bound value and the log text, which shows seconds at most,
// describe the same instant.
TDateTime AoSegundo(TDateTime dt) {
    TDateTimeParts p = DecodeDateTime(dt);
    return EncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, 0);
}

// Serves the log text only: O'Brien shows as 'O''Brien'. In the statement itself the value is a
// bound parameter and needs no quoting.
std::string EntreAspas(const std::string& s) {
    return "'" + text::ReplaceAll(s, "'", "''") + "'";
}

[[noreturn]] void TipoNaoSuportado() {
    throw Exception("Type not Supported");
}

// Dates are recognised by type name before the kind is looked at. The flags estrangeira and
// zeroComoNulo touch whole numbers only, and casas touches floating numbers only, so an amount of
// 0 is written as 0 in every mode. A null leaves early and skips the masking at the end: a secret
// column without a value is logged as null.
TValor Renderizar(const TColuna& c, const rtti::TObject& o, bool estrangeira, bool zeroComoNulo, int casas) {
    const rtti::TRttiProperty& p = *c.prop;
    const std::string& tipo = p.TypeName();
    TValor v;
    if (tipo == "TDateTime" || tipo == "TTime" || tipo == "TDate") {
        TDateTime dt = p.GetValue(o).AsDateTime();
        if (dt.IsZero()) return Nulo("null");
        dt = AoSegundo(dt);
        if (tipo == "TDateTime")
            v = {db::Param::Timestamp(Variant(dt)), EntreAspas(FormatDateTime("dd/mm/yyyy hh:nn:ss", dt))};
        else if (tipo == "TTime")
            v = {db::Param::Time(Variant(dt)), EntreAspas(FormatDateTime("hh:nn:ss", dt))};
        else
            v = {db::Param::Date(Variant(dt)), EntreAspas(FormatDateTime("yyyy-mm-dd", dt))};
    } else {
        switch (p.Kind()) {
        case rtti::TTypeKind::tkInteger:
        case rtti::TTypeKind::tkInt64: {
            const int64_t i = p.GetValue(o).AsInt64();
            // With a value of 0, a foreign column gives null, an ordinary one gives 0, and an
            // ordinary one under zeroComoNulo gives null as well.
            if (i == 0 && (estrangeira || zeroComoNulo)) return Nulo(" null");
            v = {Variant(static_cast<long long>(i)), IntToStr(i)};
            break;
        }
        case rtti::TTypeKind::tkUString: {
            std::string s = p.GetValue(o).AsString();
            // An empty text is stored as null, so conditions written against these columns must
            // test for null and not for ''.
            if (s.empty()) return Nulo("null");
            // The log's copy of the value: it may come from a vendor or the point of sale.
            v.texto = EntreAspas(text::TrechoLog(s));
            // The log text is taken first because the move empties s of any value that can be
            // relied on.
            v.param = Variant(std::move(s));
            break;
        }
        case rtti::TTypeKind::tkEnumeration: {
            // Boolean is an enumeration in the type information; any other enumeration has no
            // column form here and raises an error.
            if (tipo != "Boolean") TipoNaoSuportado();
            const bool b = p.GetValue(o).AsBoolean();
            v = {Variant(b), b ? "true" : "false"};
            break;
        }
        case rtti::TTypeKind::tkFloat: {
            double d = p.GetValue(o).AsDouble();
            if (casas > 0) d = TruncarDecimais(casas, true, d);
            // Only the log text has its decimal comma turned into a point; the bound parameter
            // carries the number itself.
            v = {Variant(d), text::ReplaceAll(FloatToStr(d), ",", ".")};
            break;
        }
        default: TipoNaoSuportado();
        }
    }
    // Masks the log text alone, after the parameter is set, so the database still receives the
    // real value. Texts keep their quotes around the mask so that the logged line still reads like
    // a statement.
    if (c.sigiloso)
        v.texto = p.Kind() == rtti::TTypeKind::tkUString ? std::string("'") + sigilo::kOculto + "'"
                                                         : sigilo::kOculto;
    return v;
}

// ---- statement text --------------------------------------------------------------------------------------

// Builds the statement and its log text side by side: fixed text goes into both, a value becomes a
// placeholder in one and its text in the other.
struct TMontagem {
    // For two pairs a = 5 and b = 'x' joined by commas, Sql becomes "a = $1,b = $2" and Texto
    // becomes "a = 5,b = 'x'", with the two parameters in the same order.
    TComandoSql c;
    void Texto(const std::string& s) {
        c.Sql += s;
        c.Texto += s;
    }
    void Valor(TValor v) {
        // The parameter goes in before its number is written: the size after the push is the
        // 1-based position, so the first value is $1. Values must be added in the order in which
        // they stand in the text.
        c.Params.push_back(std::move(v.param));
        c.Sql += "$" + std::to_string(c.Params.size());
        c.Texto += v.texto;
    }
    // entre goes between a name and its value, separador between one pair and the next; an empty
    // list adds nothing.
    void Lista(const std::vector<std::pair<std::string, TValor>>& itens, const char* entre,
               const char* separador) {
        for (size_t i = 0; i < itens.size(); ++i) {
            if (i > 0) Texto(separador);
            Texto(itens[i].first + entre);
            Valor(itens[i].second);
        }
    }
};

// The key condition, in property order: "WHERE a = v AND b = v". False when the class has no key or a key
// value is null: such a statement would reach every row, or none.
struct TCondicao {
    std::vector<std::pair<std::string, TValor>> termos;
    // True only when the class has a key, at least one key column took part and none of them was
    // null. A statement may be run only then.
    bool completa = false;
};

TCondicao Condicao(const TMapeamento& mapa, const rtti::TObject& o) {
    TCondicao r;
    r.completa = !mapa.chaves.empty();
    for (const TColuna& c : mapa.colunas) {
        if (!c.chave || !Participa(c, o)) continue;
        // Both zero flags are off, so an integer key of 0 is compared as 0 and counts as a value.
        // A key that is an empty text or a zero date comes back null and makes the condition
        // incomplete.
        TValor v = Renderizar(c, o, false, false, 0);
        if (v.nulo) r.completa = false;
        // A null term is kept too: the statement will be refused, but its log line then shows
        // which key was missing.
        r.termos.emplace_back(c.nome, std::move(v));
    }
    if (r.termos.empty()) r.completa = false;
    return r;
}

void AnexarCondicao(TMontagem& m, const TCondicao& cond) {
    // Without terms the statement ends here with no WHERE; Condicao has already marked it
    // incomplete, and the callers must heed that before running it.
    if (cond.termos.empty()) return;
    m.Texto("WHERE ");
    m.Lista(cond.termos, " = ", " AND ");
}

// Columns skipped by an explicit list: the whole list, or the column followed by "," or ";" in it.
bool NaLista(const std::string& coluna, const std::string& listaMaiuscula) {
    // Only the column name is folded here, so the caller has to pass the list already in capitals.
    const std::string c = text::UpperCase(coluna);
    return c == listaMaiuscula || listaMaiuscula.find(c + ",") != std::string::npos ||
           listaMaiuscula.find(c + ";") != std::string::npos;
}

struct TOpcoesInsert {
    // The key drawn from the class's key query. When it is empty, the key column is written from
    // the record like the others.
    std::string chave;
    bool zeroComoNulo = false;
    // Applies each column's casas; getSqlInsert turns it on, IncluirDados leaves it off.
    bool truncar = false;
    std::string desconsiderar;
};

TComandoSql MontarInsert(rtti::TObject& o, const std::string& tabela, const std::string& campoChave,
                         const TOpcoesInsert& op) {
    std::vector<std::string> nomes;
    std::vector<TValor> valores;
    const std::string lista = text::UpperCase(op.desconsiderar);
    // The columns come from the record's own class, while the table comes from the caller, so a
    // record of a derived class writes its additional columns too.
    for (const TColuna& c : Colunas(o.ClassType())) {
        if (!Participa(c, o) || (!lista.empty() && NaLista(c.nome, lista))) continue;
        nomes.push_back(c.nome);
        if (c.nome == campoChave && !op.chave.empty()) {
            // The drawn key goes into the record at once, then into the statement as it came.
            Variant chave;
            switch (c.prop->Kind()) {
            case rtti::TTypeKind::tkInteger: chave = Variant(StrToInt(op.chave)); break;
            case rtti::TTypeKind::tkInt64:
                chave = Variant(static_cast<long long>(StrToInt64(op.chave)));
                break;
            case rtti::TTypeKind::tkUString: chave = Variant(op.chave); break;
            default: TipoNaoSuportado();
            }
            // Leaves the new key in the record for the caller to read after the insert. It happens
            // before the statement runs, so a failed insert leaves the key there; a repeated
            // insert draws another and overwrites it.
            c.prop->SetValue(o, chave);
            valores.push_back({chave, op.chave});
        } else {
            valores.push_back(Renderizar(c, o, c.estrangeira, op.zeroComoNulo, op.truncar ? c.casas : 0));
        }
    }
    // nomes and valores were filled in step, one value per name. For columns a and b holding 5 and
    // an empty text, the statement is "INSERT INTO t ( a,b ) VALUES ( $1,$2 ) " and the log shows
    // "VALUES ( 5,null )".
    TMontagem m;
    m.Texto("INSERT INTO " + tabela + " ( ");
    for (size_t i = 0; i < nomes.size(); ++i)
        m.Texto((i ? "," : "") + nomes[i]);
    m.Texto(" ) VALUES ( ");
    for (size_t i = 0; i < valores.size(); ++i) {
        if (i) m.Texto(",");
        m.Valor(std::move(valores[i]));
    }
    m.Texto(" ) ");
    return m.c;
}

// The assignments and the key condition of an update; assign tells which non-key columns are set.
template <class F>
std::pair<TComandoSql, bool> MontarUpdate(const rtti::TObject& o, const std::string& tabela,
                                          bool zeroComoNulo, F assign) {
    // Returns the statement with a flag for a complete key, and leaves it to the caller to refuse.
    // Numbers are not truncated here, as the decimals passed on are 0.
    const TMapeamento& mapa = Mapeamento(o.ClassType());
    std::vector<std::pair<std::string, TValor>> atribuicoes;
    for (const TColuna& c : mapa.colunas)
        if (!c.chave && Participa(c, o) && assign(c))
            atribuicoes.emplace_back(c.nome, Renderizar(c, o, c.estrangeira, zeroComoNulo, 0));
    // Built apart but appended after the assignments, since the placeholders are numbered as
    // values are added: two assignments and one key give "a = $1,b = $2 WHERE id = $3".
    TCondicao cond = Condicao(mapa, o);
    TMontagem m;
    m.Texto("UPDATE " + tabela + " SET  ");
    m.Lista(atribuicoes, " = ", ",");
    m.Texto(" ");
    AnexarCondicao(m, cond);
    return {m.c, cond.completa};
}

std::pair<TComandoSql, bool> MontarDelete(const rtti::TObject& o, const std::string& tabela) {
    TCondicao cond = Condicao(Mapeamento(o.ClassType()), o);
    TMontagem m;
    m.Texto("DELETE  FROM " + tabela);
    if (!cond.termos.empty()) m.Texto(" ");
    AnexarCondicao(m, cond);
    return {m.c, cond.completa};
}

void Recusar(const std::string& operacao, const TComandoSql& c) {
    // Uses the log text and not the statement, so the line shows the values that led to the
    // refusal while secret columns stay masked.
    EscreverLogErro(operacao + " recusado: a chave do registro esta vazia, nenhuma linha foi alterada - " +
                    c.Texto);
}

// ---- rows into records -----------------------------------------------------------------------------------

// The value a column gives a property, by its field type: from a query row (false for the types that are
// not loaded) or from a dataset row (blobs as Base64, nothing for an empty one, the text for other types).
template <class F> bool ValorDoCampo(const F& f, Variant& v, bool deDataset) {
    // F is a query field or a dataset field; both offer the same reading methods. A false result
    // tells the caller to leave the property as it is.
    switch (f.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo: v = Variant(text::Trim(f.AsString())); return true;
    case TFieldType::ftInteger: v = Variant(f.AsInteger()); return true;
    case TFieldType::ftBoolean: v = Variant(f.AsBoolean()); return true;
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: v = Variant(f.AsFloat()); return true;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: v = Variant(f.AsDateTime()); return true;
    case TFieldType::ftBlob:
        // A query row never loads a blob, while a dataset row gives it as Base64 text, so the same
        // record can differ by the way it was read.
        if (deDataset) {
            const std::string bytes = f.AsString();
            if (bytes.empty()) return false;
            v = Variant(text::ToBase64(bytes));
            return true;
        }
        return false;
    default:
        if (!deDataset) return false;
        v = Variant(text::Trim(f.AsString()));
        return true;
    }
}

// Stores a value; one that the property cannot take is replaced by the column's trimmed text. With
// registrar, each failure is logged and the text is tried twice, as the row reader does.
template <class Texto>
void Gravar(const TColuna& c, rtti::TObject& o, const Variant& valor, const Texto& texto, bool registrar) {
    // Logs only when registrar is set; the error text is shortened by TrechoLog because it may
    // quote the value from the row.
    auto falha = [&](const std::exception& e) {
        if (registrar)
            EscreverLogErro(std::string(ExceptionClassName(e)) + " - ConversaoField: " + c.nome +
                            " Erro: " + text::TrechoLog(e.what()));
    };
    try {
        c.prop->SetValue(o, valor);
        return;
    } catch (const std::exception& e) {
        falha(e);
    }
    if (registrar) {
        // This attempt exists for its log line: if the text fails as well, the failure is logged
        // and the last statement tries again.
        try {
            c.prop->SetValue(o, Variant(texto()));
            return;
        } catch (const std::exception& e) {
            falha(e);
        }
    }
    // Stands outside any try, so a property that takes neither the value nor its text passes the
    // error to the caller. The text comes from a callable so that it is read only when the first
    // store has failed.
    c.prop->SetValue(o, Variant(texto()));
}

// The mapped columns of a result with the position of each in it (columns the query leaves out are
// dropped), found once for all the rows of a result.
struct TColunaLida {
    const TColuna* coluna; // in the class's mapping, which lives as long as the program
    int campo;
};

std::vector<TColunaLida> ColunasLidas(const rtti::TRttiClass& c, const db::Result& q) {
    // Each mapped column takes the first field of its name, as FieldByName finds it.
    const TMapeamento& mapa = Mapeamento(c);
    // Pairs are returned in mapping order on both paths, so setters run in declaration order
    // however the query arranges its columns. This matters to setters that derive other members.
    const int n = q.FieldCount();
    // A query of the class's own select list gives its columns in their order.
    if (mapa.nomesUnicos && static_cast<size_t>(n) == mapa.colunas.size()) {
        int i = 0;
        // The plain comparison with the lower-case name comes first because the server normally
        // answers in that spelling; the slower case-blind one runs only when it differs. The first
        // mismatch ends the loop with i below n and leads to the general search.
        while (i < n && (q.Columns(i).Name == mapa.colunas[i].minusculo ||
                         text::SameText(q.Columns(i).Name, mapa.colunas[i].nome)))
            ++i;
        if (i == n) {
            std::vector<TColunaLida> r;
            r.reserve(mapa.colunas.size());
            for (int k = 0; k < n; ++k)
                r.push_back({&mapa.colunas[k], k});
            return r;
        }
    }
    // -1 marks a column not found yet. For a result "id, nome, id" the column id gets position 0
    // and keeps it, as later fields only fill positions still at -1.
    std::vector<int> campo(mapa.colunas.size(), -1);
    for (int i = 0; i < n; ++i) {
        const std::string& nome = q.Columns(i).Name;
        const auto [de, ate] = mapa.porNome.equal_range(HashSemCaixa(nome));
        for (auto it = de; it != ate; ++it)
            if (campo[it->second] < 0 && text::SameText(nome, mapa.colunas[it->second].nome))
                campo[it->second] = i;
    }
    std::vector<TColunaLida> r;
    for (size_t k = 0; k < campo.size(); ++k)
        if (campo[k] >= 0) r.push_back({&mapa.colunas[k], campo[k]});
    return r;
}

void CopiarLinha(const db::Result& q, rtti::TObject& o, bool registrar,
                 const std::vector<TColunaLida>& colunas) {
    // Copies the row the result stands on and does not move it. Properties whose column is absent
    // or not loaded keep their values.
    for (const TColunaLida& c : colunas) {
        const db::Field f = q.Fields(c.campo);
        Variant v;
        if (ValorDoCampo(f, v, false))
            Gravar(
                *c.coluna, o, v, [&] { return text::Trim(f.AsString()); }, registrar);
    }
}

void VerificarClasse(const rtti::TObject& o, const rtti::TRttiClass& classe) {
    // A record of a derived class passes. The check comes before any work in the writing methods,
    // so a foreign record neither draws a key nor reaches another class's table.
    if (!o.ClassType().InheritsFrom(classe)) throw EInvalidCast("Invalid class typecast");
}

const std::string& ListaColunas(const rtti::TRttiClass& c) {
    return Mapeamento(c).listaColunas;
}

} // namespace

// ---- construction and writing ----------------------------------------------------------------------------

TGenericDaoBase::TGenericDaoBase(const rtti::TRttiClass& classe, db::Connection& pConexao,
                                 bool pValorZeroComoNull)
    : conexao(pConexao), classe_(classe), FValorZeradoComoNull(pValorZeroComoNull) {}

std::string TGenericDaoBase::GetKeyGenerateValue() {
    const std::string consulta = Mapeamento(classe_).geradora;
    // An empty result means no key was drawn, for want of a query, a row or a column; the insert
    // then writes the key the record already holds.
    if (consulta.empty()) return {};
    if (ModoDebug(false)) EscreverLog("SQL-GETKEY: " + consulta + "\n");
    db::Result r = conexao.Query(consulta);
    if (r.IsEmpty() || r.FieldCount() == 0) return {};
    return r.Fields(0).AsString();
}

TComandoSql TGenericDaoBase::getSqlInsert(rtti::TObject& Obj, bool pValorZeroComoNull, const std::string&) {
    VerificarClasse(Obj, classe_);
    const std::string campoChave = Mapeamento(classe_).chave;
    TOpcoesInsert op;
    // Building the statement has an effect of its own: each call runs the key query and stores the
    // answer in Obj, so two calls use up two keys.
    op.chave = GetKeyGenerateValue();
    // Either flag is enough; a caller cannot switch off what the constructor asked for.
    op.zeroComoNulo = pValorZeroComoNull || FValorZeradoComoNull;
    op.truncar = true;
    return MontarInsert(Obj, Mapeamento(classe_).tabela, campoChave, op);
}

bool TGenericDaoBase::ExecutarAlteracao(const char* operacao, const TComandoSql& comando, bool completo) {
    if (!completo) {
        Recusar(operacao, comando);
        return false;
    }
    EscreverLog(std::string(operacao) + ": " + comando.Texto);
    // The result is false when the statement ran but touched no row, as an update of a deleted
    // record does; a failing statement raises an error instead.
    return conexao.Execute(comando.Sql, comando.Params) > 0;
}

namespace {

// The sequence that a key query draws from ("select nextval('name')"); empty for any other query.
std::string SequenciaDaGeradora(const std::string& psGeradora) {
    static const std::regex kNextval(R"(nextval\s*\(\s*'([^']+)'\s*(::\s*regclass\s*)?\))",
                                     std::regex::icase);
    // "select nextval('deposito_cofre_dec_cd_deposito_cofre_seq' )" gives the name between the
    // quotes. Spaces, letter case and a cast to regclass inside the parentheses make no
    // difference.
    std::smatch m;
    return std::regex_search(psGeradora, m, kNextval) ? m[1].str() : std::string();
}

// The table's name without its schema, as the server names it in an error.
std::string NomeSemEsquema(const std::string& psTabela) {
    // "public.venda" gives "venda"; a name without a point comes back whole.
    const size_t ponto = psTabela.rfind('.');
    return ponto == std::string::npos ? psTabela : psTabela.substr(ponto + 1);
}

} // namespace

bool TGenericDaoBase::incluir(rtti::TObject& Obj, bool pValorZeroComoNull) {
    const TMapeamento& mapa = Mapeamento(classe_);
    const std::string sequencia = SequenciaDaGeradora(mapa.geradora);
    // Without a known sequence or key column there is nothing to repair, so the insert runs once
    // and a clash goes straight to the caller.
    if (sequencia.empty() || mapa.chave.empty())
        return ExecutarAlteracao("SQL-INSERT", getSqlInsert(Obj, pValorZeroComoNull, ""), true);
    bool incluido = false;
    // The statement is built inside the function because it may run twice: the second run has to
    // draw a new key. Built outside, it would send the clashing key again.
    IncluirComChaveReparada(conexao, mapa.tabela, mapa.chave, sequencia, [&] {
        incluido = ExecutarAlteracao("SQL-INSERT", getSqlInsert(Obj, pValorZeroComoNull, ""), true);
    });
    return incluido;
}

bool TGenericDaoBase::alterar(rtti::TObject& Obj, bool pValorZeroComoNull) {
    VerificarClasse(Obj, classe_);
    const bool zero = pValorZeroComoNull || FValorZeradoComoNull;
    auto [comando, completo] = MontarUpdate(Obj, Mapeamento(classe_).tabela, zero,
                                            [](const TColuna& c) { return !c.somenteLeitura; });
    return ExecutarAlteracao("SQL-UPDATE", comando, completo);
}

bool TGenericDaoBase::alterarColunas(rtti::TObject& Obj, const std::vector<std::string>& psColunas,
                                     bool pValorZeroComoNull) {
    VerificarClasse(Obj, classe_);
    const bool zero = pValorZeroComoNull || FValorZeradoComoNull;
    auto [comando, completo] = MontarUpdate(Obj, Mapeamento(classe_).tabela, zero, [&](const TColuna& c) {
        // Names match without regard to letter case. A name that is not mapped has no effect, and
        // a key column is never set, as MontarUpdate drops it before asking.
        for (const std::string& nome : psColunas)
            if (text::SameText(nome, c.nome)) return !c.somenteLeitura;
        return false;
    });
    return ExecutarAlteracao("SQL-UPDATE", comando, completo);
}

bool TGenericDaoBase::excluir(rtti::TObject& Obj) {
    VerificarClasse(Obj, classe_);
    auto [comando, completo] = MontarDelete(Obj, Mapeamento(classe_).tabela);
    return ExecutarAlteracao("SQL-DELETE", comando, completo);
}

std::string TGenericDaoBase::GetFieldSql(const std::string& psSql, const db::Params& params) {
    db::Result r = conexao.Query(psSql, params);
    return r.FieldCount() ? r.Fields(0).AsString() : std::string();
}

bool TGenericDaoBase::executaInsertUpdate(const std::string& pQry, const db::Params& params) {
    // Class and member names in the text are translated first; executaInsertUpdateSqlNativo is the
    // way for SQL that must reach the server untouched.
    return conexao.Execute(UtilsSQL::ConverteClasseToSQL(pQry), params) > 0;
}

bool TGenericDaoBase::executaInsertUpdateSqlNativo(const std::string& pQry, const db::Params& params) {
    return conexao.Execute(pQry, params) > 0;
}

void TGenericDaoBase::executaUpdateInsert(const std::string& pQry, const db::Params& params) {
    const std::string sql = UtilsSQL::ConverteClasseToSQL(pQry);
    EscreverLog("SQL-UPDATE-INSERT: " + sql);
    conexao.Execute(sql, params);
}

std::string TGenericDaoBase::TabelaInformada(const std::string& psNomeTabela) {
    const std::string mapeada = Mapeamento(classe_).tabela;
    // Only the given name is put in lower case, so it matches a mapped table written in lower
    // case; the mapped name goes into the statement unquoted.
    if (psNomeTabela.empty() || text::LowerCase(psNomeTabela) == mapeada) return mapeada;
    // A name from outside the mapping reaches the database quoted, part by part.
    std::string r;
    // Splitting at the point first keeps schema and table as two identifiers; quoting
    // "arquivo.venda" whole would name a single table with a point in it.
    for (const std::string& parte : text::Split(text::LowerCase(psNomeTabela), '.'))
        r += (r.empty() ? "" : ".") + conexao.QuoteIdentifier(parte);
    return r;
}

bool TGenericDaoBase::IncluirDados(rtti::TObject& Obj, bool pbGerarChave, const std::string& psNomeTabela,
                                   bool pValorZeroComoNull, const std::string& psListaCamposDesconsiderar) {
    VerificarClasse(Obj, classe_);
    TOpcoesInsert op;
    // With pbGerarChave off no key is drawn and the record's own is written, as suits a copy into
    // another table.
    if (pbGerarChave) op.chave = GetKeyGenerateValueDados();
    // Only the argument decides here: the setting given to the constructor plays no part in
    // IncluirDados or AlterarDados.
    op.zeroComoNulo = pValorZeroComoNull;
    op.desconsiderar = psListaCamposDesconsiderar;
    TComandoSql c = MontarInsert(Obj, TabelaInformada(psNomeTabela), Mapeamento(classe_).chave, op);
    return ExecutarDireto(c.Sql, c.Params) > 0;
}

bool TGenericDaoBase::AlterarDados(rtti::TObject& Obj, const std::string& psListaCamposAterar,
                                   const std::string& psNomeTabela, bool pValorZeroComoNull,
                                   db::Connection& pConnection) {
    VerificarClasse(Obj, classe_);
    const std::string lista = text::UpperCase(psListaCamposAterar);
    auto [comando, completo] =
        MontarUpdate(Obj, TabelaInformada(psNomeTabela), pValorZeroComoNull, [&](const TColuna& c) {
            return lista.empty() || lista.find(text::UpperCase(c.nome)) != std::string::npos ||
                   lista.find(text::UpperCase(c.prop->Name())) != std::string::npos;
        });
    if (!completo) {
        Recusar("SQL-UPDATE", comando);
        return false;
    }
    EscreverLog("SQL-UPDATE: " + comando.Texto);
    EscreverLog(UtilsSQL::ConverteClasseToSQL(comando.Texto));
    // Runs on pConnection, which need not be the connection this object was built with; any
    // transaction that should cover the update must be open on that one.
    return UtilsDB::ExecutarSqlDireto(UtilsSQL::ConverteClasseToSQL(comando.Sql), pConnection, false,
                                      comando.Params) > 0;
}

bool TGenericDaoBase::ExcluirDados(rtti::TObject& Obj, const std::string& psNomeTabela) {
    VerificarClasse(Obj, classe_);
    auto [comando, completo] = MontarDelete(Obj, TabelaInformada(psNomeTabela));
    if (!completo) {
        Recusar("SQL-DELETE", comando);
        return false;
    }
    return ExecutarDireto(comando.Sql, comando.Params) > 0;
}

std::string TGenericDaoBase::GetKeyGenerateValueDados() {
    std::string chave;
    // Runs each GeneratedQry of the class in turn and returns the answer of the last, while
    // GetKeyGenerateValue uses the first alone. With a single attribute both read the same query.
    for (const auto& a : classe_.Attributes()) {
        auto* g = dynamic_cast<const GeneratedQry*>(a.get());
        if (!g) continue;
        std::unique_ptr<TClientDataSet> cds =
            CriaCdsSql(UtilsSQL::ConverteClasseToSQL(g->Name(), classe_.Name()));
        chave = cds->Active() && cds->FieldCount() > 0 ? cds->Fields(0).AsString() : std::string();
    }
    return chave;
}

int TGenericDaoBase::ExecutarDireto(const std::string& pQry, const db::Params& params) {
    return static_cast<int>(conexao.Execute(pQry, params));
}

bool TGenericDaoBase::IniciaTransacao() {
    // The result is true whenever the call comes back, here as in the two methods below, so a
    // failure can only show itself as an exception.
    UtilsDB::beginTransacao(conexao);
    return true;
}

bool TGenericDaoBase::ConfirmaTransacao() {
    UtilsDB::commit(conexao);
    return true;
}

bool TGenericDaoBase::CancelaTransacao() {
    UtilsDB::RollBack(conexao);
    return true;
}

// ---- reading ---------------------------------------------------------------------------------------------

std::unique_ptr<rtti::TObject> TGenericDaoBase::LerPor(const std::string& coluna, const Variant& pValue,
                                                       const char* sufixo) {
    std::string sql = "SELECT " + ListaColunas(classe_) + " FROM " + Mapeamento(classe_).tabela;
    db::Params params;
    // The column name becomes part of the SQL text, so it has to come from the mapping, as in the
    // callers here; the value always travels as a parameter, in its text form.
    if (!coluna.empty()) {
        sql += " WHERE " + coluna + " = $1";
        params.push_back(Variant(pValue.AsString()));
    }
    // The suffix follows the condition, giving for instance "SELECT a,b FROM t WHERE id = $1 FOR
    // UPDATE".
    return desmontaObj(classe_, conexao.Query(sql + sufixo, params));
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::Read(const Variant& pValue) {
    return LerPor(Mapeamento(classe_).chave, pValue, "");
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::ReadReference(const Variant& pValue) {
    std::string coluna = Mapeamento(classe_).referencia;
    if (coluna.empty()) coluna = Mapeamento(classe_).chave;
    return LerPor(coluna, pValue, "");
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::ReadBloqueado(const Variant& pValue) {
    const std::string chave = Mapeamento(classe_).chave;
    // Without a key the condition would be left out and FOR UPDATE would lock every row of the
    // table.
    if (chave.empty()) throw Exception("ReadBloqueado: a classe " + classe_.Name() + " nao tem chave");
    // A row lock lasts until its transaction ends. Outside one it would be gone as soon as the
    // SELECT finished, and the caller would believe it held the row.
    if (!conexao.InTransaction())
        throw Exception("ReadBloqueado: o bloqueio de um registro de " + classe_.Name() +
                        " pede uma transacao aberta");
    return LerPor(chave, pValue, " FOR UPDATE");
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::ReadObject(const std::string& pQry, bool pConverteClasse,
                                                           const db::Params& params) {
    return desmontaObj(classe_,
                       conexao.Query(pConverteClasse ? UtilsSQL::ConverteClasseToSQL(pQry) : pQry, params));
}

std::vector<std::unique_ptr<rtti::TObject>> TGenericDaoBase::readList(const std::string& pConsulta,
                                                                      const db::Params& params) {
    db::Result r = conexao.Query(UtilsSQL::ConverteClasseToSQL(pConsulta), params);
    std::vector<std::unique_ptr<rtti::TObject>> lista;
    lista.reserve(static_cast<size_t>(r.RecordCount()));
    const std::vector<TColunaLida> colunas = ColunasLidas(classe_, r);
    for (r.First(); !r.Eof(); r.Next()) {
        // The record enters the list before it is filled, so the list owns it if a setter fails;
        // the exception then discards the whole list and no partial result is returned.
        lista.push_back(CreateInstance(classe_));
        CopiarLinha(r, *lista.back(), true, colunas);
    }
    return lista;
}

void TGenericDaoBase::atualizaObj(const std::string& pSql, rtti::TObject& vObj, const db::Params& params) {
    VerificarClasse(vObj, classe_);
    db::Result r = executaSql(pSql, false, params);
    // Writes over a record already in use: members whose columns the query leaves out keep their
    // values. The columns come from the record's own class, so a derived one receives its
    // additional columns too. Failed conversions are not logged here.
    CopiarLinha(r, vObj, false, ColunasLidas(vObj.ClassType(), r));
}

db::Result TGenericDaoBase::executaSql(const std::string& pQry, bool pLog, const db::Params& params) {
    const std::string sql = UtilsSQL::ConverteClasseToSQL(pQry);
    // The parameters are not logged, only the translated text with its placeholders.
    if (pLog) EscreverLog(sql);
    return executaNativa(sql, params);
}

db::Result TGenericDaoBase::executaNativa(const std::string& pQry, const db::Params& params) {
    return conexao.Query(pQry, params);
}

Variant TGenericDaoBase::getConteudoCampo(const std::string& pQry, const db::Params& params) {
    db::Result r = executaSql(pQry, false, params);
    return r.FieldCount() ? r.Fields(0).AsVariant() : Variant();
}

bool TGenericDaoBase::ConsultarSqlFdQuery(db::Result& qry, const std::string& pQry,
                                          bool pbConsiderarNomeObjeto, bool pbSqlDireto,
                                          const db::Params& params) {
    // Failure arrives as an exception and leaves qry as it was; the result itself is never false.
    qry = ConsultarSqlFdQuery(pQry, pbConsiderarNomeObjeto, pbSqlDireto, params);
    return true;
}

db::Result TGenericDaoBase::ConsultarSqlFdQuery(const std::string& pQry, bool pbConsiderarNomeObjeto,
                                                bool pbSqlDireto, const db::Params& params) {
    const std::string sql =
        pbSqlDireto ? pQry
                    : UtilsSQL::ConverteClasseToSQL(pQry, pbConsiderarNomeObjeto ? classe_.Name() : "");
    return conexao.Query(sql, params);
}

// ---- datasets and JSON -----------------------------------------------------------------------------------

std::unique_ptr<TClientDataSet> TGenericDaoBase::CdsSql(const std::string& pQry, TClientDataSet* pCds,
                                                        const std::string&, const db::Params& params) {
    // A statement that returns no columns (an update without RETURNING) leaves the dataset closed.
    std::unique_ptr<TClientDataSet> novo;
    // A dataset is owned by the return value only when the caller passed none. With one passed in,
    // the result is null and the data is in the caller's dataset.
    if (!pCds) pCds = (novo = std::make_unique<TClientDataSet>()).get();
    db::Result r = conexao.Query(pQry, params);
    if (r.FieldCount() > 0) FillDataSet(*pCds, r);
    return novo;
}

std::unique_ptr<TClientDataSet> TGenericDaoBase::CriaCdsSql(const std::string& pQry,
                                                            const db::Params& params) {
    return CdsSql(pQry, nullptr, "sqlConsultar", params);
}

namespace {
std::string Traduzida(const std::string& pQry, bool traduzir, bool considerar, const rtti::TRttiClass& c) {
    // The class name only helps the translation, so considerar has no effect when traduzir is off.
    return traduzir ? UtilsSQL::ConverteClasseToSQL(pQry, considerar ? c.Name() : "") : pQry;
}
} // namespace

Variant TGenericDaoBase::ConsultarSql(TClientDataSet& cds, const std::string& pQry,
                                      bool pbConsiderarNomeObjeto, bool pbSqlDireto,
                                      const db::Params& params) {
    // The returned pointer is null here and can be dropped, since the rows went into cds.
    CdsSql(Traduzida(pQry, !pbSqlDireto, pbConsiderarNomeObjeto, classe_), &cds, "sqlConsultar", params);
    return Variant(cds.XMLData());
}

Variant TGenericDaoBase::ConsultarSql(const std::string& pQry, bool pbConsiderarNomeObjeto, bool pbSqlDireto,
                                      const db::Params& params) {
    return Variant(
        CriaCdsSql(Traduzida(pQry, !pbSqlDireto, pbConsiderarNomeObjeto, classe_), params)->XMLData());
}

Variant TGenericDaoBase::ConsultarSqlComExecute(const std::string& pQry, bool pbConsiderarNomeObjeto,
                                                const db::Params& params) {
    return Variant(
        CdsSql(Traduzida(pQry, true, pbConsiderarNomeObjeto, classe_), nullptr, "sqlExecutar", params)
            ->XMLData());
}

Variant TGenericDaoBase::ConsultarSqlJson(const std::string& pQry, bool pbConsiderarNomeObjeto,
                                          const db::Params& params) {
    std::unique_ptr<TClientDataSet> cds =
        CriaCdsSql(Traduzida(pQry, true, pbConsiderarNomeObjeto, classe_), params);
    // A statement without columns leaves the dataset closed and gives an empty text, not an empty
    // JSON packet.
    return Variant(cds->Active() ? UtilsXE::CdsToJson(*cds, "OBJ", false) : std::string());
}

Variant TGenericDaoBase::ReadCdsXml(const Variant& pValue) {
    std::string sql = "SELECT " + ListaColunas(classe_) + " FROM " + Mapeamento(classe_).tabela;
    db::Params params;
    if (const std::string chave = Mapeamento(classe_).chave; !chave.empty()) {
        sql += " WHERE " + chave + " = $1";
        params.push_back(Variant(pValue.AsString()));
    }
    return Variant(CriaCdsSql(sql, params)->XMLData());
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::ReadDados(const Variant& pValue,
                                                          const std::string& psNomeTabela,
                                                          const std::string& psNomeCampo) {
    std::string coluna = Mapeamento(classe_).chave;
    if (!psNomeCampo.empty()) {
        // The name may be a class member or a column. If the translation changes it, the result is
        // taken as it stands; if it comes back the same, it goes through the check below.
        coluna = text::Trim(UtilsSQL::BuscaCampoBD(psNomeCampo, false));
        // A name the translation did not take from the mapping is a mapped column or reaches the database
        // quoted.
        if (coluna == text::Trim(psNomeCampo)) {
            bool mapeada = false;
            for (const TColuna& c : Colunas(classe_))
                mapeada = mapeada || c.nome == text::LowerCase(coluna);
            // "DEC_CD_SANGRIA" in a class that maps dec_cd_sangria becomes the plain lower-case
            // column; a name unknown to the class is quoted with its letter case kept.
            coluna = mapeada ? text::LowerCase(coluna) : conexao.QuoteIdentifier(coluna);
        }
    }
    std::string sql = "SELECT " + ListaColunas(classe_) + " FROM " + TabelaInformada(psNomeTabela);
    db::Params params;
    if (!coluna.empty()) {
        sql += " WHERE " + coluna + " = $1";
        params.push_back(Variant(pValue.AsString()));
    }
    std::unique_ptr<TClientDataSet> cds =
        CriaCdsSql(UtilsSQL::ConverteClasseToSQL(sql, classe_.Name()), params);
    // The row comes through a dataset, so blobs arrive as Base64 text, which Read does not load at
    // all.
    return desmontaObjCds(classe_, *cds);
}

// ---- rows into records and helpers -----------------------------------------------------------------------

std::unique_ptr<rtti::TObject> TGenericDaoBase::CreateInstance(const rtti::TRttiClass& classe) {
    std::unique_ptr<rtti::TObject> o = classe.Create();
    // Callers dereference the result without a test, so a class that cannot be created must raise
    // an error here.
    if (!o) throw Exception("A classe " + classe.Name() + " nao pode ser criada");
    return o;
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::desmontaObj(const rtti::TRttiClass& classe,
                                                            const db::Result& pQry) {
    std::unique_ptr<rtti::TObject> o = CreateInstance(classe);
    CopiarLinha(pQry, *o, true, ColunasLidas(classe, pQry));
    return o;
}

std::unique_ptr<rtti::TObject> TGenericDaoBase::desmontaObjCds(const rtti::TRttiClass& classe,
                                                               const TClientDataSet& pQry) {
    std::unique_ptr<rtti::TObject> o = CreateInstance(classe);
    // A closed dataset gives a new record in its initial state, not a null pointer.
    if (!pQry.Active()) return o;
    for (const TColuna& c : Colunas(classe)) {
        // A column written as an aliased expression is read by its alias.
        std::string nome = c.nome;
        // For "coalesce(a,b) as total" the mark ") as " is found at 12, and the text from 17 on is
        // "total", the name the result column bears. The mark must be in lower case with single
        // spaces.
        if (auto p = nome.find(") as "); p != std::string::npos && p > 0)
            nome = text::Trim(nome.substr(p + 5));
        const TField* f = pQry.FindField(nome);
        if (!f) continue;
        Variant v;
        if (ValorDoCampo(*f, v, true))
            Gravar(
                c, *o, v, [&] { return text::Trim(f->AsString()); }, false);
    }
    return o;
}

std::string TGenericDaoBase::ListarFieldsTabela(bool pbSomenteCampos, bool pbSemAliasDosCampos) const {
    const std::string tabela = Mapeamento(classe_).tabela;
    std::string lista;
    for (const TColuna& c : Colunas(classe_))
        lista += tabela + "." + c.nome + (pbSemAliasDosCampos ? "" : " as " + c.prop->Name()) + ", ";
    // Each column added ", " after itself, so the last two characters go; a class without columns
    // has an empty list and nothing to cut.
    if (lista.size() >= 2) lista.resize(lista.size() - 2);
    lista = text::Trim(lista);
    if (!lista.empty() && lista.back() == ',') lista.pop_back();
    lista += " ";
    // For table t with column a on property A, the full form lists "t.a as A" and the one without
    // aliases "t.a", each followed by a space so that more text can be appended.
    return pbSomenteCampos ? lista : "SELECT " + lista + " FROM " + tabela;
}

std::string TGenericDaoBase::GetNameFieldAtributo(const std::string& psAtributo) const {
    // An unknown property and one without a column both give an empty text; a property with
    // several FieldName attributes gives only one of them.
    const rtti::TRttiProperty* p = classe_.FindProperty(psAtributo);
    const FieldName* f = p ? p->Attribute<FieldName>() : nullptr;
    return f ? f->Name() : std::string();
}

std::string TGenericDaoBase::StringJson() const {
    // Describes a newly created record, so it shows the shape and initial values of the class and
    // no stored data.
    return UtilsXE::ObjetoToJson(*CreateInstance(classe_), false);
}

std::string TGenericDaoBase::getCampoJsonString(const std::string& psJson, const std::string& psCampo,
                                                const std::string& psProperty) {
    return UtilsXE::getCampoJsonString(psJson, psCampo, psProperty);
}

// ---- transactions ----------------------------------------------------------------------------------------

TTransacao::TTransacao(db::Connection& conexao) : conexao_(conexao) {
    // If the start fails, the constructor throws and the destructor never runs, so no rollback is
    // sent for a transaction that was not opened.
    UtilsDB::beginTransacao(conexao_);
}

TTransacao::~TTransacao() {
    // Reached with aberta_ still true when the scope was left early, by an exception or a return.
    // The rollback's own error is swallowed, because an exception leaving a destructor ends the
    // program.
    if (!aberta_) return;
    try {
        UtilsDB::RollBack(conexao_);
    } catch (...) {
        // The transaction ends with the connection's own failure; nothing more to undo here.
    }
}

void TTransacao::Confirmar() {
    // Cleared before the commit, so a commit that throws reports its own error and the destructor
    // does not send a rollback after it.
    aberta_ = false;
    UtilsDB::commit(conexao_);
}

void TTransacao::Cancelar() {
    aberta_ = false;
    UtilsDB::RollBack(conexao_);
}

TPontoSalvamento::TPontoSalvamento(db::Connection& conexao) : conexao_(conexao) {
    conexao_.Savepoint();
}

TPontoSalvamento::~TPontoSalvamento() {
    if (!aberto_) return;
    try {
        // Undoes only what was done since the save point; the surrounding transaction stays open
        // and belongs to whoever started it.
        conexao_.RollbackToSavepoint();
    } catch (...) {
        // The transaction ends with the connection's own failure; its owner undoes it.
    }
}

void TPontoSalvamento::Confirmar() {
    aberto_ = false;
    // Releasing keeps the changes inside the transaction; they become permanent only with its
    // commit.
    conexao_.ReleaseSavepoint();
}

void TPontoSalvamento::Cancelar() {
    aberto_ = false;
    conexao_.RollbackToSavepoint();
}

TUnidadeTrabalho::TUnidadeTrabalho(db::Connection& conexao) {
    // Exactly one of the two guards is created, and the choice stands for the object's life.
    // Inside an open transaction a second begin is avoided and a save point gives the same power
    // to undo this piece of work alone.
    if (conexao.InTransaction())
        ponto_.emplace(conexao);
    else
        transacao_.emplace(conexao);
}

void TUnidadeTrabalho::Confirmar() {
    // When the unit joined an outer transaction, confirming just releases the save point: a later
    // rollback by the owner still undoes the work.
    if (transacao_)
        transacao_->Confirmar();
    else
        ponto_->Confirmar();
}

void IsoladoDaTransacao(db::Connection& conexao, const std::function<void()>& pTrabalho) {
    // Without a transaction there is nothing around the work to protect, so it runs directly, each
    // statement on its own unless the work opens a transaction itself.
    if (!conexao.InTransaction()) {
        pTrabalho();
        return;
    }
    // The server refuses further statements in a transaction after an error until it is rolled
    // back, at least to a save point. If the work throws, Confirmar is skipped, the destructor
    // rolls back to this point, and the exception goes on to the caller.
    TPontoSalvamento ponto(conexao);
    pTrabalho();
    ponto.Confirmar();
}

void IncluirComChaveReparada(db::Connection& conexao, const std::string& psTabela, const std::string& psChave,
                             const std::string& psSequencia, const std::function<void()>& pIncluir) {
    try {
        // pIncluir may be run twice, so it has to draw its key anew on each run and must not rely
        // on effects of the first.
        IsoladoDaTransacao(conexao, pIncluir);
        return;
    } catch (const std::exception& e) {
        // Kept because inside the inner handler a plain throw would raise the repair's error; the
        // caller is to receive the clash.
        const std::exception_ptr choque = std::current_exception();
        // The save point is rolled back by now: the transaction is usable again. Only this table's own key:
        // a trigger's insert into another table that clashes is not this key's.
        auto* servidor = dynamic_cast<const db::EKeyClash*>(&e);
        // Anything but a clash on this table's primary key goes on unchanged: another error,
        // another table, or another unique constraint, which a new key would not cure. The schema
        // is removed first, so "public.venda" matches the server's "venda".
        if (!servidor || !text::SameText(servidor->Table(), NomeSemEsquema(psTabela)) ||
            !db::ClashOnPrimaryKey(e, conexao))
            throw;
        std::string sequencia = psSequencia;
        bool movida = false;
        try {
            // A repair that fails leaves the transaction as it was: the clash is what the caller sees.
            IsoladoDaTransacao(conexao, [&] {
                if (sequencia.empty()) {
                    // The server answers null when the column owns no sequence. That is raised as
                    // an error inside the isolated work, so it ends like any other failed repair.
                    db::Result r =
                        conexao.Query("select pg_get_serial_sequence($1, $2)", {psTabela, psChave});
                    if (r.Fields(0).IsNull())
                        throw EDatabaseError("a coluna " + psChave + " nao tem sequencia propria");
                    sequencia = r.Fields(0).AsString();
                }
                // False means the sequence did not need moving, which the log below puts down to
                // another process; the insert is repeated in both cases.
                movida = SequenciaAposMaiorChave(conexao, sequencia, psTabela, psChave);
            });
        } catch (const std::exception& x) {
            EscreverLogErro("Sequencia " + (sequencia.empty() ? "da chave " + psChave : sequencia) +
                            " atras da tabela " + psTabela + " nao reparada: " + text::TrechoLog(x.what()));
            std::rethrow_exception(choque);
        }
        EscreverLog("Chave gerada ja existente na tabela " + psTabela + " (SQLSTATE 23505): sequencia " +
                    sequencia + (movida ? " posta apos a maior chave" : " ja reparada por outro processo") +
                    ", inclusao repetida com a proxima chave");
    }
    // Runs outside the try and without a save point of its own: there is one repetition only, and
    // an error here reaches the caller, whose open transaction then needs a rollback.
    pIncluir();
}
