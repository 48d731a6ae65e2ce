#pragma once
// UtilsXE: conversions between JSON texts, in-memory datasets, dataset XML and objects.
// Class-level operations only; the class keeps no state. Each block is kept by the module that implements it.
#include <string>

class UtilsXE {
public:
    UtilsXE() = delete;

    // ---- JSON escapes ----------------------------------------------------------------------------------
    // Backspace, tab, line feed, form feed and carriage return as \b \t \n \f \r, the slash as \/, the
    // backslash doubled; with pbEscaparNaoAscii every other character below U+0020 or above U+007E as \uXXXX
    // (UTF-16 code units, upper-case hex). The double quote is kept: applied to a whole JSON text that does not
    // parse, this makes raw line breaks and tabs inside its strings readable.
    static std::string EscaparTextoJson(const std::string& psTexto, bool pbEscaparNaoAscii);

    // ---- dataset conversions (CdsToJson, JsonToCds, RetornaObjeto, ...) ----------------------------------

    // ---- field readers and reply packets (getValueTag readers, MensagemRetorno, ...) --------------------

    // ---- object conversions (JsonToObjeto, ObjetoToCds, ObjetoToJson, RetornoOk, ...) -------------------
};
