#include "records/ucEmpresaDao.h"

#include "platform/text.h"

db::Result TEmpresaDao::ConsultarDadosEmpresa() {
    return executaSql("SELECT TEmpresa.unn_cd_unidade_negocio as unn_cd_unidade_negocio FROM TEmpresa ",
                      false);
}

std::string TEmpresaDao::getCnpjEmpresa() {
    db::Result q = executaSql("select cnpj from empresa", false);
    return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

Variant TEmpresaDao::getCampoEmpresa(const std::string& psCampo) {
    // Unquoted names fold to lower case; the quoted lower-case name asks for the same column.
    db::Result q =
        executaNativa("select " + conexao.QuoteIdentifier(text::LowerCase(psCampo)) + " from empresa");
    return q.IsEmpty() ? Variant::Null() : q.Fields(0).AsVariant();
}
