#pragma once
// The station's company (business unit): the one row of table EMPRESA. Read with the generic read, which
// has no condition for this class (it has no key).
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TEmpresa : public TGenericEntity {
    TAVERNEL_CLASS(TEmpresa, TGenericEntity)
    int32_t unn_cd_unidade_negocio = 0;
    std::string unn_ds_cnpj;
    std::string unn_ds_inscricao_estadual;
    std::string unn_ds_inscricao_municipal;
    std::string unn_ds_razao_social;
    std::string unn_ds_fantasia;
    std::string unn_fl_usa_conexao_web;
    std::string unn_ds_versao_pdv;
    std::string unn_ds_logradouro;
    std::string unn_ds_bairro;
    std::string cid_ds_cidade;
    std::string unn_ds_uf;
    std::string unn_ds_cep;
    std::string unn_ds_proprietario;
    int32_t cid_cd_cidade = 0;
    std::string unn_cd_numero;
    std::string unn_ds_nfe_certificado;
    std::string unn_ds_nfe_pin;
    std::string unn_ds_versao_ibpt;
    std::string unn_ds_telefone;
    std::string rep_ds_nome;
    std::string rep_ds_telefone;
    int32_t red_cd_servidor_perfil = 0; // setter: ReceberAtualizacaoImediata
    int32_t plano_conta_despesa_uso_consumo = 0;
    std::string unn_ds_mfe_estabelecimento;
    int32_t unn_cd_prefixo_vale = 0;
    int32_t unn_cd_csrt = 0;
    std::string unn_ds_hash_csrt;
    std::string unn_fl_placa_sem_mascara;
    std::string unn_fl_imposto; // "S": Simples Nacional
    std::string rep_ds_contato_suporte;
    std::string unn_fl_data_base_bom_para;
    int32_t unn_cd_tabela_preco_cortesia = 0;
    std::string tlo_ds_usuario;
    std::string tlo_ds_senha;
    std::string tlo_fl_preco_ticketlog;
    std::string unn_ds_tef_cnpj;
    std::string unn_ds_pagpix_cnpj;
    int32_t scn_cd_id_empresa = 0;
    int32_t scn_cd_id_filial = 0;
    std::string scn_js_promocoes;
    std::string act_fl_ativo; // setter: AcordoTefAtivo
    std::string sel_ds_ibm;
    bool unn_bl_desc_icms_base_piscofins = false;
    std::string rep_ds_link_suporte;
    std::string ipp_js_component;
    std::string unn_ds_token_club_petro;
    std::string unn_ds_client_id_club_petro;
    std::string unn_ds_client_secret_club_petro;
    std::string unn_ds_premmia;
    bool pfi_bl_cod_externo_nfce_sat = false;
    bool pfi_bl_cod_externo_nfe = false;
    TDateTime scn_ts_ultimo_envio;
    TDateTime scn_tm_hora_envio;
    std::string unn_ds_abrahao_token;
    bool unn_bl_primeiro_vencimento = false;
    int32_t unn_cd_prazo_dinheiro_premmia = 0;
    std::string unn_fl_ativo;
    std::string gfu_ds_idaplicativo;
    std::string gfu_ds_identificador;
    bool unn_bl_juros_cheque_ao_mes = false;
    double unn_vl_pr_juros_cheque = 0;
    std::string unn_ds_cibus_token;
    std::string unn_tx_certificado;
    bool unn_bl_integra_por_pdv = false;
    bool unn_bl_enviar_venda_premmia = false;
    bool unn_bl_enviar_abastecimento_club_petro = false;
    TDateTime unn_ts_bloqueio_consumo_indevido;
    std::string mpr_ds_url;
    std::string mpr_ds_company_id;
    std::string cha_ds_email;
    std::string cha_ds_senha;
    std::string brc_ds_zbrm;
    std::string unn_tx_certificado_instalado;
    bool AcordoTefAtivo = false;             // act_fl_ativo is not "N"
    bool ReceberAtualizacaoImediata = false; // red_cd_servidor_perfil is 3
    std::string NomeRede;

    void Set_red_cd_servidor_perfil(int32_t v);
    void Set_act_fl_ativo(std::string v);

    // The company pays taxes under the simple regime (unn_fl_imposto exactly "S").
    bool SimplesNacional() const;
    std::string unn_ds_cnpj_sem_mascara() const;
    // Checks the point-of-sale version recorded in the row against a control version, compared as whole
    // digit strings; a lower or empty stored version takes the control version (in memory only).
    // False when the stored version is higher. Always true with "DEBUG" as the first parameter.
    bool VerificaVersao(const std::string& pVersao_Controle);
};

void RegistrarEmpresa();
