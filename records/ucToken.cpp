/*
 * Lists the login's properties for access by name and traces reads of the one code kept outside
 * that list.
 */
#include "records/ucToken.h"

#include "foundation/ucGlobal.h"
#include "persistence/ucEntityDecl.h"
#include "platform/format.h"

// Each call writes three log lines, so a caller that needs the value repeatedly should keep it in
// a local variable.
int32_t TToken::TOK_CD_IDQ_CAIXA() const {
    EscreverLog("GetTOK_CD_IDQ_CAIXA_173");
    EscreverLog("Result:" + IntToStr(FTOK_CD_IDQ_CAIXA));
    EscreverLog("GetTOK_CD_IDQ_CAIXA_181");
    return FTOK_CD_IDQ_CAIXA;
}

TAVERNEL_CLASS_INFO(TToken, "ucToken") {
    // The empty braces leave out table and key. TOK_CD_IDQ_CAIXA is not listed, so loading by
    // property name leaves it untouched and only its setter fills it.
    return {{},
            {
                PROP(OperadorCodigo),
                PROP(OperadorNome),
                PROP(OperadorCpf),
                PROP(PDV_Logado),
                PROP(PDV),
                PROP(Data),
                PROP(Turno),
                PROP(TOK_CD_CAIXA),
                PROP(TOK_CD_CAIXA_FUNCIONARIO),
                PROP(TOK_CD_FUNCIONARIO),
                PROP(TOK_CD_PDV),
                PROP(TOK_CD_PDV_Logado),
                PROP(TOK_CD_COMPONENTE_IPP),
                PROP(TOK_CD_EQUIPAMENTO_SAT),
                PROP(PDVNome),
                PROP(OperadorAutorizador),
                PROP(isPdvEspelho),
            }};
}

void RegistrarToken() {
    rtti::RegisterClass(TToken::ClassInfo());
}
