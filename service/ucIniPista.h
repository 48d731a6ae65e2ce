#pragma once
// The station file Conf/Pdv.ini, written by the point-of-sale programs: it names the terminal this
// installation works for (section "CONFIGURAÇÃO", key "PDV"). Every call opens the file anew, so a change
// made while the service runs is seen by the next read; nothing is cached and no lock is taken.
#include "service/ucIniValores.h"

#include <memory>
#include <string>

// The section of the terminal's code, with its accents, as the point-of-sale programs write it.
inline constexpr const char* kSecaoPdv = "CONFIGURAÇÃO";

class TIniPista : private TIniValores {
public:
    TIniPista();

    bool LMCLivroUnico = false;
    int VisualizacaodeAbastecimento = 0;

    std::string LeIniPdvString(const std::string& Secao, const std::string& Chave,
                               const std::string& Padrao) const {
        return LeIniString(Secao, Chave, Padrao);
    }
    int LeIniPdvInteger(const std::string& Secao, const std::string& Chave, int Padrao) const {
        return LeIniInteger(Secao, Chave, Padrao);
    }
    bool LeIniPdvBoolean(const std::string& Secao, const std::string& Chave,
                         const std::string& Padrao) const {
        return LeIniBoolean(Secao, Chave, Padrao);
    }
    bool GravaIniPdvString(const std::string& Secao, const std::string& Chave,
                           const std::string& Valor) const {
        return GravaIniString(Secao, Chave, Valor);
    }
    bool GravaIniPdvInteger(const std::string& Secao, const std::string& Chave, int Valor) const {
        return GravaIniInteger(Secao, Chave, Valor);
    }

    // The file: $MORAVEN_ROOT/Conf/Pdv.ini, whatever the case of its name.
    static std::string Arquivo();

private:
    std::string ArquivoAtual() const override { return Arquivo(); }
};

// The process's reader; callers use it and never free it.
extern const std::unique_ptr<TIniPista> IniPista;

// The station's terminal reference: the value of "PDV", trimmed and padded with zeros to three characters.
std::string ReferenciaPdvEstacao();
