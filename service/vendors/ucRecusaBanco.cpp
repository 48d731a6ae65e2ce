#include "service/vendors/ucRecusaBanco.h"

#include "foundation/ucGlobal.h"
#include "persistence/ucGenericDao.h"
#include "platform/exceptions.h"

#include <mutex>
#include <set>
#include <utility>

namespace cofre {

namespace {

struct TRecusas {
    std::mutex trava;
    TSpoolRecusa spool;
    int32_t registro = 0;            // the run row the set below belongs to
    std::set<std::string> spoolados; // keys spooled under that row
};

TRecusas& Recusas() {
    static TRecusas recusas;
    return recusas;
}

} // namespace

void DefinirSpoolRecusa(TSpoolRecusa pSpool) {
    TRecusas& r = Recusas();
    std::lock_guard<std::mutex> trava(r.trava);
    r.spool = std::move(pSpool);
}

void RegistrarRecusa(const std::string& psChave, const std::exception& e, const std::string& psDescricao) {
    const std::string classe = ExceptionClassName(e);
    EscreverLogErro(classe + ": " + psDescricao);
    TSpoolRecusa spool;
    {
        TRecusas& r = Recusas();
        std::lock_guard<std::mutex> trava(r.trava);
        const int32_t registro = Aplicacao ? Aplicacao->CodigoRegistroSistema : 0;
        if (registro != r.registro) {
            r.registro = registro;
            r.spoolados.clear();
        }
        if (!r.spool || !r.spoolados.insert(psChave).second) return;
        spool = r.spool;
    }
    spool(classe, psDescricao);
}

bool GravarRecusavel(db::Connection& pConexao, const std::function<void()>& pGravar,
                     const std::function<void(const std::exception&)>& pRecusado) {
    if (!pConexao.InTransaction()) {
        try {
            pGravar();
            return true;
        } catch (const std::exception& e) {
            if (!db::RefusedForItsValues(e)) throw;
            pRecusado(e);
            return false;
        }
    }
    try {
        TTransacao savepoint(pConexao); // a savepoint inside the transaction that is open
        pGravar();
        savepoint.Confirmar();
        return true;
    } catch (const std::exception& e) {
        // The savepoint is rolled back when the refusal leaves its scope.
        if (!db::RefusedForItsValues(e)) throw;
        pRecusado(e);
        return false;
    }
}

} // namespace cofre
