#pragma once
// Filling an in-memory dataset from the rows of a database query.
// Tests: tests/platform/dataset_test.cpp.
#include "platform/dataset.h"
#include "platform/db.h"

// Replaces the dataset's structure and rows by the result's: one field per column, named and typed as the
// column (a repeated column name gets "_1", "_2", ... as the old platform's query layer gave it), every
// row copied. The dataset is left open on its first row; the result's cursor is not moved.
void FillDataSet(TClientDataSet& ds, const db::Result& result);
