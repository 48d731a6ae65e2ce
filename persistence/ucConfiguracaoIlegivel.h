#pragma once
// A setting of the point of sale whose value has a shape its key's type does not take ("abc", "1,5" or an
// empty text for a whole number). The settings packet loader reads such a key as its default, or as its
// type's zero when the default has no better shape, and tells it here; nothing stops on it.
#include <cstdint>
#include <string>
#include <string_view>

struct TConfiguracaoIlegivel {
    std::string terminal; // the terminal reference (codpdv), when the packet names it
    std::string grupo;    // the key's group, when the packet names it
    std::string chave;    // the key as the packet names it
    std::string valor;    // the value's text as the packet carried it
    std::string tipo;     // what the key takes: "numero inteiro", "numero decimal", ...
    std::string lido;     // what the key reads instead, as text
    bool padrao = false;  // lido is the key's default
};

// One "ERRO->" line per pass for each terminal, group, key and value: the readers of a pass read the same
// settings many times. Outside any pass, once until a pass starts.
void AvisarConfiguracaoIlegivel(const TConfiguracaoIlegivel& pConfiguracao);
// The line of that setting, as it is logged (after "ERRO->").
std::string LinhaConfiguracaoIlegivel(const TConfiguracaoIlegivel& pConfiguracao);
// A pass starts: each setting of a wrong shape is told again, once.
void NovoPassoConfiguracao();

// A setting's text as a whole number: digits with an optional sign, blanks around them allowed (" 30 " is 30;
// "1,5", "abc", "$1E" and "" are none), within 64 bits.
bool LerInteiroConfiguracao(std::string_view psTexto, int64_t& pValor);
// A setting's text as a decimal number in the Brazilian form the point of sale writes: digits with an
// optional sign, thousands points in groups of three, a decimal comma ("1.500,25", "1,5", " 30 ",
// "1.500.000"). A point that cannot be a thousands point ("12.5") says no number, and neither does a lone
// separator before exactly three digits ("1.500", "1,500"), which the other form reads as another number.
bool LerDecimalConfiguracao(std::string_view psTexto, double& pValor);
