#pragma once
// The safe settings of one terminal: the keys of group "COFRE" of configpista, as texts named like the
// keys. No key has a built-in default; a key the terminal lacks stays empty. A flag is on when its value,
// without the blanks around it, is "SIM" (ChaveSim, the terminal's rule).
#include "persistence/ucEntity.h"

#include <string>

class TConfigPistaCofre : public TGenericEntity {
    TAVERNEL_CLASS(TConfigPistaCofre, TGenericEntity)
    std::string COFRE_ATIVO;
    std::string COFRE_MODELO; // the vendor: "PENTASIS", "PERTO", "BRINKS", "GUNNEBO", ...
    std::string COFRE_USUARIO;
    std::string COFRE_CHAVE_ACESSO;
    std::string COFRE_TERMINAL;
    std::string COFRE_CNPJ;
    std::string COFRE_USA_PROXY;
    std::string COFRE_SANGRIA_AUTOMATICA;
    std::string COFRE_SANGRIA_POR_FUNCIONARIO;
    std::string COFRE_SANGRIA_CAIXA_FECHADO;
};

void RegistrarConfigPistaCofre();
