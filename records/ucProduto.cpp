/*
 * Normalises product values as they are set, derives flags from them and answers what a sale asks
 * about a product: whether it is a fuel, whether its stock may go below zero, which barcode to
 * print and whether its registration is complete. The property table at the end sends a loaded row
 * through the setters, so database values get the same treatment as values set by code; a direct
 * assignment to a member skips it. The checks read only the members of the record and change
 * nothing.
 */
#include "records/ucProduto.h"

#include "persistence/ucEntityDecl.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace {
// Keeps the first tamanho characters; shorter or empty text comes back as it is. Positions in
// text::Copy count from 1.
std::string Cortado(const std::string& v, int tamanho) {
    return text::Length(v) > tamanho ? text::Copy(v, 1, tamanho) : v;
}
} // namespace

// A name of 40 characters keeps its first 35 and loses the last 5 without an error, so what is
// read back can be shorter than what was given.
void TProduto::Set_pro_ds_produto(const std::string& v) {
    pro_ds_produto = Cortado(v, 35);
}

void TProduto::Set_pro_ds_resumido(const std::string& v) {
    pro_ds_resumido = Cortado(v, 20);
}

// "012345" becomes "12345". Five characters pass unchanged, so setting a reference that was
// already shortened does not shorten it again; other lengths also stay whole.
void TProduto::Set_pro_ds_referencia(const std::string& v) {
    // Six-character references carry a leading check character that the catalogue does not keep.
    pro_ds_referencia = text::Length(v) == 6 ? text::Copy(v, 2, 5) : v;
}

// Accepts the one-letter code or the full name and stores the full name, the form that the other
// checks compare with. The match is exact: "c" or an unknown text is kept as given and does not
// count as fuel here.
void TProduto::Set_pro_fl_tipo(const std::string& v) {
    static const std::pair<const char*, const char*> kTipos[] = {
        {"C", "COMBUSTIVEL"}, {"P", "PRODUTO"}, {"I", "INSUMO"}, {"O", "COMPOSTO"},
        {"U", "USO CONSUMO"}, {"K", "KIT"},     {"S", "SERVICO"}};
    // Reset first, since a record whose type changes from fuel to something else must lose its
    // "S".
    pro_fl_possui_lmc = "N";
    pro_fl_tipo = v;
    for (const auto& [codigo, nome] : kTipos)
        if (v == codigo) pro_fl_tipo = nome;
    // Tests the stored name rather than v, so both "C" and "COMBUSTIVEL" turn the flag on.
    if (pro_fl_tipo == "COMBUSTIVEL") pro_fl_possui_lmc = "S";
}

void TProduto::Set_pds_vl_pr_desconto(double v) {
    pds_vl_pr_desconto = v;
    // The flag follows the rate whatever it held before: 2.5 gives "S", 0 or a negative rate gives
    // "N".
    pro_fl_desconto = v > 0 ? "S" : "N";
}

void TProduto::Set_pro_cd_produto_lmc(int32_t v) {
    pro_cd_produto_lmc = v;
    // Keeps the text code in step with the number: 7 gives "7", without leading zeros. The link
    // runs one way, as loading CODLMC fills the text and leaves the number alone.
    pro_ds_cod_lmc = std::to_string(v);
}

// Either sign is enough, so a product of group "001" counts as fuel even when its type says
// otherwise. The type is compared in its full form, which Set_pro_fl_tipo produces from the code
// "C".
bool TProduto::GrupoCombustivel() const {
    return pro_ds_grupo == "001" || pro_fl_tipo == "COMBUSTIVEL";
}

// Blocking is the default: a product escapes it with the exact flag "S", as a fuel, or with one of
// two tax situations, so an empty flag blocks. The situations are compared with all three
// characters, origin digit included. TProdutoDao uses the answer to decide whether a stock limit
// applies.
bool TProduto::BloqueiaEstoqueNegativo() const {
    return pun_fl_vende_estoque_negativo != "S" && !GrupoCombustivel() && pti_ds_cst_saida != "090" &&
           pti_ds_cst_saida != "099";
}

std::string TProduto::getCodigoBarras() const {
    const std::string codigo = text::Trim(pro_ds_codigo_barra);
    // A trimmed barcode of 7 characters gives "SEM GTIN", and so does a blank one. The length is
    // what decides; the check digit is not examined.
    return text::Length(codigo) >= 8 ? codigo : std::string("SEM GTIN");
}

bool TProduto::VerificaCadastroCorretoProduto(bool bpSimplesNacional) const {
    static const char* const kCodigos[] = {"00", "20", "30", "40", "41", "60", "61",
                                           "70", "99", "02", "15", "53", "90"};
    // The first character of the CST is the origin digit.
    const std::string codigo = text::Copy(pti_ds_cst_saida, 2, 2);
    // With "060" codigo is "60" and passes. A situation stored as just "60" leaves "0", which
    // equals no entry, so the registration is refused.
    if (std::none_of(std::begin(kCodigos), std::end(kCodigos), [&](const char* c) { return codigo == c; }))
        return false;
    // Code "00" needs a rate above zero unless bpSimplesNacional is set; "060" with a rate of 0
    // gets past this line.
    if (pti_vl_pr_icms_saida <= 0 && codigo == "00" && !bpSimplesNacional) return false;
    return pun_vl_preco_venda > 0 && !text::Trim(pro_ds_produto).empty();
}

// The order of the entries matters: POSSUI_LMC stands before TPPROD and DESCONTO before
// PERDESCONTO, so on loading the setters of type and rate have the last word over the stored
// flags. A row with POSSUI_LMC "S" and TPPROD "P" ends with "N". Moving a flag below its source
// would let the stored value win.
TAVERNEL_CLASS_INFO(TProduto, "ucProduto") {
    // In statements on TProduto, pro_ds_referencia means CODPRO; the column really called
    // pro_ds_referencia belongs to pro_ds_referencia_web. The entries at the end without a
    // FieldName have no column: GrupoCombustivel is computed on reading, the others hold working
    // values.
    return {{TableName("PRODUTOS"), KeyField("IDQ"), ReferenceField("CODPRO")},
            {
                PROP(pro_cd_produto, FieldName("IDQ")),
                PROP_SET(pro_ds_referencia, Set_pro_ds_referencia, FieldName("CODPRO")),
                PROP_SET(pro_ds_produto, Set_pro_ds_produto, FieldName("NOMPRO")),
                PROP_SET(pro_ds_resumido, Set_pro_ds_resumido, FieldName("DESCRICAO_RESUMIDA")),
                PROP(pro_ds_grupo, FieldName("CODGRU")),
                PROP(pro_ds_unidade_medida_venda, FieldName("UNI")),
                PROP(pti_ds_cst_saida, FieldName("CSTSAI")),
                PROP(pun_vl_quantidade, FieldName("QTDEAT")),
                PROP(pti_vl_pr_icms_saida, FieldName("PERICMSE")),
                PROP(ptp_vl_pr_cofins_saida, FieldName("PERCOF")),
                PROP(ptp_vl_pr_pis_saida, FieldName("PERPIS")),
                PROP(pun_vl_preco_venda, FieldName("VALVENDA")),
                PROP(pun_vl_preco_custo, FieldName("CUSTO")),
                PROP(pro_ds_cod_lmc, FieldName("CODLMC")),
                PROP(pun_vl_preco_compra, FieldName("PRECO_COMPRA")),
                PROP(pro_ds_unidade_medida_compra, FieldName("UNICOMPRA")),
                PROP(pun_fl_vende_estoque_negativo, FieldName("VENDEESTOQUENEGATIVO")),
                PROP(pro_fl_estoque, FieldName("POSSUI_ESTOQUE")),
                PROP(pro_ds_ncm, FieldName("NCM")),
                PROP(pun_fl_ativo, FieldName("ATIVO")),
                PROP(pro_fl_participa_premiacao, FieldName("PRO_PARTICIPAPREMIACAO")),
                PROP(ptp_ds_cst_pis_saida, FieldName("CST_PIS_SAI")),
                PROP(ptp_ds_cst_cofins_saida, FieldName("CST_COFINS_SAI")),
                PROP(ptp_ds_cst_pis_entrada, FieldName("CST_PIS_ENT")),
                PROP(ptp_ds_cst_cofins_entrada, FieldName("CST_COFINS_ENT")),
                PROP(pro_ds_codigo_receita, FieldName("CODIGO_NATUREZA_RECEITA")),
                PROP(pro_fl_balanca, FieldName("BALANCA")),
                PROP(pro_fl_vende_fracionado, FieldName("VENDEFRACIONADO")),
                PROP(pro_ds_md5, FieldName("PRO_DS_MD5")),
                PROP(pro_fl_possui_lmc, FieldName("POSSUI_LMC")),
                PROP_SET(pro_fl_tipo, Set_pro_fl_tipo, FieldName("TPPROD")),
                PROP(pro_fl_desconto, FieldName("DESCONTO")),
                PROP_SET(pds_vl_pr_desconto, Set_pds_vl_pr_desconto, FieldName("PERDESCONTO")),
                PROP(prl_fl_tipo, FieldName("TPCOMBUSTIVEL")),
                PROP(ccu_ds_referencia, FieldName("CODCCU")),
                PROP(prc_vl_comissao, FieldName("PERCOM")),
                PROP(pro_ds_cest, FieldName("CEST")),
                PROP(pro_ds_anp, FieldName("CODIGO_ANP")),
                PROP(pro_cd_imagem_touch, FieldName("IMAGEMTOUCH")),
                PROP(pro_cd_posicao_touch, FieldName("POSICAOTOUCH")),
                PROP(pti_ds_csosn, FieldName("CSOSN")),
                PROP(pro_vl_fator_premiacao, FieldName("PRO_VL_FATOR_PREMIACAO")),
                PROP(pro_vl_quant_min_premiacao, FieldName("PRO_VL_QUANT_MIN_PREMIACAO")),
                PROP(pro_fl_gera_pedido, FieldName("PRO_FL_GERA_PEDIDO")),
                PROP(pro_cd_produto_sub_grupo, FieldName("PRO_CD_PRODUTO_SUB_GRUPO")),
                PROP(pro_vl_preco_minimo, FieldName("PRECO_MINIMO")),
                PROP(pro_ds_codigo_barra, FieldName("codbar")),
                PROP(pun_vl_iss_percentual, FieldName("periss")),
                PROP(pro_ds_cod_benef, FieldName("PRO_DS_COD_BENEF")),
                PROP(pro_ds_referencia_web, FieldName("pro_ds_referencia")),
                PROP(pro_fl_usa_codigo_barra, FieldName("pro_fl_usa_codigo_barras")),
                PROP(pro_ds_cfop_saida, FieldName("pro_ds_cfop_saida")),
                PROP(pun_fl_tabela_preco, FieldName("pun_fl_tabela_preco")),
                PROP(pro_ds_cod_abrasf, FieldName("pro_ds_cod_abrasf")),
                PROP(pro_fl_destaca_insumos, FieldName("pro_fl_destaca_insumos")),
                PROP(pun_ds_fabricante, FieldName("pun_ds_fabricante")),
                PROP(pro_ds_identificador_tmpay, FieldName("pro_ds_identificador_tmpay")),
                PROP(ipp_ds_codigo, FieldName("ipp_ds_codigo")),
                PROP(ipp_fl_estoque, FieldName("ipp_fl_estoque")),
                PROP(ipp_ds_descricao_pro_frotas, FieldName("ipp_ds_descricao_pro_frotas")),
                PROP(pro_fl_depto_selcon, FieldName("pro_fl_depto_selcon")),
                PROP(sel_ds_cod_mix, FieldName("sel_ds_cod_mix")),
                PROP(sel_ds_ean_pac, FieldName("sel_ds_ean_pac")),
                PROP(sel_ds_cod_produto, FieldName("sel_ds_cod_produto")),
                PROP(sel_ds_cod_barra_principal, FieldName("sel_ds_cod_barra_principal")),
                PROP(pro_fl_envia_gtin, FieldName("pro_fl_envia_gtin")),
                PROP(pun_fl_bc_preco_venda, FieldName("pun_fl_bc_preco_venda")),
                PROP(pro_ds_codigo_premmia, FieldName("pro_ds_codigo_premmia")),
                PROP(pro_ds_codigo_externo, FieldName("pro_ds_codigo_externo")),
                PROP(pro_js_produto_origem, FieldName("pro_js_produto_origem")),
                PROP(ipp_ds_cod_grupo, FieldName("ipp_ds_cod_grupo")),
                PROP(brp_ds_posicao_livre, FieldName("brp_ds_posicao_livre")),
                PROP(brp_ds_ean_br, FieldName("brp_ds_ean_br")),
                PROP(pun_ds_unidade_tributavel, FieldName("pun_ds_unidade_tributavel")),
                PROP(pun_ds_unidade_medida_etiqueta, FieldName("pun_ds_unidade_medida_etiqueta")),
                PROP(pun_vl_tabela_preco, FieldName("pun_vl_tabela_preco")),
                PROP(pgl_vl_pr_glp, FieldName("pgl_vl_pr_glp")),
                PROP(pgl_vl_pr_gas_natural, FieldName("pgl_vl_pr_gas_natural")),
                PROP(pgl_vl_pr_gas_natural_importado, FieldName("pgl_vl_pr_gas_natural_importado")),
                PROP(pgl_vl_partida, FieldName("pgl_vl_partida")),
                PROP(pti_vl_pr_fcp, FieldName("pti_vl_pr_fcp")),
                PROP(pun_vl_preco_venda_c, FieldName("pun_vl_preco_venda_c")),
                PROP(pun_vl_pmpf, FieldName("pun_vl_pmpf")),
                PROP(pun_vl_pr_pmpf_estadual, FieldName("pun_vl_pr_pmpf_estadual")),
                PROP(pun_vl_pr_pmpf_federal, FieldName("pun_vl_pr_pmpf_federal")),
                PROP(pro_pr_mono_icms_ret, FieldName("pro_pr_mono_icms_ret")),
                PROP(pun_vl_densidade, FieldName("pun_vl_densidade")),
                PROP(pti_vl_pr_red_bc_icms, FieldName("pti_vl_pr_red_bc_icms")),
                PROP(pti_vl_pr_red_bc_icms_st, FieldName("pti_vl_pr_red_bc_icms_st")),
                PROP(pro_Vl_Pr_Mistura_Biodisel, FieldName("pro_Vl_Pr_Mistura_Biodisel")),
                PROP(ptc_vl_pr_ir, FieldName("ptc_vl_pr_ir")),
                PROP(ptc_vl_pr_bc_ir, FieldName("ptc_vl_pr_bc_ir")),
                PROP(ptc_vl_pr_bc_csll, FieldName("ptc_vl_pr_bc_csll")),
                PROP(ptc_vl_pr_csll, FieldName("ptc_vl_pr_csll")),
                PROP(pun_vl_conversao_tributavel, FieldName("pun_vl_conversao_tributavel")),
                PROP(ptp_vl_pr_bc_pis_saida, FieldName("ptp_vl_pr_bc_pis_saida")),
                PROP(ptp_vl_pr_bc_cofins_saida, FieldName("ptp_vl_pr_bc_cofins_saida")),
                PROP(pun_vl_preco_unidade_medida, FieldName("pun_vl_preco_unidade_medida")),
                PROP(ipp_cd_tipo_componente, FieldName("ipp_cd_tipo_componente")),
                PROP(ipp_cd_qtd_km, FieldName("ipp_cd_qtd_km")),
                PROP(pro_cd_quant_compl_sem_cobr, FieldName("pro_cd_quant_compl_sem_cobr")),
                PROP(pti_cd_motivo_desoneracao, FieldName("pti_cd_motivo_desoneracao")),
                PROP(gfp_cd_codigo_gasfourus, FieldName("gfp_cd_codigo_gasfourus")),
                PROP(pro_cd_produto_sub_grupo_b, FieldName("pro_cd_produto_sub_grupo_b")),
                PROP(pro_cd_produto_sub_grupo_c, FieldName("pro_cd_produto_sub_grupo_c")),
                PROP(pti_cd_produto_tribut_icms, FieldName("pti_cd_produto_tribut_icms")),
                PROP(pro_bl_imprimir_expedicao, FieldName("pro_bl_imprimir_expedicao")),
                PROP(pro_cd_produto_grupo),
                PROP_SET(pro_cd_produto_lmc, Set_pro_cd_produto_lmc),
                PROP_GET(GrupoCombustivel, GrupoCombustivel),
                PROP(QuantidadeDefinida),
                PROP(CodigoAbastecimento),
            }};
}

void RegistrarProduto() {
    rtti::RegisterClass(TProduto::ClassInfo());
}
