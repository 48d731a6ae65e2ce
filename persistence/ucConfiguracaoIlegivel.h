#pragma once
// A setting of the point of sale whose value has a shape its key's type does not take ("abc", "1,5" or an
// empty text for a whole number). The settings packet loader reads such a key as its default, or as its
// type's zero when the default has no better shape, and tells it here; nothing stops on it.
// Tests: tests/persistence/ucEntity_test.cpp and tests/records/ucConfigPistaPDV_test.cpp.
#include <cstdint>
#include <optional>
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
    bool regra = false;   // lido is what the key's rule reads instead (a bound of its range, "NAO")
};

// One "ERRO->" line per pass for each terminal, group, key and value: the readers of a pass read the same
// settings many times. Outside any pass, once until a pass starts.
void AvisarConfiguracaoIlegivel(const TConfiguracaoIlegivel& pConfiguracao);
// The line of that setting, as it is logged (after "ERRO->").
std::string LinhaConfiguracaoIlegivel(const TConfiguracaoIlegivel& pConfiguracao);
// A pass starts: each setting of a wrong shape is told again, once.
void NovoPassoConfiguracao();

// A number that a setting gives, as far as paper, printers and ports can take it: its range, and what a value
// outside it reads as, the nearest bound or, where a bound would say something else than the person meant
// (a serial speed), the range's own default. The settings packet loader reads every key of the table so;
// a whole number of any size is outside (a value of another shape is the key's wrong shape, not this).
struct TFaixaConfiguracao {
    std::string_view chave;
    int64_t minimo;
    int64_t maximo;
    std::optional<int64_t> foraDaFaixa; // nothing: the nearest bound
};
// The range of a key (a property's name); nullptr when the program states none.
const TFaixaConfiguracao* FaixaConfiguracao(std::string_view psChave);
// What psTexto reads as under the range when it is a whole number outside it; nothing otherwise.
std::optional<int64_t> ForaDaFaixa(const TFaixaConfiguracao& pFaixa, std::string_view psTexto);
// "um numero de 0 a 10", as the line of a value outside the range says it.
std::string DescricaoFaixa(const TFaixaConfiguracao& pFaixa);

// A flag of the settings that the program reads: on when its value, without the blanks around it, is "SIM"
// (the point of sale's own rule for its terminal's flags).
bool ChaveSim(std::string_view psValor);
// Whether the loader tells a flag's value that says SIM in another case ("sim", " Sim ") or with a blank past
// the space around it (a no-break or zero-width space): such a value means no, and one line per pass names
// the key, the value and those blanks' code points.
bool FlagConfiguracao(std::string_view psChave);
// That line's setting when psValor is such a value of the flag psChave; nothing otherwise.
std::optional<TConfiguracaoIlegivel> FlagEmOutraCaixa(std::string_view psChave, std::string_view psValor);

// A setting's text as a whole number: digits with an optional sign, blanks around them allowed (" 30 " is 30;
// "1,5", "abc", "$1E" and "" are none), within 64 bits.
bool LerInteiroConfiguracao(std::string_view psTexto, int64_t& pValor);
// A setting's text as a decimal number in the Brazilian form the point of sale writes: digits with an
// optional sign, thousands points in groups of three, a decimal comma ("1.500,25", "1,5", " 30 ",
// "1.500.000"). A point that cannot be a thousands point ("12.5") says no number, and neither does a lone
// separator before exactly three digits ("1.500", "1,500"), which the other form reads as another number.
bool LerDecimalConfiguracao(std::string_view psTexto, double& pValor);
