#pragma once
// Data access of the sales (PEDIDO): queues of sales waiting for the partner integrations and the updates
// that mark them sent, datasets shaped for particular partners (column names are the partners' field
// names), look-ups used while ringing up a sale, and the consultations of service receipts and SAT
// documents. Every value from an argument is bound as a parameter.
#include "persistence/ucGenericDao.h"
#include "records/ucVenda.h"

#include <memory>
#include <string>

class TClientDataSet;

class TVendaDao : public TGenericDAO<TVenda> {
public:
    using TGenericDAO<TVenda>::TGenericDAO;

    // ---- queues for partners (a valid sale has no SITU, a cancelled one "X") ----
    TObjectList<TVenda> getVendaPendenteAutorizadaMarka(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteAutorizadaMercaFacil(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteAutorizadaNoveNove(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteCanceladaMarka(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteCanceladaMercaFacil(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteCanceladaNoveNove(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteAutorizadaPontoCash(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteCanceladaPontoCash(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteAutorizadaSinapseapis(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteCanceladaSinapseapis(const std::string& pPdvDsReferencia);
    TObjectList<TVenda> getVendaPendenteAutorizadaCibus();
    TObjectList<TVenda> getVendaPendenteCanceladaCibus();
    TObjectList<TVenda> consultaVendaPendenteKMV();
    // At most one sale each: identified, or unidentified and 30 minutes old.
    TObjectList<TVenda> getVendaPendentePremmia();
    TObjectList<TVenda> getVendaPendenteOnFacil();

    // ---- marking sales as sent ----
    void atualizaStatusIntegracaoMarka(const TVenda& pVenda);
    void atualizaStatusIntegracaoMercaFacil(const TVenda& pVenda);
    void atualizaStatusIntegracaoSinapseapis(const TVenda& pVenda);
    void atualizaStatusIntegracaoPremmia(const TVenda& pVenda);
    void atualizaStatusIntegracaoAgrisal(const std::string& pVenda);
    void atualizaStatusIntegracaoFarol(const std::string& pVenda);
    void atualizaStatusIntegracaoClubPetro(const std::string& ven_ds_uuid);
    void atualizaStatusIntegracaoClubPetro(const std::string& ven_ds_uuid,
                                           const std::string& ven_ds_sale_id_club_petro);
    void atualizaStatusIntegracaoCanceladaClubPetro(const std::string& ven_ds_uuid);
    void atualizaStatusIntegracaoClubPetroFidelidade(const std::string& ven_ds_uuid,
                                                     const std::string& retorno);
    void atualizaStatusIntegracaoXodoApp(int32_t id_abast);
    // Sets the Boolean column pColuna (quoted as an identifier) of one sale; unlogged.
    void AlteraCampoEnviadoIntegracaoFidelidade(const std::string& pColuna, bool pStatus,
                                                const std::string& pCodigoVenda);
    // The loyalty identification of the sale that a mobile sale refers to; returns an empty text.
    std::string setCpfCnpjVendaFidelidade(const std::string& pCpfCnpj, const std::string& pCodVenda);

    // ---- datasets for partners ----
    db::Result getVendaPendenteAgrisal();
    db::Result getVendaPendenteFarol();
    db::Result getItensVendaFarol(const std::string& vVenda);
    db::Result getVendaPendenteClubPetroGestaoMeta();
    db::Result getVendaCanceladasClubPetroGestaoMeta();
    db::Result getItensVendaGestaoMetaClubPetro(const std::string& vVen_ds_uuid);
    db::Result getVendaPendenteClubPetroFidelidade(bool abastecimentos);
    db::Result getItensVendaGestaoClubPetroFidelidade(const std::string& vVen_ds_uuid, bool abastecimentos);
    db::Result getAbastecimentoPendenteXodo();
    db::Result getAbastecimentoPendenteSemParar();

    // ---- look-ups ----
    std::unique_ptr<TVenda> getVendaPorReferencia(const std::string& psReferencia);
    std::unique_ptr<TVenda> readNotaSaida(int32_t pNotaSaida);
    std::unique_ptr<TVenda> readPedidoDelivery(int32_t pPedidoDelivery);
    std::unique_ptr<TVenda> readVenCdVenda(int32_t pVenCdVenda);
    // The next sale code from its sequence (the value is used up).
    std::string getProximoReferencia();
    // The largest coupon of the model (as a number; 1 when there is none) plus one.
    std::string NumeroCupomPorModelo(const std::string& pModelo);
    // A SAT sale older than 30 minutes still without its SAT document; empty when there is none.
    std::string getConsultarVendaPendenteSat();
    // The odometer of the plate's latest valid sale (before the sale pVenDsReferencia when given); 0
    // without a plate or a sale.
    int32_t GetKmAnteriorVeiculo(const std::string& placa, const std::string& pVenDsReferencia);
    // The same, always before the sale pVenDsReferencia: 0 when it names no sale.
    int32_t GetKmAnterior(const std::string& placa, const std::string& pVenDsReferencia);
    // Litres fuelled by the plate since the day pQuantidadeDeDias days ago.
    double getSomaLitrosPlacaUltimosDiasParametrizados(const std::string& pPlaca, int32_t pQuantidadeDeDias);
    bool temItemComCST(const std::string& pVenda, const std::string& psCst);
    // The sale has an item and a positive payment, other than change, in a term of type NOTAS.
    bool temPromissoria(const std::string& pVenDsReferencia);
    // The promissory-note fields of that sale; every other property empty.
    std::unique_ptr<TVenda> getDadosNotaPromissoria(const std::string& psPedido);
    // The XML data packet of the customer's active payment terms, card terms once per card type.
    std::string RetornaPagamentoPrazosCliente(const std::string& codigo);
    void ConsultaNFENaoProcessadas() {}
    // Service receipts (model SE) and SAT documents (model 59) by status ("A" valid, "C" cancelled; SAT
    // also "N": valid without sale number or SAT number), terminal, operator, fiscal date range (a zero
    // date sets no bound), coupon number and customer name.
    std::unique_ptr<TClientDataSet> ConsultaRPS(const std::string& pStatus, const std::string& psNota,
                                                const std::string& psCliente, const std::string& psSerie,
                                                const std::string& psOperador, TDateTime pdtDataIni,
                                                TDateTime pdtDataFim);
    std::unique_ptr<TClientDataSet> ConsultaSAT(const std::string& pStatus, const std::string& psNota,
                                                const std::string& psCliente, const std::string& psSerie,
                                                const std::string& psOperador, TDateTime pdtDataIni,
                                                TDateTime pdtDataFim);

private:
    int32_t KmAnterior(const std::string& placa, const std::string& pVenDsReferencia, bool sempreAnterior);
    std::unique_ptr<TClientDataSet>
    ConsultaDocumentos(bool sat, const std::string& pStatus, const std::string& psNota,
                       const std::string& psCliente, const std::string& psSerie,
                       const std::string& psOperador, TDateTime pdtDataIni, TDateTime pdtDataFim);
};
