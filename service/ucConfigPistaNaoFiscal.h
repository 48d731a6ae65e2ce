#pragma once
// The receipt printer settings of a terminal (groups "NAO_FISCAL" and "ECF" of configpista), and the printer
// object they describe.
// Tests: tests/service/ucSangriaBusiness_test.cpp.
#include "persistence/ucEntity.h"
#include "persistence/ucGenericDao.h"

#include <cstdint>
#include <memory>
#include <string>

namespace escpos {
class TPosPrinter;
}

class TConfigPistaNaoFiscal : public TGenericEntity {
    TAVERNEL_CLASS(TConfigPistaNaoFiscal, TGenericEntity)
    std::string NAO_FISCAL_MODELO;
    std::string NAO_FISCAL_CAMINHO;         // the port
    std::string NAO_FICAL_VELOCIDADE_PORTA; // the key is spelt so
    std::string NAO_FISCAL_CORTA_PAPEL;
    std::string NAO_FISCAL_LINHA_ENTRE_CUPONS;
    std::string NAO_FISCAL_LINHA_BUFFER;
    std::string NAO_FISCAL_ESPACO_ENTRE_LINHAS;
    std::string NAO_FISCAL_COLUNAS_FONTE_NORMAL; // also the column count of the report layouts
    std::string NAO_FISCAL_IMPRIMIR_LOGO;
    std::string IMPRIME_DATA_HORA_REL_GERENCIAL;
    std::string NAO_FISCAL_USA_GAVETA;
    std::string SAT_CONTINGENCIA;
    int32_t PDV = 0;

    // The printer's numbers are texts: one that holds no whole number is refused before it is stored (the
    // loader then reads the key's default, and tells it); a blank one gives the number's default.
    void Set_NAO_FICAL_VELOCIDADE_PORTA(std::string v) { NAO_FICAL_VELOCIDADE_PORTA = Numero(std::move(v)); }
    void Set_NAO_FISCAL_LINHA_ENTRE_CUPONS(std::string v) {
        NAO_FISCAL_LINHA_ENTRE_CUPONS = Numero(std::move(v));
    }
    void Set_NAO_FISCAL_LINHA_BUFFER(std::string v) { NAO_FISCAL_LINHA_BUFFER = Numero(std::move(v)); }
    void Set_NAO_FISCAL_ESPACO_ENTRE_LINHAS(std::string v) {
        NAO_FISCAL_ESPACO_ENTRE_LINHAS = Numero(std::move(v));
    }
    void Set_NAO_FISCAL_COLUNAS_FONTE_NORMAL(std::string v) {
        NAO_FISCAL_COLUNAS_FONTE_NORMAL = Numero(std::move(v));
    }

    // A new printer object set up from the settings; numbers that do not read give their defaults.
    std::unique_ptr<escpos::TPosPrinter> getDevice() const;

private:
    static std::string Numero(std::string psTexto);
};

void RegistrarConfigPistaNaoFiscal();

class TConfigPistaNaoFiscalDao : public TGenericDAO<TConfigPistaNaoFiscal> {
public:
    using TGenericDAO<TConfigPistaNaoFiscal>::TGenericDAO;

    // The settings of the station's own terminal (Pdv.ini).
    std::unique_ptr<TConfigPistaNaoFiscal> Read();
    // By terminal key, and by terminal reference. A terminal without such settings gives empty ones.
    std::unique_ptr<TConfigPistaNaoFiscal> Read(int32_t pdv_cd_pdv);
    std::unique_ptr<TConfigPistaNaoFiscal> Read(const std::string& pdv_ds_referencia);
};
