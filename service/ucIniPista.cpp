#include "service/ucIniPista.h"

#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/paths.h"

const std::unique_ptr<TIniPista> IniPista = std::make_unique<TIniPista>();

TIniPista::TIniPista() { VisualizacaodeAbastecimento = 0; }

std::string TIniPista::Arquivo() { return paths::StationPath("Conf/Pdv.ini").string(); }

std::string TIniPista::LeIniPdvString(const std::string& Secao, const std::string& Chave,
                                      const std::string& Padrao) const {
    return TIniFile(Arquivo()).ReadString(Secao, Chave, Padrao);
}

int TIniPista::LeIniPdvInteger(const std::string& Secao, const std::string& Chave, int Padrao) const {
    return StrToIntDef(LeIniPdvString(Secao, Chave, IntToStr(Padrao)), Padrao);
}

bool TIniPista::LeIniPdvBoolean(const std::string& Secao, const std::string& Chave, const std::string& Padrao) const {
    return LeIniPdvString(Secao, Chave, Padrao) == "True";
}

bool TIniPista::GravaIniPdvString(const std::string& Secao, const std::string& Chave, const std::string& Valor) const {
    TIniFile(Arquivo()).WriteString(Secao, Chave, Valor);
    return true;
}

bool TIniPista::GravaIniPdvInteger(const std::string& Secao, const std::string& Chave, int Valor) const {
    return GravaIniPdvString(Secao, Chave, IntToStr(Valor));
}

std::string ReferenciaPdvEstacao() {
    return ZerosEsquerda(IniPista->LeIniPdvString("CONFIGURAÇÃO", "PDV", ""), 3);
}
