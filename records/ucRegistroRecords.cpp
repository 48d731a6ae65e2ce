#include "records/ucRegistroRecords.h"

#include "records/ucCaixa.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucConfigPistaPDV.h"
#include "records/ucConta.h"
#include "records/ucDepositoCofre.h"
#include "records/ucEmpresa.h"
#include "records/ucFuncionario.h"
#include "records/ucPdv.h"
#include "records/ucSangria.h"
#include "records/ucSaqueCofre.h"

void RegistrarRecordsDoServico() {
    RegistrarPdv();
    RegistrarCaixa();
    RegistrarConfigPistaPDV();
    RegistrarConfigPistaCofre();
    RegistrarDepositoCofre();
    RegistrarSaqueCofre();
    RegistrarFuncionario();
    RegistrarConta();
    RegistrarSangria();
    RegistrarEmpresa();
}
