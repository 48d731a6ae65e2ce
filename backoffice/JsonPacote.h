#pragma once
// The packet component: sends a routine name, a function name and a JSON body through a connection.
// Tests: tests/backoffice/ujsonUtils_test.cpp.
#include <string>

class TJsonConnection;

class TPacoteJson {
public:
    std::string Name;
    TJsonConnection* JsonConnection = nullptr; // not owned
    std::string Pacote;
    std::string Rotina;
    std::string Funcao;
    std::string retorno; // the reply's content after Enviar

    // POST "{Rotina}/{Funcao}" with the cleaned packet; the connection's result. CursorOcupado has no effect
    // (the connection sets the cursor itself). Raises "Nenhum JsonConnection foi especificado para o
    // componente <Name>" without a connection.
    bool Enviar(bool CursorOcupado = true);
};
