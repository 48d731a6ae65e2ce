#pragma once
// The registration functions of the record modules of the service's flows, in one call for start-up.
void RegistrarRecordsDoServico();
