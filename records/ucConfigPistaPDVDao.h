#pragma once
// Reads a terminal's settings: every key of the terminal's groups in one query, aggregated by the
// database into one settings packet, then loaded into a TConfigPistaPDV. Read anew at every use.
// Tests: tests/records/ucConfigPistaPDV_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucConfigPistaPDV.h"

#include <vector>

class TConfigPistaPDVDao : public TGenericDAO<TConfigPistaPDV> {
public:
    using TGenericDAO<TConfigPistaPDV>::TGenericDAO;

    // The settings of the terminal of that code (pdv_cd_pdv); a terminal without settings, or no such
    // terminal, gives a record with nothing set.
    std::unique_ptr<TConfigPistaPDV> Read(int32_t pValue);
    // The same for a terminal reference.
    std::unique_ptr<TConfigPistaPDV> readReferencia(const std::string& pValue);
    // Reference of the first terminal (by reference) whose TEMPO_ABASTECIMENTO_AUTOMATICO is not "0".
    std::string BuscaCodigoPdvBaixaAutomatica();
};

// The text of the settings packet of a terminal for one or more groups, built by the database in one
// query: {"CAM":[keys upper-cased],"DAD":[values],"GRU":[their groups],"PAD":[their defaults],"TER":terminal},
// or {"CAM":null,"DAD":null} when no row matches. pbPadraoSeNulo: a null value takes the key's default as a
// blank one does (else it stays null). The loader reads a value of a wrong shape for its key's type as the
// default it carries (TGenericEntity::loadJSONString). Shared by every settings reader.
// The groups are the program's own names.
std::string LerPacoteConfiguracao(db::Connection& conexao, int32_t pPdvCdPdv,
                                  const std::vector<std::string>& grupos, bool pbPadraoSeNulo);
// The same by the terminal's reference (configpista's codpdv), with the keys as stored and a null value
// taking the default.
std::string LerPacoteConfiguracaoReferencia(db::Connection& conexao, const std::string& psReferencia,
                                            const std::vector<std::string>& grupos);

// The text the packet query gives when the terminal has no row of the groups asked for.
inline const char* const PacoteConfiguracaoVazio = R"({"CAM":null,"DAD":null})";
