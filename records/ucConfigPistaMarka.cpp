/*
 * Declares the Marka settings of a terminal as properties, registers their class and answers its
 * three yes-or-no settings. The flags stay as the texts that were loaded and are interpreted at
 * each call, so a changed text takes effect at once.
 */
#include "records/ucConfigPistaMarka.h"

#include "persistence/ucEntityDecl.h"
#include "platform/text.h"

namespace {
// Trimmed and put in upper case before comparing: " sim " is on, while "S", "TRUE" and an empty
// text are off.
bool Sim(const std::string& v) {
    return text::UpperCase(text::Trim(v)) == "SIM";
}
} // namespace

bool TConfigPistaMarka::PermitePontuarPorCPF() const {
    return Sim(MARKA_PONTUAR_POR_CPF);
}
bool TConfigPistaMarka::PermitePontuarPorCNPJ() const {
    return Sim(MARKA_PONTUAR_POR_CNPJ);
}
bool TConfigPistaMarka::ObrigaAtualizarCadastroMarka() const {
    return Sim(MARKA_OBRIGA_ATUALIZAR_CADASTRO);
}

TAVERNEL_CLASS_INFO(TConfigPistaMarka, "ucConfigPistaMarka") {
    // MARKA_SENHA alone carries the Sigiloso() mark; keep it when editing the list.
    return {{},
            {
                PROP(MARKA_LOGIN),
                PROP(MARKA_SENHA, Sigiloso()),
                PROP(MARKA_ID_LOJA),
                PROP(MARKA_ID_CLIENTE),
                PROP(MARKA_PONTUAR_POR_CPF),
                PROP(MARKA_PONTUAR_POR_CNPJ),
                PROP(MARKA_OBRIGA_ATUALIZAR_CADASTRO),
            }};
}

void RegistrarConfigPistaMarka() {
    rtti::RegisterClass(TConfigPistaMarka::ClassInfo());
}
