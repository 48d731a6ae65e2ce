#pragma once
// The settings of the loyalty partner Marka for one terminal: the keys of group "MARKA" of configpista, as
// texts named like the keys. No key has a built-in default. Its flags accept "SIM" in any letter case and
// with blanks around it.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucEntity.h"

#include <string>

class TConfigPistaMarka : public TGenericEntity {
    TAVERNEL_CLASS(TConfigPistaMarka, TGenericEntity)
    std::string MARKA_LOGIN;
    std::string MARKA_SENHA;
    std::string MARKA_ID_LOJA;
    std::string MARKA_ID_CLIENTE;
    std::string MARKA_PONTUAR_POR_CPF;
    std::string MARKA_PONTUAR_POR_CNPJ;
    std::string MARKA_OBRIGA_ATUALIZAR_CADASTRO;

    bool PermitePontuarPorCPF() const;
    bool PermitePontuarPorCNPJ() const;
    bool ObrigaAtualizarCadastroMarka() const;
};

void RegistrarConfigPistaMarka();
