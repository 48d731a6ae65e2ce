#pragma once
// The station file Conf/Pdv.ini, written by the point-of-sale programs: it names the terminal this
// installation works for (section "CONFIGURAÇÃO", key "PDV"). Every call opens the file anew, so a change
// made while the service runs is seen by the next read; nothing is cached and no lock is taken.
#include <memory>
#include <string>

class TIniPista {
public:
    TIniPista();

    bool LMCLivroUnico = false;
    int VisualizacaodeAbastecimento = 0;

    // Padrao when the file, the section or the key is missing.
    std::string LeIniPdvString(const std::string& Secao, const std::string& Chave, const std::string& Padrao) const;
    // Padrao also when the value is not a whole number.
    int LeIniPdvInteger(const std::string& Secao, const std::string& Chave, int Padrao) const;
    // True exactly when the value (Padrao when missing) is "True", letter case included.
    bool LeIniPdvBoolean(const std::string& Secao, const std::string& Chave, const std::string& Padrao) const;
    // Raise EInOutError when the file cannot be written; true otherwise.
    bool GravaIniPdvString(const std::string& Secao, const std::string& Chave, const std::string& Valor) const;
    bool GravaIniPdvInteger(const std::string& Secao, const std::string& Chave, int Valor) const;

    // The file: $MORAVEN_ROOT/Conf/Pdv.ini, whatever the case of its name.
    static std::string Arquivo();
};

// The process's reader; callers use it and never free it.
extern const std::unique_ptr<TIniPista> IniPista;

// The station's terminal reference: the value of "PDV", trimmed and padded with zeros to three characters.
std::string ReferenciaPdvEstacao();
