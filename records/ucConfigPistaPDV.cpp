/*
 * Stores the settings of a terminal and keeps the properties derived from them in step.
 * ucConfigPistaPDV_derivados.inc ties a rule, a property and a key together; each inclusion gives
 * its three macros another meaning, for checking, deriving or declaring, and undefines them
 * afterwards. AtribuirTexto checks a text, stores it in its final form and calls Derivar, while
 * AtribuirInteiro does the storing and deriving for integer keys. The rule functions are reached
 * by pasted names, so a rule named in the list must exist here under exactly that name.
 */
#include "records/ucConfigPistaPDV.h"

#include "foundation/ucGlobal.h"
#include "persistence/ucConfiguracaoIlegivel.h"
#include "persistence/ucEntityDecl.h"
#include "platform/format.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace {

// Derivation rules, named as in ucConfigPistaPDV_derivados.inc.
bool RegraSimAparado(const std::string& v) {
    return ChaveSim(v);
}
// Stricter than RegraSimAparado: " SIM" and "sim" are both off.
bool RegraSimExato(const std::string& v) {
    return v == "SIM";
}
// A blank key counts as on, so this suits options that hold until another text is set.
bool RegraSimOuVazio(const std::string& v) {
    const std::string t = text::Trim(v);
    return t == "SIM" || t.empty();
}
// Finds the word anywhere in the text, in capitals only, so a list of payment forms may hold it
// among others.
bool RegraContemDinheiro(const std::string& v) {
    return v.find("DINHEIRO") != std::string::npos;
}
// Accepts the word with or without the tilde, and "TEF" as well.
bool RegraContemCartao(const std::string& v) {
    return v.find("CARTAO") != std::string::npos || v.find("CART\u00C3O") != std::string::npos ||
           v.find("TEF") != std::string::npos;
}
bool RegraNaoVazio(const std::string& v) {
    return !v.empty();
}
// Numbers derived from a text key read it as the loader reads a typed key: blanks around a number are no
// part of it, decimals are in the Brazilian form; what does not read gives the rule's default.
int32_t Inteiro(const std::string& v, int32_t padrao) {
    // Read into 64 bits and then checked against the 32-bit range, so 3000000000 gives the default
    // instead of a wrapped number.
    int64_t i;
    return LerInteiroConfiguracao(v, i) && i >= INT32_MIN && i <= INT32_MAX ? static_cast<int32_t>(i)
                                                                            : padrao;
}
double Decimal(const std::string& v) {
    double d = 0;
    return LerDecimalConfiguracao(v, d) ? d : 0;
}
int32_t RegraInteiro(const std::string& v) {
    return Inteiro(v, 0);
}
int32_t RegraInteiroNaoNegativo(const std::string& v) {
    return std::max(0, Inteiro(v, 0));
}
// The result is 2 or 3 and nothing else: "0" gives 2, "7" gives 3, and a blank or unreadable text
// gives 3 through the default.
int32_t RegraCasasDecimais(const std::string& v) {
    const int32_t n = Inteiro(v, 3);
    return n <= 2 ? 2 : 3;
}
int32_t RegraDecimalTruncado(const std::string& v) {
    // Drops the decimals towards zero, 12.9 to 12 and -12.9 to -12. The limits are tested before
    // the cast because converting an out-of-range double to an integer is undefined.
    const double d = std::trunc(Decimal(v));
    return d >= INT32_MAX ? INT32_MAX : d <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}
double RegraDecimal(const std::string& v) {
    return Decimal(v);
}
// Whether a key's text has the shape its rule reads: a number rule reads a blank text (as its default) or
// the number; the other rules read any text.
bool Branco(const std::string& v) {
    return text::Trim(v).empty();
}
// Keeps the same range test as Inteiro, so a number that Inteiro would replace with its default is
// reported as unreadable instead.
bool LegivelInteiro(const std::string& v) {
    int64_t i;
    return Branco(v) || (LerInteiroConfiguracao(v, i) && i >= INT32_MIN && i <= INT32_MAX);
}
bool LegivelDecimal(const std::string& v) {
    double d;
    return Branco(v) || LerDecimalConfiguracao(v, d);
}
bool QualquerTexto(const std::string&) {
    return true;
}
// From here on, each rule for text keys has a LegivelRegra partner, whose name AtribuirTexto
// pastes together. A new text rule needs its partner too, or the check does not compile.
bool LegivelRegraSimAparado(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraSimExato(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraSimOuVazio(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraContemDinheiro(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraContemCartao(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraNaoVazio(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraCopia(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraClientePadrao(const std::string& v) {
    return QualquerTexto(v);
}
bool LegivelRegraInteiro(const std::string& v) {
    return LegivelInteiro(v);
}
bool LegivelRegraInteiroNaoNegativo(const std::string& v) {
    return LegivelInteiro(v);
}
bool LegivelRegraCasasDecimais(const std::string& v) {
    return LegivelInteiro(v);
}
bool LegivelRegraDecimalTruncado(const std::string& v) {
    return LegivelDecimal(v);
}
bool LegivelRegraDecimal(const std::string& v) {
    return LegivelDecimal(v);
}
std::string RegraCopia(const std::string& v) {
    return v;
}
// Only a blank text is replaced; any other is returned as given, with the blanks around it.
std::string RegraClientePadrao(const std::string& v) {
    return text::Trim(v).empty() ? "00001" : v;
}
// Rules on integer keys have no LegivelRegra partner, since the value arrives already as a number.
int32_t RegraCopiaInteiro(int32_t v) {
    return v;
}
// Zero becomes 9999 and other values pass unchanged.
int32_t RegraZeroE9999(int32_t v) {
    return v == 0 ? 9999 : v;
}

} // namespace

void TConfigPistaPDV::AtribuirTexto(Chave k, std::string& destino, std::string v) {
    // A key that a number derives from, holding no number: refused before the key is stored, its numbers
    // as a blank key gives them (the loader then reads the key's default, and tells it).
#define DERIVADO(regra, prop, tipo, chave)                                                                   \
    if (k == Chave::chave && !LegivelRegra##regra(v)) {                                                      \
        Derivar(k, "");                                                                                      \
        throw EConvertError("'" + v + "' is not a valid number");                                            \
    }
// Integer keys and properties without a key expand to nothing here, as there is no text to check.
#define DERIVADO_INTEIRO(regra, prop, tipo, chave)
#define SEM_CHAVE(prop, tipo)
#include "records/ucConfigPistaPDV_derivados.inc"
#undef DERIVADO
#undef DERIVADO_INTEIRO
#undef SEM_CHAVE
    // A few keys are stored in a changed form; the others keep their text as it came.
    switch (k) {
    case Chave::PDV_CLIENTE_ALT_V: destino = ZerosEsquerdaFixo(v, 5); break;
    case Chave::PDV_CLIENTE_BAIXA_AUT0MATICA: destino = text::Trim(v).empty() ? "00001" : v; break;
    case Chave::UTILIZA_FIDELIDADE_99_POP: destino = text::AnsiUpperCase(v); break;
    case Chave::CODIGO_PARCEIRO_PREMMIA: {
        // Not a whole number: the assignment fails before anything is stored (the loader then reads the
        // key's default).
        int64_t codigo;
        if (!LerInteiroConfiguracao(v, codigo) || codigo < INT32_MIN || codigo > INT32_MAX)
            throw EConvertError("'" + v + "' is not a valid integer value");
        // Built from the number that was read, not from the text, so blanks around it do not reach
        // the stored code.
        destino = ZerosEsquerda(IntToStr(codigo), 10);
        break;
    }
    default: destino = v;
    }
    // The rules receive the text as given, not the form stored in destino. Coming last, this is
    // not reached when a key is refused above.
    Derivar(k, v);
}

void TConfigPistaPDV::AtribuirInteiro(Chave k, int32_t& destino, int32_t v) {
    if (k == Chave::TEMPO_ENVIO_AUTOMATICO_NFCE) {
        // Minutes in the settings, milliseconds here.
        const int64_t ms = static_cast<int64_t>(v) * 60000;
        destino = static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
    } else {
        destino = v;
    }
#define DERIVADO(regra, prop, tipo, chave)
// Derives from v as it came, so a property tied to the sending interval would see minutes, not the
// milliseconds stored above.
#define DERIVADO_INTEIRO(regra, prop, tipo, chave)                                                           \
    if (k == Chave::chave) prop = Regra##regra(v);
#define SEM_CHAVE(prop, tipo)
#include "records/ucConfigPistaPDV_derivados.inc"
#undef DERIVADO
#undef DERIVADO_INTEIRO
#undef SEM_CHAVE
}

// Applies the rules without checking the text, which lets AtribuirTexto pass an empty one to reset
// a refused key's properties. One key may feed several properties, since each entry is tested on
// its own.
void TConfigPistaPDV::Derivar(Chave k, const std::string& v) {
#define DERIVADO(regra, prop, tipo, chave)                                                                   \
    if (k == Chave::chave) prop = Regra##regra(v);
#define DERIVADO_INTEIRO(regra, prop, tipo, chave)
#define SEM_CHAVE(prop, tipo)
#include "records/ucConfigPistaPDV_derivados.inc"
#undef DERIVADO
#undef DERIVADO_INTEIRO
#undef SEM_CHAVE
}

// These defaults must be in place before the base class reads pJson; set afterwards, they would
// overwrite what it loaded.
void TConfigPistaPDV::Inicializar(const std::string& pJson) {
    PermiteVenderCartao = true;
    PermiteVenderDinheiro = true;
    DestacaAcrescimoPrecoEspecial = true;
    DestacaDescontoPrecoEspecial = true;
    Set_PAY_PERMITE_PAGAMENTO_PARCIAL("SIM");
    TGenericEntity::Inicializar(pJson);
}

bool TConfigPistaPDV::ChaveHabilitada(const std::string& Value) {
    return ChaveSim(Value);
}

// A higher product price is a discount and a lower one a surcharge, each shown only if its own
// flag is on. With 5.00 against a special price of 4.50 the discount flag decides; equal prices
// give false.
bool TConfigPistaPDV::DestacarDescontoAcrescimo(double pdValorProduto, double dPrecoEspecial) const {
    return (DestacaDescontoPrecoEspecial && pdValorProduto > dPrecoEspecial) ||
           (DestacaAcrescimoPrecoEspecial && pdValorProduto < dPrecoEspecial);
}

// Keys are declared with their setters, so that assigning one through its property goes through
// Set_ and its conversions. Derived properties are declared plainly, without a setter, and follow
// the keys in the list.
TAVERNEL_CLASS_INFO(TConfigPistaPDV, "ucConfigPistaPDV") {
    return {{},
            {
#define CHAVE_TEXTO(k) PROP_SET(k, Set_##k),
#define CHAVE_INTEIRO(k) PROP_SET(k, Set_##k),
#define CHAVE_REAL(k) PROP_SET(k, Set_##k, rtti::TypeName("Double")),
#include "records/ucConfigPistaPDV_chaves.inc"
#undef CHAVE_TEXTO
#undef CHAVE_INTEIRO
#undef CHAVE_REAL
#define DERIVADO(regra, prop, tipo, chave) PROP(prop),
#define DERIVADO_INTEIRO(regra, prop, tipo, chave) PROP(prop),
#define SEM_CHAVE(prop, tipo) PROP(prop),
#include "records/ucConfigPistaPDV_derivados.inc"
#undef DERIVADO
#undef DERIVADO_INTEIRO
#undef SEM_CHAVE
            }};
}

void RegistrarConfigPistaPDV() {
    rtti::RegisterClass(TConfigPistaPDV::ClassInfo());
}
