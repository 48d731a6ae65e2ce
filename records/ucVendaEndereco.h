#pragma once
// The delivery address and customer data typed in for a sale (table pedido_endereco), keyed by the sale's
// CODI.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TVendaEndereco : public TGenericEntity {
    TAVERNEL_CLASS(TVendaEndereco, TGenericEntity)
    std::string pee_ds_pedido;
    std::string pee_ds_cep;
    std::string pee_ds_bairro;
    int32_t pee_cd_cidade = 0;
    std::string pee_ds_cidade;
    std::string pee_ds_uf;
    std::string pee_ds_endereco;
    std::string pee_ds_numero;
    std::string pee_ds_complemento;
    std::string pee_ds_cnpj_cpf;
    std::string pee_ds_cliente_nome;
    std::string pee_ds_inscricao_estadual;
    std::string pee_ds_tipo_logradouro; // the stored street type
    std::string pee_fl_cadastrar_cliente;
    std::string pee_ds_telefone;
    std::string pee_ds_celular;
    std::string pee_ds_email;
    std::string pee_ds_contato;
    std::string pee_ds_razaosocial;    // not stored
    std::string pee_ds_tipologradouro; // not stored
    int32_t pee_cd_grupo_cliente = 0;
};

void RegistrarVendaEndereco();
