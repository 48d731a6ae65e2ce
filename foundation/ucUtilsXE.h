#pragma once
// UtilsXE: conversions between JSON texts, in-memory datasets, dataset XML and objects.
// Class-level operations only; the class keeps no state. Each block is kept by the module that implements it.
#include <string>

class UtilsXE {
public:
    UtilsXE() = delete;

    // ---- JSON escapes ----------------------------------------------------------------------------------

    // ---- dataset conversions (CdsToJson, JsonToCds, RetornaObjeto, ...) ----------------------------------

    // ---- field readers and reply packets (getValueTag readers, MensagemRetorno, ...) --------------------

    // ---- object conversions (JsonToObjeto, ObjetoToCds, ObjetoToJson, RetornoOk, ...) -------------------
};
