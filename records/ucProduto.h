#pragma once
// A product of the station's catalogue (table PRODUTOS): fuels, shop goods, services, kits and their
// inputs, with prices, stock quantity, tax classification and the codes partners use for it. Keyed by IDQ,
// referenced by CODPRO. Some setters normalise what they are given (see ucProduto.cpp); a row loads
// through them in declaration order, so the derived flags follow the type and the discount rate.
// Tests: tests/records/ucProdutoDao_test.cpp and ucVendaProduto_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TProduto : public TGenericEntity {
    TAVERNEL_CLASS(TProduto, TGenericEntity)
    int32_t pro_cd_produto = 0;
    std::string pro_ds_referencia;
    std::string pro_ds_produto;
    std::string pro_ds_resumido;
    std::string pro_ds_grupo;
    std::string pro_ds_unidade_medida_venda;
    std::string pti_ds_cst_saida;
    double pun_vl_quantidade = 0;
    double pti_vl_pr_icms_saida = 0;
    double ptp_vl_pr_cofins_saida = 0;
    double ptp_vl_pr_pis_saida = 0;
    double pun_vl_preco_venda = 0;
    double pun_vl_preco_custo = 0;
    std::string pro_ds_cod_lmc;
    double pun_vl_preco_compra = 0;
    std::string pro_ds_unidade_medida_compra;
    std::string pun_fl_vende_estoque_negativo;
    std::string pro_fl_estoque;
    std::string pro_ds_ncm;
    std::string pun_fl_ativo;
    std::string pro_fl_participa_premiacao;
    std::string ptp_ds_cst_pis_saida;
    std::string ptp_ds_cst_cofins_saida;
    std::string ptp_ds_cst_pis_entrada;
    std::string ptp_ds_cst_cofins_entrada;
    std::string pro_ds_codigo_receita;
    std::string pro_fl_balanca;
    std::string pro_fl_vende_fracionado;
    std::string pro_ds_md5;
    std::string pro_fl_possui_lmc;
    std::string
        pro_fl_tipo; // "COMBUSTIVEL", "PRODUTO", "INSUMO", "COMPOSTO", "USO CONSUMO", "KIT", "SERVICO"
    std::string pro_fl_desconto;
    double pds_vl_pr_desconto = 0;
    std::string prl_fl_tipo;
    std::string ccu_ds_referencia;
    double prc_vl_comissao = 0;
    std::string pro_ds_cest;
    std::string pro_ds_anp;
    int32_t pro_cd_imagem_touch = 0;
    int32_t pro_cd_posicao_touch = 0;
    std::string pti_ds_csosn;
    double pro_vl_fator_premiacao = 0;
    double pro_vl_quant_min_premiacao = 0;
    std::string pro_fl_gera_pedido;
    int32_t pro_cd_produto_sub_grupo = 0;
    double pro_vl_preco_minimo = 0;
    std::string pro_ds_codigo_barra;
    double pun_vl_iss_percentual = 0;
    std::string pro_ds_cod_benef;
    std::string pro_ds_referencia_web; // the reference on the web catalogue (column pro_ds_referencia)
    std::string pro_fl_usa_codigo_barra;
    // Columns of their own names.
    std::string pro_ds_cfop_saida;
    std::string pun_fl_tabela_preco;
    std::string pro_ds_cod_abrasf;
    std::string pro_fl_destaca_insumos;
    std::string pun_ds_fabricante;
    std::string pro_ds_identificador_tmpay;
    std::string ipp_ds_codigo;
    std::string ipp_fl_estoque;
    std::string ipp_ds_descricao_pro_frotas;
    std::string pro_fl_depto_selcon;
    std::string sel_ds_cod_mix;
    std::string sel_ds_ean_pac;
    std::string sel_ds_cod_produto;
    std::string sel_ds_cod_barra_principal;
    std::string pro_fl_envia_gtin;
    std::string pun_fl_bc_preco_venda;
    std::string pro_ds_codigo_premmia;
    std::string pro_ds_codigo_externo;
    std::string pro_js_produto_origem;
    std::string ipp_ds_cod_grupo;
    std::string brp_ds_posicao_livre;
    std::string brp_ds_ean_br;
    std::string pun_ds_unidade_tributavel;
    std::string pun_ds_unidade_medida_etiqueta;
    double pun_vl_tabela_preco = 0;
    double pgl_vl_pr_glp = 0;
    double pgl_vl_pr_gas_natural = 0;
    double pgl_vl_pr_gas_natural_importado = 0;
    double pgl_vl_partida = 0;
    double pti_vl_pr_fcp = 0;
    double pun_vl_preco_venda_c = 0;
    double pun_vl_pmpf = 0;
    double pun_vl_pr_pmpf_estadual = 0;
    double pun_vl_pr_pmpf_federal = 0;
    double pro_pr_mono_icms_ret = 0;
    double pun_vl_densidade = 0;
    double pti_vl_pr_red_bc_icms = 0;
    double pti_vl_pr_red_bc_icms_st = 0;
    double pro_Vl_Pr_Mistura_Biodisel = 0;
    double ptc_vl_pr_ir = 0;
    double ptc_vl_pr_bc_ir = 0;
    double ptc_vl_pr_bc_csll = 0;
    double ptc_vl_pr_csll = 0;
    double pun_vl_conversao_tributavel = 0;
    double ptp_vl_pr_bc_pis_saida = 0;
    double ptp_vl_pr_bc_cofins_saida = 0;
    double pun_vl_preco_unidade_medida = 0;
    int32_t ipp_cd_tipo_componente = 0;
    int32_t ipp_cd_qtd_km = 0;
    int32_t pro_cd_quant_compl_sem_cobr = 0;
    int32_t pti_cd_motivo_desoneracao = 0;
    int32_t gfp_cd_codigo_gasfourus = 0;
    int32_t pro_cd_produto_sub_grupo_b = 0;
    int32_t pro_cd_produto_sub_grupo_c = 0;
    int32_t pti_cd_produto_tribut_icms = 0;
    bool pro_bl_imprimir_expedicao = false;
    // Working state, no column.
    int32_t pro_cd_produto_grupo = 0;
    int32_t pro_cd_produto_lmc = 0;
    double QuantidadeDefinida = 0;
    int32_t CodigoAbastecimento = 0;

    void Set_pro_ds_produto(const std::string& v);
    void Set_pro_ds_resumido(const std::string& v);
    void Set_pro_ds_referencia(const std::string& v);
    void Set_pro_fl_tipo(const std::string& v);
    void Set_pds_vl_pr_desconto(double v);
    void Set_pro_cd_produto_lmc(int32_t v);

    // A fuel: group "001" or type "COMBUSTIVEL".
    bool GrupoCombustivel() const;
    // The product may not be sold beyond its stock.
    bool BloqueiaEstoqueNegativo() const;
    // The barcode for a fiscal document: the trimmed barcode when it has 8 characters or more, else
    // "SEM GTIN".
    std::string getCodigoBarras() const;
    // The registration lets the product be sold (tax situation, ICMS rate, price and name).
    bool VerificaCadastroCorretoProduto(bool bpSimplesNacional) const;
};

void RegistrarProduto();
