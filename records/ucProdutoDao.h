#pragma once
// Data access of the products (PRODUTOS, keyed by IDQ, referenced by CODPRO): reads by key, reference,
// outside code or barcode; lists for the touch screen, the price-check terminal and partners; the stock a
// sale may take and the stock update after a sale, kits exploded into their inputs; and the product
// checks of a sale. Values from arguments and packets are bound as parameters; the filter texts of
// ConsultaDadosProduto and of ConsultarTabela's FiltroSQL are SQL of the calling code.
#include "persistence/ucGenericDao.h"
#include "records/ucProduto.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class TClientDataSet;
class TConfigPistaPDV;

class TProdutoDao : public TGenericDAO<TProduto> {
public:
    using TGenericDAO<TProduto>::TGenericDAO;

    // ---- reading products ----
    std::unique_ptr<TProduto> ReadIDQ(int32_t piIDQ);
    std::unique_ptr<TProduto> ReadReferencia(const std::string& pProDsReferencia);
    std::unique_ptr<TProduto> readPorCodigoExterno(const std::string& pCodigoExterno);
    // By the loyalty code or a barcode that contains Barras (also zero-filled to 14); with both, either.
    std::unique_ptr<TProduto> readPorCodigoPremmiaBarras(const std::string& pCodigoPremmia,
                                                         const std::string& Barras);
    TObjectList<TProduto> ReadListaPorTipo(const std::string& pTipo);
    // One product per barcode of the active products of the lubricant partner's groups, holding only the
    // barcode, the name, the unit and the price.
    TObjectList<TProduto> ConsultarProdutosInforlub();

    // ---- barcodes, codes and flags ----
    std::string CodigoBarraReferencia(const std::string& pProDsReferencia);
    std::string CodigoDeBarras(const std::string& psCodigoProduto);
    std::string readCodigoBarrasNfce(const std::string& psCodigoProduto);
    bool existeCodigoBarras(const std::string& psCodigoProduto, const std::string& psCodigoBarras);
    std::string GetCodigoBarraToCodigoProduto(const std::string& CodigoBarra);
    std::string LerProdutoPeloCodigoDeBarras(const std::string& psCodigoBarra);
    std::string DescricaoANP(const std::string& psAnp);
    int32_t RetornaQuantidadeComplementosGratuitos(const std::string& pReferenciaProduto);
    bool VerificaDisponibilidadeCashBackGrupo(const std::string& pReferencia);
    bool VerificaDisponibilidadeDescontoCashBackGrupo(const std::string& pReferencia);
    bool LiberadoResgateKVM(const std::string& psProduto);
    // The price the company's UNN_FL_PRECO_PRO_FROTAS selects ('A' sale, 'B' table, 'C' price C; else 0).
    double consultarPrecoProFrotas(int32_t pProCdProduto);

    // ---- lists ----
    db::Result ConsultarProdutos();
    db::Result ConsultarProdutosBuscaPreco();
    db::Result ConsultarProdutos(const std::string& pBuscaTexto, const std::string& pBarCode,
                                 int32_t cdEstoque, const TConfigPistaPDV& pConfig);
    db::Result ConsultarProdutosVendidos(const std::string& pBuscaTexto, const std::string& pBarCode,
                                         int32_t cdEstoque, const TConfigPistaPDV& pConfig);
    // XML data packets.
    std::string ConsultarTabela(const std::string& psParametro);
    std::string ConsultarListaProdutos(const std::string& psParametro);
    std::string ConsultarListaGrupos(const std::string& psParametro);
    // "g" + group: the group's top-level subgroups; a number alone: that subgroup's children.
    std::string ConsultarListaSubGrupos(const std::string& psParametro);
    std::string ConsultaDadosProduto(const std::string& psFiltro);
    void consultarPrecosTabelaPreco(TClientDataSet& pCds);
    db::Result consultarProdutosProFrotasPrecosModificados();

    // ---- checks and updates ----
    // A vehicle list, else a customer list, restricts what the customer may buy; no list, no restriction.
    bool ProdutosLiberadoParaOCliente(const std::string& psCliente, const std::string& psProduto,
                                      int32_t pClvCdClienteVeiculo);
    // 9999999 when nothing limits the sale; else the balance of the stocks that sell at the terminal whose
    // code compares to piCdEstoque by psComparador (=, <>, !=, <, >, <=, >=).
    double QuantidadeDisponivelEmEstoque(int32_t piIdqProduto, int32_t piCdEstoque,
                                         bool ConfigPDVBloqueiaEstoqueNegativo,
                                         const std::string& psComparador);
    // Takes a sold quantity out of stock; a kit (unless its stock is its own) takes it from its inputs.
    void atualizaEstoque(const std::string& psReferenciaProduto, int32_t piCdProduto, int32_t piCdEstoque,
                         double pdQuantidade, bool pbEstoqueVariavel);
    void CriarPastaImagens();
    void ConsultaImagem();
    void atualizarPrecoProduto(double prValor);

private:
    // One stock change that a sale makes: the product's reference and key, and the quantity it loses.
    struct TBaixaEstoque {
        std::string referencia;
        int32_t cdProduto;
        double quantidade;
    };
    // The changes that a sale of the product makes, kits exploded into their inputs; a kit that holds itself
    // raises before anything is changed.
    void PlanejarBaixa(const std::string& psReferenciaProduto, int32_t piCdProduto, double pdQuantidade,
                       bool pbEstoqueVariavel, std::set<std::string>& kits,
                       std::vector<TBaixaEstoque>& baixas);
    db::Result Busca(bool vendidos, const std::string& pBuscaTexto, const std::string& pBarCode,
                     int32_t cdEstoque, const TConfigPistaPDV& pConfig);
};
