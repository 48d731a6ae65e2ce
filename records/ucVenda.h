/*
 * Holds one sale in memory as plain fields, with a few methods for the totals, the customer whose
 * prices apply, the table list and the operator. TVendaDao fills these objects from its queries,
 * and some of its update methods read the key and a flag back out of them to mark the sale for a
 * partner. Fields are written directly, without a check on assignment, so code that changes one
 * must keep the related ones in step itself. Numbers and booleans start at zero or false, so a new
 * object can be read before anything is loaded into it.
 */
#pragma once
// A sale of the station's point of sale: one row of table PEDIDO, keyed by CODI. Besides the stored
// columns it carries the working state of a sale being rung up (totals, payment choices), which no
// statement reads or writes.
// Tests: tests/records/ucVendaProduto_test.cpp and ucVendaDao_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

// Some fields carry another name than their column: ven_ds_referencia is codi, ven_vl_venda is
// valortotal, cli_ds_referencia is clie and ven_dt_movimento is dtem, as the statements of
// TVendaDao show. SQL written by hand needs the column's name, not the field's.
class TVenda : public TGenericEntity {
    TAVERNEL_CLASS(TVenda, TGenericEntity)
    std::string ven_ds_referencia;
    double ven_vl_venda = 0;
    // Column km, kept as a double. TVendaDao::KmAnterior cuts the fraction off, so 1000.7 comes
    // back as 1000.
    double ven_cd_km = 0;
    TTime ven_tm_venda;
    // The period filters of TVendaDao compare the fiscal date, while the queues sort by the moment
    // in ven_ts_venda, so one can't stand in for the other.
    TDate ven_dt_fiscal;
    std::string ven_ds_ordem_abastecimento;
    std::string ven_fl_cancelada;
    std::string ven_ds_placa;
    std::string ven_ds_cupom;
    std::string fun_ds_referencia;
    int32_t ecf_cd_referencia = 0;
    std::string cli_ds_referencia;
    std::string ven_ds_turno;
    std::string ven_ds_pdv;
    // Column dtem. Together with the terminal and the shift it finds the fechacaixa row in
    // TVendaDao::ConsultaDocumentos, so a change here can tie the sale to another closing.
    TDate ven_dt_movimento;
    int32_t ven_cd_desconto_fidelidade = 0;
    double ven_vl_desconto = 0;
    double ven_vl_desconto_fidelidade = 0;
    std::string ven_fl_tipo;
    std::string ven_fl_situ_fiscal;
    std::string ven_ds_prazo;
    int32_t vmo_cd_motorista = 0;
    // Compared as text. '65' makes the queues that test authorisation wait for an nfce row with
    // status 'A', '59' selects the SAT listing and 'SE' the RPS listing. A null or empty model
    // counts as "not 65" and passes that test.
    std::string ven_ds_modelo;
    std::string ven_ds_cartao;
    std::string ven_tx_observacao;
    TDateTime ven_ts_venda;
    int32_t ven_cd_nota_saida = 0;
    std::string ven_tx_motivo_cancelamento;
    std::string ven_tx_inf_complementar;
    double ven_vl_acrescimo = 0;
    std::string ven_ds_chave_acesso;
    // Columns of their own names.
    std::string ven_ds_cnpj_cpf;
    // 'N' or 'E' keeps a valid, finalised sale in the Marka queue.
    // TVendaDao::atualizaStatusIntegracaoMarka stores whatever value stands here, so set it before
    // that call.
    std::string ven_fl_integracao_marka;
    // While this is empty, the Premmia queue holds the sale back until 30 minutes after
    // ven_ts_venda. The Farol dataset takes a sale only when this text contains at least one
    // digit.
    std::string ven_ds_identificacao_fidelidade;
    // Must be 'S' before a queue built on kFinalizada offers the sale; null or another value keeps
    // it out.
    std::string ven_fl_pedido_finalizado;
    std::string ven_fl_autorizado_biometria;
    std::string ven_js_mesas;
    std::string voa_cd_ordem_abastecimento;
    std::string ven_ds_uuid_motorista;
    std::string ven_ds_cpf_cnpj_abastece;
    std::string lcm_ds_cupom;
    std::string ven_ds_cupom_gaspass;
    std::string ven_ds_chave_value4u;
    std::string ven_ds_chave_integracao;
    std::string ven_ds_chave_promoflex;
    std::string ven_ds_chave_fidelimax;
    std::string ven_ds_chave_weboil;
    std::string ven_ds_chave_gasforus;
    std::string ven_ds_chave_pontuax;
    std::string ven_ds_cpf_kmv;
    std::string ven_ds_voucher_digital;
    std::string ven_ds_nsu_origem_kmv;
    std::string ven_ds_nsu_kmv;
    // Kept as text, and TVendaDao::consultaVendaPendenteKMV compares it as text with '500' and
    // '599'. A null code never falls in that range.
    std::string ven_ds_statuscode_kmv;
    std::string ven_ds_telefone_kmv;
    std::string ven_ds_cliente_preco;
    std::string ven_ds_id_bonus;
    // A second key beside codi, used by the ClubPetro datasets and updates. Item rows carry a
    // ven_ds_uuid as well, by which TVendaDao::getItensVendaFarol finds them.
    std::string ven_ds_uuid;
    std::string ven_js_atendimento_jetoil;
    std::string ven_js_validacao_voucher;
    std::string ven_ds_codigo_voucher;
    std::string ven_js_queima_voucher;
    std::string ven_ds_mercafacil;
    std::string ven_ds_motorista_abastece;
    std::string ven_ds_mercafacil_id;
    // 'N' or 'E' means the sale still waits in the authorised queue. Only 'S' lets a cancelled
    // sale into the MercaFacil cancellation queue.
    std::string ven_fl_integracao_mercafacil;
    std::string ven_ds_voucher_novenovepop;
    std::string ven_fl_integracao_novenove;
    std::string ven_ds_codigo_posto_aki;
    std::string ven_ds_servidor_posto_aki;
    std::string ven_ds_codigo_unico_pontoCash;
    // A non-empty voucher is what brings a cancelled sale into the Cibus cancellation queue; null
    // fails that test just as an empty text does.
    std::string ven_ds_voucher_cibus;
    std::string ven_ds_geracao_voucher_novenovepop;
    std::string ven_ds_fidelidade_voucher;
    std::string ven_ds_fidelidade;
    std::string ven_ds_transacao_premmia;
    std::string ven_ds_codigo_unico_supertroco;
    std::string ven_fl_nota_status;
    std::string vmp_ds_id_transacao;
    std::string ven_ds_transacao_poshcash;
    std::string ven_cd_id_venda_charrua;
    std::string ven_js_voucher_charrua;
    std::string vmp_ds_id_transacao_cancelada;
    int32_t ven_cd_pdv_gerou_venda = 0;
    int32_t ven_cd_sinaliza_acres_desc = 0;
    int32_t ven_cd_registro = 0;
    int32_t ven_cd_caixa_funcionario = 0;
    int32_t ven_cd_caixa = 0;
    int32_t ven_cd_prevenda = 0;
    int32_t ven_cd_km_troca_oleo = 0;
    int32_t ven_cd_simples_faturamento = 0;
    int32_t ven_cd_id_PontoCash = 0;
    int32_t vna_cd_venda_atual = 0;
    int32_t ven_cd_id_venda_gasfourus = 0;
    int32_t ven_cd_delivery_venda = 0;
    bool ven_bl_funcao_moravenpdv = false;
    bool ven_bl_sinapseapis = false;
    bool ven_bl_gerar_cashback = false;
    // Kept apart from ven_bl_enviado_cancelado_pontocash, so a sale that was sent and later
    // cancelled can still be offered again by the cancellation queue.
    bool ven_bl_enviado_pontocash = false;
    bool ven_bl_enviado_cancelado_pontocash = false;
    // Must be true, with ven_bl_acumulo_enviado_cibus still false, for the authorised Cibus queue
    // to take the sale.
    bool ven_bl_acumulo_cashback_cibus = false;
    bool ven_bl_resgate_cashback_cibus = false;
    bool ven_bl_acumulo_enviado_cibus = false;
    bool ven_bl_enviado_cancelamento_cibus = false;
    double ven_vl_horimetro = 0;
    double ven_vl_couvert = 0;
    double ven_vl_cashback = 0;
    double ven_vl_iss = 0;
    double ven_vl_acrescimo_supertroco = 0;
    TDate ven_dt_troca_oleo;
    TDateTime ven_ts_cancelamento;
    // Working state of a sale being rung up, no column.
    double TotalPrecoBruto = 0;
    double TotalPrecoVenda = 0;
    double TotalPrecoFinal = 0;
    double DescontoDigitado = 0;
    double AcrescimoDigitado = 0;
    double Troco = 0;
    double TrocoLancado = 0;
    double TotalPago = 0;
    double TotalDescontoMaximo = 0;
    double ValorDescontoTEF = 0;
    double ValorDescontoCupom = 0;
    double ValorDescontoCashback = 0;
    double ValorTrocoVale = 0;
    double ValorTrocoCheque = 0;
    double AcrescimoSistema = 0;
    double ven_vl_desconto_resgate_cashback = 0;
    int32_t ven_cd_campanha_kmv = 0;
    int32_t ven_cd_funcionario = 0;
    int32_t ven_cd_ecf = 0;
    int32_t ven_cd_cliente = 0;
    int32_t ccc_cd_centro_custo = 0;
    int32_t Sequencia = 0;
    int32_t TipoDeTransferenciaPermitida = 0;
    int32_t nem_cd_nota_empenho = 0;
    int32_t ven_cd_integracao = 0;
    int32_t ven_cd_avaliacao = 0;
    bool ven_bl_identificacao_fidelidade_lancado = false;
    bool ven_bl_kmv_lancado = false;
    bool ven_bl_pontuaX = false;
    bool TipoDeCartaoObrigatorio = false;
    bool VendaComPromocao = false;
    bool VendaVirtual = false;
    bool ResgateCashBack = false;
    bool ClienteSuspensoAutorizado = false;
    bool RegistrouTefNaVenda = false;
    bool VendaAutomatica = false;
    bool Restaurante = false;
    bool ven_bl_promocao_brisolt_abastece = false;
    bool BloqueiaTransferencia = false;
    bool BloqueiaCarteiraDigital = false;
    std::string ven_ds_chave_pontuacao_fidelidade_app; // the scoring key at the loyalty-points partner
    std::string ven_ds_chave_value4u_autenticacao;
    std::string ven_ds_cpf_funcionario;
    std::string ven_ds_nota_base64;
    std::string ven_ds_voucher_jet_oil;
    std::string ven_js_venda_abasteceai;
    std::string ven_ds_envio_orquestrador;
    std::string PrazoInicialDaVenda;
    std::string TipoPagamentoForma;
    std::string TipoPagamento;
    std::string TipoDeCartaoPagamento;
    std::string TipoDeCartaoPagamentoCabecalho;
    std::string TipoDeCartaoAbastecimento;
    std::string TipoDeCartaoPermitido;
    std::string TipoDeChequePermitido;
    std::string ClienteLiberado;
    std::string ListaChequeTroco;
    std::string VoucherIntegracaoUtilizado;
    std::string PossuiPrecoEspecialEmDiversos;
    std::string OperadorVendaAtual;
    std::string NomeMotorista;
    std::string NomeVeiculo;
    std::string lista_prazos;
    std::string lista_codigo_prazos;
    std::string printer_lines;
    std::string pacoteBrisoltAbastece;
    std::string ven_ds_brisoltpromo_uuid;
    std::string ChaveAtualizacaoKit;
    std::string ven_ds_cod_administracao;
    std::string ven_ds_autorizacao;

    // AcrescimoDigitado + AcrescimoSistema.
    double AcrescimoFinal() const;
    double DescontoFinal() const;
    // The typed surcharge less the typed, loyalty and TEF discounts (the system's surcharge left out).
    double AcrescimoDescontoAplicado() const;
    double TotalLiquido() const;
    // The customer whose prices apply: ven_ds_cliente_preco when not blank, else the sale's customer.
    std::string getClientePreco() const;
    // Appends a table number to the JSON array of ven_js_mesas; a text that is no JSON array raises and
    // leaves it unchanged.
    void setMesa(int32_t pMesa);
    void SetOperadorVendaAtual(const std::string& v);
};

void RegistrarVenda();
