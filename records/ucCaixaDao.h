#pragma once
// Lookups of register shifts: the open shift of a terminal (or of its master terminal), and the shift an
// employee had open, or had closed, at a moment. "Latest" is always the highest shift number. Every lookup
// returns a new record, empty (number 0) when nothing matches.
// Tests: tests/records/ucPdvCaixa_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucCaixa.h"

class TCaixaDao : public TGenericDAO<TCaixa> {
public:
    using TGenericDAO<TCaixa>::TGenericDAO;

    std::unique_ptr<TCaixa> readReferencia(TDate pCaiDtMovimento, const std::string& pCaiDsPdv,
                                           const std::string& pCaiDsTurno);
    std::unique_ptr<TCaixa> readReferencia(int32_t pCaiCdCaixaReferencia);
    // Number of the open shift of the terminal (see getCaixaAberto), 0 when there is none.
    int32_t getCaiCdCaixaAberto(int32_t pPDV);
    // The open shift of a terminal given by code; a slave terminal (setting SLAVE_DO_PDV) works in its
    // master's shift.
    std::unique_ptr<TCaixa> getCaixaAberto(int32_t pPdvCdPdv);
    // The latest open shift of a terminal reference.
    std::unique_ptr<TCaixa> getCaixaAberto(const std::string& pPdvDsReferencia);
    std::unique_ptr<TCaixa> getCaixaAbertoFuncionario(const std::string& pFunDsReferencia);
    // The latest closed shift of the employee whose opening and closing times enclose the moment.
    std::unique_ptr<TCaixa> getCaixaFechadoFuncionarioDataHora(const std::string& pFunDsReferencia,
                                                               TDateTime pDataHora);
    // The latest open shift of the employee opened at or before the moment.
    std::unique_ptr<TCaixa> getCaixaAbertoFuncionarioDataHora(const std::string& pFunDsReferencia,
                                                              TDateTime pDataHora);
    std::unique_ptr<TCaixa> getUltimoCaixaAbertoDePista();
    std::unique_ptr<TCaixa> getUltimoCaixa(const std::string& pCaiDsPdv);
    // Prepares the terminal's next shift in memory (creating vCaixa when empty); nothing is stored.
    // Answers whether the terminal had a shift before.
    bool getProximoCaixa(std::unique_ptr<TCaixa>& vCaixa, const std::string& pCaiDsPdv);
    // True unless the shift of that number is closed; a number no shift has counts as open.
    bool CaixaAberto(int32_t pCaiCdCaixaReferencia);
};
