// Peak memory of reading a vendor's answer near its size bound: one movement and a wide member that the
// movement reader passes over, of each shape, sent by a loopback HTTP server and read on the adapters' road
// (the request and its answer's text, the JSON values, the movement's members).
//
//   answer_memory [--shape numbers|texts|objects|nesting|movements] [MiB ...]      (1, 4 and 15 by default)
//
// Each case runs in a process of its own, so that one case's peak is not the next one's floor; the growth is
// the peak resident size less the resident size just before the request.
#include "platform/http.h"
#include "platform/json.h"
#include "service/vendors/ucCofreAdapter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const kShapes[] = {"numbers", "texts", "objects", "nesting", "movements"};

const char kMovimento[] =
    "[{\"id\":\"D-1\",\"data\":\"13/06/2025 14:05:09\",\"tipo\":\"D\",\"operador\":\"Ana\","
    "\"caixas_id\":\"3\",\"depositos_id\":\"77\",\"valor\":150.25,\"extra\":[";
const char kFim[] = "]}]";

// One element of the wide member (a comma follows every element but the last).
std::string Elemento(const std::string& shape, size_t i) {
    const std::string d(1, static_cast<char>('0' + i % 10));
    if (shape == "numbers") return d;
    if (shape == "texts") return "\"t" + d + "\"";
    if (shape == "objects") return "{\"a\":" + d + ",\"b\":\"x\"}";
    return "[[[[[[[[" + d + "]]]]]]]]"; // nesting
}

// One movement of an answer that is nothing but movements, every one of them read.
const char kUmMovimento[] =
    "{\"id\":\"D-1\",\"data\":\"13/06/2025 14:05:09\",\"tipo\":\"D\",\"operador\":\"Ana\","
    "\"caixas_id\":\"3\",\"depositos_id\":\"77\",\"valor\":150.25}";

// How many movements the answer holds: "movements" is an array of many small ones, the other shapes one
// movement beside a wide member.
size_t Movimentos(const std::string& shape, size_t bytes) {
    if (shape != "movements") return 1;
    return (bytes - 1) / (sizeof kUmMovimento); // each movement and its comma or closing bracket
}

// The answer in pieces, to the callback: no whole copy of it is kept by the server.
void Gerar(const std::string& shape, size_t bytes, const std::function<void(const std::string&)>& out) {
    if (shape == "movements") {
        std::string bloco = "[";
        for (size_t i = 0, n = Movimentos(shape, bytes); i < n; ++i) {
            if (i) bloco += ',';
            bloco += kUmMovimento;
            if (bloco.size() >= 64 * 1024) {
                out(bloco);
                bloco.clear();
            }
        }
        out(bloco + "]");
        return;
    }
    std::string bloco = kMovimento;
    const size_t passo = Elemento(shape, 0).size() + 1;
    size_t total = bloco.size() + sizeof kFim - 1;
    for (size_t i = 0; total + passo <= bytes; ++i) {
        if (i) bloco += ',';
        bloco += Elemento(shape, i);
        total += passo;
        if (bloco.size() >= 64 * 1024) {
            out(bloco);
            bloco.clear();
        }
    }
    bloco += kFim;
    out(bloco);
}

size_t Tamanho(const std::string& shape, size_t bytes) {
    size_t n = 0;
    Gerar(shape, bytes, [&](const std::string& s) { n += s.size(); });
    return n;
}

long ResidenteKb() {
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind("VmRSS:", 0) == 0) return std::atol(linha.c_str() + 6);
    return 0;
}

long PicoKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Answers one request with the answer, then closes.
void Servir(int escuta, const std::string& shape, size_t bytes, size_t tamanho) {
    int c = accept(escuta, nullptr, nullptr);
    if (c < 0) return;
    char buf[4096];
    std::string pedido;
    while (pedido.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        pedido.append(buf, static_cast<size_t>(n));
    }
    auto enviar = [&](const std::string& s) {
        for (size_t feito = 0; feito < s.size();) {
            ssize_t n = send(c, s.data() + feito, s.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) return;
            feito += static_cast<size_t>(n);
        }
    };
    enviar("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(tamanho) + "\r\nConnection: close\r\n\r\n");
    Gerar(shape, bytes, enviar);
    close(c);
}

// One case, in this process: prints "<shape> <answer bytes> <growth kB> <peak kB> <movements read>".
int UmCaso(const std::string& shape, size_t bytes) {
    const size_t tamanho = Tamanho(shape, bytes);
    int escuta = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(escuta, 1) != 0 ||
        getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no loopback port");
    std::thread servidor(Servir, escuta, shape, bytes, tamanho);

    const long antes = ResidenteKb();
    size_t lidos = 0;
    {
        const std::string url =
            "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/api/cofre/depositos";
        const cofre::TRespostaCofre resposta =
            cofre::Requisitar("GunneboBusiness", "Cofre_Listar", cofre::Pedido(false, url, true));
        if (resposta.texto.size() != tamanho) throw std::runtime_error("answer cut: " + resposta.pedido);
        const std::vector<json::Value> lista = cofre::ArrayJson(resposta);
        for (const json::Value& m : lista) {
            // The members the movement reader takes; the wide one is passed over.
            const bool certo =
                cofre::MembroTexto(m, "id") == "D-1" && cofre::MembroTexto(m, "tipo") == "D" &&
                cofre::MembroTexto(m, "data") == "13/06/2025 14:05:09" &&
                cofre::MembroTexto(m, "operador") == "Ana" && cofre::MembroTexto(m, "caixas_id") == "3" &&
                cofre::MembroTexto(m, "depositos_id") == "77" && cofre::MembroValor(m, "valor") == 150.25;
            if (certo) ++lidos;
        }
    }
    servidor.join();
    close(escuta);
    std::printf("%s %zu %ld %ld %zu\n", shape.c_str(), tamanho, PicoKb() - antes, PicoKb(), lidos);
    return 0;
}

std::string Executavel() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Runs one case in a child process and returns its line.
std::string Rodar(const std::string& shape, size_t bytes) {
    int canal[2];
    if (pipe(canal) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], 1);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    const std::string exe = Executavel(), n = std::to_string(bytes);
    std::vector<char*> args = {const_cast<char*>(exe.c_str()), const_cast<char*>("--one"),
                               const_cast<char*>(shape.c_str()), const_cast<char*>(n.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &acoes, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&acoes);
    close(canal[1]);
    std::string saida;
    char buf[512];
    for (ssize_t k; (k = read(canal[0], buf, sizeof buf)) > 0;)
        saida.append(buf, static_cast<size_t>(k));
    close(canal[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return "";
    return saida;
}

} // namespace

int main(int argc, char** argv) {
    // The adapters log each exchange: into a throw-away station root, never the machine's.
    if (!std::getenv("MORAVEN_ROOT")) {
        char modelo[] = "/tmp/answer_memory.XXXXXX";
        if (!mkdtemp(modelo)) return 2;
        setenv("MORAVEN_ROOT", modelo, 1);
    }
    if (argc == 4 && std::strcmp(argv[1], "--one") == 0) {
        try {
            return UmCaso(argv[2], std::stoul(argv[3]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    std::vector<std::string> shapes;
    std::vector<size_t> mib;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shape") == 0 && i + 1 < argc)
            shapes.push_back(argv[++i]);
        else
            mib.push_back(std::stoul(argv[i]));
    }
    if (shapes.empty()) shapes.assign(std::begin(kShapes), std::end(kShapes));
    if (mib.empty()) mib = {1, 4, 15};
    std::printf("%-8s %9s %12s %10s %7s %9s\n", "shape", "answer", "growth", "peak", "ratio", "movements");
    bool acima = false;
    for (const std::string& shape : shapes)
        for (size_t m : mib) {
            const std::string linha = Rodar(shape, m * 1024 * 1024);
            char nome[32] = {};
            size_t tamanho = 0, lidos = 0;
            long cresceu = 0, pico = 0;
            if (std::sscanf(linha.c_str(), "%31s %zu %ld %ld %zu", nome, &tamanho, &cresceu, &pico, &lidos) !=
                5) {
                std::printf("%-8s %6zu MiB  FAILED\n", shape.c_str(), m);
                acima = true;
                continue;
            }
            const double razao = cresceu * 1024.0 / static_cast<double>(tamanho);
            acima = acima || razao > 8 || lidos != Movimentos(shape, tamanho);
            std::printf("%-8s %5zu MiB %8.1f MiB %6.1f MiB %6.1fx %9zu\n", nome, m, cresceu / 1024.0,
                        pico / 1024.0, razao, lidos);
        }
    std::printf("goal: growth at most 8x the answer, its movements read: %s\n", acima ? "MISSED" : "met");
    return acima ? 1 : 0;
}
