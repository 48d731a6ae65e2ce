/*
 * Copies a query result into a data packet, first the column definitions and then the rows in the
 * same column order. SetData receives the packet only when it is complete, so an error while
 * reading the result leaves the dataset as it was.
 */
#include "platform/dataset_db.h"

#include "platform/dataset_packet.h"

void FillDataSet(TClientDataSet& ds, const db::Result& result) {
    TDataPacket p;
    TFieldDefs names; // only to find repeated names without case
    for (const db::Column& c : result.Columns()) {
        TFieldDef d;
        d.Name = c.Name;
        // Columns ID, ID, ID become ID, ID_1, ID_2. A suffixed name is tested too, so one already
        // taken by an earlier column is passed over.
        for (int n = 1; names.IndexOf(d.Name) >= 0; ++n)
            d.Name = c.Name + "_" + std::to_string(n);
        names.Add(d.Name, TFieldType::ftUnknown);
        // A column the layer has no type for is read as its text.
        d.DataType = c.FieldType == TFieldType::ftUnknown ? TFieldType::ftWideMemo : c.FieldType;
        d.Size = c.Size;
        d.Precision = c.Precision;
        p.Defs.push_back(std::move(d));
    }
    p.Rows.reserve(static_cast<size_t>(result.RecordCount()));
    for (int r = 0; r < result.RecordCount(); ++r) {
        TDataPacket::Row row;
        row.Values.reserve(p.Defs.size());
        for (int c = 0; c < result.FieldCount(); ++c) {
            db::Field f = result.Value(r, c);
            if (f.IsNull())
                row.Values.push_back(Variant::Null());
            else if (KindOf(p.Defs[static_cast<size_t>(c)].DataType) == FieldKind::Text)
                row.Values.push_back(f.AsString());
            else
                row.Values.push_back(f.AsVariant());
        }
        p.Rows.push_back(std::move(row));
    }
    ds.SetData(p);
}
