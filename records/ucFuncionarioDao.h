#pragma once
// Lookups of employees. Every value is bound as a parameter; a lookup that finds nothing gives an empty
// record, an empty list, an empty text, 0 or false.
// Tests: tests/records/ucFuncionarioConta_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucFuncionario.h"

class TFuncionarioDao : public TGenericDAO<TFuncionario> {
public:
    using TGenericDAO<TFuncionario>::TGenericDAO;

    // By registration.
    std::unique_ptr<TFuncionario> ReadReferencia(const std::string& pFunDsReferencia);
    // By the vendor's user id, without regard to blanks around it or to case as the database folds it.
    std::unique_ptr<TFuncionario> ReadReferenciaCofre(const std::string& pFunDsRefCofre);
    // An active employee whose identification card code contains the code.
    std::unique_ptr<TFuncionario> ReadIdentifid(const std::string& pcodigoIdentifid);
    // By CPF, stored with or without its mask.
    std::unique_ptr<TFuncionario> ReadPorCPF(const std::string& pCpf);
    std::unique_ptr<TFuncionario> ReadPorNome(const std::string& pNome);
    TObjectList<TFuncionario> getFuncionariosCadastroIdentifid();
    TObjectList<TFuncionario> getFuncionariosParaSincronizarIDF();
    bool temMudancaNosCartoesIdentificao();
    // Code of the employee of that registration (and password, unless pbLoginSemSenha); 0 when none.
    int32_t efetuaLogin(const std::string& matricula, const std::string& senha, bool pbLoginSemSenha);
    // Whether the employee may sell with that payment term: always, when no term is assigned to them.
    bool VerificaPrazo(const std::string& pFuncionario, const std::string& pPrazo);
    // Code, registration and name of the active employees, by registration.
    db::Result Consultar();
    // Name, registration and code of the active employees as the dataset XML packet.
    Variant ListaFuncionario();
    std::string getNomeMesa(int32_t pCdMesa);
    std::string getNomeFuncioanrioMesa(int32_t pCdMesa);
};
