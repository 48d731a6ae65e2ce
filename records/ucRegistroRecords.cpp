/*
 * Runs the registration function of each record module included here, one after another.
 * RegistrarSangria shows the pattern: it hands the class's metadata to rtti::RegisterClass. A new
 * record module joins by adding both its include and its call.
 */
#include "records/ucRegistroRecords.h"

#include "records/ucCaixa.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucConfigPistaMarka.h"
#include "records/ucConfigPistaPDV.h"
#include "records/ucConta.h"
#include "records/ucDepositoCofre.h"
#include "records/ucEmpresa.h"
#include "records/ucFuncionario.h"
#include "records/ucIBPT.h"
#include "records/ucPdv.h"
#include "records/ucProduto.h"
#include "records/ucSangria.h"
#include "records/ucSaqueCofre.h"
#include "records/ucSubPrazo.h"
#include "records/ucToken.h"
#include "records/ucVenda.h"
#include "records/ucVendaEndereco.h"

// Nothing is caught between the calls, so an exception from one of them leaves the records after
// it unregistered.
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
    // Records of the point-of-sale data model outside the service's flows.
    RegistrarVenda();
    RegistrarVendaEndereco();
    RegistrarProduto();
    RegistrarToken();
    RegistrarConfigPistaMarka();
    RegistrarIBPT();
    RegistrarSubPrazo();
}
