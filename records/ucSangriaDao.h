#pragma once
// Data access of the sangrias: the shift's totals that a new sangria carries, the next printed sangria
// number, the duplicate test and the sum of one kind of register movement.
// Tests: tests/records/ucSangria_test.cpp and ucSangriaResumo_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucSangria.h"

class TClientDataSet;

class TSangriaDao : public TGenericDAO<TSangria> {
public:
    using TGenericDAO<TSangria>::TGenericDAO;

    // Fills vSangria with the totals of the shift (pData, pTurno, pPDV): supplies, change fund, services,
    // change and exchange, prepaid, expenses, sales, earlier sangrias, loans, employee vouchers, surcharges
    // and discounts; with pbApurarValoresCaixa also the shift's non-cash means. With
    // pEmiteSangriaPorOperador only pFuncionario's movements count; with piCdCaixaFuncionario above 0 only
    // that employee shift's. Ends with vSangria.CalculaValorDisponivel().
    void AlimentaValoresAnteriores(TSangria& vSangria, TDateTime pData, const std::string& pTurno,
                                   const std::string& pPDV, const std::string& pFuncionario,
                                   bool pEmiteSangriaPorOperador, bool pbApurarValoresCaixa,
                                   int32_t piCdCaixaFuncionario);
    // The next printed sangria number, eight digits, across every terminal and date: the largest stored
    // number of up to eight digits (blanks around it aside) plus one; other texts are left out.
    std::string getCoo();
    // A sangria of the same day, stored up to 60 seconds before this one's time, with the same sum of its
    // nine amounts, exists.
    bool verificaSangria(const TSangria& pSangria);
    // Sum of the register movements of one type; psFundoCaixa "S"/"N" narrows to change-fund movements or
    // the others; an empty sOperador takes every operator.
    double getValorTipo(TDateTime pdtData, const std::string& sPDV, const std::string& sOperador,
                        const std::string& sTurno, const std::string& psTipo,
                        const std::string& psFundoCaixa);
    // Fills pCdsRelatorio (fields Descricao, Valor, MostraSaldo, SomenteSaldo, LinhasSalto, Ordem, Grupo,
    // Saldo, Quantidade, Sangria; created from its definitions when closed, emptied first) with the shift's
    // movement summary: the means of payment against what earlier sangrias took, then cards by
    // administrator, sale notes by payment term and transfers by kind. pbApurarValoresCaixa has no effect.
    void AlimentaValoresTotaisMovimento(TClientDataSet& pCdsRelatorio, TDateTime pData,
                                        const std::string& pTurno, const std::string& pPDV,
                                        const std::string& pFuncionario, bool pEmiteSangriaPorOperador,
                                        bool pbApurarValoresCaixa, int32_t piCdCaixaFuncionario);
    // The condition on the supply table that leaves out the supplies of document type 'R'.
    static std::string MontaFiltroSuprimmento();
    // The condition (" AND (...) ") that narrows a query to one employee shift or one operator; empty when
    // neither applies. pbUsaWhere has no effect: the condition always follows an existing WHERE.
    static std::string MontaFiltroOperador(bool pbFiltraPorOperador, const std::string& psCampo,
                                           const std::string& psCodigoOperador,
                                           const std::string& psCampoCaixaFuncionario,
                                           int32_t piCdCaixaFuncionario, bool pbUsaWhere,
                                           const std::string& psCampoAlternativo = "");
};

// Debug traces of the sangria calculations; they write to the hourly log only in debug mode.
void LogDebugTexto(const std::string& psTexto, bool pbDestaque);
void LogDebugValor(const std::string& psRotulo, double pdValor);
// Traces a query's sum and, when a debugger is attached, saves the statement with its shift key written in.
void LogDebugConsulta(const std::string& psSql, const std::string& psRotulo, const std::string& psTurno,
                      double pdValor, TDateTime pdData, const std::string& psPdv);
