#pragma once
// The safe settings of one terminal: the keys of group "COFRE" of configpista, as texts named like the
// keys. No key has a built-in default; a key the terminal lacks stays empty. A flag is on when its value,
// without the blanks around it, is "SIM" (ChaveSim, the terminal's rule).
// Tests: tests/records/ucCofre_test.cpp and ucConfigPistaPDV_test.cpp.
#include "persistence/ucEntity.h"

#include <string>

class TConfigPistaCofre : public TGenericEntity {
    TAVERNEL_CLASS(TConfigPistaCofre, TGenericEntity)
    std::string COFRE_ATIVO;
    std::string COFRE_MODELO; // the vendor: one of cofre::modelo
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

// The values of COFRE_MODELO that name a vendor. Each is the vendor's one name: the section of its settings
// in $MORAVEN_ROOT/Conf/Instalacao.ini and the name that its log lines give. Stations keep their settings
// files, so a value never changes; a new vendor gets its own here and its line in the vendors' table
// (service/ucCofreBusiness.cpp).
namespace cofre::modelo {
inline constexpr char kPentasis[] = "PENTASIS";
inline constexpr char kPerto[] = "PERTO";
inline constexpr char kBrinks[] = "BRINKS";
inline constexpr char kGunnebo[] = "GUNNEBO";
inline constexpr char kSafeIntel[] = "SAFEINTEL";
inline constexpr char kMaxi[] = "MAXI";
inline constexpr char kAdvance[] = "ADVANCE";
inline constexpr char kProtege[] = "PROTEGE";
inline constexpr char kSmartSafe[] = "SMARTSAFE";
inline constexpr char kProsegur[] = "PROSEGUR";
} // namespace cofre::modelo
