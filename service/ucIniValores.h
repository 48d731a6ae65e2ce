#pragma once
// Single values of an INI file, each call opening the file anew (nothing cached): the reads of the station's
// settings files, with their defaults, and the writes that keep the rest of the file.
// Tests: tests/service/ucIniAplicacao_test.cpp.
#include <string>

class TIniValores {
public:
    virtual ~TIniValores() = default;

    // Padrao when the file, the section or the key is missing.
    std::string LeIniString(const std::string& Secao, const std::string& Chave,
                            const std::string& Padrao) const;
    // Padrao also when the value is not a whole number.
    int LeIniInteger(const std::string& Secao, const std::string& Chave, int Padrao) const;
    // True exactly when the value (Padrao when missing) is "True", letter case included.
    bool LeIniBoolean(const std::string& Secao, const std::string& Chave, const std::string& Padrao) const;
    // Raise EInOutError when the file cannot be written; true otherwise.
    bool GravaIniString(const std::string& Secao, const std::string& Chave, const std::string& Valor) const;
    bool GravaIniInteger(const std::string& Secao, const std::string& Chave, int Valor) const;

protected:
    // The file the next call works on.
    virtual std::string ArquivoAtual() const = 0;
    // True when that file holds a password: it is then written 0600.
    virtual bool GuardaSenha() const { return false; }
};
