#include "foundation/ucGlobal.h"

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

// ---- log files -------------------------------------------------------------------------------------------

namespace {

fs::path PastaDiaLog(const std::string& programa, const TDateTimeParts& p) {
    return paths::StationRoot() / "LOG" / programa / IntToStr(p.Year) / ZerosEsquerda(IntToStr(p.Month), 2) /
           ZerosEsquerda(IntToStr(p.Day), 2);
}

fs::path ArquivoHoraLog(const std::string& programa, const TDateTimeParts& p) {
    return PastaDiaLog(programa, p) / (programa + "_" + IntToStr(p.Year) + IntToStr(p.Month) +
                                       IntToStr(p.Day) + IntToStr(p.Hour) + ".txt");
}

// Plain letters for U+00C0..U+00FF (UTF-8 C3 80..C3 BF), one row of 16 per line; "." keeps the letter.
constexpr std::string_view kSemAcento = "AAAA...C.EE..I.." // ÀÁÂÃ ... Ç ÉÊ Í
                                        ".N.OOO....UUUY.." // Ñ ÓÔÕ ÚÛÜÝ
                                        "aaaa...c.ee..i.."
                                        ".n.ooo....uuuy..";

} // namespace

std::string NomeExecutavel() {
    std::string nome = paths::ExeFileName();
    auto ponto = nome.find('.');
    return ponto == std::string::npos ? nome : nome.substr(0, ponto);
}

std::string CaminhoArquivoLog(TDateTime agora) {
    return ArquivoHoraLog(NomeExecutavel(), DecodeDateTime(agora)).string();
}

std::string CaminhoArquivoLog() {
    return CaminhoArquivoLog(Now());
}

std::string RemoverAcentos(const std::string& psTexto) {
    std::string r;
    r.reserve(psTexto.size());
    for (size_t i = 0; i < psTexto.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(psTexto[i]);
        if (c == 0xC3 && i + 1 < psTexto.size()) {
            unsigned char n = static_cast<unsigned char>(psTexto[i + 1]);
            if (n >= 0x80 && n <= 0xBF && kSemAcento[n - 0x80] != '.') {
                r += kSemAcento[n - 0x80];
                ++i;
                continue;
            }
        }
        r += psTexto[i];
    }
    return r;
}

std::string ZerosEsquerda(const std::string& psTexto, int piTamanho) {
    std::string r = text::Trim(psTexto);
    int falta = piTamanho - text::Length(r);
    return falta > 0 ? std::string(falta, '0') + r : r;
}

void GravarLinhaLog(const std::string& psMensagem, TDateTime agora) {
    try {
        if (text::Trim(psMensagem).empty()) return;
        std::string programa = NomeExecutavel();
        TDateTimeParts p = DecodeDateTime(agora);
        std::error_code ec;
        fs::create_directories(PastaDiaLog(programa, p), ec);
        if (ec) return;
        std::string linha = IntToStr(p.Year) + "-" + ZerosEsquerda(IntToStr(p.Month), 2) + "-" +
                            ZerosEsquerda(IntToStr(p.Day), 2) + " " + ZerosEsquerda(IntToStr(p.Hour), 2) +
                            ":" + ZerosEsquerda(IntToStr(p.Minute), 2) + ":" +
                            ZerosEsquerda(IntToStr(p.Second), 2) + "." +
                            ZerosEsquerda(IntToStr(p.MilliSecond), 3) + " " + psMensagem + "\n";
        // One write of the whole line on an append descriptor: lines of other threads and processes never
        // mix.
        int fd = ::open(ArquivoHoraLog(programa, p).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
        if (fd < 0) return;
        size_t feito = 0;
        while (feito < linha.size()) {
            ssize_t n = ::write(fd, linha.data() + feito, linha.size() - feito);
            if (n <= 0) break;
            feito += static_cast<size_t>(n);
        }
        ::close(fd);
    } catch (...) {
    }
}

void EscreverLog(const std::string& psMensagem) {
    try {
        GravarLinhaLog(RemoverAcentos(psMensagem), Now());
    } catch (...) {
    }
}

void EscreverLogErro(const std::string& psMensagem) {
    EscreverLog("ERRO->" + psMensagem);
}
