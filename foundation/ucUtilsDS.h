#pragma once
// UtilsDS: helpers over in-memory datasets: creating and freeing them, emptying, adding and removing fields
// while keeping the rows, type names, safe field reads, the message replies under SERVIDOR_MENSAGEM, row
// copies between datasets and from a query, structure clones, sums and bulk updates of a numeric field.
// Class-level operations only; the class keeps no state. Field names are matched without case of A-Z.
#include "platform/dataset.h"
#include "platform/variant.h"

#include <memory>
#include <string>

namespace db {
class Result;
}

class UtilsDS {
public:
    UtilsDS() = delete;

    // A new empty dataset into the variable when it holds none.
    static void Criar(std::unique_ptr<TClientDataSet>& pcTp_ClientDataSet);
    // Empties and closes the dataset, frees it and clears the variable; nothing when it holds none.
    static void Destruir(std::unique_ptr<TClientDataSet>& pcTp_ClientDataSet);
    // False when the only field is MENSAGEM or there is no current row.
    static bool Possui_Dados(const TClientDataSet& pcTp_ClientDataSet);
    // Removes the rows; with bEstrutura also the fields and their definitions (with bPropriedadeData the
    // content is dropped as a whole too). Never raises.
    static void Limpar(TClientDataSet* pcTp_ClientDataSet, bool bEstrutura, bool bPropriedadeData);

    // Rebuilds the dataset with one more field holding the value in every row (a dataset without rows gets
    // one). Existing fields and values stay, except that BCD fields become floats and blank texts nulls;
    // a text longer than the size asked for widens the field. For ftDataSet the new field holds a copy of
    // paDataSet's rows in every row. A name already defined raises the duplicate-name error.
    static void Campo_Insere(TClientDataSet& pcTp_ClientDataSet, const std::string& psNm_Campo,
                             const Variant& pvDs_Conteudo, TFieldType pcTipoDado);
    static void Campo_Insere(TClientDataSet& pcTp_ClientDataSet, const std::string& psNm_Campo,
                             const Variant& pvDs_Conteudo, TFieldType pcTipoDado, int piTam_Campo,
                             const TClientDataSet* paDataSet);
    static bool Campo_Existe(const TClientDataSet* pcTp_ClientDataSet, const std::string& psNm_Campo);
    // Rebuilds the dataset without the field; it then holds one row, the values of its former first row.
    // Removing the only field leaves it closed without definitions.
    static void Campo_Remover(TClientDataSet& pcTp_ClientDataSet, const std::string& psNm_Campo);
    // Adds the fields of a list "NAME,ftType[,size];..." keeping fields and rows; nothing for a blank list.
    static void Campo_AdicionaLista(const std::string& psLista_Campos, TClientDataSet& pcDestino);
    // Money display mask for 0 to 6 decimals ("#,###,##0.00" ...), copied into the edit mask. Nothing when
    // there is no such field; EInvalidCast for a field that is not a float or currency field.
    static void Formata_Campo_Monetario(TClientDataSet& pcNome_Cds, const std::string& psNome_Campo,
                                        int iNr_Casas_Decimais);
    // "ftString", "FTINTEGER", ... (without case, untrimmed); ftUnknown for any other text.
    static TFieldType Retorna_Tipo_Dados_Campo(const std::string& psNome_Tipo);
    // The value of the current row, or the default when the dataset is absent or closed, lacks the field
    // or the value is null.
    static Variant Conteudo_Campo(const TClientDataSet* pcCds_Dados, const std::string& psNm_Campo,
                                  const Variant& vValorPadrao);

    // {"SERVIDOR_MENSAGEM":"<message>"} as text.
    static Variant MensagemRetorno(const std::string& psMensagem);
    // The message into the dataset's SERVIDOR_MENSAGEM field (accumulated after a carriage return, or alone
    // in a dataset rebuilt for it); gives the dataset's XML.
    static Variant MensagemRetorno(TClientDataSet& pcTp_ClientDataSet, const std::string& psMensagem,
                                   bool pbAcumularMensagem);
    // False, after showing the message in the information box, when SERVIDOR_MENSAGEM holds text.
    static bool RetornoOk(const TClientDataSet* pcTp_ClientDataSet);

    // These two do nothing (the conversions live in UtilsXE).
    static void JsonToDataset(TClientDataSet& aDataset, const std::string& aJSON);
    static void getDadosXML(const Variant& psParametro, const std::string& psObjeto);

    // Replaces the dataset's rows by the query's, texts trimmed; a row that fails is dropped. Takes the query.
    static void TranfereDadosParaCDS(db::Result qry, TClientDataSet& cds);
    // The origin's current row, or its rows from the current one on, into the destination by field name.
    static void TranfereDadosCDS(TClientDataSet& pCdsOrigem, TClientDataSet& pCdsDestino,
                                 bool pbTodosRegistros, bool pbIncluir, bool pbClonarEstrutura);
    static void TransferirDadosEnteCDS(TClientDataSet& pcOrigem, TClientDataSet& pcDestino,
                                       bool bLimparEClonar, bool bTodosRegistros, bool pbEditarRegistroAtual);
    // The origin's fields as definitions of the (closed) destination, which is then created.
    static void Clonar_Estrutura(const TClientDataSet& pcOrigem, TClientDataSet& pcDestino);
    static std::unique_ptr<TClientDataSet> Clone(const TClientDataSet& pCds, bool Dados);
    // Sum of the field over all rows, null as 0; the dataset itself is not moved.
    static double SomaConteudoCampo(const TClientDataSet& pCds, const std::string& psCampo);
    // From the current row on, the field set to pValor where it differs; the cursor ends on the first row.
    static void AlteraConteudoCampo(TClientDataSet& pCds, const std::string& psCampo, const Variant& pValor);
};
