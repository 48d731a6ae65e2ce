#pragma once
// The program's general INI settings file: on creation it chooses the file that holds the database
// connection, fills the connection keys that are missing (asking for the server and the database name),
// then reads and writes single values of it. Every call opens the file anew; nothing is cached.
#include "service/ucIniValores.h"

#include <string>

class TIniAplicacao : public TIniValores {
public:
    // Chooses the file and completes its connection keys; a refused write raises EInOutError.
    TIniAplicacao();

    std::string ArquivoIni;   // the full name of the file
    std::string ConexaoDados; // the section of the connection keys

    void InicializaArquivoIni();

    // LeIniString, LeIniInteger, LeIniBoolean, GravaIniString and GravaIniInteger work on ArquivoIni.

protected:
    std::string ArquivoAtual() const override { return ArquivoIni; }
    // The connection file holds the database's password.
    bool GuardaSenha() const override { return true; }
};
