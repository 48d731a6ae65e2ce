#include "foundation/ucGlobal.h"

#include "platform/dataset.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/servicehost.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "version.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

// ---- log files -------------------------------------------------------------------------------------------

namespace {

fs::path PastaDiaLog(const std::string& programa, const TDateTimeParts& p) {
    return paths::StationRoot() / "LOG" / programa / IntToStr(p.Year) / ZerosEsquerda(IntToStr(p.Month), 2) /
           ZerosEsquerda(IntToStr(p.Day), 2);
}

std::string NomeArquivoHora(const std::string& programa, const TDateTimeParts& p) {
    return programa + "_" + IntToStr(p.Year) + IntToStr(p.Month) + IntToStr(p.Day) + IntToStr(p.Hour) +
           ".txt";
}

// The current hour's file, kept open between lines. It is opened again when the hour or the station root
// changes, and when the file at its path is no longer the one we hold (removed, moved or replaced), so that
// no line goes to a file nobody can find. Each line is still one write of the whole line on an append
// descriptor: lines of other threads and processes never mix.
class ArquivoHoraLog {
public:
    void Gravar(const TDateTimeParts& p, const std::string& linha) {
        std::lock_guard<std::mutex> trava(trava_);
        if (!Valido(p) && !Abrir(p)) return;
        std::error_code ec;
        if (!files::WriteAll(fd_, linha, ec)) Recusado(ec);
    }

private:
    bool MesmaHora(const TDateTimeParts& p) const {
        return p.Year == hora_.Year && p.Month == hora_.Month && p.Day == hora_.Day && p.Hour == hora_.Hour;
    }

    bool Valido(const TDateTimeParts& p) const {
        if (fd_ < 0 || !MesmaHora(p) || raiz_ != paths::StationRoot()) return false;
        struct stat st;
        return ::lstat(caminho_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
    }

    bool Abrir(const TDateTimeParts& p) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        raiz_ = paths::StationRoot();
        hora_ = p;
        const std::string programa = NomeExecutavel();
        const fs::path pasta = PastaDiaLog(programa, p);
        caminho_ = (pasta / NomeArquivoHora(programa, p)).string();
        std::error_code ec;
        int fd = files::OpenForWriting(caminho_, files::Open::Append, ec);
        if (fd < 0 && ec == std::errc::no_such_file_or_directory && files::CreateFolders(pasta, ec))
            fd = files::OpenForWriting(caminho_, files::Open::Append, ec);
        if (fd < 0) {
            Recusado(ec);
            return false;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            Recusado(std::error_code(errno, std::generic_category()));
            ::close(fd);
            return false;
        }
        fd_ = fd;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        return true;
    }

    // A link or other thing planted at the hour file's name is left as it is; that, a read-only or full
    // folder and every other failure lose the lines of that hour, and standard error says so.
    void Recusado(const std::error_code& ec) {
        AvisarFalhaGravacao("log " + caminho_, "log não gravado:", caminho_, ec);
    }

    std::mutex trava_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    fs::path raiz_;
    std::string caminho_;
    TDateTimeParts hora_;
};

// What was said on standard error: each key and cause once. A new key every hour keeps it small; past a
// few hundred keys the oldest are forgotten.
class FalhasAvisadas {
public:
    bool Primeira(const std::string& chave, int causa) {
        std::lock_guard<std::mutex> trava(trava_);
        const std::string k = chave + '\n' + std::to_string(causa);
        if (std::find(ditas_.begin(), ditas_.end(), k) != ditas_.end()) return false;
        if (ditas_.size() >= 256) ditas_.erase(ditas_.begin());
        ditas_.push_back(k);
        return true;
    }

private:
    std::mutex trava_;
    std::vector<std::string> ditas_;
};

ArquivoHoraLog& ArquivoLog() {
    static ArquivoHoraLog arquivo;
    return arquivo;
}

// Plain letters for U+00C0..U+00FF (UTF-8 C3 80..C3 BF), one row of 16 per line; "." keeps the letter.
constexpr std::string_view kSemAcento = "AAAA...C.EE..I.." // ÀÁÂÃ ... Ç ÉÊ Í
                                        ".N.OOO....UUUY.." // Ñ ÓÔÕ ÚÛÜÝ
                                        "aaaa...c.ee..i.."
                                        ".n.ooo....uuuy..";

} // namespace

void AvisarFalhaGravacao(const std::string& psChave, const std::string& psOQue, const std::string& psArquivo,
                         const std::error_code& ec) {
    static FalhasAvisadas avisadas;
    if (!avisadas.Primeira(psChave, ec.value())) return;
    const std::string aviso =
        NomeExecutavel() + ": " + psOQue + " " + psArquivo + ": " + files::Cause(ec) + "\n";
    // Straight to the descriptor (no buffer to lose, no lock of the C library's streams), never waiting.
    process::WriteStandardErrorNow(aviso);
}

std::string NomeExecutavel() {
    static const std::string programa = [] {
        std::string nome = paths::ExeFileName();
        return nome.substr(0, nome.find('.'));
    }();
    return programa;
}

std::string CaminhoArquivoLog(TDateTime agora) {
    const std::string programa = NomeExecutavel();
    const TDateTimeParts p = DecodeDateTime(agora);
    return (PastaDiaLog(programa, p) / NomeArquivoHora(programa, p)).string();
}

std::string CaminhoArquivoLog() {
    return CaminhoArquivoLog(Now());
}

std::string RemoverAcentos(const std::string& psTexto) {
    std::string r;
    r.reserve(psTexto.size());
    for (size_t i = 0; i < psTexto.size(); ++i) {
        // Up to the next letter that may carry an accent, the text goes in as it is.
        const size_t proxima = psTexto.find('\xC3', i);
        const size_t ate = proxima == std::string::npos ? psTexto.size() : proxima;
        if (ate > i) {
            r.append(psTexto, i, ate - i);
            i = ate;
            if (i == psTexto.size()) break;
        }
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

namespace {

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// Characters a reader does not see at the start of a line: blanks, the byte-order mark, the other spaces,
// the zero-width and direction marks, C1 controls, fillers and selectors.
bool Invisivel(char32_t c) {
    return c == ' ' || c == '\t' || (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C ||
           c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// "yyyy-mm-dd hh:nn:ss" at the start of the text, after what a reader does not see: how every line of the
// log begins.
bool ComecaComoLinhaDeLog(std::string_view s) {
    size_t i = 0, proximo = 0;
    while (i < s.size() && Invisivel(text::NextCodePoint(s, proximo)))
        i = proximo;
    s.remove_prefix(i);
    static constexpr std::string_view kForma = "0000-00-00 00:00:00";
    if (s.size() < kForma.size()) return false;
    for (size_t i = 0; i < kForma.size(); ++i)
        if (kForma[i] == '0' ? !Digito(s[i]) : s[i] != kForma[i]) return false;
    return true;
}

// The message as its line carries it, in one pass. Whatever a caller quoted, a line in the file starts only
// where this writer starts one: a line break after which the text reads as a time stamp (also behind
// blanks, a byte-order mark or other invisible characters) is escaped, as is a carriage return not followed
// by a line feed (a terminal goes back to the start of the line there) and every control byte but the line
// breaks and the tab of the program's own layout; and past kMaxMensagemLog bytes the message is cut, with
// its whole size said. Outside text is escaped and cut wholly where it is quoted (text::TrechoLog); this
// is what holds when a quote forgot it.
void AnexarMensagem(std::string& linha, std::string_view m) {
    static const char* hex = "0123456789abcdef";
    size_t fim = m.size();
    if (fim > kMaxMensagemLog) {
        fim = kMaxMensagemLog;
        while (fim > 0 && (static_cast<unsigned char>(m[fim]) & 0xC0) == 0x80)
            --fim;
    }
    for (size_t i = 0; i < fim; ++i) {
        // Plain text goes in as one run.
        size_t j = i;
        while (j < fim && static_cast<unsigned char>(m[j]) >= 0x20 && m[j] != 0x7F)
            ++j;
        if (j > i) {
            linha.append(m.data() + i, j - i);
            i = j;
            if (i == fim) break;
        }
        const unsigned char c = static_cast<unsigned char>(m[i]);
        if (c == '\r' || c == '\n') {
            const bool crSozinho = c == '\r' && (i + 1 >= fim || m[i + 1] != '\n');
            if (!crSozinho && !ComecaComoLinhaDeLog(m.substr(i + 1, fim - i - 1)))
                linha += static_cast<char>(c);
            else
                linha += c == '\r' ? "\\r" : "\\n";
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            linha += "\\x";
            linha += hex[c >> 4];
            linha += hex[c & 15];
        } else {
            linha += static_cast<char>(c);
        }
    }
    if (fim < m.size()) linha += " ... [cortado: " + std::to_string(m.size()) + " bytes no total]";
}

} // namespace

void GravarLinhaLog(const std::string& psMensagem, TDateTime agora) {
    try {
        if (std::all_of(psMensagem.begin(), psMensagem.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 32; }))
            return;
        TDateTimeParts p = DecodeDateTime(agora);
        std::string linha;
        linha.reserve(24 + std::min(psMensagem.size(), kMaxMensagemLog) + 64);
        // "yyyy-mm-dd hh:nn:ss.zzz "
        const std::pair<int, int> campos[] = {{p.Year, 0},   {p.Month, 2},  {p.Day, 2},        {p.Hour, 2},
                                              {p.Minute, 2}, {p.Second, 2}, {p.MilliSecond, 3}};
        const char depois[] = "-- ::. ";
        for (size_t i = 0; i < std::size(campos); ++i) {
            AppendZeroPadded(linha, campos[i].first, campos[i].second);
            linha += depois[i];
        }
        AnexarMensagem(linha, psMensagem);
        linha += '\n';
        ArquivoLog().Gravar(p, linha);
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

// ---- command line, debug mode, process control -----------------------------------------------------------

bool ModoDebug(bool pbSomenteDebugger) {
    if (pbSomenteDebugger) return process::DebuggerAttached();
    return process::DebuggerAttached() || ParametroInformado("DEBUG");
}

bool ParametroInformado(const std::string& psParametro) {
    for (int i = 0; i <= paths::ParamCount(); ++i)
        if (paths::ParamStr(i) == psParametro) return true;
    return false;
}

void EncerrarProcesso() {
    EscreverLog("Reinicia Processo!");
    process::EndSelf();
}

void ConfigurarRecuperacaoServico(const std::string& psArquivoUnidade) {
    if (psArquivoUnidade.empty()) return;
    // The box names the file and why, so the person knows what to do by hand.
    std::string causa;
    try {
        std::error_code ec;
        if (!fs::is_regular_file(psArquivoUnidade, ec))
            throw EInOutError(psArquivoUnidade + ": arquivo não encontrado");
        // The unit the program installs holds them already: it is then left as it is. A unit written by
        // hand gets what it lacks in one write of the whole file.
        TIniFile unidade(psArquivoUnidade);
        std::vector<TIniFile::Value> faltam;
        for (const auto& r : servicehost::RecoverySettings())
            if (unidade.ReadString(r.Section, r.Key, "") != r.Value)
                faltam.push_back({r.Section, r.Key, r.Value});
        if (!faltam.empty()) unidade.WriteStrings(faltam);
    } catch (const std::exception& e) {
        causa = e.what();
    } catch (...) {
        causa = psArquivoUnidade;
    }
    if (!causa.empty())
        TMensagens::MensagemErro(
            "Não foi possivel colocar as configurações de Recuperação.\nFavor fazer manualmente.\n" + causa);
}

std::string LerIpIni(const std::string& psChave, const std::string& psPadrao, bool pbSempre) {
    try {
        if (!pbSempre && !ModoDebug(false)) return psPadrao;
        // A missing file gives the default; one that is there but cannot be read, an empty text (and is told).
        TIniFile ini(paths::StationPath("Conf/Ip.ini"));
        if (!ini.ReadError().empty()) return "";
        return ini.ReadString("SERVIDOR", psChave, psPadrao);
    } catch (...) {
        return "";
    }
}

void GravarDadosDebug(const TClientDataSet* pDataSet, const std::string& psNome, const std::string& psSql) {
    try {
        if (!process::DebuggerAttached()) return;
        fs::path pasta = paths::ExeDir() / "_Dados";
        std::error_code ec;
        if (!files::CreateFolders(pasta, ec)) return;
        // ".xml" although the content is the binary packet, as the dumps were always named.
        if (pDataSet) pDataSet->SaveToFile((pasta / (psNome + ".xml")).string(), TDataPacketFormat::dfBinary);
        if (!psSql.empty()) {
            std::string nome = psNome.find('.') == std::string::npos ? psNome + ".sql" : psNome;
            files::WriteWhole(pasta / nome, psSql + "\n", ec);
        }
    } catch (...) {
    }
}

// ---- text and number helpers -----------------------------------------------------------------------------

std::string Replicar(const std::string& psTexto, int piQuantidade) {
    std::string r;
    for (int i = 0; i < piQuantidade; ++i)
        r += psTexto;
    return r;
}

std::string CompletarDireita(const std::string& psTexto, const std::string& psCompletar, int piTamanho) {
    std::string t = text::Trim(psTexto);
    return t + Replicar(psCompletar, piTamanho - text::Length(t));
}

std::string CompletarEsquerda(const std::string& psTexto, const std::string& psCompletar, int piTamanho) {
    std::string t = text::Trim(psTexto);
    return Replicar(psCompletar, piTamanho - text::Length(t)) + text::Copy(t, 1, piTamanho);
}

std::string CompletarEspacos(const std::string& psTexto, int piTamanho) {
    std::string t = text::Trim(psTexto);
    return text::Copy(t, 1, piTamanho) + Replicar(" ", piTamanho - text::Length(t));
}

std::string Centralizar(const std::string& psTexto, int piLargura) {
    int metade = (piLargura - text::Length(psTexto)) / 2;
    std::string r = " " + Replicar(" ", metade) + psTexto;
    return r + Replicar(" ", piLargura - text::Length(r));
}

std::string ZerosEsquerdaFixo(const std::string& psTexto, int piTamanho) {
    if (piTamanho <= 0) return "";
    std::string t = text::Trim(psTexto);
    int n = text::Length(t);
    return n > piTamanho ? text::CopyFrom(t, n - piTamanho + 1) : Replicar("0", piTamanho - n) + t;
}

std::string RemoverMascara(const std::string& psTexto) {
    std::string r;
    for (char c : psTexto)
        if (std::string_view(" ()-./\\{}").find(c) == std::string_view::npos) r += c;
    return text::Trim(r);
}

std::string SomenteNumeros(const std::string& psTexto) {
    std::string r;
    for (char c : psTexto)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

std::string SubstituirTexto(const std::string& psTexto, const std::string& psProcurar,
                            const std::string& psSubstituir) {
    return text::ReplaceAll(psTexto, psProcurar, psSubstituir);
}

std::vector<std::string> SepararTexto(char pDelimitador, const std::string& psTexto) {
    std::vector<std::string> r;
    const size_t n = psTexto.size();
    size_t i = 0;
    while (i < n) {
        std::string entrada;
        if (psTexto[i] == '"') {
            // Quoted: up to the closing quote (or the end); the rest up to the delimiter is an entry of its
            // own.
            for (++i; i < n; ++i) {
                if (psTexto[i] != '"') {
                    entrada += psTexto[i];
                } else if (i + 1 < n && psTexto[i + 1] == '"') {
                    entrada += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            size_t fim = psTexto.find(pDelimitador, i);
            if (fim == std::string::npos) fim = n;
            entrada = psTexto.substr(i, fim - i);
            i = fim;
        }
        r.push_back(std::move(entrada));
        if (i < n && psTexto[i] == pDelimitador) {
            ++i;
            if (i == n) r.emplace_back();
        }
    }
    return r;
}

std::string FormatarCpfCnpj(const std::string& psTexto) {
    std::string t = text::Trim(RemoverMascara(psTexto));
    auto c = [&t](int i, int n) { return text::Copy(t, i, n); };
    if (text::Length(t) <= 11) return c(1, 3) + "." + c(4, 3) + "." + c(7, 3) + "-" + c(10, 2);
    return c(1, 2) + "." + c(3, 3) + "." + c(6, 3) + "/" + c(9, 4) + "-" + c(13, 2);
}

double TruncarDecimais(int piDecimais, bool pbMultiplicar, double pdValor) {
    double fator = StrToInt(text::Copy("100000000000000", 1, piDecimais + 1));
    double valor = pbMultiplicar ? pdValor * fator : pdValor;
    // The test looks for a literal comma: with a point as decimal separator nothing is cut.
    if (FloatToStr(valor).find(',') != std::string::npos) valor = std::trunc(valor) + 0.0;
    return valor / fator;
}

Variant Iif(bool pbCondicao, const Variant& pVerdadeiro, const Variant& pFalso) {
    return pbCondicao ? pVerdadeiro : pFalso;
}

// ---- application descriptor, message boxes, status texts -------------------------------------------------

std::unique_ptr<TAplicacao> Aplicacao;

void LerVersaoArquivo(const std::string& psArquivo) {
    if (!Aplicacao) return;
    if (!psArquivo.empty()) {
        std::error_code ec;
        if (!fs::equivalent(psArquivo, paths::ExePath(), ec)) return;
    }
    // What the version resource held: these four keys and no others.
    TEXEVersionData& d = Aplicacao->AppDef;
    d.FileDescription = TAVERNEL_PRODUCT_NAME;
    d.ProductName = TAVERNEL_PRODUCT_NAME;
    d.FileVersion = TAVERNEL_VERSION_TEXT;
    d.ProductVersion = TAVERNEL_VERSION_TEXT;
}

void InicializarAplicacao() {
    if (!Aplicacao) Aplicacao = std::make_unique<TAplicacao>();
    LerVersaoArquivo("");
    Aplicacao->AppDef.FileVersion = "25.06.1.1";
    if (Aplicacao->AppDef.InternalName.empty())
        Aplicacao->AppDef.InternalName = text::ReplaceAll(paths::ExeFileName(), ".exe", "");
}

namespace {

ui::MessageBoxes& Caixas() {
    // Boxes that nobody can answer go to the hour log.
    static const bool logLigado = (ui::SetHeadlessLog([](const std::string& s) { EscreverLog(s); }), true);
    (void)logLigado;
    return ui::ActiveMessageBoxes();
}

std::string TituloCaixa() {
    return Aplicacao ? Aplicacao->AppDef.ProductName : std::string();
}

void MostrarSeNaoVazia(const std::string& psMensagem, ui::Icon icone) {
    if (!text::Trim(psMensagem).empty()) Caixas().Show(TituloCaixa(), psMensagem, icone);
}

} // namespace

void TMensagens::MensagemAviso(const std::string& psMensagem) {
    MostrarSeNaoVazia(psMensagem, ui::Icon::Information);
}
void TMensagens::MensagemErro(const std::string& psMensagem) {
    MostrarSeNaoVazia(psMensagem, ui::Icon::Error);
}
void TMensagens::MensagemSistema(const std::string& psMensagem) {
    MostrarSeNaoVazia(psMensagem, ui::Icon::None);
}

bool TMensagens::MensagemConfirmacao(const std::string& psMensagem, bool pbSimComoPadrao) {
    return Caixas().Confirm(TituloCaixa(), psMensagem, pbSimComoPadrao);
}

std::string TMensagens::MensagemDigitar(const std::string& psTitulo, const std::string& psSubTitulo,
                                        const std::string& psConteudo) {
    return Caixas().Input(psTitulo, psSubTitulo, psConteudo);
}

TColor TSituacao::CorSituacao(const std::string& psSituacao) {
    if (psSituacao == "A") return clHighlight;
    if (psSituacao == "C") return clRed;
    if (psSituacao == "B") return clGreen;
    return clBlack;
}

bool TSituacao::isEditavel(const std::string& psSituacao) {
    return psSituacao == "A";
}

std::string TSituacao::NomeSituacao(const std::string& psSituacao) {
    if (psSituacao == "A") return "Aberta";
    if (psSituacao == "C") return "Cancelada";
    if (psSituacao == "B") return "Baixada";
    if (psSituacao == "X") return "Bloqueada";
    return "";
}

std::string TSituacao::MontaSqlSituacao(const std::string& psCampoOrigem,
                                        const std::string& psCampoReferencia) {
    const std::string& o = psCampoOrigem;
    // clang-format off
    return "case \r"
           "  when " + o + " = 'A' then 'Aberto' \r"
           "  when " + o + " = 'C' then 'Cancelado' \r"
           "  when " + o + " = 'B' then 'Baixado' \r"
           "  when " + o + " = 'X' then 'Bloqueado' \r"
           "  else '' \r"
           "end as " + psCampoReferencia + ", \r"
           "case \r"
           "  when pve_bl_orcamento then 'Orçamento' \r"
           "  else '' \r"
           "end as TipoVenda \r";
    // clang-format on
}
