#pragma once
// The settings of one terminal (table configpista): every key of the groups the point-of-sale software
// keeps per terminal, as a property named like the key, plus the typed values that the keys' setters
// derive (flags, numbers). Loaded from a settings packet ({"CAM":[keys],"DAD":[values]}) by
// TConfigPistaPDVDao::Read; the key list is ucConfigPistaPDV_chaves.inc, the derived ones
// ucConfigPistaPDV_derivados.inc.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <memory>
#include <string>

class TConfigPistaPDV : public TGenericEntity {
    TAVERNEL_CLASS(TConfigPistaPDV, TGenericEntity)

    // The keys, by position in the declaration order.
    enum class Chave : int {
#define CHAVE_TEXTO(k) k,
#define CHAVE_INTEIRO(k) k,
#define CHAVE_REAL(k) k,
#include "records/ucConfigPistaPDV_chaves.inc"
#undef CHAVE_TEXTO
#undef CHAVE_INTEIRO
#undef CHAVE_REAL
    };

    // Key properties: read them here; they are written through their setters, which derive the rest.
#define CHAVE_TEXTO(k) std::string k;
#define CHAVE_INTEIRO(k) int32_t k = 0;
#define CHAVE_REAL(k) double k = 0;
#include "records/ucConfigPistaPDV_chaves.inc"
#undef CHAVE_TEXTO
#undef CHAVE_INTEIRO
#undef CHAVE_REAL

    // Derived properties.
#define DERIVADO(regra, prop, tipo, chave) tipo prop{};
#define DERIVADO_INTEIRO(regra, prop, tipo, chave) tipo prop{};
#define SEM_CHAVE(prop, tipo) tipo prop{};
#include "records/ucConfigPistaPDV_derivados.inc"
#undef DERIVADO
#undef DERIVADO_INTEIRO
#undef SEM_CHAVE

    // Setters of the key properties: each stores the key's value (transformed where the key says so) and
    // then derives the properties that depend on it.
#define CHAVE_TEXTO(k)                                                                                       \
    void Set_##k(std::string v) {                                                                            \
        AtribuirTexto(Chave::k, k, std::move(v));                                                            \
    }
#define CHAVE_INTEIRO(k)                                                                                     \
    void Set_##k(int32_t v) {                                                                                \
        AtribuirInteiro(Chave::k, k, v);                                                                     \
    }
#define CHAVE_REAL(k)                                                                                        \
    void Set_##k(double v) {                                                                                 \
        k = v;                                                                                               \
    }
#include "records/ucConfigPistaPDV_chaves.inc"
#undef CHAVE_TEXTO
#undef CHAVE_INTEIRO
#undef CHAVE_REAL

    // The creation from a settings packet (TGenericEntity::create): the defaults (both payment kinds
    // allowed, both special-price highlights on, partial payment "SIM"), then the packet in its order.
    void Inicializar(const std::string& pJson) override;

    // The value, trimmed, is "SIM".
    static bool ChaveHabilitada(const std::string& Value);
    // Whether a product's price differs from its special price in a direction that is to be highlighted.
    bool DestacarDescontoAcrescimo(double pdValorProduto, double dPrecoEspecial) const;

private:
    void AtribuirTexto(Chave k, std::string& destino, std::string v);
    void AtribuirInteiro(Chave k, int32_t& destino, int32_t v);
    void Derivar(Chave k, const std::string& v);
};

void RegistrarConfigPistaPDV();
