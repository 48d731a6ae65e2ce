/*
 * Works out a sale's surcharges, discounts and net total, chooses the client reference used for
 * prices, keeps the list of mesas as JSON text and maps the sale to PEDIDO. The amounts are
 * computed afresh from the current fields on each call, with nothing cached, so their inputs must
 * be filled first. TotalLiquido builds on AcrescimoDescontoAplicado, while AcrescimoFinal and
 * DescontoFinal stand apart from that path. The class information decides which fields have a
 * column and which live only in the object.
 */
#include "records/ucVenda.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsJson.h"
#include "persistence/ucEntityDecl.h"
#include "platform/exceptions.h"
#include "platform/json.h"
#include "platform/text.h"

// Adds the typed and the system surcharge: 2.00 typed and 0.50 from the system give 2.50.
// TotalLiquido does not go through here, so a change to this sum leaves the net total as it was.
double TVenda::AcrescimoFinal() const {
    return AcrescimoDigitado + AcrescimoSistema;
}

// Gives the typed discount alone. The loyalty and TEF discounts are left out, although
// AcrescimoDescontoAplicado subtracts them, so the two results must not be used interchangeably.
double TVenda::DescontoFinal() const {
    return DescontoDigitado;
}

// Net adjustment with its sign: positive raises the sale, negative lowers it. A typed surcharge of
// 5.00, a typed discount of 3.00, a loyalty discount of 1.00 and a TEF discount of 0.50 give 0.50;
// without the surcharge the result is -4.50. Discounts are therefore held as positive amounts.
// AcrescimoSistema, ValorDescontoCupom and ValorDescontoCashback do not enter, so this is not
// AcrescimoFinal minus DescontoFinal.
double TVenda::AcrescimoDescontoAplicado() const {
    return AcrescimoDigitado - DescontoDigitado - ven_vl_desconto_fidelidade - ValorDescontoTEF;
}

// Adds the signed adjustment to TotalPrecoVenda: 100.00 with an adjustment of -4.50 gives 95.50.
// The sum is neither rounded nor held at zero, so discounts above the price give a negative total,
// and a caller that compares or prints it has to allow for fractions of a cent.
double TVenda::TotalLiquido() const {
    return AcrescimoDescontoAplicado() + TotalPrecoVenda;
}

// The sale's own price client wins when it has one; otherwise the sale's client is used. Trimming
// serves only the test: a text of blanks counts as none, but a code such as " 12 " is returned
// with its blanks, and a caller that compares codes must allow for them. When both are empty the
// result is empty.
std::string TVenda::getClientePreco() const {
    return text::Trim(ven_ds_cliente_preco).empty() ? cli_ds_referencia : ven_ds_cliente_preco;
}

// Appends one number to the JSON array in ven_js_mesas, despite a name that suggests replacing it.
// With 3 already stored, a call with 7 leaves an array of 3 and 7. A repeated number is added
// again, since nothing looks for duplicates, and the order of the calls is kept.
void TVenda::setMesa(int32_t pMesa) {
    json::Value mesas = json::Value::Array();
    // An empty text means no mesa yet, so the list starts as an empty array and the parser is not
    // called. A text of blanks is not empty and does go through the parser.
    if (!ven_js_mesas.empty()) {
        std::optional<json::Value> lida = UtilsJson::newJsonArray(ven_js_mesas);
        // Text that yields no array stops the call here. The field is written only at the end, so
        // the earlier content is still there after the exception, and the new number is not added.
        if (!lida) throw EInvalidCast("Invalid class typecast");
        // Takes the parsed array over from the optional, which is not read again afterwards.
        mesas = std::move(*lida);
    }
    mesas.Add(json::Value::Number(pMesa));
    // The whole array is written back as text, so the field always holds the full list and spacing
    // in the earlier text need not survive.
    ven_js_mesas = mesas.ToJson();
}

// Stores the operator and then logs the new value, so the log shows the changes made through here
// in order. The same operator set twice is logged twice. A direct assignment to the field would
// leave no trace, which is why the property list names this setter.
void TVenda::SetOperadorVendaAtual(const std::string& v) {
    OperadorVendaAtual = v;
    EscreverLog("setOperador Venda" + v);
}

// Properties with a FieldName are tied to a column of PEDIDO; those without one, from
// TotalPrecoBruto on, have none. That matters for the totals: of the inputs to TotalLiquido only
// ven_vl_desconto_fidelidade has a column. TotalPrecoVenda, AcrescimoDigitado, DescontoDigitado
// and ValorDescontoTEF must be filled by the calling code, also for a sale read from the table.
// The columns desconto and acrescimo belong to ven_vl_desconto and ven_vl_acrescimo, which the
// calculations above do not read.
TAVERNEL_CLASS_INFO(TVenda, "ucVenda") {
    // The key is the text field ven_ds_referencia, stored in CODI, and no query for generating it
    // is given here. Many older columns have names unlike their properties, such as SITU for
    // ven_fl_cancelada, so SQL must use the column name and access by property the other one.
    return {{TableName("PEDIDO"), KeyField("CODI")},
            {
                PROP(ven_ds_referencia, FieldName("CODI")),
                PROP(ven_vl_venda, FieldName("VALORTOTAL")),
                PROP(ven_cd_km, FieldName("KM")),
                PROP(ven_tm_venda, FieldName("HSMOV")),
                PROP(ven_dt_fiscal, FieldName("DTFISCAL")),
                PROP(ven_ds_ordem_abastecimento, FieldName("ORDEMABASTECIMENTO")),
                PROP(ven_fl_cancelada, FieldName("SITU")),
                PROP(ven_ds_placa, FieldName("PLACA")),
                PROP(ven_ds_cupom, FieldName("CUPOM")),
                PROP(fun_ds_referencia, FieldName("VENDEDOR")),
                PROP(ecf_cd_referencia, FieldName("IDECF")),
                PROP(cli_ds_referencia, FieldName("CLIE")),
                PROP(ven_ds_turno, FieldName("TURNO")),
                PROP(ven_ds_pdv, FieldName("PDV")),
                PROP(ven_dt_movimento, FieldName("DTEM")),
                PROP(ven_cd_desconto_fidelidade, FieldName("PED_CD_DESCONTO_FIDELIDADE")),
                PROP(ven_vl_desconto, FieldName("desconto")),
                PROP(ven_vl_desconto_fidelidade, FieldName("desconto_fidelidade")),
                PROP(ven_fl_tipo, FieldName("INTEGRACAOWEB")),
                PROP(ven_fl_situ_fiscal, FieldName("SITUFISCAL")),
                PROP(ven_ds_prazo, FieldName("FORMAPG")),
                PROP(vmo_cd_motorista, FieldName("CODIGO_MOTORISTA")),
                PROP(ven_ds_modelo, FieldName("VEN_DS_MODELO")),
                PROP(ven_ds_cartao, FieldName("VEN_DS_CARTAO")),
                PROP(ven_tx_observacao, FieldName("VEN_TX_OBSERVACAO")),
                PROP(ven_ts_venda, FieldName("VEN_TS_VENDA")),
                PROP(ven_cd_nota_saida, ForeingKey(), FieldName("VEN_CD_NOTA_SAIDA")),
                PROP(ven_tx_motivo_cancelamento, FieldName("VEN_TX_MOTIVO_CANCELAMENTO")),
                PROP(ven_tx_inf_complementar, FieldName("VEN_TX_INF_COMPLEMENTAR")),
                PROP(ven_vl_acrescimo, FieldName("acrescimo")),
                PROP(ven_ds_chave_acesso, FieldName("chave_acesso")),
                PROP(ven_ds_cnpj_cpf, FieldName("ven_ds_cnpj_cpf")),
                PROP(ven_fl_integracao_marka, FieldName("ven_fl_integracao_marka")),
                PROP(ven_ds_identificacao_fidelidade, FieldName("ven_ds_identificacao_fidelidade")),
                PROP(ven_fl_pedido_finalizado, FieldName("ven_fl_pedido_finalizado")),
                PROP(ven_fl_autorizado_biometria, FieldName("ven_fl_autorizado_biometria")),
                PROP(ven_js_mesas, FieldName("ven_js_mesas")),
                PROP(voa_cd_ordem_abastecimento, FieldName("voa_cd_ordem_abastecimento")),
                PROP(ven_ds_uuid_motorista, FieldName("ven_ds_uuid_motorista")),
                PROP(ven_ds_cpf_cnpj_abastece, FieldName("ven_ds_cpf_cnpj_abastece")),
                PROP(lcm_ds_cupom, FieldName("lcm_ds_cupom")),
                PROP(ven_ds_cupom_gaspass, FieldName("ven_ds_cupom_gaspass")),
                PROP(ven_ds_chave_value4u, FieldName("ven_ds_chave_value4u")),
                PROP(ven_ds_chave_integracao, FieldName("ven_ds_chave_integracao")),
                PROP(ven_ds_chave_promoflex, FieldName("ven_ds_chave_promoflex")),
                PROP(ven_ds_chave_fidelimax, FieldName("ven_ds_chave_fidelimax")),
                PROP(ven_ds_chave_weboil, FieldName("ven_ds_chave_weboil")),
                PROP(ven_ds_chave_gasforus, FieldName("ven_ds_chave_gasforus")),
                PROP(ven_ds_chave_pontuax, FieldName("ven_ds_chave_pontuax")),
                PROP(ven_ds_cpf_kmv, FieldName("ven_ds_cpf_kmv")),
                PROP(ven_ds_voucher_digital, FieldName("ven_ds_voucher_digital")),
                PROP(ven_ds_nsu_origem_kmv, FieldName("ven_ds_nsu_origem_kmv")),
                PROP(ven_ds_nsu_kmv, FieldName("ven_ds_nsu_kmv")),
                PROP(ven_ds_statuscode_kmv, FieldName("ven_ds_statuscode_kmv")),
                PROP(ven_ds_telefone_kmv, FieldName("ven_ds_telefone_kmv")),
                PROP(ven_ds_cliente_preco, FieldName("ven_ds_cliente_preco")),
                PROP(ven_ds_id_bonus, FieldName("ven_ds_id_bonus")),
                PROP(ven_ds_uuid, FieldName("ven_ds_uuid")),
                PROP(ven_js_atendimento_jetoil, FieldName("ven_js_atendimento_jetoil")),
                PROP(ven_js_validacao_voucher, FieldName("ven_js_validacao_voucher")),
                PROP(ven_ds_codigo_voucher, FieldName("ven_ds_codigo_voucher")),
                PROP(ven_js_queima_voucher, FieldName("ven_js_queima_voucher")),
                PROP(ven_ds_mercafacil, FieldName("ven_ds_mercafacil")),
                PROP(ven_ds_motorista_abastece, FieldName("ven_ds_motorista_abastece")),
                PROP(ven_ds_mercafacil_id, FieldName("ven_ds_mercafacil_id")),
                PROP(ven_fl_integracao_mercafacil, FieldName("ven_fl_integracao_mercafacil")),
                PROP(ven_ds_voucher_novenovepop, FieldName("ven_ds_voucher_novenovepop")),
                PROP(ven_fl_integracao_novenove, FieldName("ven_fl_integracao_novenove")),
                PROP(ven_ds_codigo_posto_aki, FieldName("ven_ds_codigo_posto_aki")),
                PROP(ven_ds_servidor_posto_aki, FieldName("ven_ds_servidor_posto_aki")),
                PROP(ven_ds_codigo_unico_pontoCash, FieldName("ven_ds_codigo_unico_pontoCash")),
                PROP(ven_ds_voucher_cibus, FieldName("ven_ds_voucher_cibus")),
                PROP(ven_ds_geracao_voucher_novenovepop, FieldName("ven_ds_geracao_voucher_novenovepop")),
                PROP(ven_ds_fidelidade_voucher, FieldName("ven_ds_fidelidade_voucher")),
                PROP(ven_ds_fidelidade, FieldName("ven_ds_fidelidade")),
                PROP(ven_ds_transacao_premmia, FieldName("ven_ds_transacao_premmia")),
                PROP(ven_ds_codigo_unico_supertroco, FieldName("ven_ds_codigo_unico_supertroco")),
                PROP(ven_fl_nota_status, FieldName("ven_fl_nota_status")),
                PROP(vmp_ds_id_transacao, FieldName("vmp_ds_id_transacao")),
                PROP(ven_ds_transacao_poshcash, FieldName("ven_ds_transacao_poshcash")),
                PROP(ven_cd_id_venda_charrua, FieldName("ven_cd_id_venda_charrua")),
                PROP(ven_js_voucher_charrua, FieldName("ven_js_voucher_charrua")),
                PROP(vmp_ds_id_transacao_cancelada, FieldName("vmp_ds_id_transacao_cancelada")),
                PROP(ven_cd_pdv_gerou_venda, FieldName("ven_cd_pdv_gerou_venda")),
                PROP(ven_cd_sinaliza_acres_desc, FieldName("ven_cd_sinaliza_acres_desc")),
                PROP(ven_cd_registro, FieldName("ven_cd_registro")),
                PROP(ven_cd_caixa_funcionario, FieldName("ven_cd_caixa_funcionario")),
                PROP(ven_cd_caixa, FieldName("ven_cd_caixa")),
                PROP(ven_cd_prevenda, FieldName("ven_cd_prevenda")),
                PROP(ven_cd_km_troca_oleo, FieldName("ven_cd_km_troca_oleo")),
                PROP(ven_cd_simples_faturamento, FieldName("ven_cd_simples_faturamento")),
                PROP(ven_cd_id_PontoCash, FieldName("ven_cd_id_PontoCash")),
                PROP(vna_cd_venda_atual, FieldName("vna_cd_venda_atual")),
                PROP(ven_cd_id_venda_gasfourus, FieldName("ven_cd_id_venda_gasfourus")),
                PROP(ven_cd_delivery_venda, FieldName("ven_cd_delivery_venda")),
                PROP(ven_bl_funcao_moravenpdv, FieldName("ven_bl_funcao_moravenpdv")),
                PROP(ven_bl_sinapseapis, FieldName("ven_bl_sinapseapis")),
                PROP(ven_bl_gerar_cashback, FieldName("ven_bl_gerar_cashback")),
                PROP(ven_bl_enviado_pontocash, FieldName("ven_bl_enviado_pontocash")),
                PROP(ven_bl_enviado_cancelado_pontocash, FieldName("ven_bl_enviado_cancelado_pontocash")),
                PROP(ven_bl_acumulo_cashback_cibus, FieldName("ven_bl_acumulo_cashback_cibus")),
                PROP(ven_bl_resgate_cashback_cibus, FieldName("ven_bl_resgate_cashback_cibus")),
                PROP(ven_bl_acumulo_enviado_cibus, FieldName("ven_bl_acumulo_enviado_cibus")),
                PROP(ven_bl_enviado_cancelamento_cibus, FieldName("ven_bl_enviado_cancelamento_cibus")),
                PROP(ven_vl_horimetro, FieldName("ven_vl_horimetro")),
                PROP(ven_vl_couvert, FieldName("ven_vl_couvert")),
                PROP(ven_vl_cashback, FieldName("ven_vl_cashback")),
                PROP(ven_vl_iss, FieldName("ven_vl_iss")),
                PROP(ven_vl_acrescimo_supertroco, FieldName("ven_vl_acrescimo_supertroco")),
                PROP(ven_dt_troca_oleo, FieldName("ven_dt_troca_oleo")),
                PROP(ven_ts_cancelamento, FieldName("ven_ts_cancelamento")),
                PROP(TotalPrecoBruto),
                PROP(TotalPrecoVenda),
                PROP(TotalPrecoFinal),
                PROP(DescontoDigitado),
                PROP(AcrescimoDigitado),
                PROP(Troco),
                PROP(TrocoLancado),
                PROP(TotalPago),
                PROP(TotalDescontoMaximo),
                PROP(ValorDescontoTEF),
                PROP(ValorDescontoCupom),
                PROP(ValorDescontoCashback),
                PROP(ValorTrocoVale),
                PROP(ValorTrocoCheque),
                PROP(AcrescimoSistema),
                PROP(ven_vl_desconto_resgate_cashback),
                PROP(ven_cd_campanha_kmv),
                PROP(ven_cd_funcionario),
                PROP(ven_cd_ecf),
                PROP(ven_cd_cliente),
                PROP(ccc_cd_centro_custo),
                PROP(Sequencia),
                PROP(TipoDeTransferenciaPermitida),
                PROP(nem_cd_nota_empenho),
                PROP(ven_cd_integracao),
                PROP(ven_cd_avaliacao),
                PROP(ven_bl_identificacao_fidelidade_lancado),
                PROP(ven_bl_kmv_lancado),
                PROP(ven_bl_pontuaX),
                PROP(TipoDeCartaoObrigatorio),
                PROP(VendaComPromocao),
                PROP(VendaVirtual),
                PROP(ResgateCashBack),
                PROP(ClienteSuspensoAutorizado),
                PROP(RegistrouTefNaVenda),
                PROP(VendaAutomatica),
                PROP(Restaurante),
                PROP(ven_bl_promocao_brisolt_abastece),
                PROP(BloqueiaTransferencia),
                PROP(BloqueiaCarteiraDigital),
                PROP(ven_ds_chave_pontuacao_fidelidade_app),
                PROP(ven_ds_chave_value4u_autenticacao),
                PROP(ven_ds_cpf_funcionario),
                PROP(ven_ds_nota_base64),
                PROP(ven_ds_voucher_jet_oil),
                PROP(ven_js_venda_abasteceai),
                PROP(ven_ds_envio_orquestrador),
                PROP(PrazoInicialDaVenda),
                PROP(TipoPagamentoForma),
                PROP(TipoPagamento),
                PROP(TipoDeCartaoPagamento),
                PROP(TipoDeCartaoPagamentoCabecalho),
                PROP(TipoDeCartaoAbastecimento),
                PROP(TipoDeCartaoPermitido),
                PROP(TipoDeChequePermitido),
                PROP(ClienteLiberado),
                PROP(ListaChequeTroco),
                PROP(VoucherIntegracaoUtilizado),
                PROP(PossuiPrecoEspecialEmDiversos),
                PROP_SET(OperadorVendaAtual, SetOperadorVendaAtual),
                PROP(NomeMotorista),
                PROP(NomeVeiculo),
                PROP(lista_prazos),
                PROP(lista_codigo_prazos),
                PROP(printer_lines),
                PROP(pacoteBrisoltAbastece),
                PROP(ven_ds_brisoltpromo_uuid),
                PROP(ChaveAtualizacaoKit),
                PROP(ven_ds_cod_administracao),
                PROP(ven_ds_autorizacao),
            }};
}

// Puts TVenda into the rtti registry. It has to run before anything looks the class up there,
// since defining the class information does not register it by itself in this code.
void RegistrarVenda() {
    rtti::RegisterClass(TVenda::ClassInfo());
}
