/*
 * Fetches the "COFRE" keys of one terminal as a single packed text and builds the settings object
 * from it.
 */
#include "records/ucConfigPistaCofreDao.h"

#include "records/ucConfigPistaPDVDao.h"

std::unique_ptr<TConfigPistaCofre> TConfigPistaCofreDao::Read(int32_t pValue) {
    const std::string pacote = LerPacoteConfiguracao(conexao, pValue, {"COFRE"}, false);
    // The empty pack is answered here, so create only receives a pack with content.
    if (pacote == PacoteConfiguracaoVazio) return std::make_unique<TConfigPistaCofre>();
    return TGenericEntity::create<TConfigPistaCofre>(pacote);
}
