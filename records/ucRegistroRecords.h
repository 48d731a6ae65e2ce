#pragma once
// The registration functions of the record modules (the service's flows and the point-of-sale data model
// around them), in one call for start-up.
// Tests: through the records' tests (tests/records/RecordsTest.h) and the service's (tests/service/ServiceDbTest.h).
void RegistrarRecordsDoServico();
