/*
 * Names the station's settings file and gives the process one shared reader of it, from which the
 * terminal's reference is taken.
 */
#include "service/ucIniPista.h"

#include "foundation/ucGlobal.h"
#include "platform/paths.h"

const std::unique_ptr<TIniPista> IniPista = std::make_unique<TIniPista>();

TIniPista::TIniPista() {
    VisualizacaodeAbastecimento = 0;
}

std::string TIniPista::Arquivo() {
    return paths::StationPath("Conf/Pdv.ini").string();
}

std::string ReferenciaPdvEstacao() {
    // A terminal stored as "7" is returned as "007".
    return ZerosEsquerda(IniPista->LeIniPdvString(kSecaoPdv, "PDV", ""), 3);
}
