// cofre_demo URL_FILE: a stand-in of the demo terminal's safe vendor (the hosted Gunnebo service) on
// loopback. It holds one deposit, DEMO-1 of 250,00 made by the safe user USR07 at safe T1 a minute before
// it started, writes its address to URL_FILE (complete once it exists) and answers until SIGTERM or SIGINT.
#include "tests/fakes/GunneboFake.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: cofre_demo URL_FILE\n";
        return 2;
    }
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr); // before the server's threads start: they inherit it

    // The vendor's time of day, as its answers carry it: the station's local time with its offset.
    const std::time_t quando = std::time(nullptr) - 60;
    std::tm local{};
    localtime_r(&quando, &local);
    char data[40];
    std::strftime(data, sizeof data, "%Y-%m-%dT%H:%M:%S.000%z", &local);
    std::string texto = data; // +hhmm as +hh:mm
    texto.insert(texto.size() - 2, ":");

    fakes::GunneboFake cofre;
    cofre.Cofres(R"([{"id":"T1","nome":"caixa 1"}])");
    cofre.Movimentos("T1", R"([{"id":"DEMO-1","operador":"USR07","caixas_id":"T1","depositos_id":"1",)"
                           R"("valor":"250,00","data":")" +
                               texto + R"(","tipo":"D"}])");

    const std::filesystem::path destino(argv[1]);
    const std::filesystem::path parcial = destino.string() + ".tmp";
    {
        std::ofstream out(parcial);
        out << cofre.Url() << "/\n";
        if (!out.flush()) {
            std::cerr << "cofre_demo: cannot write " << parcial << "\n";
            return 1;
        }
    }
    std::filesystem::rename(parcial, destino);

    int sinal = 0;
    sigwait(&sinais, &sinal);
    return 0;
}
