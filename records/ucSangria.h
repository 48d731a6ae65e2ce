#pragma once
// A sangria: cash (and, at a shift's end, other means of payment) withdrawn from a register shift and sent
// to an account, here the station's smart safe (table sangria_caixa). Besides the withdrawn amounts the row
// keeps a snapshot of the shift's totals at the moment of the sangria.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TSangria : public TGenericEntity {
    TAVERNEL_CLASS(TSangria, TGenericEntity)
    int32_t Controle = 0; // the sangria's key, from its sequence
    TDateTime DataMovimento;
    std::string Turno;
    std::string Operador; // the operator's registration
    std::string PDV;      // terminal reference
    double Dinheiro = 0;
    double ChequePre = 0;
    double ChequeVista = 0;
    double Cartao = 0;
    double Notas = 0;
    double CartaFrete = 0;
    double Emprestimo = 0;
    double Despesa = 0;
    TDateTime Hora;
    TDateTime DataEmissao;
    std::string NumeroCupom; // printed sangria number, eight digits
    std::string Observacao;
    double ValorServico = 0;
    double ValorPrePago = 0;
    double ValorDisponivel = 0;
    double Total = 0;
    double SangriasAnterioresOperador = 0;
    double SangriasAnterioresOperadorTotal = 0;
    double ValorVendas = 0;
    double ValorSuprimentos = 0;
    double ValorDespesas = 0;
    double ValorEmprestimo = 0;
    double ValorValeFuncionario = 0;
    double ValorFundoCaixa = 0;
    double ValorTrocoTrocaValores = 0;
    double ValorTransferencia = 0;
    int32_t san_cd_caixa_funcionario = 0;
    std::string san_ds_integracao_web;
    double Vale = 0;
    int32_t Conta = 0; // destination account; 0 is stored as null
    TDateTime coleta;
    std::string san_js_cedulas;
    std::string san_ds_numero_documento;
    // Shift totals kept in memory only.
    double VendasEmVale = 0;
    double VendasEmCheque = 0;
    double SangriasAnteriores = 0;
    double SangriasAnterioresDinheiro = 0;
    double SangriasAnterioresFinanceiro = 0;
    double ValorFinanceiro = 0;
    double Acrescimos = 0;
    double Descontos = 0;

    // Total of this sangria (every means but loans and expenses) and that plus the earlier ones.
    void CalculaTotal();
    // The non-cash means, the cash that should be in the drawer and what is available, from the shift's
    // totals; traced in debug mode.
    void CalculaValorDisponivel();
};

void RegistrarSangria();
