#pragma once
// The indexes the service's own queries need on the tables it reads per deposit: the duplicate test and the
// pending list of the safe's deposits and withdrawals, and the next sangria number and the shift's earlier
// sangrias. Their names begin with "tavernel_", so they are told apart from the point-of-sale programs'.
#include "platform/db.h"

// Creates each of the service's indexes that is missing, on the tables that exist and hold its columns.
// One query when nothing is missing, and then no log line; each index made is logged, and one that cannot
// be made (a lock held too long by another program, say) is logged and tried again at the next start.
// Never raises.
void CriaIndicesServico(db::Connection& pConexao);
