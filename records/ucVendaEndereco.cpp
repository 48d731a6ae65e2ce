/*
 * Describes the sale address record to the generic persistence layer: the table, its key and the
 * column behind each stored property. RegistrarVendaEndereco then hands that description to the
 * run-time class registry. No SQL is written here, so a renamed column has to be changed in this
 * list.
 */
#include "records/ucVendaEndereco.h"

#include "persistence/ucEntityDecl.h"

// The key pee_ds_pedido is the sale's own code, and it is also listed as an ordinary property with
// its column. pee_ds_razaosocial and pee_ds_tipologradouro have no FieldName because they are not
// stored; the stored street type is pee_ds_tipo_logradouro, which differs by one underscore.
TAVERNEL_CLASS_INFO(TVendaEndereco, "ucVendaEndereco") {
    return {{TableName("pedido_endereco"), KeyField("pee_ds_pedido")},
            {
                PROP(pee_ds_pedido, FieldName("pee_ds_pedido")),
                PROP(pee_ds_cep, FieldName("pee_ds_cep")),
                PROP(pee_ds_bairro, FieldName("pee_ds_bairro")),
                PROP(pee_cd_cidade, FieldName("pee_cd_cidade")),
                PROP(pee_ds_cidade, FieldName("pee_ds_cidade")),
                PROP(pee_ds_uf, FieldName("pee_ds_uf")),
                PROP(pee_ds_endereco, FieldName("pee_ds_endereco")),
                PROP(pee_ds_numero, FieldName("pee_ds_numero")),
                PROP(pee_ds_complemento, FieldName("pee_ds_complemento")),
                PROP(pee_ds_cnpj_cpf, FieldName("pee_ds_cnpj_cpf")),
                PROP(pee_ds_cliente_nome, FieldName("pee_ds_cliente_nome")),
                PROP(pee_ds_inscricao_estadual, FieldName("pee_ds_inscricao_estadual")),
                PROP(pee_ds_tipo_logradouro, FieldName("pee_ds_tipo_logradouro")),
                PROP(pee_fl_cadastrar_cliente, FieldName("pee_fl_cadastrar_cliente")),
                PROP(pee_ds_telefone, FieldName("pee_ds_telefone")),
                PROP(pee_ds_celular, FieldName("pee_ds_celular")),
                PROP(pee_ds_email, FieldName("pee_ds_email")),
                PROP(pee_ds_contato, FieldName("pee_ds_contato")),
                PROP(pee_ds_razaosocial),
                PROP(pee_ds_tipologradouro),
                PROP(pee_cd_grupo_cliente, FieldName("pee_cd_grupo_cliente")),
            }};
}

void RegistrarVendaEndereco() {
    rtti::RegisterClass(TVendaEndereco::ClassInfo());
}
