#include "foundation/ucEntradaEstrutura.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "foundation/ucUtilsDB.h"

namespace {

void Escrever(TLinhasEntrada pLinhas, const std::string& psLinha) {
    if (pLinhas == TLinhasEntrada::Registro)
        EscreverLogSistema(psLinha);
    else
        EscreverLog(psLinha);
}

std::string NaoExecutado(TLinhasEntrada pLinhas) {
    return pLinhas == TLinhasEntrada::Registro ? "Script NÃO executado" : "Script não executado";
}

// An entry as its lines name it: the registry's by its number and text, a catalogue's by its text.
std::string Nome(TLinhasEntrada pLinhas, int piNumero, const std::string& psTexto) {
    return pLinhas == TLinhasEntrada::Registro ? std::to_string(piNumero) + " - " + psTexto : psTexto;
}

// When the failure leaves the entry for the next start: its line, and the update stops. pEspera, when given,
// says what an index built concurrently waited for.
void Adiar(const std::exception& e, db::Connection& pConexao, TLinhasEntrada pLinhas,
           const std::string& psNome, TEsperaBloqueio* pEspera) {
    const TAdiamento motivo = MotivoAdiamento(e, pConexao);
    if (motivo == TAdiamento::Nenhum) return;
    std::string linha = NaoExecutado(pLinhas);
    if (motivo == TAdiamento::TabelaEmUso) {
        const std::string aguardado = pEspera ? pEspera->Aguardado(e) : std::string();
        linha += ", tabela em uso (fica para o próximo início): " + psNome + " ### VALIDAÇÃO: " + e.what() +
                 (aguardado.empty() ? "" : " - " + aguardado);
    } else if (motivo == TAdiamento::ComandoInterrompido) {
        // Recorded as failed it would never run again; the server's message says what ended it.
        linha += ", comando interrompido pelo servidor (fica para o próximo início): " + psNome +
                 " ### VALIDAÇÃO: " + e.what();
    } else {
        // The structure lock went with the session: nothing more of the update runs on another one, and
        // this entry, which may or may not have run, is not recorded.
        linha += ", sessão do banco de dados encerrada (fica para o próximo início): " + psNome +
                 " ### VALIDAÇÃO: " + e.what();
    }
    Escrever(pLinhas, linha);
    throw EBloqueioEstrutura(e.what());
}

} // namespace

TExecutorEntradas::TExecutorEntradas(db::Connection& pConexao, TPoliticaEntrada pPolitica)
    : FConexao(pConexao), FPolitica(pPolitica), FEspera(pConexao) {}

TResultadoEntrada TExecutorEntradas::Executar(int piNumero, const std::string& psTexto) {
    try {
        FEspera.Entrada(psTexto);
        UtilsDB::ExecutarSqlDireto(psTexto, FConexao, FPolitica.AnunciaTexto);
    } catch (const EBloqueioEstrutura&) {
        throw;
    } catch (const std::exception& e) {
        const std::string nome = Nome(FPolitica.Linhas, piNumero, psTexto);
        Adiar(e, FConexao, FPolitica.Linhas, nome, &FEspera);
        TResultadoEntrada r{false, e.what()};
        if (FPolitica.TentaComoConsulta) {
            try {
                FConexao.Query(psTexto);
            } catch (...) {
            }
        }
        Escrever(FPolitica.Linhas,
                 NaoExecutado(FPolitica.Linhas) + ": " + nome + " ### VALIDAÇÃO: " + r.Falha);
        return r;
    }
    if (FPolitica.Linhas == TLinhasEntrada::Registro)
        EscreverLogSistema("Script executado: " + std::to_string(piNumero));
    return {true, ""};
}

void AdiarSeParada(const std::exception& e, db::Connection& pConexao, TLinhasEntrada pLinhas,
                   const std::string& psTexto) {
    Adiar(e, pConexao, pLinhas, psTexto, nullptr);
}
