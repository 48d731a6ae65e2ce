/*
 * Declares the safe settings of a terminal as properties and registers their class, so that a
 * settings object can be built from a packed text of keys.
 */
#include "records/ucConfigPistaCofre.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TConfigPistaCofre, "ucConfigPistaCofre") {
    // No table or key fields are given: each property goes by its key's own name.
    return {{},
            {
                PROP(COFRE_ATIVO),
                PROP(COFRE_MODELO),
                PROP(COFRE_USUARIO),
                PROP(COFRE_CHAVE_ACESSO),
                PROP(COFRE_TERMINAL),
                PROP(COFRE_CNPJ),
                PROP(COFRE_USA_PROXY),
                PROP(COFRE_SANGRIA_AUTOMATICA),
                PROP(COFRE_SANGRIA_POR_FUNCIONARIO),
                PROP(COFRE_SANGRIA_CAIXA_FECHADO),
            }};
}

void RegistrarConfigPistaCofre() {
    rtti::RegisterClass(TConfigPistaCofre::ClassInfo());
}
