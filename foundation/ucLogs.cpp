/*
 * Stamps the message with the current time; a logging failure is swallowed.
 */
#include "foundation/ucLogs.h"

#include "foundation/ucGlobal.h"

void EscreverLogSistema(const std::string& psMensagem) {
    try {
        GravarLinhaLog(psMensagem, Now());
    } catch (...) {
    }
}
