/*
 * Fetches the "MARKA" keys of one terminal as a single packed text and builds the settings object
 * from it.
 */
#include "records/ucConfigPistaMarkaDao.h"

#include "records/ucConfigPistaPDVDao.h"

std::unique_ptr<TConfigPistaMarka> TConfigPistaMarkaDao::Read(int32_t pValue) {
    const std::string pacote = LerPacoteConfiguracao(conexao, pValue, {"MARKA"}, false);
    // The empty pack is answered here, so create only receives a pack with content.
    if (pacote == PacoteConfiguracaoVazio) return std::make_unique<TConfigPistaMarka>();
    return TGenericEntity::create<TConfigPistaMarka>(pacote);
}
