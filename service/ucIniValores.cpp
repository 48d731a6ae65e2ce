/*
 * Every typed read and write goes through the two string calls, which ask the derived class for
 * the file name and open that file for the one call. A derived class therefore only has to name
 * its file and say whether it holds a password.
 */
#include "service/ucIniValores.h"

#include "platform/format.h"
#include "platform/ini.h"

std::string TIniValores::LeIniString(const std::string& Secao, const std::string& Chave,
                                     const std::string& Padrao) const {
    return TIniFile(ArquivoAtual()).ReadString(Secao, Chave, Padrao);
}

int TIniValores::LeIniInteger(const std::string& Secao, const std::string& Chave, int Padrao) const {
    // The default travels as text, so a missing key converts back to Padrao; the second Padrao
    // serves a value that is present but not a number.
    return StrToIntDef(LeIniString(Secao, Chave, IntToStr(Padrao)), Padrao);
}

bool TIniValores::LeIniBoolean(const std::string& Secao, const std::string& Chave,
                               const std::string& Padrao) const {
    return LeIniString(Secao, Chave, Padrao) == "True";
}

bool TIniValores::GravaIniString(const std::string& Secao, const std::string& Chave,
                                 const std::string& Valor) const {
    TIniFile(ArquivoAtual(), GuardaSenha() ? TIniFile::Holds::Password : TIniFile::Holds::Settings)
        .WriteString(Secao, Chave, Valor);
    // Reached only when the write did not raise, so false is never returned.
    return true;
}

bool TIniValores::GravaIniInteger(const std::string& Secao, const std::string& Chave, int Valor) const {
    return GravaIniString(Secao, Chave, IntToStr(Valor));
}
