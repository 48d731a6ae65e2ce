#pragma once
// The system log writer: the same hour file and line as EscreverLog, with the message kept as given
// (accents included).
#include <string>

void EscreverLogSistema(const std::string& psMensagem);
