/*
 * Reshapes and fills in-memory datasets, and builds message replies on top of them. Adding or
 * removing a field is a rebuild: the content is copied aside, the dataset is cleared, its
 * definitions are made again and the values are written back by field name. A TField pointer or
 * reference taken before such a call must therefore be fetched again after it. Row transfers match
 * fields by name too, and Clonar_Estrutura prepares a destination that lacks them. MensagemRetorno
 * writes the message field through the same rebuild, and RetornoOk reads it back. Nothing is kept
 * between calls, so the only state is in the datasets passed in.
 */
#include "foundation/ucUtilsDS.h"

#include "foundation/ucGlobal.h"
#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/json.h"
#include "platform/text.h"

#include <algorithm>

namespace {

// One name serves both reply forms: the key in the JSON text and the field in the dataset.
const char* const kServidorMensagem = "SERVIDOR_MENSAGEM";

// Text of spaces alone counts as blank, so callers treat it like an empty one.
bool IsBlank(const std::string& s) {
    return text::Trim(s).empty();
}

// One cell of the table through which a dataset is rebuilt with a new field.
struct Item_ClientDataSet {
    // Looked up by name in the rebuilt dataset, so a cell does not depend on its position.
    std::string sNome_Campo;
    Variant vConteudo; // empty when the value was null
    TFieldType ftTipo_Dado = TFieldType::ftUnknown;
    // The larger of the field's declared size and the length of this cell's text; for the new
    // field, of the size asked for and the value's length.
    int iTam_Campo = 0;
    std::unique_ptr<TClientDataSet> vConteudoDataSet; // ftDataSet: a copy of the nested rows
};

// The copy has its own cursor, so walking it leaves the source on its row.
std::unique_ptr<TClientDataSet> CopyOf(const TDataPacket& content) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetData(content);
    return ds;
}

// A field set from another: texts of ftString fields as text, anything else as its value.
void CopyValue(const TField& from, TField& to, bool textByOrigin) {
    bool asText = (textByOrigin ? from.DataType() : to.DataType()) == TFieldType::ftString;
    if (asText)
        to.SetAsString(from.AsString());
    else
        to.SetValue(from.Value());
}

} // namespace

void UtilsDS::Criar(std::unique_ptr<TClientDataSet>& ds) {
    if (!ds) ds = std::make_unique<TClientDataSet>();
}

// A failure while emptying is swallowed so that the close and the release still take place.
void UtilsDS::Destruir(std::unique_ptr<TClientDataSet>& ds) {
    if (!ds) return;
    if (ds->Active()) {
        try {
            ds->EmptyDataSet();
        } catch (const std::exception&) {
        }
        ds->Close();
    }
    ds.reset();
}

// A lone MENSAGEM field marks a reply that carries a message, not data, so it counts as no data
// even with a row in it. The definitions are searched, which also works while the dataset is
// closed.
bool UtilsDS::Possui_Dados(const TClientDataSet& ds) {
    if (ds.FieldCount() == 1 && ds.FieldDefs.IndexOf("MENSAGEM") >= 0) return false;
    return ds.Active() && !ds.IsEmpty();
}

void UtilsDS::Limpar(TClientDataSet* ds, bool bEstrutura, bool bPropriedadeData) {
    if (!ds) return;
    TControlsOff off(*ds);
    try {
        if (bEstrutura) {
            // The fields of this dataset exist only while it is open: dropping them closes it.
            if (ds->FieldCount() > 0) ds->ClearData();
            if (bPropriedadeData) ds->Close();
        }
        // Reached with rows mainly when bEstrutura is false: the fields stay and only the rows go.
        if (ds->Active() && !ds->IsEmpty()) ds->EmptyDataSet();
    } catch (const std::exception&) {
    }
}

void UtilsDS::Campo_Insere(TClientDataSet& ds, const std::string& psNm_Campo, const Variant& pvDs_Conteudo,
                           TFieldType pcTipoDado) {
    // Size 10 is a minimum, as a longer value widens the field. With no nested dataset to pass on,
    // ftDataSet raises through this overload.
    Campo_Insere(ds, psNm_Campo, pvDs_Conteudo, pcTipoDado, 10, nullptr);
}

// Works in three passes: each row is read into a line of cells with the new field as its last
// cell, a fresh dataset W is defined from the first line, and the lines are written into W, whose
// content then replaces D's. P is copied during the first pass, before D is cleared.
void UtilsDS::Campo_Insere(TClientDataSet& D, const std::string& N, const Variant& V, TFieldType T, int S,
                           const TClientDataSet* P) {
    using enum TFieldType;
    if (T == ftDataSet && !P) throw EArgumentException("No dataset given for the nested field '" + N + "'");
    const bool open = D.Active();
    // At least one line is made, so the new value has a row to live in: 3 rows give 3 lines, an
    // open dataset with 0 rows gives 1, and a closed one gives 1 that holds just the new field.
    const int lines = open ? std::max(D.RecordCount(), 1) : 1;
    std::vector<std::vector<Item_ClientDataSet>> table(static_cast<size_t>(lines));

    if (open) D.First();
    for (auto& line : table) {
        for (TField* f : D.FieldList()) {
            Item_ClientDataSet cell;
            cell.sNome_Campo = f->FieldName();
            cell.ftTipo_Dado = f->DataType();
            if (f->DataType() == ftDataSet) {
                cell.vConteudoDataSet = CopyOf(f->NestedDataSet().Data());
            } else {
                // A null leaves the variant empty, which the write pass skips, so it is null again
                // in the rebuilt row.
                if (!f->IsNull()) cell.vConteudo = f->Value();
                cell.iTam_Campo = std::max(f->Size(), text::Length(f->AsString()));
            }
            line.push_back(std::move(cell));
        }
        Item_ClientDataSet last;
        last.sNome_Campo = N;
        last.ftTipo_Dado = T;
        if (T == ftDataSet)
            last.vConteudoDataSet = CopyOf(P->Data());
        else
            last.vConteudo = V;
        // With size 10, a value of 12 characters gives 12 and one of 4 characters gives 10.
        last.iTam_Campo = std::max(S, text::Length(VarToStr(V)));
        line.push_back(std::move(last));
        if (open) D.Next();
    }

    // From here on the old content lives in the table alone, so this has to follow the read pass.
    Limpar(&D, true, false);

    TClientDataSet W;
    // The lines hold the same fields in the same order, so the first one supplies the definitions
    // for them all.
    for (const Item_ClientDataSet& cell : table.front()) {
        TFieldType type =
            cell.ftTipo_Dado == ftBCD || cell.ftTipo_Dado == ftFMTBcd ? ftFloat : cell.ftTipo_Dado;
        int size = 0;
        if (type == ftString || type == ftWideString) {
            std::string value = VarToStr(cell.vConteudo);
            // A blank value counts as width 1, so a text field is defined with at least one
            // character even when its recorded size is 0.
            size = std::max(cell.iTam_Campo, IsBlank(value) ? 1 : text::Length(value));
        } else if (type == ftVarBytes) {
            size = cell.iTam_Campo;
        }
        if (type != ftDataSet) {
            W.FieldDefs.Add(cell.sNome_Campo, type, size, false);
        } else if (cell.vConteudoDataSet) {
            // The nested columns have to be in ChildDefs before CreateDataSet, or the rows copied
            // later would find no field to go into.
            TFieldDef& nested = W.FieldDefs.Add(cell.sNome_Campo, ftDataSet, 0, false);
            for (TField* f : cell.vConteudoDataSet->FieldList()) {
                TFieldDef child;
                child.Name = f->FieldName();
                child.DataType = f->DataType();
                child.Size = f->Size();
                child.Precision = f->Precision();
                child.Required = f->Required();
                nested.ChildDefs.push_back(std::move(child));
            }
        }
    }
    W.CreateDataSet();

    for (auto& line : table) {
        W.Append();
        for (Item_ClientDataSet& cell : line) {
            TField* target = W.FindField(cell.sNome_Campo);
            if (!target) continue;
            if (cell.ftTipo_Dado == ftDataSet) {
                // A nested copy that is not open has no rows to bring over; the field stays empty
                // in this row.
                if (!cell.vConteudoDataSet || !cell.vConteudoDataSet->Active()) continue;
                TClientDataSet& source = *cell.vConteudoDataSet;
                TClientDataSet& nested = target->NestedDataSet();
                for (source.First(); !source.Eof(); source.Next()) {
                    nested.Append();
                    for (TField* f : source.FieldList())
                        if (TField* to = nested.FindField(f->FieldName())) CopyValue(*f, *to, true);
                    nested.Post();
                }
                continue;
            }
            std::string value = VarToStr(cell.vConteudo);
            // Skipping the assignment leaves the field null, which is how a text of spaces alone
            // turns into a null.
            if (IsBlank(value)) continue;
            // The type in W decides, not the one in the cell, since a BCD cell now goes into a
            // float field.
            if (target->DataType() == ftString)
                target->SetAsString(value);
            else
                target->SetValue(cell.vConteudo);
        }
        W.Post();
    }
    D.SetData(W.Data());
}

// Reads the definitions, so it also answers for a closed dataset; a null pointer gives false.
bool UtilsDS::Campo_Existe(const TClientDataSet* ds, const std::string& psNm_Campo) {
    return ds && ds->FieldDefs.IndexOf(psNm_Campo) >= 0;
}

// K keeps the old content while ds is closed and defined anew. A name that matches no field goes
// through the same rebuild, so the rows after the first are dropped then too.
void UtilsDS::Campo_Remover(TClientDataSet& ds, const std::string& psNm_Campo) {
    TClientDataSet K;
    K.SetData(ds.Data());
    ds.Close();
    ds.FieldDefs.Clear();
    std::vector<TFieldDef> defs = K.FieldDefs.Items();
    defs.erase(std::remove_if(defs.begin(), defs.end(),
                              [&](const TFieldDef& d) { return text::SameText(d.Name, psNm_Campo); }),
               defs.end());
    for (TFieldDef d : defs) {
        // The rebuilt field is a plain stored one, so that the value from K can be written into
        // it.
        d.Calculated = false;
        ds.FieldDefs.Add(d);
    }
    if (defs.empty()) return;
    ds.CreateDataSet();
    ds.Insert();
    // Nested datasets keep their definition but get no rows.
    for (const TFieldDef& d : defs)
        if (d.DataType != TFieldType::ftDataSet)
            ds.FieldByName(d.Name).SetValue(K.FieldByName(d.Name).Value());
    ds.Post();
}

// The list is parsed before the destination is touched. "VALOR,ftFloat;NOME,ftString,40" adds a
// float field and a text field of 40 characters after the existing ones.
void UtilsDS::Campo_AdicionaLista(const std::string& psLista_Campos, TClientDataSet& pcDestino) {
    if (IsBlank(psLista_Campos)) return;
    TClientDataSet K;
    K.SetData(pcDestino.Data());

    struct TCampos_Cds {
        std::string sNome_Campo;
        TFieldType Tipo_Campo;
        int iTamanho;
    };
    std::vector<TCampos_Cds> entries;
    for (const std::string& entry : text::Split(psLista_Campos, ';')) {
        // Allows a trailing or doubled semicolon.
        if (entry.empty()) continue;
        size_t comma = entry.find(',');
        std::string name = entry.substr(0, comma);
        // Without a comma the type text is empty, so the entry gets ftUnknown; a missing or
        // unreadable size becomes 0.
        std::string rest = comma == std::string::npos ? "" : entry.substr(comma + 1);
        size_t comma2 = rest.find(',');
        std::string typeName = rest.substr(0, comma2);
        int size = comma2 == std::string::npos ? 0 : StrToIntDef(rest.substr(comma2 + 1), 0);
        TFieldType type = Retorna_Tipo_Dados_Campo(typeName);
        entries.push_back({name, type, type == TFieldType::ftString ? size : 0});
    }

    Limpar(&pcDestino, true, false);
    pcDestino.Close();
    pcDestino.FieldDefs.Clear();
    for (TField* f : K.FieldList()) {
        TFieldDef d;
        d.Name = f->FieldName();
        d.DataType = f->DataType();
        d.Size = f->Size();
        d.Precision = f->Precision();
        pcDestino.FieldDefs.Add(d);
    }
    for (const TCampos_Cds& e : entries) {
        // "NOME,ftString" arrives here with size 0 and gets 10 characters; the other types are
        // defined with size 0.
        int size = e.Tipo_Campo == TFieldType::ftString ? (e.iTamanho == 0 ? 10 : e.iTamanho) : 0;
        pcDestino.FieldDefs.Add(e.sNome_Campo, e.Tipo_Campo, size, false);
    }
    pcDestino.CreateDataSet();
    // When the destination was closed there are no rows to restore, and it is left created and
    // empty.
    if (!K.Active()) return;
    for (K.First(); !K.Eof(); K.Next()) {
        pcDestino.Append();
        // The loop runs over the old fields, so the added ones stay null in each restored row.
        for (TField* f : K.FieldList())
            if (f->DataType() != TFieldType::ftDataSet)
                CopyValue(*f, pcDestino.FieldByName(f->FieldName()), true);
        pcDestino.Post();
    }
}

void UtilsDS::Formata_Campo_Monetario(TClientDataSet& ds, const std::string& psNome_Campo,
                                      int iNr_Casas_Decimais) {
    TField* f = ds.FindField(psNome_Campo);
    if (!f) return;
    static const char* const masks[] = {"#,###,##0.00",    "#,###,##0.0",    "#,###,##0.00",
                                        "#,###,##0.000",   "#,###,##0.0000", "#,###,##0.00000",
                                        "#,###,##0.000000"};
    // The number of decimals is the index, so 3 gives "#,###,##0.000". Zero or less takes the
    // first mask, which shows two decimals, and above 6 there is none, so the field keeps the
    // display mask it has.
    const char* mask = iNr_Casas_Decimais <= 0   ? masks[0]
                       : iNr_Casas_Decimais <= 6 ? masks[iNr_Casas_Decimais]
                                                 : nullptr;
    bool floating = f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftCurrency;
    if (!floating) {
        // A numeric field of another type gets its display mask for 1 to 6 decimals before the
        // exception leaves; its edit mask is not touched.
        if (mask && iNr_Casas_Decimais >= 1 && f->IsNumeric()) f->DisplayFormat = mask;
        throw EInvalidCast("Invalid class typecast");
    }
    if (mask) f->DisplayFormat = mask;
    f->EditFormat = f->DisplayFormat;
}

TFieldType UtilsDS::Retorna_Tipo_Dados_Campo(const std::string& psNome_Tipo) {
    using enum TFieldType;
    // Types outside this table, such as ftWideString, ftFMTBcd and ftDataSet, give ftUnknown
    // although the enumeration has them.
    static const std::pair<const char*, TFieldType> names[] = {
        {"FTSTRING", ftString},     {"FTSMALLINT", ftSmallint}, {"FTINTEGER", ftInteger},
        {"FTWORD", ftWord},         {"FTBOOLEAN", ftBoolean},   {"FTFLOAT", ftFloat},
        {"FTCURRENCY", ftCurrency}, {"FTBCD", ftBCD},           {"FTDATE", ftDate},
        {"FTTIME", ftTime},         {"FTDATETIME", ftDateTime}, {"FTBYTES", ftBytes},
        {"FTVARBYTES", ftVarBytes}, {"FTAUTOINC", ftAutoInc},   {"FTBLOB", ftBlob},
        {"FTMEMO", ftMemo},         {"FTGRAPHIC", ftGraphic},   {"FTVARIANT", ftVariant},
        {"FTARRAY", ftArray},
    };
    std::string upper = text::UpperCase(psNome_Tipo);
    for (const auto& [name, type] : names)
        if (upper == name) return type;
    return ftUnknown;
}

Variant UtilsDS::Conteudo_Campo(const TClientDataSet* ds, const std::string& psNm_Campo,
                                const Variant& vValorPadrao) {
    if (!ds || !ds->Active()) return vValorPadrao;
    TField* f = ds->FindField(psNm_Campo);
    if (!f || f->IsNull()) return vValorPadrao;
    return f->Value();
}

Variant UtilsDS::MensagemRetorno(const std::string& psMensagem) {
    json::Value obj = json::Value::Object();
    obj.Add(kServidorMensagem, json::Value::String(psMensagem));
    return Variant(obj.ToJson());
}

// Messages accumulate only where the field already exists: "A" followed by "B" gives "A", a
// carriage return and "B". Otherwise the dataset is cleared and rebuilt with the message alone,
// which also drops other content when pbAcumularMensagem is true.
Variant UtilsDS::MensagemRetorno(TClientDataSet& ds, const std::string& psMensagem, bool pbAcumularMensagem) {
    if (!pbAcumularMensagem) Limpar(&ds, true, false);
    if (Campo_Existe(&ds, kServidorMensagem)) {
        TField* f = &ds.FieldByName(kServidorMensagem);
        std::string joined = f->AsString() + "\r" + psMensagem;
        // Example: "Erro" is stored in a field of 10. Adding "Falha geral" makes 4 + 1 + 11 = 16
        // characters, so the field is widened to 16 first. A size of 0 is taken as no limit to
        // check.
        if (f->Size() > 0 && text::Length(joined) > f->Size() &&
            (f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftWideString)) {
            // A text field is as wide as its first message: widen it so that the messages after it are kept.
            TDataPacket content = ds.Data();
            content.Defs[static_cast<size_t>(f->Index())].Size = text::Length(joined);
            // Loading the changed content moves the cursor, so the row number is saved first and
            // the message still goes to the same row.
            int recNo = ds.RecNo();
            ds.SetData(content);
            ds.SetRecNo(recNo);
            // The earlier pointer belongs to the fields as they were before SetData.
            f = &ds.FieldByName(kServidorMensagem);
        }
        ds.Edit();
        f->SetAsString(joined);
        ds.Post();
    } else {
        if (pbAcumularMensagem) Limpar(&ds, true, false);
        Campo_Insere(ds, kServidorMensagem, Variant(psMensagem), TFieldType::ftString);
    }
    return Variant(ds.XMLData());
}

// A null pointer, a missing field, a closed dataset and a null or empty message all count as
// success. Only the current row is read.
bool UtilsDS::RetornoOk(const TClientDataSet* ds) {
    if (!Campo_Existe(ds, kServidorMensagem)) return true;
    std::string message = VarToStr(Conteudo_Campo(ds, kServidorMensagem, Variant("")));
    if (message.empty()) return true;
    TMensagens::MensagemAviso(message);
    return false;
}

void UtilsDS::JsonToDataset(TClientDataSet&, const std::string&) {}

void UtilsDS::getDadosXML(const Variant&, const std::string&) {}

void UtilsDS::TranfereDadosParaCDS(db::Result qry, TClientDataSet& cds) {
    cds.EmptyDataSet();
    TControlsOff off(cds);
    for (qry.First(); !qry.Eof(); qry.Next()) {
        try {
            cds.Append();
            for (int c = 0; c < qry.FieldCount(); ++c) {
                // A query column without a field of that name is ignored, and a field without a
                // column keeps what Append gave it.
                TField* f = cds.FindField(qry.Columns(c).Name);
                if (!f) continue;
                db::Field value = qry.Fields(c);
                if (f->DataType() == TFieldType::ftString)
                    f->SetAsString(text::Trim(value.AsString()));
                else
                    f->SetValue(value.AsVariant());
            }
            cds.Post();
        } catch (const std::exception&) {
            // The failing row is dropped whole, never posted half filled by the next append.
            cds.Cancel();
        }
    }
    cds.First();
}

// With pbIncluir and pbTodosRegistros both false, no edit is opened or posted here: the caller
// puts the destination in an editable state before the call and posts after it.
void UtilsDS::TranfereDadosCDS(TClientDataSet& origem, TClientDataSet& destino, bool pbTodosRegistros,
                               bool pbIncluir, bool pbClonarEstrutura) {
    // Without an insert for each one, all the rows would be written over the same destination row.
    if (pbTodosRegistros) pbIncluir = true;
    if (pbClonarEstrutura) {
        destino.ClearData();
        Clonar_Estrutura(origem, destino);
    }
    auto copyRow = [&] {
        if (pbIncluir) destino.Insert();
        for (TField* f : origem.FieldList())
            if (TField* to = destino.FindField(f->FieldName())) to->SetValue(f->Value());
        if (pbIncluir) destino.Post();
    };
    if (!pbTodosRegistros) {
        copyRow();
        return;
    }
    // There is no First here: rows before the origin's current one are not copied, and the origin
    // is left at its end.
    while (!origem.Eof()) {
        copyRow();
        origem.Next();
    }
}

// Unlike TranfereDadosCDS, the full copy starts at the origin's first row, and the destination row
// is posted in each mode. With bTodosRegistros, pbEditarRegistroAtual has no effect.
void UtilsDS::TransferirDadosEnteCDS(TClientDataSet& origem, TClientDataSet& destino, bool bLimparEClonar,
                                     bool bTodosRegistros, bool pbEditarRegistroAtual) {
    if (bLimparEClonar) {
        Limpar(&destino, true, true);
        Clonar_Estrutura(origem, destino);
    }
    // Ends in a Post, so each path must call Append or Edit before it.
    auto copyRow = [&] {
        for (TField* f : origem.FieldList()) {
            TField* to = destino.FindField(f->FieldName());
            if (!to) continue;
            try {
                CopyValue(*f, *to, true);
            } catch (const std::exception&) {
                // One field that does not take the value does not stop the row.
            }
        }
        destino.Post();
    };
    if (bTodosRegistros) {
        for (origem.First(); !origem.Eof(); origem.Next()) {
            destino.Append();
            copyRow();
        }
        return;
    }
    if (pbEditarRegistroAtual)
        destino.Edit();
    else
        destino.Append();
    copyRow();
}

// Reads the live fields, so the origin has to be open. Definitions are added to those the
// destination already has, which is why callers clear it or pass a new one. Required is not
// carried over.
void UtilsDS::Clonar_Estrutura(const TClientDataSet& origem, TClientDataSet& destino) {
    for (TField* f : origem.FieldList()) {
        TFieldDef d;
        d.Name = f->FieldName();
        d.DataType = f->DataType();
        d.Size = f->Size();
        d.Precision = f->Precision();
        if (f->DataType() == TFieldType::ftDataSet) d.ChildDefs = f->NestedDataSet().FieldDefs.Items();
        destino.FieldDefs.Add(d);
    }
    destino.CreateDataSet();
}

std::unique_ptr<TClientDataSet> UtilsDS::Clone(const TClientDataSet& pCds, bool Dados) {
    auto copy = std::make_unique<TClientDataSet>();
    Clonar_Estrutura(pCds, *copy);
    if (Dados) copy->SetXMLData(pCds.XMLData());
    return copy;
}

// The rows are summed on a copy loaded from the XML, so the caller's cursor does not move.
double UtilsDS::SomaConteudoCampo(const TClientDataSet& pCds, const std::string& psCampo) {
    TClientDataSet K;
    K.SetXMLData(pCds.XMLData());
    TField& f = K.FieldByName(psCampo);
    double sum = 0;
    for (K.First(); !K.Eof(); K.Next())
        sum += f.AsFloat();
    return sum;
}

void UtilsDS::AlteraConteudoCampo(TClientDataSet& pCds, const std::string& psCampo, const Variant& pValor) {
    TControlsOff off(pCds);
    // Reloads the dataset when the function ends, by return or by exception. Declared after the
    // controls guard, it is destroyed first, so the reload happens while that guard is still in
    // place. Its own errors are caught because an exception leaving a destructor would end the
    // program.
    struct Reload {
        TClientDataSet& ds;
        ~Reload() {
            try {
                if (ds.Active()) ds.SetData(ds.Data());
            } catch (const std::exception&) {
            }
        }
    } reload{pCds};
    TField& f = pCds.FieldByName(psCampo);
    while (!pCds.Eof()) {
        // Both sides are compared as numbers. A null reads as 0, so with pValor 0 a null field is
        // left null.
        if (f.AsFloat() != pValor.AsDouble()) {
            pCds.Edit();
            f.SetAsFloat(pValor.AsDouble());
            pCds.Post();
        }
        pCds.Next();
    }
}
