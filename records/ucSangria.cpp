/*
 * Works out the amounts of a cash withdrawal from the sales, funds and deductions held in the same
 * object, and maps that object to the table sangria_caixa. Both calculations take no arguments and
 * return nothing: they read and overwrite fields, so the inputs must be filled in first.
 * CalculaValorDisponivel sets Dinheiro, which CalculaTotal then reads, so a Total that should
 * count the derived cash needs the calls in that order. The class information below ties the
 * fields to columns.
 */
#include "records/ucSangria.h"

#include "persistence/ucEntityDecl.h"
#include "records/ucSangriaDao.h"

// Adds up the withdrawal by form of payment, with cheques taken from ChequePre and ChequeVista
// rather than from VendasEmCheque.
void TSangria::CalculaTotal() {
    Total = Dinheiro + ChequePre + ChequeVista + Cartao + Notas + Vale + ValorTransferencia + CartaFrete;
    // Needs the Total just computed: with a Total of 300 and 150 in SangriasAnterioresOperador,
    // this gives 450.
    SangriasAnterioresOperadorTotal = Total + SangriasAnterioresOperador;
}

// Derives three amounts, none of them held at zero, so larger deductions give a negative result.
// For example, ValorVendas 500, ValorFundoCaixa 100, Cartao 200, Notas 50 and
// SangriasAnterioresOperador 150, the rest zero, give ValorFinanceiro 250, Dinheiro 350 and
// ValorDisponivel 450.
void TSangria::CalculaValorDisponivel() {
    ValorFinanceiro = Notas + VendasEmCheque + VendasEmVale + Cartao + CartaFrete + ValorTransferencia + Vale;
    LogDebugValor("Totalizador -> vSangria.ValorFinanceiro", ValorFinanceiro);
    // The logged formula is text typed by hand, here and in the two logs below; a term changed in
    // the calculation has to be changed in its text too, or the log will explain a different sum.
    LogDebugTexto("self.ValorFinanceiro := self.Notas\r+self.VendasEmCheque\r+self.VendasEmVale\r+self.Cartao"
                  "\r+self.CartaFrete\r+self.ValorTransferencia\r+self.Vale",
                  true);

    // Starts from what came in and takes off the non-cash forms and the payments out. Any Dinheiro
    // set earlier is lost, and SangriasAnterioresOperador plays no part here.
    Dinheiro = (ValorVendas + ValorSuprimentos + ValorServico + ValorFundoCaixa) - Notas - VendasEmCheque -
               VendasEmVale - Cartao - ValorEmprestimo - ValorDespesas - CartaFrete - Vale -
               ValorValeFuncionario - ValorTransferencia + ValorPrePago;
    LogDebugValor("Totalizador -> vSangria.Dinheiro", Dinheiro);
    LogDebugTexto(
        "self.Dinheiro  := (self.ValorVendas + self.ValorSuprimentos + self.ValorServico + "
        "self.ValorFundoCaixa) \r-self.Notas\r-self.VendasEmCheque\r-self.VendasEmVale\r-self.Cartao"
        "\r-self.ValorEmprestimo\r-self.ValorDespesas\r-self.CartaFrete\r-self.Vale"
        "\r-self.ValorValeFuncionario\r-self.ValorTransferencia\r+self.ValorPrePago;",
        true);

    // Unlike Dinheiro, this keeps cards, notes and cheques in the sum and takes off the operator's
    // earlier withdrawals.
    ValorDisponivel = ValorVendas + ValorServico + ValorFundoCaixa + ValorPrePago + ValorSuprimentos -
                      ValorDespesas - ValorEmprestimo - ValorValeFuncionario - SangriasAnterioresOperador;
    LogDebugValor("Totalizador -> vSangria.ValorDisponivel", ValorDisponivel);
    LogDebugTexto(
        "self.ValorDisponivel := self.ValorVendas +\rself.ValorServico +\rself.ValorFundoCaixa +"
        "\rself.ValorPrePago +\rself.ValorSuprimentos -\rself.ValorDespesas -\rself.ValorEmprestimo -"
        "\rself.ValorValeFuncionario -\rself.SangriasAnterioresOperador",
        true);
}

// Properties with a FieldName are tied to that column; the last eight, from VendasEmVale to
// Descontos, name none, and ValorFinanceiro is among them. Dinheiro, Total and ValorDisponivel do
// have columns, so the calculations must run before a save that should store their results.
TAVERNEL_CLASS_INFO(TSangria, "ucSangria") {
    // The key controle has a query of its own that draws the next number from a database sequence.
    return {{TableName("sangria_caixa"), KeyField("controle"),
             GeneratedQry("select nextval('sangria_caixa_controle_seq' )")},
            {
                PROP(Controle, FieldName("controle")),
                PROP(DataMovimento, FieldName("dtmov")),
                PROP(Turno, FieldName("turno")),
                PROP(Operador, FieldName("operador")),
                PROP(PDV, FieldName("codpdv")),
                PROP(Dinheiro, FieldName("dinheiro")),
                PROP(ChequePre, FieldName("cheque_pre")),
                PROP(ChequeVista, FieldName("cheque_vista")),
                PROP(Cartao, FieldName("cartao_credito")),
                PROP(Notas, FieldName("notas")),
                PROP(CartaFrete, FieldName("carta_frete")),
                PROP(Emprestimo, FieldName("emprestimo")),
                PROP(Despesa, FieldName("despesa")),
                PROP(Hora, FieldName("hsmov")),
                PROP(DataEmissao, FieldName("dataemissao")),
                PROP(NumeroCupom, FieldName("san_ds_coo")),
                PROP(Observacao, FieldName("san_tx_obs")),
                PROP(ValorServico, FieldName("san_vl_atual_servico")),
                PROP(ValorPrePago, FieldName("san_vl_atual_pre_pago")),
                PROP(ValorDisponivel, FieldName("san_vl_atual_disponivel")),
                PROP(Total, FieldName("san_vl_atual_total")),
                PROP(SangriasAnterioresOperador, FieldName("san_vl_sangria_anterior_ope")),
                PROP(SangriasAnterioresOperadorTotal, FieldName("san_vl_sangria_anterior_total")),
                PROP(ValorVendas, FieldName("san_vl_atual_venda")),
                PROP(ValorSuprimentos, FieldName("san_vl_atual_suprimento")),
                PROP(ValorDespesas, FieldName("san_vl_atual_despesa")),
                PROP(ValorEmprestimo, FieldName("san_vl_atual_emprestimo")),
                PROP(ValorValeFuncionario, FieldName("san_vl_atual_vale_funcionario")),
                PROP(ValorFundoCaixa, FieldName("san_vl_atual_fundo_caixa")),
                PROP(ValorTrocoTrocaValores, FieldName("san_vl_atual_troco_troca_val")),
                PROP(ValorTransferencia, FieldName("san_vl_atual_transferencia")),
                PROP(san_cd_caixa_funcionario, FieldName("san_cd_caixa_funcionario")),
                PROP(san_ds_integracao_web, FieldName("INTEGRACAOWEB")),
                PROP(Vale, FieldName("cre_vl_vale")),
                PROP(Conta, ForeingKey(), FieldName("cre_cd_conta")),
                PROP(coleta, FieldName("cre_ts_coleta")),
                PROP(san_js_cedulas, FieldName("san_js_cedulas")),
                PROP(san_ds_numero_documento, FieldName("san_ds_numero_documento")),
                PROP(VendasEmVale),
                PROP(VendasEmCheque),
                PROP(SangriasAnteriores),
                PROP(SangriasAnterioresDinheiro),
                PROP(SangriasAnterioresFinanceiro),
                PROP(ValorFinanceiro),
                PROP(Acrescimos),
                PROP(Descontos),
            }};
}

// Makes the class information above known to the rtti registry; RegistrarRecordsDoServico calls it
// at start-up.
void RegistrarSangria() {
    rtti::RegisterClass(TSangria::ClassInfo());
}
