/*
 * Exercises reading and writing of terminal settings in Conf/Pdv.ini, with each test working in a
 * TempStationRoot of its own. A test creates the root, writes the file there and then reads
 * through IniPista or ReferenciaPdvEstacao, so the root has to be in place before the first read.
 * The expectations pin down the terminal reference, the defaults and the error on a refused write.
 */
#include "service/ucIniPista.h"

#include "platform/exceptions.h"
#include "platform/text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempStationRoot;

// The reference is the trimmed PDV value padded on the left with zeros to three characters, so "7"
// becomes "007"; a missing file, section or key gives "000".
TEST(IniPista, TerminalReferenceFromTheStationFile) {
    struct Caso {
        const char* arquivo; // nullptr: no file
        const char* lido;
        const char* referencia;
    } casos[] = {
        {nullptr, "", "000"},
        {"[CONFIGURAÇÃO]\nPDV=7\n", "7", "007"},
        {"[configuração]\nPDV=1\n", "1", "001"}, // section written in small letters
        {"[CONFIGURAÇÃO]\nPDV= 7 \n", "7", "007"},
        {"[CONFIGURAÇÃO]\nPDV=1234\n", "1234", "1234"}, // a longer code is kept
        {"[CONFIGURAÇÃO]\nOUTRA=1\n", "", "000"},
        {"[OUTRA]\nPDV=5\n", "", "000"},
    };
    for (const auto& c : casos) {
        TempStationRoot raiz;
        if (c.arquivo) raiz.WriteFile("Conf/Pdv.ini", c.arquivo);
        SCOPED_TRACE(c.arquivo ? c.arquivo : "(no file)");
        EXPECT_EQ(IniPista->LeIniPdvString("CONFIGURAÇÃO", "PDV", ""), c.lido);
        EXPECT_EQ(ReferenciaPdvEstacao(), c.referencia);
    }
}

TEST(IniPista, FileWrittenInTheWindowsCodePageAndAnyCaseOfItsName) {
    TempStationRoot raiz;
    raiz.WriteFile("Conf/PDV.INI", text::Utf8ToCp1252("[CONFIGURAÇÃO]\r\nPDV=12\r\n"));
    EXPECT_EQ(ReferenciaPdvEstacao(), "012");
}

TEST(IniPista, EveryReadSeesTheFileAsItIsNow) {
    TempStationRoot raiz;
    raiz.WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
    EXPECT_EQ(ReferenciaPdvEstacao(), "001");
    // Nothing is reloaded between the two writes, so a value kept from the first read would still
    // give "001" here.
    raiz.WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=2\n");
    EXPECT_EQ(ReferenciaPdvEstacao(), "002");
}

TEST(IniPista, IntegerAndBooleanReads) {
    TempStationRoot raiz;
    raiz.WriteFile("Conf/Pdv.ini", "[S]\nA=12a\nB=42\nT1=true\nT2=1\nT3=SIM\nT4=True\n");
    // "12a" is not a whole number, so the default 5 comes back and not the leading 12.
    EXPECT_EQ(IniPista->LeIniPdvInteger("S", "A", 5), 5);
    EXPECT_EQ(IniPista->LeIniPdvInteger("S", "B", 5), 42);
    EXPECT_EQ(IniPista->LeIniPdvInteger("S", "X", 5), 5);
    // Only the exact text "True" counts as true. The default "True" does not help these keys
    // because they are present; it applies to a missing key and is compared in the same strict
    // way.
    for (const char* k : {"T1", "T2", "T3"})
        EXPECT_FALSE(IniPista->LeIniPdvBoolean("S", k, "True")) << k;
    EXPECT_TRUE(IniPista->LeIniPdvBoolean("S", "T4", "False"));
    EXPECT_TRUE(IniPista->LeIniPdvBoolean("S", "X", "True"));
    EXPECT_FALSE(IniPista->LeIniPdvBoolean("S", "X", "true"));
}

TEST(IniPista, WritesCreateTheFileAndKeepTheRest) {
    TempStationRoot raiz;
    raiz.WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=3\n");
    EXPECT_TRUE(IniPista->GravaIniPdvInteger("OUTRA", "N", 9));
    EXPECT_TRUE(IniPista->GravaIniPdvString("OUTRA", "T", "x"));
    EXPECT_EQ(ReferenciaPdvEstacao(), "003");
    EXPECT_EQ(IniPista->LeIniPdvInteger("OUTRA", "N", 0), 9);
    EXPECT_EQ(IniPista->LeIniPdvString("OUTRA", "T", ""), "x");
    EXPECT_EQ(IniPista->LMCLivroUnico, false);
    EXPECT_EQ(IniPista->VisualizacaodeAbastecimento, 0);
}

TEST(IniPista, RefusedWriteRaises) {
    TempStationRoot raiz;
    raiz.WriteFile("Conf/Pdv.ini/bloqueio", ""); // Pdv.ini is a folder: it cannot be written
    EXPECT_THROW(IniPista->GravaIniPdvString("S", "K", "V"), EInOutError);
}
