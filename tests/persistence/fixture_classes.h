#pragma once
// Test-only record classes. The first group mirrors the tables and columns of the station's own records
// closely enough to check class-SQL translations; TRegistroTeste and its relatives carry every property
// kind and every mapping attribute, stored in the fixture tables of tests/fixtures/persistence_*.sql.
#include "persistence/ucEntity.h"

namespace fixture {

class TPdv : public TGenericEntity {
    TAVERNEL_CLASS(TPdv, TGenericEntity)
    int32_t pdv_cd_pdv = 0;
    std::string pdv_ds_pdv;
    std::string pdv_ds_referencia;
    std::string pdv_fl_tipo;
};

class TCaixa : public TGenericEntity {
    TAVERNEL_CLASS(TCaixa, TGenericEntity)
    int32_t cai_cd_caixa_referencia = 0;
    TDate cai_dt_movimento;
    std::string cai_ds_pdv;
    std::string cai_ds_turno;
    std::string cai_fl_fechado;
    std::string cai_ds_funcionario;
};

class TFuncionario : public TGenericEntity {
    TAVERNEL_CLASS(TFuncionario, TGenericEntity)
    int32_t fun_cd_funcionario = 0;
    std::string fun_ds_referencia;
    std::string fun_ds_ref_cofre;
    std::string fup_ds_identfid;
    std::string fun_ds_md5;
    std::string fun_ds_md5_cartao_idf;
};

class TConta : public TGenericEntity {
    TAVERNEL_CLASS(TConta, TGenericEntity)
    int32_t con_cd_conta = 0;
};

class TEmpresa : public TGenericEntity {
    TAVERNEL_CLASS(TEmpresa, TGenericEntity)
    int32_t unn_cd_unidade_negocio = 0;
    std::string unn_ds_fantasia;
};

// Its module name does not follow the class name, so class-SQL cannot find it.
class TsaqueCofre : public TGenericEntity {
    TAVERNEL_CLASS(TsaqueCofre, TGenericEntity)
    int32_t saq_cd_saque_cofre = 0;
};

// The safe deposit as the station declares it (table deposito_cofre of the station schema).
class TDepositoCofre : public TGenericEntity {
    TAVERNEL_CLASS(TDepositoCofre, TGenericEntity)
    int32_t dec_cd_deposito_cofre = 0;
    double dec_vl_deposito = 0;
    TDateTime dec_ts_deposito;
    std::string dec_ds_ref_deposito;
    std::string dec_ds_ref_funcionario;
    std::string dec_ds_terminal;
    std::string dec_ds_num_envelope;
    std::string dec_ds_tipo;
    int32_t dec_cd_sangria = 0;
};

// Every property kind and mapping attribute, on table pst_registro.
enum class TSituacao { Aberto, Fechado, Cancelado };

class TRegistroTeste : public TGenericEntity {
    TAVERNEL_CLASS(TRegistroTeste, TGenericEntity)
    int32_t reg_cd_registro = 0;
    int64_t reg_cd_grande = 0;
    double reg_vl_valor = 0; // Truncar(2) before its FieldName
    double reg_vl_duplo = 0; // "Double"
    TDateTime reg_ts_momento;
    TDate reg_dt_dia;
    TTime reg_hr_hora;
    bool reg_bl_ativo = false;
    std::string reg_ds_nome;
    int32_t reg_cd_pai = 0;                        // ForeingKey before its FieldName
    int32_t reg_cd_tarde = 0;                      // ForeingKey after its FieldName: no effect
    std::string reg_ds_criador;                    // ReadOnly
    std::string reg_ds_copia;                      // two FieldName attributes
    std::string reg_ds_senha;                      // Sigiloso
    int32_t reg_nr_derivado = 0;                   // set through a setter that derives reg_ds_derivado
    std::string reg_ds_derivado;                   // unmapped
    TSituacao reg_en_situacao = TSituacao::Aberto; // unmapped enumeration

    void SetDerivado(int32_t v) {
        reg_nr_derivado = v;
        reg_ds_derivado = "N" + std::to_string(v);
    }
    bool Positivo() const { return reg_vl_valor > 0; }
};

// A record derived from another one: its own properties come first, then the inherited ones.
class TRegistroFilho : public TRegistroTeste {
    TAVERNEL_CLASS(TRegistroFilho, TRegistroTeste)
    std::string fil_ds_extra;
};

// A composite key of three columns, on table pst_turno, without key query.
class TTurnoTeste : public TGenericEntity {
    TAVERNEL_CLASS(TTurnoTeste, TGenericEntity)
    TDate tur_dt_movimento;
    std::string tur_ds_pdv;
    std::string tur_ds_turno;
    std::string tur_ds_funcionario;
    double tur_vl_total = 0;
};

// A class without key: table pst_config.
class TConfigTeste : public TGenericEntity {
    TAVERNEL_CLASS(TConfigTeste, TGenericEntity)
    std::string cfg_ds_nome;
    std::string cfg_ds_valor;
};

// Columns whose names hold the words of secrets: a fiscal access key, a token's time stamp and the
// columns of a table whose prefix is "pin" are not secrets; a token, a PIN and a password are.
class TSegredoTeste : public TGenericEntity {
    TAVERNEL_CLASS(TSegredoTeste, TGenericEntity)
    int32_t pin_cd_produto = 0;
    std::string pin_ds_nome;
    std::string chave_acesso;
    TDateTime seg_ts_token_validade;
    std::string seg_ds_token;
    std::string seg_ds_pin;
    std::string senha;
};

// A mapped property of a kind that statements cannot write.
class TVarianteTeste : public TGenericEntity {
    TAVERNEL_CLASS(TVarianteTeste, TGenericEntity)
    int32_t var_cd_variante = 0;
    Variant var_vr_valor;
};

// Loaded from settings packets; its creation from a packet sets a default first, as the terminal settings do.
class TConfigPacoteTeste : public TGenericEntity {
    TAVERNEL_CLASS(TConfigPacoteTeste, TGenericEntity)
    std::string COFRE_ATIVO;
    std::string COFRE_MODELO;
    int32_t QTDE_VIAS = 0;
    double VALOR_MAXIMO = 0; // "Double"
    int64_t CODIGO_LONGO = 0;
    TSituacao SITUACAO = TSituacao::Aberto;
    int32_t Vias = 0; // derived from QTDE_VIAS
    bool LIGADO = false;
    TDateTime INICIO;
    std::string CODIGO_NUMERICO; // its setter refuses a text that is no whole number

    void SetCodigoNumerico(const std::string& v) {
        if (!v.empty()) std::stoi(v);
        CODIGO_NUMERICO = v;
    }

    void SetQtdeVias(int32_t v) {
        QTDE_VIAS = v;
        Vias = v < 0 ? 0 : v;
    }
    void Inicializar(const std::string& pJson) override {
        COFRE_ATIVO = "PADRAO";
        TGenericEntity::Inicializar(pJson);
    }
};

// Key and reference attributes standing on properties.
class TReferenciaTeste : public TGenericEntity {
    TAVERNEL_CLASS(TReferenciaTeste, TGenericEntity)
    int32_t ref_cd_codigo = 0;
    std::string ref_ds_chave;
    std::string ref_ds_referencia;
};

// Registers the fixture classes (once per process; repeated calls are harmless).
void RegistrarClasses();

} // namespace fixture
