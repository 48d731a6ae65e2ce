#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct FormatSettingsGuard {
    ~FormatSettingsGuard() { ResetFormatSettings(); }
};

TEST(DateTime, EncodesDaysSinceTheOldEpochAndFormatsBack) {
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30).Value, 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1).Value, 2.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2025, 6, 9).Value, 45817.0);
    TDateTime dt = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), "2025-06-09 14:05:07.042");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:mm:ss", dt), "09/06/2025 14:05:07");
    EXPECT_EQ(FormatDateTime("yyyy\"\\\"mm", dt), "2025\\06");
    auto p = DecodeDateTime(dt);
    EXPECT_EQ(p.Year * 10000 + p.Month * 100 + p.Day, 20250609);
    EXPECT_EQ(p.MilliSecond, 42);
    EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
}

TEST(DateTime, ParsesDayFirstAndIsoTexts) {
    FormatSettingsGuard g;
    TDateTime dt;
    ASSERT_TRUE(TryStrToDateTime("01/02/2025 10:11:12", dt, FormatSettings()));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", dt), "2025-02-01 10:11:12");
    EXPECT_FALSE(TryStrToDateTime("31/02/2025", dt, FormatSettings()));
    ASSERT_TRUE(TryParseIsoDateTime("2024-12-31 23:59:58.5", dt));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), "2024-12-31 23:59:58.500");
    ASSERT_TRUE(TryParseIsoDateTime("2024-12-31T08:00:00-03:00", dt));
    EXPECT_EQ(FormatDateTime("hh:nn", dt), "08:00");
    EXPECT_EQ(SecondsBetween(IncSecond(dt, 1800), dt), 1800);
}

TEST(Format, FloatAndIntegerTextsFollowTheSettings) {
    FormatSettingsGuard g;
    struct Case {
        double v;
        char sep;
        const char* want;
    } cases[] = {
        {12.5, ',', "12,5"}, {12.5, '.', "12.5"}, {0.00001, ',', "1E-5"},  {1.5e20, ',', "1,5E20"},
        {100, ',', "100"},   {-0.0, ',', "0"},    {0.1 + 0.2, '.', "0.3"}, {28.999999999999996, ',', "29"}};
    for (const auto& c : cases) {
        FormatSettings().DecimalSeparator = c.sep;
        EXPECT_EQ(FloatToStr(c.v), c.want) << c.v;
    }
    FormatSettings().DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("12,75"), 12.75);
    EXPECT_THROW(StrToFloat("12.75"), EConvertError);
    EXPECT_EQ(StrToInt(" 42"), 42);
    EXPECT_EQ(StrToInt("$1F"), 31);
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
        EXPECT_STREQ(e.ClassName(), "EConvertError");
    }
}

TEST(Text, CountsUtf16UnitsFromOne) {
    EXPECT_EQ(text::Length("Ação"), 4);
    EXPECT_EQ(text::Length("a\xF0\x9F\x98\x80"
                           "b"),
              4); // a surrogate pair counts two
    EXPECT_EQ(text::Copy("São Paulo", 1, 3), "São");
    EXPECT_EQ(text::Copy("São Paulo", 0, 2), "Sã");
    EXPECT_EQ(text::Copy("abc", 5, 2), "");
    EXPECT_EQ(text::Pos("Paulo", "São Paulo"), 5);
    EXPECT_EQ(text::Trim("\t\r\n x y \x01"), "x y");
    EXPECT_EQ(text::UpperCase("ação"), "AçãO");
    EXPECT_EQ(text::AnsiUpperCase("ação"), "AÇÃO");
    EXPECT_EQ(text::Cp1252ToUtf8("\xC7\xE3o"), "Ção");
    EXPECT_EQ(text::Utf8ToCp1252("Ção€✓"), "\xC7\xE3o\x80?");
    EXPECT_EQ(text::ReplaceAll("Abc abc", "abc", "x"), "Abc x");
    std::string back;
    for (std::string bytes :
         {std::string(""), std::string("a"), std::string("ab"), std::string("abc\0\xFF", 5)}) {
        ASSERT_TRUE(text::FromBase64(text::ToBase64(bytes), back));
        EXPECT_EQ(back, bytes);
    }
    EXPECT_EQ(text::ToBase64("ab"), "YWI=");
    EXPECT_FALSE(text::FromBase64("YW*=", back));
}

TEST(Ini, ReadsWithoutCaseAndWritesKeepingTheRest) {
    testsupport::TempStationRoot root;
    root.WriteFile(
        "Conf/PDVService.ini",
        "; station\r\n[Banco de Dados]\r\n IP = 10.0.0.5 \r\nSENHA=\"a b\"\r\n\r\n[OUTRA]\r\nX=1\r\n");
    TIniFile ini(paths::StationPath("conf/pdvservice.INI"));
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "ip", "localhost"), "10.0.0.5");
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "SENHA", ""), "a b");
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "PORTA", "5432"), "5432");
    EXPECT_EQ(ini.ReadInteger("OUTRA", "X", 0), 1);
    ini.WriteString("BANCO DE DADOS", "PORTA", "5433");
    ini.WriteString("BANCO DE DADOS", "IP", "db");
    ini.WriteString("NOVA", "K", "v");
    EXPECT_EQ(
        testsupport::ReadFile(ini.FileName()),
        "; station\n[Banco de Dados]\nIP=db\nSENHA=\"a b\"\nPORTA=5433\n\n[OUTRA]\nX=1\n\n[NOVA]\nK=v\n");
    TIniFile missing(root.Path() / "none.ini");
    EXPECT_EQ(missing.ReadString("A", "B", "def"), "def");
}

TEST(Ini, ReadsWindows1252FilesAndKeepsTheirEncoding) {
    testsupport::TempStationRoot root;
    root.WriteFile("Conf/Pdv.ini", "[CONFIGURA\xC7\xC3O]\r\nPDV=7\r\n");
    TIniFile ini(paths::StationPath("Conf/PDV.ini"));
    EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "PDV", ""), "7");
    EXPECT_EQ(ini.ReadString("configuração", "PDV", ""), "7");
    ini.WriteString("CONFIGURAÇÃO", "PDV", "8");
    EXPECT_EQ(testsupport::ReadFile(ini.FileName()), "[CONFIGURA\xC7\xC3O]\nPDV=8\n");
}

// Rewritten, a Windows-1252 file keeps every byte of the lines that were not written to, the five bytes
// the code page leaves undefined among them, and so still reads as Windows-1252; so does a file that says
// nothing but those five.
TEST(Ini, AWindows1252FileRewrittenKeepsTheBytesOfItsOtherLines) {
    std::string todos;
    for (int b = 0x80; b <= 0xFF; ++b)
        todos += static_cast<char>(b);
    for (const std::string& outra : {todos, std::string("\x81\x8D\x8F\x90\x9D")}) {
        testsupport::TempStationRoot root;
        const std::string antes = "; " + outra + "\n[PDV]\nNOME=" + outra + "\nPDV=7\n";
        root.WriteFile("Conf/Pdv.ini", antes);
        TIniFile ini(paths::StationPath("Conf/Pdv.ini"));
        ini.WriteString("PDV", "PDV", "8");
        EXPECT_EQ(testsupport::ReadFile(ini.FileName()),
                  "; " + outra + "\n[PDV]\nNOME=" + outra + "\nPDV=8\n");
        EXPECT_EQ(ini.ReadString("PDV", "NOME", ""), text::Cp1252ToUtf8(outra));
        // The value read is written back byte for byte.
        ini.WriteString("PDV", "NOME", ini.ReadString("PDV", "NOME", ""));
        EXPECT_EQ(testsupport::ReadFile(ini.FileName()),
                  "; " + outra + "\n[PDV]\nNOME=" + outra + "\nPDV=8\n");
    }
}

// A value typed into a Windows-1252 file (a password above all) is read back as it was typed; one with a
// character that code page cannot hold is refused, naming the file and the key but not the value, and the
// file stays as it was, instead of holding a "?" that no server accepts.
TEST(Ini, AValueAWindows1252FileCannotHoldIsRefusedNotChanged) {
    testsupport::TempStationRoot root;
    const std::string antes = "; configura\xE7\xE3o\r\n[BANCO DE DADOS]\r\nSENHA=velha\r\n";
    root.WriteFile("Conf/PDVService.ini", antes);
    TIniFile ini(paths::StationPath("Conf/PDVService.ini"), TIniFile::Holds::Password);
    ini.WriteStrings({{"BANCO DE DADOS", "SENHA", "=;#ção€"}});
    EXPECT_EQ(ini.ReadString("BANCO DE DADOS", "SENHA", ""), "=;#ção€");
    const std::string gravado = testsupport::ReadFile(ini.FileName());
    for (const char* valor : {"senha\xE2\x9C\x93", "\xC5\x82\xC3\xB3"
                                                   "d\xC5\xBA"}) {
        SCOPED_TRACE(valor);
        try {
            ini.WriteStrings({{"BANCO DE DADOS", "IP", "db"}, {"BANCO DE DADOS", "SENHA", valor}});
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(ini.FileName().string()), std::string::npos) << m;
            EXPECT_NE(m.find("SENHA"), std::string::npos) << m;
            EXPECT_NE(m.find("Windows-1252"), std::string::npos) << m;
            EXPECT_EQ(m.find(valor), std::string::npos) << m;
        }
        EXPECT_EQ(testsupport::ReadFile(ini.FileName()), gravado);
    }
}

// A value with CR, LF or NUL would end its line: what follows would become keys and sections of their own.
// The write is refused, naming the file and the key but not the value, and the file stays as it was.
TEST(Ini, AValueALineCannotHoldIsRefusedAndNothingIsWritten) {
    testsupport::TempStationRoot root;
    const std::string antes = "[BANCO DE DADOS]\nIP=db\nSENHA=velha\n";
    root.WriteFile("Conf/PDVService.ini", antes);
    TIniFile ini(paths::StationPath("Conf/PDVService.ini"), TIniFile::Holds::Password);
    for (const std::string& valor :
         {std::string("nova\nNOME_BASE=outra"), std::string("nova\r[OUTRA]"), std::string("no\0va", 6)}) {
        SCOPED_TRACE(text::TrechoLog(valor));
        try {
            ini.WriteStrings({{"BANCO DE DADOS", "IP", "outro"}, {"BANCO DE DADOS", "SENHA", valor}});
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(ini.FileName().string()), std::string::npos) << m;
            EXPECT_NE(m.find("chave SENHA"), std::string::npos) << m;
            EXPECT_EQ(m.find("nova"), std::string::npos) << m;
        }
        EXPECT_EQ(testsupport::ReadFile(ini.FileName()), antes);
    }
}

// A file holding a section twice is read as the Windows reader reads it: the first section alone.
TEST(Ini, OfTwoSectionsOfTheSameNameOnlyTheFirstIsRead) {
    testsupport::TempStationRoot root;
    root.WriteFile("Conf/Ip.ini",
                   "[SERVIDOR]\nPERFIL=104\n[OUTRA]\nX=1\n[servidor]\nPERFIL=200\nEXECUTAR=DEBUG\n");
    TIniFile ini(paths::StationPath("Conf/Ip.ini"));
    EXPECT_EQ(ini.ReadString("SERVIDOR", "PERFIL", ""), "104");
    EXPECT_EQ(ini.ReadString("SERVIDOR", "EXECUTAR", "nada"), "nada");
    EXPECT_EQ(ini.ReadSection("SERVIDOR"), std::vector<std::string>{"PERFIL"});
    EXPECT_FALSE(ini.ValueExists("SERVIDOR", "EXECUTAR"));
    EXPECT_EQ(ini.ReadString("OUTRA", "X", ""), "1");
}

// Files and folders are remembered once they stopped changing; what another program does to them after
// that is seen at the next read.
TEST(Ini, FilesAndFoldersChangedAfterTheySettledAreReadAnew) {
    testsupport::TempStationRoot root;
    root.WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
    root.WriteFile("Conf/Outro.ini", "[A]\nB=1\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    TIniFile ini(paths::StationPath("Conf/Pdv.ini"));
    EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "PDV", ""), "1");
    EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "PDV", ""), "1");
    EXPECT_EQ(paths::StationPath("conf/instalacao.ini"), root.Path() / "Conf/instalacao.ini");

    root.WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=2\n"); // in place, the same size
    EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "PDV", ""), "2");
    root.WriteFile("Conf/Novo.ini", "[CONFIGURAÇÃO]\nPDV=3\n");
    std::filesystem::rename(root.Path() / "Conf/Novo.ini", root.Path() / "Conf/Pdv.ini");
    EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "PDV", ""), "3");
    std::filesystem::remove(root.Path() / "Conf/Pdv.ini");
    EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "PDV", "none"), "none");

    root.WriteFile("Conf/Instalacao.ini", "[SERVICOS]\nSITE=x\n");
    EXPECT_EQ(paths::StationPath("conf/instalacao.ini"), root.Path() / "Conf/Instalacao.ini");
    std::filesystem::rename(root.Path() / "Conf/Instalacao.ini", root.Path() / "Conf/INSTALACAO.INI");
    EXPECT_EQ(paths::StationPath("conf/instalacao.ini"), root.Path() / "Conf/INSTALACAO.INI");
    EXPECT_EQ(TIniFile(paths::StationPath("Conf/outro.ini")).ReadString("A", "B", ""), "1");
}

// A settings file that is there but cannot be read is told (the file and the cause), once per hour however
// often it is read, and a write to it refuses instead of replacing what it holds; a missing file is no
// error. A link whose target is gone, at the file's name or at its folder's, is there: told, naming the
// target.
TEST(Ini, AFileThatCannotBeReadIsToldAndNeverWrittenOver) {
    testsupport::TempStationRoot root;
    std::vector<std::string> ditos;
    TIniFile::SetUnreadableReport([&](const std::string& m) { ditos.push_back(m); });
    const std::filesystem::path longe = root.Path() / "desmontado" / "Conf";
    struct Caso {
        const char* nome;
        std::function<void(const std::filesystem::path&)> fazer;
        bool erro;
        std::string diz = {};    // what the cause names
        std::string onde = nome; // the file, under the root, without its ".ini"
    };
    const Caso casos[] = {
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, true},
        {"no permission",
         [&](const std::filesystem::path& p) {
             root.WriteFile(p.filename().string(), "[A]\nB=guardado\n");
             std::filesystem::permissions(p, std::filesystem::perms::none);
         },
         geteuid() != 0}, // root reads it all the same
        {"fifo", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, true},
        {"dangling link",
         [&](const std::filesystem::path& p) {
             std::filesystem::create_symlink(longe / "PDVService.ini", p);
         },
         true, (longe / "PDVService.ini").string()},
        {"link to a dangling link",
         [&](const std::filesystem::path& p) {
             std::filesystem::create_symlink(longe / "PDVService.ini", root.Path() / "meio.ini");
             std::filesystem::create_symlink("meio.ini", p);
         },
         true, (longe / "PDVService.ini").string()},
        {"folder that is a dangling link",
         [&](const std::filesystem::path& p) { std::filesystem::create_symlink(longe, p.parent_path()); },
         true, longe.string(), "Longe/pasta"},
        {"missing", [](const std::filesystem::path&) {}, false},
        {"missing in a missing folder", [](const std::filesystem::path&) {}, false, "", "Nada/missing"},
        {"readable",
         [&](const std::filesystem::path& p) { root.WriteFile(p.filename().string(), "[A]\nB=1\n"); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ditos.clear();
        const std::filesystem::path p = root.Path() / (c.onde + ".ini");
        c.fazer(p);
        TIniFile ini(p);
        ini.ReadString("A", "B", "");
        ini.ReadString("A", "C", "");
        if (!c.erro) {
            EXPECT_EQ(ini.ReadError(), "");
            EXPECT_TRUE(ditos.empty()) << ditos.front();
            continue;
        }
        EXPECT_EQ(ini.ReadString("A", "B", "padrao"), "padrao");
        const std::string erro = ini.ReadError();
        EXPECT_EQ(erro.rfind("Não foi possível ler " + p.string() + ": ", 0), 0u) << erro;
        EXPECT_GT(erro.size(), ("Não foi possível ler " + p.string() + ": ").size()) << "the cause";
        if (!c.diz.empty()) EXPECT_NE(erro.find(c.diz), std::string::npos) << erro;
        EXPECT_EQ(ditos, std::vector<std::string>{erro});
        EXPECT_THROW(ini.WriteString("A", "D", "1"), EInOutError);
        if (std::filesystem::is_regular_file(p)) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_read);
            EXPECT_EQ(testsupport::ReadFile(p), "[A]\nB=guardado\n");
        }
    }
    TIniFile::SetUnreadableReport({});
}

TEST(TestDatabase, RunsAgainstTheThrowAwayCluster) {
    testsupport::PgTestDb db;
    db.Exec("create table t(x int); insert into t values (41),(1)");
    EXPECT_EQ(db.Scalar("select sum(x) from t"), "42");
}

} // namespace
