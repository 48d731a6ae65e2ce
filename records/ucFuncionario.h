#pragma once
// An employee of the station (table FUNCIONARIOS), found by registration (MATR) or by the user id the
// safe vendor knows the employee by (fun_ds_ref_cofre).
// Tests: tests/records/ucFuncionarioConta_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TFuncionario : public TGenericEntity {
    TAVERNEL_CLASS(TFuncionario, TGenericEntity)
    int32_t fun_cd_funcionario = 0;
    std::string fun_ds_funcionario;
    std::string fup_ds_identfid;
    std::string fup_ds_registro_cartao_identifid;
    std::string fun_fl_inativo; // "S"/"N"
    std::string fun_ds_referencia;
    std::string fun_ds_senha;
    std::string fun_ds_cpf;
    std::string fun_ds_rotinaspdv;
    std::string fun_ds_ref_cofre;
    std::string fun_fl_expira_senha;
    TDate fun_dt_expira_senha;
    int32_t fun_cd_dias_expira_senha = 0;
    double fun_vl_desconto_maximo = 0;
    std::string fun_ds_md5_cartao_idf;
    std::string fun_ds_md5;
    TTime fun_tm_inicio_turno;
    TTime fun_tm_final_turno;
    double fun_vl_desconto_cargo = 0;
    std::string fun_fl_limite_vale;
    // The photo: declared, never filled by a read (a blob column loads into nothing).
    rtti::TObject* fun_ds_foto = nullptr;
    double fun_vl_limite_reais_disponivel = 0;
    std::string fun_fl_integracaoweb;
};

void RegistrarFuncionario();
