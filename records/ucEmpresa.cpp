/*
 * Ties the company row to its object: the table of properties at the end pairs the fields of
 * TEmpresa with columns of EMPRESA, and the short methods before it answer questions from the
 * loaded fields. Two columns go through setters that keep a second flag in step with the stored
 * value, so code that assigns those fields directly leaves the flag behind. Apart from the
 * setters, only the version check changes the object. The class info has to be registered before
 * code that looks classes up in the rtti registry can find this one.
 */
#include "records/ucEmpresa.h"

#include "foundation/ucGlobal.h"
#include "persistence/ucEntityDecl.h"
#include "platform/format.h"
#include "platform/paths.h"

// Code and flag change together: 3 turns the flag on, and another value, 0 included, turns it off
// again, so a second load cannot leave an old true behind.
void TEmpresa::Set_red_cd_servidor_perfil(int32_t v) {
    red_cd_servidor_perfil = v;
    ReceberAtualizacaoImediata = v == 3;
}

// The flag is worked out before the move, because the contents of v can no longer be relied on
// once its text has gone into act_fl_ativo.
void TEmpresa::Set_act_fl_ativo(std::string v) {
    // Just the single capital letter N gives false; "S", "n" and an empty string each give true.
    // An object on which this setter has not run still holds the initial false, so it differs from
    // one that was given an empty string.
    AcordoTefAtivo = v.size() != 1 || v[0] != 'N';
    act_fl_ativo = std::move(v);
}

// An empty or lower-case flag answers false, so an object that was not loaded counts as outside
// the regime.
bool TEmpresa::SimplesNacional() const {
    return unn_fl_imposto == "S";
}

// Works on a copy: unn_ds_cnpj keeps the form it was stored in, and a later change to it shows in
// the next call.
std::string TEmpresa::unn_ds_cnpj_sem_mascara() const {
    return RemoverMascara(unn_ds_cnpj);
}

// The answer may change the object: after a lower or empty version has taken the control version,
// a second call with the same control finds the two equal and answers true again.
bool TEmpresa::VerificaVersao(const std::string& pVersao_Controle) {
    // This exit comes before the stored version is looked at, so it stays as it was, even when
    // empty. The count is tested first so that parameter 1 is asked for only when it exists; the
    // match is exact, capitals included.
    if (paths::ParamCount() >= 1 && paths::ParamStr(1) == "DEBUG") return true;
    // Settled before the conversion below, which needs digits to read.
    if (unn_ds_versao_pdv.empty()) {
        unn_ds_versao_pdv = pVersao_Controle;
        return true;
    }
    // Whole digit strings: 25.06.1.10 reads 2506110, above 25.06.2.1 (250621).
    const int64_t gravada = StrToInt64(RemoverMascara(unn_ds_versao_pdv));
    // Both sides lose their punctuation in the same way, so the dots have no part in the
    // comparison.
    const int64_t controle = StrToInt64(RemoverMascara(pVersao_Controle));
    if (gravada < controle) {
        unn_ds_versao_pdv = pVersao_Controle;
        return true;
    }
    return gravada == controle;
}

// Member and column names often differ (unn_fl_imposto is SUPERSIMPLES), so a column renamed in
// the database is followed here without touching the code that uses the member. Sigiloso() marks
// the PIN, the passwords, the tokens and the client secret; a new column of that kind needs the
// same mark. The two PROP_SET entries name the setters above, and turning one into a plain PROP
// would leave its derived flag unset.
TAVERNEL_CLASS_INFO(TEmpresa, "ucEmpresa") {
    // The first list describes the class and names a table but no key; the second describes its
    // properties.
    return {
        {TableName("EMPRESA")},
        {
            PROP(unn_cd_unidade_negocio, FieldName("IDQ")),
            PROP(unn_ds_cnpj, FieldName("CNPJ")),
            PROP(unn_ds_inscricao_estadual, FieldName("INSCRICAO_ESTADUAL")),
            PROP(unn_ds_inscricao_municipal, FieldName("INSCRICAO_MUNICIPAL")),
            PROP(unn_ds_razao_social, FieldName("RAZAO_SOCIAL")),
            PROP(unn_ds_fantasia, FieldName("NOME")),
            PROP(unn_fl_usa_conexao_web, FieldName("USA_CONEXAO_MORAVEN_WEB")),
            PROP(unn_ds_versao_pdv, FieldName("VERSAO_MORAVENPDV")),
            PROP(unn_ds_logradouro, FieldName("ENDERECO")),
            PROP(unn_ds_bairro, FieldName("BAIRRO")),
            PROP(cid_ds_cidade, FieldName("CIDADE")),
            PROP(unn_ds_uf, FieldName("ESTADO")),
            PROP(unn_ds_cep, FieldName("CEP")),
            PROP(unn_ds_proprietario, FieldName("PROPRIETARIO")),
            PROP(cid_cd_cidade, FieldName("COD_CIDADE")),
            PROP(unn_cd_numero, FieldName("NUMERO")),
            PROP(unn_ds_nfe_certificado, FieldName("UNN_DS_NFE_CERTIFICADO")),
            PROP(unn_ds_nfe_pin, Sigiloso(), FieldName("UNN_DS_NFE_PIN")),
            PROP(unn_ds_versao_ibpt, FieldName("UNN_DS_VERSAO_IBPT")),
            PROP(unn_ds_telefone, FieldName("FONE")),
            PROP(rep_ds_nome, FieldName("rep_ds_nome")),
            PROP(rep_ds_telefone, FieldName("rep_ds_telefone")),
            PROP_SET(red_cd_servidor_perfil, Set_red_cd_servidor_perfil, FieldName("red_cd_servidor_perfil")),
            PROP(plano_conta_despesa_uso_consumo, FieldName("PLANO_CONTA_DESPESA_USO_CONSUMO")),
            PROP(unn_ds_mfe_estabelecimento, FieldName("unn_ds_mfe_estabelecimento")),
            PROP(unn_cd_prefixo_vale, FieldName("unn_cd_prefixo_vale")),
            PROP(unn_cd_csrt, FieldName("unn_cd_csrt")),
            PROP(unn_ds_hash_csrt, FieldName("unn_ds_hash_csrt")),
            PROP(unn_fl_placa_sem_mascara, FieldName("UNN_FL_PLACA_SEM_MASCARA")),
            PROP(unn_fl_imposto, FieldName("SUPERSIMPLES")),
            PROP(rep_ds_contato_suporte, FieldName("REP_DS_CONTATO_SUPORTE")),
            PROP(unn_fl_data_base_bom_para, FieldName("unn_fl_data_base_bom_para")),
            PROP(unn_cd_tabela_preco_cortesia, FieldName("unn_cd_tabela_preco_cortesia")),
            PROP(tlo_ds_usuario, FieldName("tlo_ds_usuario")),
            PROP(tlo_ds_senha, Sigiloso(), FieldName("tlo_ds_senha")),
            PROP(tlo_fl_preco_ticketlog, FieldName("tlo_fl_preco_ticketlog")),
            PROP(unn_ds_tef_cnpj, FieldName("unn_ds_tef_cnpj")),
            PROP(unn_ds_pagpix_cnpj, FieldName("unn_ds_pagpix_cnpj")),
            PROP(scn_cd_id_empresa, FieldName("scn_cd_id_empresa")),
            PROP(scn_cd_id_filial, FieldName("scn_cd_id_filial")),
            PROP(scn_js_promocoes, FieldName("scn_js_promocoes")),
            PROP_SET(act_fl_ativo, Set_act_fl_ativo, FieldName("act_fl_ativo")),
            PROP(sel_ds_ibm, FieldName("sel_ds_ibm")),
            PROP(unn_bl_desc_icms_base_piscofins, FieldName("UNN_BL_DESC_ICMS_BASE_PISCOFINS")),
            PROP(rep_ds_link_suporte, FieldName("rep_ds_link_suporte")),
            PROP(ipp_js_component, FieldName("ipp_js_component")),
            PROP(unn_ds_token_club_petro, Sigiloso(), FieldName("unn_ds_token_club_petro")),
            PROP(unn_ds_client_id_club_petro, FieldName("unn_ds_client_id_club_petro")),
            PROP(unn_ds_client_secret_club_petro, Sigiloso(), FieldName("unn_ds_client_secret_club_petro")),
            PROP(unn_ds_premmia, FieldName("unn_ds_premmia")),
            PROP(pfi_bl_cod_externo_nfce_sat, FieldName("unn_bl_cod_externo_nfce_sat")),
            PROP(pfi_bl_cod_externo_nfe, FieldName("unn_bl_cod_externo_nfe")),
            PROP(scn_ts_ultimo_envio, FieldName("scn_ts_ultimo_envio")),
            PROP(scn_tm_hora_envio, FieldName("scn_tm_hora_envio")),
            PROP(unn_ds_abrahao_token, Sigiloso(), FieldName("unn_ds_abrahao_token")),
            PROP(unn_bl_primeiro_vencimento, FieldName("unn_bl_primeiro_vencimento")),
            PROP(unn_cd_prazo_dinheiro_premmia, FieldName("unn_cd_prazo_dinheiro_premmia")),
            PROP(unn_fl_ativo, FieldName("unn_fl_ativo")),
            PROP(gfu_ds_idaplicativo, FieldName("gfu_ds_idaplicativo")),
            PROP(gfu_ds_identificador, FieldName("gfu_ds_identificador")),
            PROP(unn_bl_juros_cheque_ao_mes),
            PROP(unn_vl_pr_juros_cheque),
            PROP(unn_ds_cibus_token, Sigiloso(), FieldName("unn_ds_cibus_token")),
            PROP(unn_tx_certificado, FieldName("unn_tx_certificado")),
            PROP(unn_bl_integra_por_pdv, FieldName("unn_bl_integra_por_pdv")),
            PROP(unn_bl_enviar_venda_premmia, FieldName("unn_bl_enviar_venda_premmia")),
            PROP(unn_bl_enviar_abastecimento_club_petro, FieldName("unn_bl_enviar_abastecimento_club_petro")),
            PROP(unn_ts_bloqueio_consumo_indevido, FieldName("unn_ts_bloqueio_consumo_indevido")),
            PROP(mpr_ds_url, FieldName("mpr_ds_url")),
            PROP(mpr_ds_company_id, FieldName("mpr_ds_company_id")),
            PROP(cha_ds_email, FieldName("cha_ds_email")),
            PROP(cha_ds_senha, Sigiloso(), FieldName("cha_ds_senha")),
            PROP(brc_ds_zbrm, FieldName("brc_ds_zbrm")),
            PROP(unn_tx_certificado_instalado, FieldName("unn_tx_certificado_instalado")),
            PROP(AcordoTefAtivo),
            PROP(ReceberAtualizacaoImediata),
            PROP(NomeRede),
        }};
}

void RegistrarEmpresa() {
    rtti::RegisterClass(TEmpresa::ClassInfo());
}
