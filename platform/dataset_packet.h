#pragma once
// Data packets of the in-memory dataset: the XML form (DATAPACKET/METADATA/FIELDS/FIELD, ROWDATA/ROW with
// one attribute per field) and a compact binary form of our own. Internal to the dataset.
// Tests: tests/platform/dataset_test.cpp and outside_bytes_test.cpp.
#include "platform/dataset.h"

#include <string>

enum class FieldKind { Text, Blob, Int, Float, Bool, Date, Any, Nested };
FieldKind KindOf(TFieldType t);

std::string PacketToXml(const TDataPacket& p);
// Raises EDatabaseError "Mismatch in datapacket: ..." for text that is not a data packet.
TDataPacket XmlToPacket(const std::string& xml);
std::string PacketToBinary(const TDataPacket& p);
TDataPacket BinaryToPacket(const std::string& bytes);
bool IsBinaryPacket(const std::string& bytes);
