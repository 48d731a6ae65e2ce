// Terminals and register shifts: the lookups that decide which shift a sangria goes into.
#include "records/ucCaixaDao.h"
#include "records/ucPdvDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/exceptions.h"

using TPdvDaoTest = StationDbTest;

// A terminal is found by its code or by its number, and each way fills the same fields. One that
// is not found comes back as a record with number 0 and an empty code.
TEST_F(TPdvDaoTest, TerminalByReferenceCodeAndKind) {
    TPdvDao dao(Con(), false);
    auto pdv = dao.ReadReferencia("001");
    EXPECT_EQ(pdv->pdv_cd_pdv, 1);
    EXPECT_EQ(pdv->pdv_ds_pdv, "PISTA 01");
    EXPECT_EQ(pdv->pdv_fl_tipo, "P");
    EXPECT_EQ(dao.Read(2)->pdv_ds_referencia, "002");
    EXPECT_EQ(dao.ReadReference("002")->pdv_cd_pdv, 2);

    auto nenhum = dao.ReadReferencia("009");
    EXPECT_EQ(nenhum->pdv_cd_pdv, 0);
    EXPECT_EQ(nenhum->pdv_ds_referencia, "");
    EXPECT_EQ(dao.ReadReferencia("001' or '1'='1")->pdv_cd_pdv, 0);

    Exec("INSERT INTO pdv (idq, pdv, codpdv, tipo) VALUES (3, 'PISTA 03', '003  ', 'P')");
    EXPECT_EQ(dao.Read(3)->pdv_ds_referencia, "003"); // stored blank-padded, read trimmed

    // The list comes in order of code, with the new terminal last.
    auto lista = dao.Consultar();
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0]->pdv_ds_referencia, "001");
    EXPECT_EQ(lista[2]->pdv_ds_referencia, "003");

    // Only one of the three terminals counts as mobile. The columns carry the record's field
    // names, not those of the table.
    db::Result moveis = dao.ConsultaPDVMobile();
    ASSERT_EQ(moveis.RecordCount(), 1);
    EXPECT_EQ(moveis.FieldByName("pdv_ds_referencia").AsString(), "002");
    EXPECT_EQ(moveis.FieldByName("pdv_cd_pdv").AsInteger(), 2);
}

TEST_F(TPdvDaoTest, AccountAndTefTerminalNumber) {
    TPdvDao dao(Con(), false);
    EXPECT_EQ(dao.getConta("001"), 3);
    // A terminal without an account and a terminal that does not exist both give 0, so the caller
    // cannot tell them apart by this result.
    EXPECT_EQ(dao.getConta("002"), 0); // null account
    EXPECT_EQ(dao.getConta("009"), 0);
    EXPECT_EQ(dao.getPdvCdPdvPorNumeroTerminal("TEF002"), 2);
    // Unlike the vendor's id of an employee, the TEF number is matched with its case.
    EXPECT_EQ(dao.getPdvCdPdvPorNumeroTerminal("tef002"), 0);
    EXPECT_EQ(dao.getPdvCdPdvPorNumeroTerminal("x' or '1'='1"), 0);
}

using TCaixaDaoTest = StationDbTest;

TEST_F(TCaixaDaoTest, OpenShiftOfATerminalIsItsLatestOpenOne) {
    TCaixaDao dao(Con(), false);
    EXPECT_EQ(dao.getCaixaAberto(1)->cai_cd_caixa_referencia, 41);
    EXPECT_EQ(dao.getCaiCdCaixaAberto(2), 0); // 002's only shift is closed
    // The new shift opens at 20:00 on the terminal where 41 is already open. With two open at once
    // the later one is taken, so the answer moves from 41 to 42.
    Exec("INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, matricula, cai_cd_caixa, cai_ts_abertura) "
         "VALUES ('3º TURNO', '2025-06-12', 'N', '001', '0008', 42, '2025-06-12 20:00')");
    auto caixa = dao.getCaixaAberto(1);
    EXPECT_EQ(caixa->cai_cd_caixa_referencia, 42);
    EXPECT_EQ(caixa->cai_ds_turno, "3º TURNO");
    EXPECT_EQ(caixa->cai_ds_pdv, "001");
    EXPECT_EQ(caixa->cai_fl_fechado, "N");
    EXPECT_EQ(dao.getUltimoCaixaAbertoDePista()->cai_cd_caixa_referencia, 42);
    // This lookup does not ask for an open shift: 39 is closed and is still the latest of its
    // terminal.
    EXPECT_EQ(dao.getUltimoCaixa("002")->cai_cd_caixa_referencia, 39);
}

// The slave is first given an open shift of its own, 50. Once the setting names terminal 001 as
// its master, the answer is the master's 41 although 50 is still open.
TEST_F(TCaixaDaoTest, SlaveTerminalWorksInItsMastersShift) {
    Exec("INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, matricula, cai_cd_caixa) "
         "VALUES ('1º TURNO', '2025-06-12', 'N', '002', '0008', 50)");
    TCaixaDao dao(Con(), false);
    EXPECT_EQ(dao.getCaixaAberto(2)->cai_cd_caixa_referencia, 50);
    Exec("INSERT INTO configpista VALUES ('002', 'PDV', 'SLAVE_DO_PDV', '001', '')");
    EXPECT_EQ(dao.getCaixaAberto(2)->cai_cd_caixa_referencia, 41);
    // The lookup does not fall back to the slave's own shift: with a master that cannot be found
    // the result is 0, and no sangria lands in shift 50 by mistake.
    Exec("UPDATE configpista SET valor_configuracao = '007' WHERE chave_configuracao = 'SLAVE_DO_PDV'");
    EXPECT_EQ(dao.getCaixaAberto(2)->cai_cd_caixa_referencia, 0); // a master that does not exist
}

// The open and the closed lookup are asked about the same moments, and 0 means that no shift was
// found.
TEST_F(TCaixaDaoTest, EmployeeShiftAtAMomentBoundariesIncluded) {
    TCaixaDao dao(Con(), false);
    struct Caso {
        TDateTime momento;
        int32_t aberto;
        int32_t fechado;
    };
    // Shift 40 ran from 08:00 to 14:00 and includes both ends: one second before 08:00 finds
    // nothing, 14:00:00 still finds it. Shift 41 has been open since 14:30 and has no end yet, so
    // it also covers 02:00 of the next day. Between the two neither lookup finds a shift.
    const Caso casos[] = {
        {Momento(2025, 6, 12, 7, 59, 59), 0, 0},  {Momento(2025, 6, 12, 8, 0, 0), 0, 40},
        {Momento(2025, 6, 12, 14, 0, 0), 0, 40},  {Momento(2025, 6, 12, 14, 1, 0), 0, 0},
        {Momento(2025, 6, 12, 14, 29, 59), 0, 0}, {Momento(2025, 6, 12, 14, 30, 0), 41, 0},
        {Momento(2025, 6, 13, 2, 0, 0), 41, 0},
    };
    for (const Caso& c : casos) {
        // In this format nn stands for the minutes, because mm is the month. The text only labels
        // a failing row.
        const std::string quando = FormatDateTime("dd/mm/yyyy hh:nn:ss", c.momento);
        EXPECT_EQ(dao.getCaixaAbertoFuncionarioDataHora("0007", c.momento)->cai_cd_caixa_referencia, c.aberto)
            << quando;
        EXPECT_EQ(dao.getCaixaFechadoFuncionarioDataHora("0007", c.momento)->cai_cd_caixa_referencia,
                  c.fechado)
            << quando;
    }
    // Shift 41 is open at this moment, but it belongs to another employee.
    EXPECT_EQ(
        dao.getCaixaAbertoFuncionarioDataHora("0008", Momento(2025, 6, 12, 15))->cai_cd_caixa_referencia, 0);
    EXPECT_EQ(dao.getCaixaAbertoFuncionario("0007")->cai_cd_caixa_referencia, 41);
    EXPECT_EQ(dao.getCaixaAbertoFuncionarioDataHora("0007' or '1'='1", Momento(2025, 6, 13))
                  ->cai_cd_caixa_referencia,
              0);
}

TEST_F(TCaixaDaoTest, ShiftByKeyAndByNumber) {
    TCaixaDao dao(Con(), false);
    // The day, the terminal and the shift's name together make the key, since a name such as "1º
    // TURNO" comes back every day on each terminal.
    auto caixa = dao.readReferencia(TDate(EncodeDate(2025, 6, 12)), "001", "1º TURNO");
    EXPECT_EQ(caixa->cai_cd_caixa_referencia, 40);
    EXPECT_EQ(caixa->cai_ds_funcionario, "0007");
    EXPECT_EQ(caixa->cai_cd_turno, 1);
    EXPECT_EQ(caixa->cai_ts_abertura.Value, Momento(2025, 6, 12, 8).Value);
    EXPECT_EQ(caixa->cai_dt_movimento.Value, EncodeDate(2025, 6, 12).Value);
    EXPECT_FALSE(dao.CaixaAberto(40));
    EXPECT_TRUE(dao.CaixaAberto(41));
    // A number that is not stored counts as open. True therefore means only that the shift is not
    // known to be closed, and cannot be used to check that it exists.
    EXPECT_TRUE(dao.CaixaAberto(999));
}

TEST_F(TCaixaDaoTest, NextShiftCountsOnFromTodaysLatest) {
    TCaixaDao dao(Con(), false);
    // The row is dated with the server's current day because the count continues only from a shift
    // of today; number 2 makes the next one 3. The shift is closed, which does not keep it from
    // being counted.
    Exec("INSERT INTO fechacaixa (turno, dtmov, fechado, codpdv, cai_cd_caixa, cai_cd_turno) "
         "VALUES ('2º TURNO', current_date, 'S', '002', 60, 2)");
    std::unique_ptr<TCaixa> proximo;
    EXPECT_TRUE(dao.getProximoCaixa(proximo, "002"));
    ASSERT_TRUE(proximo);
    EXPECT_EQ(proximo->cai_cd_turno, 3);
    EXPECT_EQ(proximo->cai_ds_turno, "3\u00BA TURNO");
    EXPECT_EQ(proximo->cai_fl_fechado, "N");
    EXPECT_EQ(proximo->cai_ds_pdv, "002");

    // The latest shift here is of another day, so the numbering starts again at 1.
    dao.getProximoCaixa(proximo, "001"); // latest of 001 is from 2025
    EXPECT_EQ(proximo->cai_ds_turno, "1\u00BA TURNO");
    // The result is false for an unknown terminal, but the pointer is not left null: it still
    // holds a shift numbered 1. Callers must go by the result and not by the pointer.
    EXPECT_FALSE(dao.getProximoCaixa(proximo, "009"));
    EXPECT_EQ(proximo->cai_cd_turno, 1);
}

// A terminal setting of a wrong shape reads as zero: the open shift is still found.
TEST_F(TCaixaDaoTest, ABadTerminalSettingStillFindsTheOpenShift) {
    // Finding the open shift involves the terminal's settings, where a master may be named. A bad
    // value in a key that has nothing to do with shifts must not make that lookup throw.
    Exec("INSERT INTO configpista VALUES ('001', 'PDV', 'PDV_QTDE_PRODUTOS_CUPOM', 'muitos', '')");
    EXPECT_EQ(TCaixaDao(Con(), false).getCaixaAberto(1)->cai_cd_caixa_referencia, 41);
}
