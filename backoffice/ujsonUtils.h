#pragma once
// The process's own access to the back-office service: one connection, one packet component and one company
// record for the whole process, the service chosen before every send, the point-of-sale token data obtained
// when the connection has none, the packet send loop with the service's question protocol and the general
// request that the foundation's JSON sender uses.
#include "foundation/ucGlobalRede.h"

#include <string>

class TJsonConnection;
class TPacoteJson;
class TEmpresa;

// The process-wide objects, made on first use and kept until the process ends; never freed by the caller.
TJsonConnection& ConexaoWeb();
TPacoteJson& PacoteWeb();
// The company record, read once (key 0) through a connection of its own; a failed read raises and leaves an
// empty record that later calls return.
TEmpresa& EmpresaWeb();

void EscreverLogWeb(const std::string& psMensagem);
// "PERFIL" of $MORAVEN_ROOT/Conf/Ip.ini, section "SERVIDOR" (default 104; 104 on any failure).
int LerPerfilWeb();
// Local service when the first parameter is "DEBUG" or Ip.ini says EXECUTAR=DEBUG (address URL_RETARGUARDA);
// else the remote one: staging with the first parameter "HOMOLOGACAO", the Ip.ini profile when the token's
// is below 100.
void DefinirServicoWeb();
// One send of the packet component.
void EnviarPacoteWeb(const std::string& rotina, const std::string& funcao, const std::string& pacote,
                     std::string& retorno);
// Fills the connection's token from the service (MORAVEN_PDV/TOKEN_PDV) while it has no business unit.
void ObterTokenPdv(int tentativas, int tempoLeitura);
// RequisitarWeb with the connection's retries and read time-out replaced for the call.
void RequisitarWebLimitado(const std::string& rotina, const std::string& funcao, const std::string& pacote,
                           int tentativas, int tempoLeitura, bool comToken, std::string& retorno);
// The send loop: logs, token data when comToken, decimal point for the send, the question protocol
// ("PER"/"TAG") answered and sent again; a reply "RET" other than "0" (but for TOKEN_PDV) is a silent
// abort (EAbort), one with a list ("LIS") gives an empty retorno. The decimal separator is "," afterwards.
void RequisitarWeb(const std::string& rotina, const std::string& funcao, const std::string& pacote,
                   bool comToken, bool semTratamento, std::string& retorno);
// The general request: token data, a new request (Accept "application/json") prepared by Request, the service
// chosen, the request sent once through the transport (body cleaned), its reply handed to Response.
void EnviarRequisicaoWeb(const TPreparaRequisicaoWeb& Request, const TRespostaRequisicaoWeb& Response);

// Puts EnviarRequisicaoWeb behind the foundation's EnviarPacoteJson. The start-up calls it once.
void RegistrarRequisicaoWeb();
