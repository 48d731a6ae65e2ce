#include "service/vendors/ucRecusaBanco.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "persistence/ucGenericDao.h"
#include "platform/exceptions.h"
#include "platform/text.h"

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

bool SpoolarRecusa(const std::string& psChave, const std::string& psClasse, const std::string& psDescricao) {
    TRecusas& r = Recusas();
    // Held while the spool writes: one key is spooled once even when two threads meet it at once.
    std::lock_guard<std::mutex> trava(r.trava);
    const int32_t registro = Aplicacao ? Aplicacao->CodigoRegistroSistema : 0;
    if (registro != r.registro) {
        r.registro = registro;
        r.spoolados.clear();
    }
    if (r.spoolados.count(psChave)) return true;
    // Only a copy written counts as spooled: one that failed is tried again at the next call.
    if (!r.spool || !r.spool(psClasse, psDescricao)) return false;
    r.spoolados.insert(psChave);
    return true;
}

bool RegistrarRecusa(const std::string& psChave, const std::exception& e, const std::string& psDescricao) {
    const std::string classe = ExceptionClassName(e);
    EscreverLogErro(classe + ": " + psDescricao);
    return SpoolarRecusa(psChave, classe, psDescricao);
}

bool RegistrarRecusa(const std::string& psChave, const std::string& psClasse,
                     const std::string& psDescricao) {
    EscreverLogErro(psDescricao);
    return SpoolarRecusa(psChave, psClasse, psDescricao);
}

bool Recusado(db::Connection& pConexao, const std::exception& e, const std::string& psChaveAtras,
              const std::function<void(const std::exception&)>& pRecusado) {
    if (db::ClashOnPrimaryKey(e, pConexao)) throw EPassoAdiado(psChaveAtras + text::TrechoLog(e.what()));
    if (!db::RefusedForItsValues(e, pConexao)) return false;
    pRecusado(e);
    return true;
}

bool GravarRecusavel(db::Connection& pConexao, const std::function<void()>& pGravar,
                     const std::function<void(const std::exception&)>& pRecusado) {
    try {
        // Within a transaction that is open, a refusal undoes its own work alone.
        IsoladoDaTransacao(pConexao, pGravar);
        return true;
    } catch (const EPassoAdiado&) {
        throw;
    } catch (const std::exception& e) {
        if (!Recusado(pConexao, e,
                      "Chave gerada ja existente na tabela (SQLSTATE 23505, sequencia atras da tabela): ",
                      pRecusado))
            throw;
        return false;
    }
}

} // namespace cofre
