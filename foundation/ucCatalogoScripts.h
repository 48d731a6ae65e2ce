#pragma once
// The built-in structure catalogues: the SQL texts kept under foundation/scripts/ and built into the
// executable. An entry's number is its position in its catalogue and never changes, since the counters in
// the database record how far each station has got.
// Tests: tests/foundation/AcertaBanco_test.cpp (CatalogoScripts.*) and AcertaBancoPdv_test.cpp.
#include <string>
#include <vector>

enum class TBlocoCatalogo {
    Servicos,  // the service catalogue, entries 0 to 266
    PdvBloco1, // the point-of-sale catalogue, entries 0 to 471
    PdvBloco2, // the point-of-sale catalogue, entries 472 to 1754
    Registro   // the registry list, entries 0 to 73
};

struct TEntradaCatalogo {
    int Numero = 0;
    std::string Tipo;   // kind of statement: "add-column", "create-table", "firebird", "placeholder", ...
    std::string Objeto; // the object it works on, where the catalogue names it
    std::string Texto;  // the statement as it is sent to the server
    // True when the entry does what the other programs of the family do at this number ("--@= " in the
    // data). False: held only by its number, its text a stand-in; a counter shared with those programs
    // must never count it as applied.
    bool Conhecida = false;
};

// The entries of a block in order. Raises Exception when the built-in data is malformed.
std::vector<TEntradaCatalogo> EntradasCatalogo(TBlocoCatalogo bloco);
// The point-of-sale catalogue as the updater runs it: blocks 1 and 2, then the registry list, whose entries
// are numbered on from the end of block 2.
std::vector<TEntradaCatalogo> EntradasCatalogoPdv();
// Their texts alone, appended to the list.
void AdicionarTextosCatalogo(TBlocoCatalogo bloco, std::vector<std::string>& lista);
