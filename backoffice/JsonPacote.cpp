#include "backoffice/JsonPacote.h"

#include "backoffice/JsonConnection.h"
#include "platform/exceptions.h"

bool TPacoteJson::Enviar(bool) {
    if (!JsonConnection) throw Exception("Nenhum JsonConnection foi especificado para o componente " + Name);
    return JsonConnection->Requisitar(Pacote, Rotina, Funcao, retorno);
}
