/*
 * Turns the stored printer settings of a terminal into a settings entity, and that entity into a
 * configured printer object. Whichever way the terminal is named, the read ends in the one by
 * reference, which loads the settings as one package and fills the entity through its property
 * list. The numeric settings stay texts in the entity: their setters only check them, and the
 * conversion to numbers waits until getDevice builds the printer.
 */
#include "service/ucConfigPistaNaoFiscal.h"

#include "foundation/ucGlobal.h"
#include "persistence/ucConfiguracaoIlegivel.h"
#include "persistence/ucEntityDecl.h"
#include "platform/escpos.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"
#include "records/ucConfigPistaPDVDao.h"
#include "records/ucPdvDao.h"
#include "service/ucIniPista.h"

// A PROP_SET entry is stored through its setter, which passes the text to Numero; a numeric
// setting listed with plain PROP would be stored unchecked.
TAVERNEL_CLASS_INFO(TConfigPistaNaoFiscal, "ucConfigPistaNaoFiscal") {
    return {{},
            {
                PROP(NAO_FISCAL_MODELO),
                PROP(NAO_FISCAL_CAMINHO),
                PROP_SET(NAO_FICAL_VELOCIDADE_PORTA, Set_NAO_FICAL_VELOCIDADE_PORTA),
                PROP(NAO_FISCAL_CORTA_PAPEL),
                PROP_SET(NAO_FISCAL_LINHA_ENTRE_CUPONS, Set_NAO_FISCAL_LINHA_ENTRE_CUPONS),
                PROP_SET(NAO_FISCAL_LINHA_BUFFER, Set_NAO_FISCAL_LINHA_BUFFER),
                PROP_SET(NAO_FISCAL_ESPACO_ENTRE_LINHAS, Set_NAO_FISCAL_ESPACO_ENTRE_LINHAS),
                PROP_SET(NAO_FISCAL_COLUNAS_FONTE_NORMAL, Set_NAO_FISCAL_COLUNAS_FONTE_NORMAL),
                PROP(NAO_FISCAL_IMPRIMIR_LOGO),
                PROP(IMPRIME_DATA_HORA_REL_GERENCIAL),
                PROP(NAO_FISCAL_USA_GAVETA),
                PROP(SAT_CONTINGENCIA),
                PROP(PDV),
            }};
}

namespace {

// A number of the printer's settings as the settings loader reads numbers (blanks around it allowed); one
// that does not read gives the default.
int32_t NumeroDef(const std::string& psTexto, int32_t piPadrao) {
    // The range is tested before narrowing, so 3000000000, which fits 64 bits but not 32, gives
    // the default instead of a wrapped number. n is looked at only after a successful read.
    int64_t n;
    return LerInteiroConfiguracao(psTexto, n) && n >= INT32_MIN && n <= INT32_MAX ? static_cast<int32_t>(n)
                                                                                  : piPadrao;
}

} // namespace

// Checks without converting: " 12 " comes back with its blanks, "12a" raises. A blank text passes
// as it is, and NumeroDef later turns it into the default of the setting.
std::string TConfigPistaNaoFiscal::Numero(std::string psTexto) {
    int64_t n;
    if (!text::Trim(psTexto).empty() &&
        (!LerInteiroConfiguracao(psTexto, n) || n < INT32_MIN || n > INT32_MAX))
        throw EConvertError("'" + psTexto + "' is not a valid integer value");
    return psTexto;
}

void RegistrarConfigPistaNaoFiscal() {
    rtti::RegisterClass(TConfigPistaNaoFiscal::ClassInfo());
}

// Each call builds a new printer that the caller owns. The port is only described here; opening it
// is left to the caller's Ativar.
std::unique_ptr<escpos::TPosPrinter> TConfigPistaNaoFiscal::getDevice() const {
    auto device = std::make_unique<escpos::TPosPrinter>();
    device->Modelo = static_cast<escpos::TPosPrinterModelo>(ModeloImpressora(NAO_FISCAL_MODELO));
    device->Porta = NAO_FISCAL_CAMINHO;
    device->IgnorarTags = false;
    device->Device.Baud = NumeroDef(NAO_FICAL_VELOCIDADE_PORTA, 9600);
    device->CortaPapel = NAO_FISCAL_CORTA_PAPEL == "SIM";
    device->LinhasEntreCupons = NumeroDef(NAO_FISCAL_LINHA_ENTRE_CUPONS, 0);
    device->LinhasBuffer = NumeroDef(NAO_FISCAL_LINHA_BUFFER, 0);
    device->EspacoEntreLinhas = static_cast<uint8_t>(NumeroDef(NAO_FISCAL_ESPACO_ENTRE_LINHAS, 0));
    device->ColunasFonteNormal = NumeroDef(NAO_FISCAL_COLUNAS_FONTE_NORMAL, 0);
    device->ControlePorta = true;
    // The printer's traffic lands in the hour log, through the file the log keeps open.
    device->GravarLog = [](const std::string& psLinha) { GravarLinhaLog(psLinha, Now()); };
    // Only the exact text "SIM" prints the logo; an empty or differently written setting leaves it
    // out.
    device->ConfigLogo.IgnorarLogo = NAO_FISCAL_IMPRIMIR_LOGO != "SIM";
    // A port text naming no device is taken as a system print queue for raw data.
    if (device->DeviceType() == escpos::dtNenhum) device->Porta = "RAW:" + NAO_FISCAL_CAMINHO;
    if (device->Modelo == escpos::ppCustomPos) {
        device->ConfigLogo.KeyCode1 = 1;
        device->ConfigLogo.KeyCode2 = 0;
    }
    return device;
}

std::unique_ptr<TConfigPistaNaoFiscal> TConfigPistaNaoFiscalDao::Read() {
    return Read(ReferenciaPdvEstacao());
}

std::unique_ptr<TConfigPistaNaoFiscal> TConfigPistaNaoFiscalDao::Read(int32_t pdv_cd_pdv) {
    // The terminal's record is a temporary that lives until the whole expression ends, so its
    // reference text stays valid during the inner read.
    return Read(TPdvDao(conexao, false).Read(pdv_cd_pdv)->pdv_ds_referencia);
}

std::unique_ptr<TConfigPistaNaoFiscal> TConfigPistaNaoFiscalDao::Read(const std::string& pdv_ds_referencia) {
    const std::string pacote =
        LerPacoteConfiguracaoReferencia(conexao, pdv_ds_referencia, {"NAO_FISCAL", "ECF"});
    // Without this case the marker of an empty package would go to the entity loader. The default
    // entity has blank texts, so getDevice falls back to its own numbers, such as 9600 for the
    // speed.
    if (pacote == PacoteConfiguracaoVazio) return std::make_unique<TConfigPistaNaoFiscal>();
    return TGenericEntity::createKeptCopy<TConfigPistaNaoFiscal>(pacote);
}
