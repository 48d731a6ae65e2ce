#include "service/ucCofreBusiness.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "persistence/ucConfiguracaoIlegivel.h"
#include "persistence/ucGenericDao.h"
#include "platform/text.h"
#include "records/ucCaixaDao.h"
#include "records/ucConfigPistaCofreDao.h"
#include "records/ucConfigPistaPDVDao.h"
#include "records/ucContaDao.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucFuncionarioDao.h"
#include "records/ucPdvDao.h"
#include "records/ucSangriaDao.h"
#include "service/ucIniPista.h"
#include "service/ucNaoFiscalBusiness.h"
#include "service/ucSangriaBusiness.h"
#include "service/ucSistemaGerenciamento.h"
#include "service/vendors/uProtegeCofreBusiness.h"
#include "service/vendors/ucAdvancedBusiness.h"
#include "service/vendors/ucBrinksBusiness.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucGunneboBusiness.h"
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "service/vendors/ucPentasisBusiness.h"
#include "service/vendors/ucProsegurCofreBusiness.h"
#include "service/vendors/ucRecusaBanco.h"
#include "service/vendors/ucSafeIntelBusiness.h"
#include "service/vendors/ucSmartSafeBusiness.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A deposit whose row another session keeps locked past the bound: the pass goes on with the next one.
class EDepositoBloqueado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TAdaptador {
    std::string modelo;
    TImportacaoCofre servico;  // the vendor's own import
    TImportacaoCofre importar; // what a pass runs; empty: the vendor's adapter is not part of this build
};

// The adapter class T under its own name (T::kModelo).
template <class T> TAdaptador Adaptador() {
    return {T::kModelo, ImportacaoDe<T>(), ImportacaoDe<T>()};
}

using cofre::modelo::kPerto;

// The polled vendors by COFRE_MODELO (cofre::modelo), in the order they are compared; one entry per vendor.
// The Perto link's safes send their records themselves.
std::vector<TAdaptador>& Adaptadores() {
    static std::vector<TAdaptador> adaptadores = {
        Adaptador<TPentaSisBusiness>(),      Adaptador<TBrinksBusiness>(),
        Adaptador<TGunneboBusiness>(),       Adaptador<TSafeIntelBusiness>(),
        Adaptador<TMaxiCofreBusiness>(),     Adaptador<TAdvancedBusiness>(),
        Adaptador<TProtegeCofreBusiness>(),  Adaptador<TSmartSafeBusiness>(),
        Adaptador<TProsegurCofreBusiness>(),
    };
    return adaptadores;
}

struct TServidorPerto {
    std::function<bool()> ativo;
    std::function<void(int32_t)> ativar;
};
TServidorPerto& ServidorPerto() {
    static TServidorPerto servidor;
    return servidor;
}

// The end of a line that tells a deposit left without its sangria in this pass.
const char* const kPendente = " - deposito fica pendente, tentado de novo no proximo passo";

// The deposits past the window that a pass names one by one.
constexpr int kForaDaJanelaNomeados = 20;

// The reports owed from before that a pass prints first; the rest follow at the next passes.
constexpr int kDevidosPorPasso = 50;

// Another installation by its terminal's codpdv, empty when the terminal is gone, and its pdv_cd_pdv.
std::string TerminalDaInstalacao(int32_t piPdv, const std::string& psTerminal) {
    return (psTerminal.empty() ? std::string("de um terminal que nao existe mais")
                               : "do terminal " + text::TrechoLog(psTerminal)) +
           " (pdv_cd_pdv " + IntToStr(piPdv) + ")";
}

// Width of sangria_caixa.san_ds_numero_documento.
constexpr int kColunaNumeroDocumento = 20;

// What the database refuses of a vendor's movement or of a deposit's sangria goes to the run manager's
// exception spool (once per run, see cofre::RegistrarRecusa).
void SpoolDasRecusas() {
    cofre::DefinirSpoolRecusa([](const std::string& psClasse, const std::string& psDescricao) {
        TSistemaGerenciamento* gerenciamento = SistemaGerenciamentoExistente();
        return gerenciamento &&
               gerenciamento->RegistrarExceptionLOG("Erro", psDescricao, psClasse, "", "", "");
    });
}

} // namespace

const std::vector<std::string>& TCofreBusiness::Modelos() {
    static const std::vector<std::string> modelos = [] {
        std::vector<std::string> m;
        for (const auto& a : Adaptadores())
            m.push_back(a.modelo);
        m.insert(m.begin() + 1, kPerto);
        return m;
    }();
    return modelos;
}

bool TCofreBusiness::DefinirImportacao(const std::string& psModelo, TImportacaoCofre importacao) {
    for (auto& a : Adaptadores())
        if (a.modelo == psModelo) {
            a.importar = std::move(importacao);
            return true;
        }
    return false;
}

void TCofreBusiness::RestaurarImportacoes() {
    for (auto& a : Adaptadores())
        a.importar = a.servico;
}

void TCofreBusiness::DefinirServidorPerto(std::function<bool()> ativo, std::function<void(int32_t)> ativar) {
    ServidorPerto() = {std::move(ativo), std::move(ativar)};
}

TCofreBusiness::TCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv) : vConexao(&pConexao) {
    // A pass starts here: each setting of a wrong shape is told once in it, however often it is read.
    NovoPassoConfiguracao();
    SpoolDasRecusas();
    vPdv = TPdvDao(pConexao, false).Read(vPdvCdPdv);
    vConfig = TConfigPistaCofreDao(pConexao, false).Read(vPdv->pdv_cd_pdv);
    vConfigPDV = TConfigPistaPDVDao(pConexao, false).Read(vPdv->pdv_cd_pdv);
    vSangriaDao = std::make_unique<TSangriaDao>(pConexao, false);
    vDepositoDao = std::make_unique<TDepositoCofreDao>(pConexao, false);
}

TCofreBusiness::~TCofreBusiness() = default;

void TCofreBusiness::ImportarDepositos() {
    const std::string& modelo = vConfig->COFRE_MODELO;
    if (modelo == kPerto) {
        auto& servidor = ServidorPerto();
        if (!servidor.ativar) {
            // The foreground debug pass has no Perto server: the safe's records are taken by the service.
            EscreverLog("Cofre " + std::string(kPerto) +
                        ": servidor de depositos inexistente neste modo, nada importado");
            return;
        }
        if (!servidor.ativo || !servidor.ativo()) servidor.ativar(vPdv->pdv_cd_pdv);
        return;
    }
    for (const auto& a : Adaptadores()) {
        if (a.modelo != modelo) continue;
        if (!a.importar) {
            EscreverLog("Cofre " + modelo + ": integracao nao disponivel nesta versao, nada importado");
            return;
        }
        // A vendor's failure ends its own import: the pass goes on to its sangrias, and the next one asks
        // again. The station's database failing still ends the pass.
        cofre::ImportarCofre(modelo, AlvoDoCofre(), [&] { a.importar(*vConexao, vPdv->pdv_cd_pdv); });
        return;
    }
    // Nothing to import: say why, at every pass, so that deposits do not wait unseen.
    const std::string terminal = text::TrechoLog(vPdv->pdv_ds_referencia);
    if (text::IsBlank(modelo))
        EscreverLogErro("Cofre: o terminal " + terminal + " nao tem COFRE_MODELO, nenhum deposito importado");
    else {
        std::string valores;
        for (const std::string& m : Modelos())
            valores += (valores.empty() ? "" : ", ") + m;
        EscreverLogErro("Cofre: COFRE_MODELO '" + text::TrechoLog(modelo) + "' do terminal " + terminal +
                        " nao e atendido por nenhum fornecedor (" + valores + "), nenhum deposito importado");
    }
}

std::string TCofreBusiness::AlvoDoCofre() const {
    // The adapters name the safe or account more closely where they know it.
    if (!text::IsBlank(vConfig->COFRE_TERMINAL)) return "cofre " + vConfig->COFRE_TERMINAL;
    if (!text::IsBlank(vConfig->COFRE_USUARIO)) return "conta " + vConfig->COFRE_USUARIO;
    return cofre::TAlvoCofre::Nome("terminal", vPdv->pdv_ds_referencia);
}

void TCofreBusiness::EmitirSangria() {
    ImprimirRelatoriosDevidos();
    NomearRelatoriosDeOutraInstalacao();
    // One window for the pass, on the station's clock: what it leaves out is named, what it holds is tried.
    const TDateTime desde = TDepositoCofreDao::InicioJanelaSangria();
    if (!ChaveSim(vConfig->COFRE_SANGRIA_AUTOMATICA)) {
        // Switched off by the terminal's settings (what the point of sale may mean, or a value left empty):
        // no error, but deposits wait and leave the window, so each pass says so with what it read.
        // Those that left the window meanwhile are said too: switching it on will not settle them.
        const std::string& valor = vConfig->COFRE_SANGRIA_AUTOMATICA;
        auto depositos = [](int64_t n) { return IntToStr(n) + (n == 1 ? " deposito" : " depositos"); };
        const int64_t aguardam = vDepositoDao->contaDepositoPendenteSangria(desde, vPdv->pdv_cd_pdv);
        const TForaDaJanela fora = vDepositoDao->contaDepositoForaDaJanela(desde, vPdv->pdv_cd_pdv);
        EscreverLog("Cofre: sangria automatica desligada no terminal " +
                    text::TrechoLog(vPdv->pdv_ds_referencia) + " (COFRE_SANGRIA_AUTOMATICA: " +
                    (valor.empty() ? "vazio" : "\"" + text::TrechoLog(valor) + "\"") +
                    "; so SIM a liga): " + depositos(aguardam) + " sem sangria desde " +
                    DateTimeToStr(desde) + ", nenhuma sangria emitida neste passo" +
                    (fora.total == 0
                         ? std::string()
                         : "; " + depositos(fora.total) + " sem sangria de antes, o mais antigo de " +
                               DateTimeToStr(fora.maisAntigo) +
                               ", ja fora da janela: nem ligada ela os emitira"));
        return;
    }
    NomearForaDaJanela(desde);
    NomearDeOutraInstalacao(desde);
    TObjectList<TDepositoCofre> pendentes =
        vDepositoDao->consultaDepositoPendenteSangria(desde, vPdv->pdv_cd_pdv);
    for (auto& deposito : pendentes) {
        int32_t controle = 0;
        try {
            controle = EmitirSangriaDeposito(*deposito);
        } catch (const EDepositoBloqueado& e) {
            EscreverLog(e.what());
            continue;
        } catch (const EPassoAdiado&) {
            throw;
        } catch (const std::exception& e) {
            // A sangria key still clashing after the insert put the sequence past the table's largest key
            // and tried once more: the deposits wait for the next pass, which draws the next key.
            // A deposit whose own values the database refuses (too long, out of range, against a constraint)
            // must not hold back the others: its work was rolled back, the failure is logged at every pass
            // and spooled once per run, and the next pass tries it again. Any other failure, a lost
            // connection above all, ends the pass.
            const std::string ref = text::TrechoLog(deposito->dec_ds_ref_deposito);
            if (!cofre::Recusado(
                    *vConexao, e,
                    "Sangria do deposito " + ref +
                        ": chave gerada ja existente em sangria_caixa (SQLSTATE 23505, sequencia "
                        "atras da tabela): ",
                    [&](const std::exception& x) {
                        cofre::RegistrarRecusa("Sangria\x1f" + IntToStr(deposito->dec_cd_deposito_cofre), x,
                                               "Deposito:" + ref + " sangria " +
                                                   db::RefusalText(x, {}, true));
                    }))
                throw;
            continue;
        }
        if (controle > 0)
            ImprimirSangria(controle, deposito->dec_ds_ref_deposito, deposito->dec_vl_deposito,
                            vNumeroEmitido, false);
    }
}

void TCofreBusiness::ImprimirRelatoriosDevidos() {
    // What a process that ended between a sangria's commit and its report left owed, and what a pass could
    // not print nor write: before anything else, the oldest first. A copy may so be printed twice, none is
    // lost.
    for (const TRelatorioDevido& r :
         vDepositoDao->consultaRelatorioDevido(vPdv->pdv_cd_pdv, kDevidosPorPasso)) {
        if (!r.existe) {
            EscreverLogErro("Sangria (controle " + IntToStr(r.sangria) + ") do deposito " +
                            text::TrechoLog(r.referencia) +
                            " nao existe mais em sangria_caixa: seu relatorio, devido desde uma interrupcao, "
                            "nao sera impresso");
            vDepositoDao->QuitarRelatorioDevido(r.sangria);
            continue;
        }
        // One that cannot be built (its rows hold what the report cannot read) has said so in its line and
        // stays owed; it holds up neither the others nor the pass's own sangrias. A lost session or a lock
        // not had ends the pass as anywhere else.
        try {
            ImprimirSangria(r.sangria, r.referencia, r.valor, r.numero, true);
        } catch (const db::ESessionLost&) {
            throw;
        } catch (const db::ELockTimeout&) {
            throw;
        } catch (const EPassoAdiado&) {
            throw;
        } catch (const std::exception&) {
            if (!vConexao->Connected()) throw;
        }
    }
}

void TCofreBusiness::NomearRelatoriosDeOutraInstalacao() {
    // A report owed by an installation that no longer runs here (the terminal renumbered, the service moved
    // or removed) would be printed by none: each pass names it once, with what to do; the README says how a
    // station hands it to the terminal that now serves the safe.
    const std::vector<TRelatorioDevido> outros =
        vDepositoDao->consultaRelatorioDevidoDeOutraInstalacao(vPdv->pdv_cd_pdv, kForaDaJanelaNomeados);
    for (const TRelatorioDevido& r : outros) {
        const std::string terminal = TerminalDaInstalacao(r.pdv, r.terminal);
        cofre::RegistrarRecusa(
            "RelatorioOutraInstalacao\x1f" + IntToStr(r.sangria), "TCofreBusiness",
            "Sangria Numero:" + (r.existe ? text::TrechoLog(r.numero) : std::string("(removida)")) +
                " (controle " + IntToStr(r.sangria) + ") do Deposito:" + text::TrechoLog(r.referencia) +
                " Valor:" + FormatFloat("0.00", r.valor) + " - relatorio NAO impresso, devido desde " +
                DateTimeToStr(r.gravacao) + " pela instalacao " + terminal +
                ": nenhuma instalacao o imprimira enquanto nao for passado ao terminal que serve o cofre "
                "(tavernel_relatorio_devido trd_cd_sangria " +
                IntToStr(r.sangria) + ", trd_cd_pdv)");
    }
    if (!outros.empty() && outros.front().total > static_cast<int64_t>(outros.size()))
        cofre::RegistrarRecusa("RelatorioOutraInstalacao\x1fresumo", "TCofreBusiness",
                               IntToStr(outros.front().total) +
                                   " relatorios devidos por outras instalacoes: nomeados acima os " +
                                   IntToStr(static_cast<int64_t>(outros.size())) + " mais antigos");
}

void TCofreBusiness::NomearDeOutraInstalacao(TDateTime pDesde) {
    // A deposit waiting for an installation that no longer runs here (the terminal renumbered, the service
    // moved or removed) is settled by none: named here once it is past the window, each once per pass; the
    // README says how a station hands it to the terminal that now serves the safe.
    const std::vector<TDepositoDeOutraInstalacao> outros =
        vDepositoDao->consultaDepositoDeOutraInstalacao(pDesde, vPdv->pdv_cd_pdv, kForaDaJanelaNomeados);
    for (const TDepositoDeOutraInstalacao& d : outros) {
        const std::string terminal = TerminalDaInstalacao(d.pdv, d.terminal);
        cofre::RegistrarRecusa(
            "OutraInstalacao\x1f" + IntToStr(d.chave), "TCofreBusiness",
            "Deposito:" + text::TrechoLog(d.referencia) + " Valor:" + FormatFloat("0.00", d.valor) +
                " Data Hora:" + DateTimeToStr(d.data) + " sem sangria, gravado pela instalacao " + terminal +
                ", e anterior a janela da sangria automatica (desde " + DateTimeToStr(pDesde) +
                "): nenhuma instalacao emitira sua sangria (deposito_cofre "
                "dec_cd_deposito_cofre " +
                IntToStr(d.chave) + ")");
    }
    if (!outros.empty() && outros.front().total > static_cast<int64_t>(outros.size()))
        cofre::RegistrarRecusa(
            "OutraInstalacao\x1fresumo", "TCofreBusiness",
            IntToStr(outros.front().total) +
                " depositos sem sangria de outras instalacoes anteriores a janela: nomeados "
                "acima os " +
                IntToStr(static_cast<int64_t>(outros.size())) + " mais recentes");
}

void TCofreBusiness::NomearForaDaJanela(TDateTime pDesde) {
    // A deposit that left the window is never tried again, while its cash still shows in the shift it left:
    // each is named at every pass until someone settles it by hand (README), the newest first, within a bound
    // that keeps a station with years of such deposits from filling its log.
    const int32_t pdv = vPdv->pdv_cd_pdv;
    TObjectList<TDepositoCofre> fora =
        vDepositoDao->consultaDepositoForaDaJanela(pDesde, pdv, kForaDaJanelaNomeados);
    if (fora.empty()) {
        NomearDataIlegivel();
        return;
    }
    const std::string janela = "fora da janela da sangria automatica (desde " + DateTimeToStr(pDesde) + ")";
    for (const auto& d : fora)
        cofre::RegistrarRecusa("ForaDaJanela\x1f" + IntToStr(d->dec_cd_deposito_cofre), "TCofreBusiness",
                               "Deposito:" + text::TrechoLog(d->dec_ds_ref_deposito) +
                                   " Valor:" + FormatFloat("0.00", d->dec_vl_deposito) + " Data Hora:" +
                                   DateTimeToStr(d->dec_ts_deposito) + " sem sangria e " + janela +
                                   ": nenhuma sangria sera emitida por este programa (deposito_cofre "
                                   "dec_cd_deposito_cofre " +
                                   IntToStr(d->dec_cd_deposito_cofre) + ")");
    NomearDataIlegivel();
    if (static_cast<int>(fora.size()) < kForaDaJanelaNomeados) return;
    const TForaDaJanela total = vDepositoDao->contaDepositoForaDaJanela(pDesde, pdv);
    if (total.total <= kForaDaJanelaNomeados) return;
    cofre::RegistrarRecusa("ForaDaJanela\x1fresumo", "TCofreBusiness",
                           IntToStr(total.total) + " depositos sem sangria " + janela +
                               ", o mais antigo de " + DateTimeToStr(total.maisAntigo) +
                               ": nomeados acima os " + IntToStr(kForaDaJanelaNomeados) + " mais recentes");
}

void TCofreBusiness::NomearDataIlegivel() {
    // Dated where the program's calendar does not reach, a deposit is in no window: named at every pass, with
    // the date as the database holds it, until someone mends its date or settles it by hand.
    for (const TDepositoDataIlegivel& d :
         vDepositoDao->consultaDepositoDataIlegivel(vPdv->pdv_cd_pdv, kForaDaJanelaNomeados))
        cofre::RegistrarRecusa(
            "DataIlegivel\x1f" + IntToStr(d.chave), "TCofreBusiness",
            "Deposito:" + text::TrechoLog(d.referencia) + " Valor:" + FormatFloat("0.00", d.valor) +
                " Data Hora:" + text::TrechoLog(d.data) +
                " sem sangria e com uma data que o programa nao le (anos 1 a 9999): nenhuma "
                "sangria sera emitida por este programa (deposito_cofre "
                "dec_cd_deposito_cofre " +
                IntToStr(d.chave) + ")");
}

int32_t TCofreBusiness::EmitirSangriaDeposito(TDepositoCofre& deposito) {
    const std::string& ref = deposito.dec_ds_ref_deposito;
    // The vendor's id and what the point of sale stored, as the log lines quote them.
    const std::string refLog = text::TrechoLog(ref);
    EscreverLog("Emitindo Sangria Deposito:" + refLog);

    // The whole sangria is one unit of work under the writers' lock of the database, on the deposit's row
    // locked and still pending: another process of the program (of this installation or another) issuing
    // sangrias waits for it, and then finds the deposit settled; the shift's earlier sangrias and the
    // printed number are read after the last one stored.
    TTransacao transacao(*vConexao);
    UtilsDB::BloquearGravacao(*vConexao);
    // A point-of-sale transaction may keep the row locked: the wait is bounded as the program's others are,
    // and past it this deposit alone waits for the next pass.
    std::unique_ptr<TDepositoCofre> atual;
    try {
        db::LockWait espera(*vConexao, kEsperaBloqueioSegundos, db::SettingScope::Transaction);
        atual = vDepositoDao->ReadBloqueado(deposito.dec_cd_deposito_cofre);
    } catch (const db::ELockTimeout&) {
        throw EDepositoBloqueado(
            "Deposito:" + refLog + " bloqueado por outra sessao do banco de dados (bloqueio nao obtido em " +
            IntToStr(kEsperaBloqueioSegundos) + " s): sua sangria fica para o proximo passo");
    }
    if (atual->dec_cd_deposito_cofre == 0 || atual->dec_cd_sangria != 0) {
        EscreverLog("Deposito:" + refLog + " ja possui sangria, nenhuma sangria emitida");
        return 0;
    }
    // Money that went into the safe is taken out of the drawer; an amount below one cent takes nothing out
    // of it (a vendor's reversal or a wrong value): the deposit stays stored without a sangria, and since
    // the shift still shows that cash, the line is an error at every pass, spooled once per run.
    const double valor = atual->dec_vl_deposito;
    if (!(valor >= 0.005)) {
        const char* const como = valor < 0 ? "negativo" : valor > -0.005 ? "zero" : "invalido";
        cofre::RegistrarRecusa("Valor\x1f" + IntToStr(atual->dec_cd_deposito_cofre) + "\x1f" + ref,
                               "TCofreBusiness",
                               "Deposito:" + refLog + " com valor " + como + " (" +
                                   FormatFloat("0.00", valor) + "): nenhuma sangria emitida");
        return 0;
    }
    // The amount of the row as locked: the point of sale may have corrected it since the pending deposits
    // were read, and the sangria and its line take what the deposit holds.
    deposito.dec_vl_deposito = valor;

    std::string registro = TFuncionarioDao(*vConexao, false)
                               .ReadReferenciaCofre(deposito.dec_ds_ref_funcionario)
                               ->fun_ds_referencia;
    if (registro.empty()) {
        // A blank id is shown between quotes and said to be one, since a reader cannot see a no-break or a
        // zero-width blank, and no employee's setting will ever match it.
        const std::string& depositante = deposito.dec_ds_ref_funcionario;
        EscreverLogErro("Deposito:" + refLog + " Funcionario " +
                        (text::IsBlank(depositante)
                             ? "\"" + text::TrechoLog(depositante) +
                                   "\" (em branco: o cofre nao identificou quem depositou)"
                             : text::TrechoLog(depositante)) +
                        " não configurado no campo fun_ds_ref_cofre" + kPendente);
        return 0;
    }

    TCaixaDao caixaDao(*vConexao, false);
    std::unique_ptr<TCaixa> caixa;
    if (!ChaveSim(vConfig->COFRE_SANGRIA_POR_FUNCIONARIO)) {
        caixa = caixaDao.getCaixaAberto(vPdv->pdv_cd_pdv);
        if (caixa->cai_cd_caixa_referencia == 0) {
            EscreverLogErro("Deposito:" + refLog + " Nao encontrado caixa Aberto para o PDV " +
                            text::TrechoLog(vPdv->pdv_ds_referencia) + kPendente);
            return 0;
        }
        if (caixa->cai_ts_abertura > deposito.dec_ts_deposito) {
            EscreverLogErro("Deposito:" + refLog + " Horario do deposito " +
                            DateTimeToStr(deposito.dec_ts_deposito) + " é anterior ao do caixa em aberto " +
                            DateTimeToStr(caixa->cai_ts_abertura) + ".PDV " +
                            text::TrechoLog(caixa->cai_ds_pdv) + kPendente);
            return 0;
        }
    } else {
        caixa = caixaDao.getCaixaAbertoFuncionarioDataHora(registro, deposito.dec_ts_deposito);
        if (caixa->cai_cd_caixa_referencia == 0) {
            EscreverLog("Deposito:" + refLog + " Nao encontrado caixa Aberto para o funcionario " +
                        text::TrechoLog(registro));
            caixa = caixaDao.getCaixaFechadoFuncionarioDataHora(registro, deposito.dec_ts_deposito);
            if (caixa->cai_cd_caixa_referencia == 0) {
                EscreverLogErro("Deposito:" + refLog + " Nao encontrado caixa Fechado para o funcionario " +
                                text::TrechoLog(registro) + " (nem caixa Aberto)" + kPendente);
                return 0;
            }
        }
    }

    TSangria sangria;
    sangria.Operador = registro;
    vSangriaDao->AlimentaValoresAnteriores(sangria, caixa->cai_dt_movimento, caixa->cai_ds_turno,
                                           caixa->cai_ds_pdv, sangria.Operador,
                                           ChaveSim(vConfigPDV->PDV_EMITE_SANGRIA_POR_OPERADOR), false, 0);
    sangria.CalculaTotal();
    sangria.DataMovimento = caixa->cai_dt_movimento;
    sangria.Turno = caixa->cai_ds_turno;
    sangria.PDV = caixa->cai_ds_pdv;
    sangria.DataEmissao = deposito.dec_ts_deposito;
    sangria.Hora = deposito.dec_ts_deposito;
    sangria.NumeroCupom = vSangriaDao->getCoo();
    vNumeroEmitido = sangria.NumeroCupom;
    const std::string tipo = deposito.dec_ds_tipo == "C"
                                 ? std::string("Cédula")
                                 : "Envelope\r\nNumero Envelope:" + deposito.dec_ds_num_envelope;
    sangria.Observacao =
        "Deposito:" + ref + "\r\nTipo:" + tipo + "\r\nData Hora:" + DateTimeToStr(deposito.dec_ts_deposito);
    // The document number holds what fits its column as the database counts it (bytes on a single-byte
    // database, where a character its code page lacks goes in UTF-8); the deposit keeps the vendor's whole id, and the link
    // between the two is dec_cd_sangria.
    sangria.san_ds_numero_documento = text::CutToColumn(ref, kColunaNumeroDocumento, vConexao->Encoding());
    sangria.Dinheiro = deposito.dec_vl_deposito;
    sangria.san_ds_integracao_web = "N";
    int32_t conta = TContaDao(*vConexao, false).contaSangriaCofre()->con_cd_conta;
    if (conta > 0) sangria.Conta = conta;
    sangria.CalculaTotal();

    vSangriaDao->incluir(sangria, false);
    // Only the link changes: the rest of the row stays as the vendor's import (or the point of sale) wrote
    // it, to the fraction of a second.
    atual->dec_cd_sangria = sangria.Controle;
    vDepositoDao->alterarColunas(*atual, {"dec_cd_sangria"}, false);
    // The report is owed from this commit on, until it is printed or written to its file.
    const std::string semDevido = vDepositoDao->RegistrarRelatorioDevido(
        sangria.Controle, atual->dec_cd_deposito_cofre, vPdv->pdv_cd_pdv);
    vDevidoRegistrado = semDevido.empty();
    if (!vDevidoRegistrado && !vAvisoSemDevido) {
        vAvisoSemDevido = true;
        EscreverLogErro(
            "Cofre: relatorios devidos sem registro: a tabela tavernel_relatorio_devido nao pode "
            "ser criada nem gravada por este usuario do banco (" +
            text::TrechoLog(semDevido) +
            "): o relatorio de uma sangria interrompida antes de impresso nao e impresso de novo");
    }
    try {
        transacao.Confirmar();
    } catch (const db::ECommitUnknown& e) {
        // The connection went with the answer to COMMIT: the sangria may be stored all the same, and then it
        // gets its report and its line like any other. Otherwise the loss ends the pass as before.
        if (!SangriaGravadaAposPerda(e, deposito, sangria.Controle)) throw;
    }
    deposito.dec_cd_sangria = sangria.Controle;
    return sangria.Controle;
}

bool TCofreBusiness::SangriaGravadaAposPerda(const db::ECommitUnknown& e, const TDepositoCofre& deposito,
                                             int32_t piControle) {
    const std::string sangria = "Deposito:" + text::TrechoLog(deposito.dec_ds_ref_deposito) +
                                " sangria Numero:" + text::TrechoLog(vNumeroEmitido) + " (controle " +
                                IntToStr(piControle) + ")";
    EscreverLog(sangria + ": a resposta do COMMIT nao chegou (" + text::TrechoLog(e.what()) +
                "); a situacao e consultada em nova conexao");
    // The transaction's number tells nothing sure: a server restarted inside the COMMIT gives it again to
    // another session, whose outcome it then reports. Asking still ends the lost session's process when it
    // waits at the server; then the sangria's own rows tell, read under the deposit's row lock, which waits
    // for the lost transaction to end: the deposit linked to a stored sangria of this key, or the report
    // that sangria owes, were written by the lost transaction alone.
    db::CommitVerdict v = db::OutcomeOfLostCommit(*vConexao, e);
    try {
        TTransacao leitura(*vConexao);
        db::LockWait espera(*vConexao, kEsperaBloqueioSegundos, db::SettingScope::Transaction);
        const int32_t ligacao = vDepositoDao->ReadBloqueado(deposito.dec_cd_deposito_cofre)->dec_cd_sangria;
        const bool existe =
            vConexao
                ->Query("select count(*) > 0 from sangria_caixa where controle = $1", {db::Param(piControle)})
                .Fields(0)
                .AsBoolean();
        const bool devido = vDepositoDao->RelatorioDevido(piControle);
        leitura.Cancelar();
        const std::string como = v.How + "; o deposito, lido sob bloqueio, ";
        if ((ligacao == piControle && existe) || devido)
            v = {db::CommitOutcome::Committed, como + "leva a chave da sangria gravada"};
        else
            v = {db::CommitOutcome::Aborted,
                 como + (ligacao == 0 ? "segue sem sangria"
                         : ligacao == piControle
                             ? "leva a chave de uma sangria que nao existe em sangria_caixa"
                             : "leva outra sangria (controle " + IntToStr(ligacao) + ")")};
    } catch (const std::exception& x) {
        // Only an undone transaction is sure from its number: had this one committed, the number would be
        // its own for good. A report owed by a stored sangria is printed at the next pass all the same.
        if (v.Outcome != db::CommitOutcome::Aborted) v.Outcome = db::CommitOutcome::Unknown;
        v.How += "; o deposito nao pode ser lido: " + text::TrechoLog(x.what());
    }
    switch (v.Outcome) {
    case db::CommitOutcome::Committed: EscreverLog(sangria + " gravada (" + v.How + ")"); return true;
    case db::CommitOutcome::Aborted:
        EscreverLog(sangria + " nao gravada (" + v.How + ")" + kPendente);
        return false;
    case db::CommitOutcome::Unknown: break;
    }
    EscreverLogErro(sangria + ": nao se sabe se foi gravada (" + v.How + "); confira em sangria_caixa: " +
                    (vDevidoRegistrado ? "gravada, o relatorio e impresso no proximo passo"
                                       : "gravada, o relatorio nao sera impresso pelo programa") +
                    "; nao gravada, o deposito fica pendente e e tentado de novo no proximo passo");
    return false;
}

void TCofreBusiness::ImprimirSangria(int32_t piControle, const std::string& psReferencia, double pValor,
                                     const std::string& psNumero, bool pbAposInterrupcao) {
    const std::string linha =
        std::string(pbAposInterrupcao ? "Sangria de passo anterior (interrompido ou sem impressao): "
                                      : "Sangria emitida: ") +
        "Deposito:" + text::TrechoLog(psReferencia) + " Valor:" + FormatFloat("0.00", pValor) +
        " Numero:" + text::TrechoLog(psNumero) + " (controle " + IntToStr(piControle) + ") - relatorio ";
    // A report owed stays owed until a copy reached the paper or its file: the next pass prints it.
    const bool devido = pbAposInterrupcao || vDevidoRegistrado;
    const std::string deNovo = devido ? " - impresso no proximo passo" : " - nao sera impresso de novo";
    std::unique_ptr<TSangriaBusiness> relatorio;
    try {
        relatorio = std::make_unique<TSangriaBusiness>(*vConexao, piControle);
        relatorio->ImprimirRelatorioSangria();
    } catch (const std::exception& e) {
        // Its deposit's line says so before the failure goes on as any other of the pass (a lost connection
        // ends it).
        EscreverLogErro(linha + "NAO impresso: " + text::TrechoLog(e.what()) + deNovo +
                        "; o texto do relatorio nao foi montado");
        throw;
    }
    const TImpressaoSangria& r = relatorio->Impressao();
    const std::string vias = IntToStr(r.vias) + (r.vias == 1 ? " via" : " vias");
    // The line first, then nothing owed: a process that dies between the two prints the report again, with
    // its line, and never leaves a printed report without one.
    if (r.vias == 0) {
        EscreverLog(linha + "nao pedido (PDV_QUANTIDADE_VIA_SANGRIA do terminal: 0)");
    } else if (r.Completa()) {
        std::string destino;
        if (r.impressas > 0) destino = "impresso (" + IntToStr(r.impressas) + " de " + vias + ")";
        if (r.arquivos > 0)
            destino += std::string(destino.empty() ? "" : ", ") + "gravado em arquivo (" +
                       IntToStr(r.arquivos) + " de " + vias + ") em " + r.pasta;
        EscreverLog(linha + destino);
    } else {
        // Printed in part or not at all: the line says so, and where the report's text waits to be printed
        // by hand; with no such file the report stays owed.
        EscreverLogErro(linha + "NAO impresso (impresso " + IntToStr(r.impressas + r.arquivos) + " de " +
                        vias + "): " + text::TrechoLog(r.falha) +
                        (r.arquivoFalha.empty()
                             ? deNovo + "; o texto tambem nao pode ser gravado em " +
                                   TNaoFiscalBusiness::PastaRelatorios() + ": " +
                                   text::TrechoLog(r.causaArquivo)
                             : " - nao sera impresso de novo; texto do relatorio em " + r.arquivoFalha));
    }
    if (r.Completa() || !r.arquivoFalha.empty()) vDepositoDao->QuitarRelatorioDevido(piControle);
}
