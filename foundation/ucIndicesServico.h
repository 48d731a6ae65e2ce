#pragma once
// The indexes the service's own queries need on the tables it reads per deposit: the duplicate test and the
// pending list of the safe's deposits and withdrawals, and the next sangria number and the shift's earlier
// sangrias. Their names begin with "tavernel_", so they are told apart from the point-of-sale programs'.
#include "platform/db.h"

// The sangria numbers that count for the next number: the stored text, blanks around it left out, when it
// is one to eight digits (the point-of-sale programs also store "S/N" there). The next-number query and the
// partial index it is read from are both written from these two texts, so the index always serves it.
inline constexpr const char* kCooNumerico = "trim(san_ds_coo) ~ '^[0-9]{1,8}$'";
inline constexpr const char* kCooValor = "trim(san_ds_coo)::integer";

// Creates each of the service's indexes that is missing, on the tables that exist and hold its columns.
// One query when nothing is missing, and then no log line; each index made is logged, and one that cannot
// be made (a lock held too long by another program, say) is logged and tried again at the next start.
// Never raises.
void CriaIndicesServico(db::Connection& pConexao);
