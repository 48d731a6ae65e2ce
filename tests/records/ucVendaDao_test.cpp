// Sale data access: partner queues, the updates that mark sales sent, partner datasets, look-ups and the
// fiscal consultations, on a small set of sales of terminal 003 made for these cases.
#include "records/ucVendaDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/dataset.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <set>

namespace {

// Keeps the order of the list, so an expectation written against it also checks the query's
// ordering. The tests that do not care about order sort the result first.
std::vector<std::string> Codigos(const TObjectList<TVenda>& lista) {
    std::vector<std::string> r;
    for (const auto& v : lista)
        r.push_back(v->ven_ds_referencia);
    return r;
}

} // namespace

// Holds the eight sales that the cases below share. Within a test the steps build on each other:
// an Exec changes some columns, the next expectation reads the queue that results, and later
// expectations still see the earlier changes. Moving a step therefore changes what the ones after
// it should return.
class TVendaDaoConsultas : public StationDbTest {
protected:
    // Sale times are offsets from LOCALTIMESTAMP, so the ages stay the same whenever the suite
    // runs: V6 is one minute old, V8 nine hours. The fiscal date is a separate column and need not
    // agree with the age. V3 was sold two hours ago yet belongs to yesterday's fiscal date, and V4
    // to the day before that.
    void SetUp() override {
        StationDbTest::SetUp();
        // V1..V8 on terminal 003: V1 NFC-e authorised, V2 NFC-e without authorisation, V3 SAT, V4 and V5
        // cancelled, V6 not finished, V7 sent (S), V8 an error state (E) and the oldest.
        Exec(
            "INSERT INTO pedido (codi, pdv, situ, ven_fl_pedido_finalizado, ven_ds_modelo, ven_fl_integracao_marka, "
            "ven_fl_integracao_mercafacil, ven_ts_venda, cupom, placa, km, dtfiscal, clie, vendedor) VALUES "
            "('V1', '003', NULL, 'S', '65', 'N', 'N', LOCALTIMESTAMP - INTERVAL '5 minutes', '1', 'ABC1234', 1000, "
            " CURRENT_DATE, 'C1', '0007'),"
            "('V2', '003', NULL, 'S', '65', 'N', 'N', LOCALTIMESTAMP - INTERVAL '6 minutes', '7', 'ABC1234', NULL, "
            " CURRENT_DATE, 'C1', '0007'),"
            "('V3', '003', NULL, 'S', '59', 'N', 'N', LOCALTIMESTAMP - INTERVAL '2 hours', '12', 'ABC1234', 900.7, "
            " CURRENT_DATE - 1, 'C2', '0008'),"
            "('V4', '003', 'X', 'S', '65', 'N', 'S', LOCALTIMESTAMP - INTERVAL '3 hours', '00123', 'ABC1234', 800, "
            " CURRENT_DATE - 2, 'C1', '0007'),"
            "('V5', '003', 'X', 'S', '65', 'S', 'N', LOCALTIMESTAMP - INTERVAL '4 hours', '9', NULL, NULL, "
            " CURRENT_DATE, 'C1', '0007'),"
            "('V6', '003', NULL, 'N', '59', 'N', 'N', LOCALTIMESTAMP - INTERVAL '1 minute', '3', NULL, NULL, "
            " CURRENT_DATE, 'C1', '0007'),"
            "('V7', '003', NULL, 'S', '59', 'S', 'S', LOCALTIMESTAMP - INTERVAL '7 minutes', '4', NULL, NULL, "
            " CURRENT_DATE, 'C1', '0007'),"
            "('V8', '003', NULL, 'S', 'SE', 'E', 'E', LOCALTIMESTAMP - INTERVAL '9 hours', '5', NULL, NULL, "
            " CURRENT_DATE, 'C2', '0008');"
            "INSERT INTO nfce (nfc_cd_pedido, nfc_fl_status) VALUES ('V1', 'A'), ('V2', 'C');"
            "INSERT INTO clientes (idq, cli_cod_a, cli_nome_a, cli_fl_cliente_identificado) VALUES "
            "(1, 'C1', 'Maria da Silva', 'S'), (2, 'C2', 'JOSE SOUZA', 'N');");
    }
};

TEST_F(TVendaDaoConsultas, PartnerQueuesOfATerminal) {
    TVendaDao dao(Con(), false);
    // By state (E before N), newest first within; V2 waits for its NFC-e; V6 is not finished; V7 was sent.
    EXPECT_EQ(Codigos(dao.getVendaPendenteAutorizadaMarka("003")),
              (std::vector<std::string>{"V8", "V1", "V3"}));
    EXPECT_EQ(Codigos(dao.getVendaPendenteAutorizadaMercaFacil("003")),
              (std::vector<std::string>{"V8", "V1", "V3"}));
    // A terminal without pending sales gives an empty list, not an error.
    EXPECT_TRUE(dao.getVendaPendenteAutorizadaMarka("001").empty());
    // Cancelled sales: Marka takes them while "N", the other partners once "S".
    EXPECT_EQ(Codigos(dao.getVendaPendenteCanceladaMarka("003")), (std::vector<std::string>{"V4"}));
    EXPECT_EQ(Codigos(dao.getVendaPendenteCanceladaMercaFacil("003")), (std::vector<std::string>{"V4"}));
    // Index 1 is V1, after V8 in the order checked above. Its coupon and odometer reading show
    // that the list carries filled records and not just references.
    auto lida = dao.getVendaPendenteAutorizadaMarka("003");
    EXPECT_EQ(lida[1]->ven_ds_cupom, "1");
    EXPECT_DOUBLE_EQ(lida[1]->ven_cd_km, 1000);

    // The status is judged by its text and not as a number between 500 and 599: 503 and 5000 both
    // qualify, 499 and 600 do not. V8 has a matching 510, but its CPF is three blanks and counts
    // as absent.
    Exec(
        "UPDATE pedido SET ven_ds_cpf_kmv = '123', ven_ds_statuscode_kmv = s.codigo FROM (VALUES ('V1', '503'), "
        "('V2', '5000'), ('V3', '499'), ('V7', '600')) AS s(codi, codigo) WHERE pedido.codi = s.codi;"
        "UPDATE pedido SET ven_ds_cpf_kmv = '   ', ven_ds_statuscode_kmv = '510' WHERE codi = 'V8'");
    // Sorted because the order of this queue is not part of what is checked.
    auto kmv = Codigos(dao.consultaVendaPendenteKMV());
    std::sort(kmv.begin(), kmv.end());
    EXPECT_EQ(kmv, (std::vector<std::string>{"V1", "V2"}));

    // Premmia: one sale, identified ones at any age, unidentified ones after 30 minutes.
    Exec("UPDATE pedido SET ven_bl_integracao_premmia = true WHERE pdv <> '003'");
    // V1, V2 and V7 are minutes old and carry no identification, so they are still inside the
    // waiting time. V3, at two hours, is past it. The update before this keeps sales of other
    // terminals out of the answer, since the method takes no terminal.
    EXPECT_EQ(Codigos(dao.getVendaPendentePremmia()), (std::vector<std::string>{"V3"}));
    // With an identification V2 qualifies at six minutes old. As the method hands out one sale per
    // call, V2 now takes the place of V3.
    Exec("UPDATE pedido SET ven_ds_identificacao_fidelidade = '123' WHERE codi = 'V2'");
    EXPECT_EQ(Codigos(dao.getVendaPendentePremmia()), (std::vector<std::string>{"V2"}));
}

TEST_F(TVendaDaoConsultas, MarkingSalesSent) {
    TVendaDao dao(Con(), false);
    TVenda v;
    // The object carries just the key and the flags to be written. The row is found by
    // ven_ds_referencia, which is the column codi.
    v.ven_ds_referencia = "V1";
    v.ven_fl_integracao_marka = "S";
    v.ven_bl_sinapseapis = true;
    dao.atualizaStatusIntegracaoMarka(v);
    dao.atualizaStatusIntegracaoSinapseapis(v);
    dao.atualizaStatusIntegracaoAgrisal("V1");
    // One string checks three updates: S, then true twice, because PostgreSQL writes a boolean as
    // the full word when it is concatenated. A NULL in any of the columns would turn the whole
    // expression into NULL.
    EXPECT_EQ(
        Scalar(
            "select ven_fl_integracao_marka || ven_bl_sinapseapis || ven_bl_integracao_agrisal from pedido "
            "where codi = 'V1'"),
        "Struetrue");
    // V1 has left the queue while V8 and V3 remain, which shows that the update reached the row it
    // was meant for and no other pending one.
    EXPECT_EQ(Codigos(dao.getVendaPendenteAutorizadaMarka("003")), (std::vector<std::string>{"V8", "V3"}));

    // Two sales share one uuid on purpose. The ClubPetro updates find their rows by uuid and not
    // by reference, so one call has to mark both.
    Exec("UPDATE pedido SET ven_ds_uuid = 'u-1' WHERE codi IN ('V1', 'V2')");
    dao.atualizaStatusIntegracaoClubPetro("u-1", "g-9");
    dao.atualizaStatusIntegracaoClubPetroFidelidade("u-1", "{\"ok\":1}");
    // A row is counted when the flag, the global id and the response text are all in place, so 2
    // means that both calls reached both sales.
    EXPECT_EQ(
        Scalar(
            "select count(*) from pedido where ven_bl_integracao_clubpetro and ven_ds_global_id_club_petro = "
            "'g-9' and ven_tx_integracao_fidelidade_clubpetro = '{\"ok\":1}'"),
        "2");

    dao.AlteraCampoEnviadoIntegracaoFidelidade("ven_bl_integracao_onfacil", true, "V3");
    // A boolean selected on its own arrives as t, unlike the word true in the concatenation above.
    EXPECT_EQ(Scalar("select ven_bl_integracao_onfacil from pedido where codi = 'V3'"), "t");
    // A column name is an identifier, never SQL.
    EXPECT_THROW(
        dao.AlteraCampoEnviadoIntegracaoFidelidade("ven_bl_integracao_onfacil = true, situ", true, "V3"),
        Exception);
    // The rejected name would have written to situ as well. Finding it still NULL shows that
    // nothing was executed before the exception; coalesce makes that NULL visible as text.
    EXPECT_EQ(Scalar("select coalesce(situ, 'null') from pedido where codi = 'V3'"), "null");

    // The mobile sale 5 points to the order 77. The method is given the mobile number and has to
    // follow that link to find the row in pedido.
    Exec("INSERT INTO venda_mobile VALUES (5, 77); INSERT INTO pedido (codi) VALUES ('77')");
    // An empty string is the answer on success. The document number is stored as given, with its
    // dots and dash.
    EXPECT_EQ(dao.setCpfCnpjVendaFidelidade("123.456.789-09", "5"), "");
    EXPECT_EQ(Scalar("select ven_ds_identificacao_fidelidade from pedido where codi = '77'"),
              "123.456.789-09");
}

TEST_F(TVendaDaoConsultas, LookUps) {
    TVendaDao dao(Con(), false);
    // SAT sales older than 30 minutes without their document: V3 until its SAT row exists.
    Exec("UPDATE pedido SET integracaoweb = 'N' WHERE codi IN ('V3', 'V6', 'V7')");
    // V6 and V7 are also SAT sales marked N, but they are one and seven minutes old, so the age
    // limit leaves V3 alone.
    EXPECT_EQ(dao.getConsultarVendaPendenteSat(), "V3");
    Exec("INSERT INTO sat (sat_ds_pedido, sat_fl_status, sat_cd_numero) VALUES ('V3', 'A', 55)");
    // With nothing pending the answer is an empty string.
    EXPECT_EQ(dao.getConsultarVendaPendenteSat(), "");

    // None of the eight sales has this model, and numbering then answers 2.
    EXPECT_EQ(dao.NumeroCupomPorModelo("XX"), "2");
    Exec("UPDATE pedido SET ven_ds_modelo = 'NN' WHERE codi IN ('V1', 'V2', 'V3')"); // coupons 1, 7, 12
    // The highest coupon is found by number: 12 is the largest, so 13 follows. Compared as text, 7
    // would be the largest and the answer would be 8.
    EXPECT_EQ(dao.NumeroCupomPorModelo("NN"), "13");

    // Without a plate there is nothing to look up, and the answer is 0 even though V1 has a
    // reading.
    EXPECT_EQ(dao.GetKmAnteriorVeiculo("", "V1"), 0);
    EXPECT_EQ(dao.GetKmAnteriorVeiculo("ABC1234", ""), 1000); // V1, the latest valid sale
    // The two methods differ when no sale is named: GetKmAnteriorVeiculo falls back to the latest
    // sale of the plate, while this one answers 0.
    EXPECT_EQ(dao.GetKmAnterior("ABC1234", ""), 0);
    // The sale just before V1 is V2. Its empty reading gives 0, and the search does not go on to
    // V3, so 0 can mean a sale without a reading as well as no earlier sale.
    EXPECT_EQ(dao.GetKmAnteriorVeiculo("ABC1234", "V1"), 0); // V2's null km
    // V3 holds 900.7. The fraction is cut off, where rounding would give 901.
    EXPECT_EQ(dao.GetKmAnterior("ABC1234", "V2"), 900);      // V3 (V4 is cancelled), truncated
    EXPECT_EQ(dao.GetKmAnterior("ABC1234", "NADA"), 0);

    EXPECT_EQ(dao.getVendaPorReferencia("V3")->ven_ds_cupom, "12");
    // An unknown reference gives a record with empty fields and not a null pointer, so callers
    // have to test the reference.
    EXPECT_TRUE(dao.getVendaPorReferencia("NADA")->ven_ds_referencia.empty());
    // Three different numbers are put on one sale, so each of the next three look-ups must use its
    // own column to reach V7.
    Exec(
        "UPDATE pedido SET ven_cd_nota_saida = 42, ven_cd_delivery_venda = 8, ven_cd_venda = 3 WHERE codi = 'V7'");
    EXPECT_EQ(dao.readNotaSaida(42)->ven_ds_referencia, "V7");
    EXPECT_EQ(dao.readPedidoDelivery(8)->ven_ds_referencia, "V7");
    EXPECT_EQ(dao.readVenCdVenda(3)->ven_ds_referencia, "V7");
    // Asking for a reference uses it up: the second call already gets the next number, although no
    // sale was stored in between.
    EXPECT_EQ(dao.getProximoReferencia(), "1000");
    EXPECT_EQ(dao.getProximoReferencia(), "1001");

    // Fuelled litres of the plate: V1 today 30, V4 cancelled, V3 yesterday 12.5.
    Exec("INSERT INTO abastecimentos (controle, litros) VALUES (1, 30), (2, 12.5), (3, 99);"
         "INSERT INTO itemped (pedido, valitem, quant, idabast, cstsai) VALUES ('V1', 180, 30, 1, '060'), "
         "('V3', 75, 12.5, 2, '000'), ('V4', 600, 99, 3, '060'), ('V1', 5, 1, NULL, '040')");
    // Zero days means today alone. V1 has a second item with quantity 1 but no fuelling, and it is
    // not added, otherwise the sum would be 31.
    EXPECT_DOUBLE_EQ(dao.getSomaLitrosPlacaUltimosDiasParametrizados("ABC1234", 0), 30);
    // One day back adds V3: 30 + 12.5 = 42.5. The fiscal date decides this, since V3 was sold just
    // two hours ago.
    EXPECT_DOUBLE_EQ(dao.getSomaLitrosPlacaUltimosDiasParametrizados("ABC1234", 1), 42.5);
    // A plate without fuellings sums to 0.
    EXPECT_DOUBLE_EQ(dao.getSomaLitrosPlacaUltimosDiasParametrizados("XYZ0000", 5), 0);
    // One matching item is enough. V1 has items with 060 and 040, while 000 belongs to an item of
    // V3.
    EXPECT_TRUE(dao.temItemComCST("V1", "040"));
    EXPECT_FALSE(dao.temItemComCST("V1", "000"));
}

TEST_F(TVendaDaoConsultas, PromissoryNote) {
    TVendaDao dao(Con(), false);
    // The type of term 030 is padded with blanks and must still be recognised. V1 meets all the
    // conditions. V2 has the same term, but the row is named TROCO. V3 paid with 001, and its 030
    // row has a value of 0.
    Exec("INSERT INTO prazos (idq, codpra, nompra, tpprazo) VALUES (20, '030', 'NOTA 30', ' NOTAS '), "
         "(21, '001', 'DINHEIRO', 'DINHEIRO');"
         "INSERT INTO itemped (pedido, valitem) VALUES ('V1', 10), ('V2', 10), ('V3', 10);"
         "INSERT INTO formaspagrecebida (pedido, codpra, valor, nomeforma) VALUES ('V1', '030', 10, 'NOTA'), "
         "('V2', '030', 10, 'TROCO'), ('V3', '001', 10, 'DINHEIRO'), ('V3', '030', 0, 'NOTA')");
    EXPECT_TRUE(dao.temPromissoria("V1"));
    EXPECT_FALSE(dao.temPromissoria("V2"));
    EXPECT_FALSE(dao.temPromissoria("V3"));
    // The result is a partly filled sale: customer, plate and odometer are set, the reference is
    // left empty. It serves for printing the note and cannot be used as a key to the sale.
    auto nota = dao.getDadosNotaPromissoria("V1");
    EXPECT_EQ(nota->cli_ds_referencia, "C1");
    EXPECT_EQ(nota->ven_ds_placa, "ABC1234");
    EXPECT_DOUBLE_EQ(nota->ven_cd_km, 1000);
    EXPECT_TRUE(nota->ven_ds_referencia.empty());
    // A sale without a note gives an empty record, in line with temPromissoria answering false for
    // V2.
    EXPECT_TRUE(dao.getDadosNotaPromissoria("V2")->cli_ds_referencia.empty());
}

TEST_F(TVendaDaoConsultas, PaymentTermsOfACustomer) {
    Exec(
        "INSERT INTO prazos (idq, codpra, nompra, tpprazo) VALUES (31, '002', 'CARTAO', 'CART\u00C3O'), (32, '004', 'INTERNO', 'DINHEIRO'), (33, '009', 'TEF', 'TEF ');"
        "INSERT INTO clientes_prazo (cliente, codpra, padrao, ativo) VALUES ('C1', '002', 'N', 'S'), "
        "('C1', '001', 'S', 'S'), ('C1', '004', 'S', 'S'), ('C1', '009', 'N', 'N'), ('C2', '009', 'S', 'S')");
    TClientDataSet cds;
    // The method returns the rows as XML text, so the data set can be used after the temporary
    // data access object is gone.
    cds.SetXMLData(TVendaDao(Con(), false).RetornaPagamentoPrazosCliente("C1"));
    std::vector<std::string> linhas;
    for (cds.First(); !cds.Eof(); cds.Next())
        linhas.push_back(cds.FieldByName("pra_ds_referencia").AsString() + " " +
                         cds.FieldByName("pra_ds_tipo_cartao").AsString() + " " +
                         cds.FieldByName("pra_ds_descricao_tipo_cartao").AsString());
    // A card term is spread over five rows, one per card kind, while 001 gives a single row with
    // an empty description, hence its trailing blank. Term 004 is active for C1 but is left out.
    // Term 009 is inactive for C1, and being active for C2 does not bring it in.
    EXPECT_EQ(linhas, (std::vector<std::string>{"001 T ", "002 T TODOS", "002 C CREDITO", "002 D DEBITO",
                                                "002 V VALE", "002 L CARTEIRA_DIGITAL"}));
    // The loop left the cursor past the end, so it has to return to the first row before fields
    // are read.
    cds.First();
    EXPECT_DOUBLE_EQ(cds.FieldByName("FatorAplicado").AsFloat(), 1);
    EXPECT_EQ(cds.FieldByName("PossuiPrecoDiferenciado").AsString(), "N");
}

TEST_F(TVendaDaoConsultas, ServiceReceiptAndSatConsultations) {
    TVendaDao dao(Con(), false);
    // V8 already has model SE, so these three bring the service receipts to four.
    Exec("UPDATE pedido SET ven_ds_modelo = 'SE' WHERE codi IN ('V1', 'V4', 'V5')");
    // Takes over the data set and frees it on return. Collecting into a set leaves the row order
    // out of the comparison and would hide a row returned twice.
    auto codigos = [](std::unique_ptr<TClientDataSet> cds) {
        std::set<std::string> r;
        for (cds->First(); !cds->Eof(); cds->Next())
            r.insert(cds->FieldByName("codi").AsString());
        return r;
    };
    // A zero date leaves that end of the period open, just as an empty string switches its filter
    // off.
    const TDateTime zero;
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "", "", "", "", zero, zero)),
              (std::set<std::string>{"V1", "V4", "V5", "V8"}));
    // A selects the sales that are not cancelled and C the cancelled ones, so together they give
    // the four of the unfiltered call.
    EXPECT_EQ(codigos(dao.ConsultaRPS("A", "", "", "", "", zero, zero)), (std::set<std::string>{"V1", "V8"}));
    EXPECT_EQ(codigos(dao.ConsultaRPS("C", "", "", "", "", zero, zero)), (std::set<std::string>{"V4", "V5"}));
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "00123", "", "", "", zero, zero)), (std::set<std::string>{"V4"}));
    // V4's coupon 00123 contains a 0, while the coupons 1, 9 and 5 of V1, V5 and V8 do not.
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "12a", "", "", "", zero, zero)),
              (std::set<std::string>{"V4"})); // holds 0
    // The name is matched in part and regardless of case: jose finds JOSE SOUZA. V3 has the same
    // customer but is not a service receipt.
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "", "jose", "", "", zero, zero)), (std::set<std::string>{"V8"}));
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "", "", "", "0008", zero, zero)), (std::set<std::string>{"V8"}));
    // The period works on the fiscal date. V8 was sold nine hours ago, which may fall on the
    // previous calendar day, and is still included.
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "", "", "003", "", Date(), zero)),
              (std::set<std::string>{"V1", "V5", "V8"}));
    // With just an upper limit of yesterday, V4 remains, as its fiscal date is two days back.
    EXPECT_EQ(codigos(dao.ConsultaRPS("", "", "", "", "", zero, IncDay(Date(), -1))),
              (std::set<std::string>{"V4"}));
    EXPECT_TRUE(codigos(dao.ConsultaRPS("", "", "", "001", "", zero, zero)).empty());

    // SAT: V3 has its number, V6 and V7 have none; V7 already has a sale number.
    Exec("INSERT INTO sat (sat_ds_pedido, sat_fl_status, sat_cd_numero) VALUES ('V3', 'A', 55);"
         "UPDATE pedido SET ven_cd_venda = 9 WHERE codi = 'V7'");
    // N asks for SAT sales without a number. V6 is listed although it is not finished; V7 is left
    // out because of the sale number it was just given.
    EXPECT_EQ(codigos(dao.ConsultaSAT("N", "", "", "", "", zero, zero)), (std::set<std::string>{"V6"}));
    EXPECT_EQ(codigos(dao.ConsultaSAT("A", "", "", "", "", zero, zero)), (std::set<std::string>{"V3"}));
    auto sat = dao.ConsultaSAT("", "", "", "", "", zero, zero);
    sat->First();
    // The first row is V3, the one with a SAT number. Its customer is C2, whose numeric key is 2.
    EXPECT_EQ(sat->FieldByName("sat_cd_numero").AsInteger(), 55);
    EXPECT_EQ(sat->FieldByName("cli_cd_cliente").AsInteger(), 2);
}

TEST_F(TVendaDaoConsultas, PartnerDatasetsRunWithTheirFieldNames) {
    TVendaDao dao(Con(), false);
    // Items are joined to their sale by ven_ds_uuid in these queries, so the item gets the same
    // u-V1 as the sale.
    Exec(
        "UPDATE pedido SET ven_cd_pdv_gerou_venda = 1, ven_ds_identificacao_fidelidade = 'CPF 123', "
        "ven_ds_uuid = 'u-' || codi WHERE codi = 'V1';"
        "INSERT INTO grupos (idq, codi, grupo) VALUES (1, '002', 'BEBIDAS');"
        "INSERT INTO itemped (pedido, valitem, quant, valunit, codpec, ven_ds_uuid, vei_ds_funcionario) VALUES "
        "('V1', 5, 2, 2.5, '00123', 'u-V1', '0007');"
        "INSERT INTO pdv (idq, codpdv, tipo, pdv_ds_loja_club_petro) VALUES (3, '003', 'M', 'LJ-77')");
    db::Result farol = dao.getVendaPendenteFarol();
    ASSERT_EQ(farol.RecordCount(), 1);
    EXPECT_EQ(farol.FieldByName("idVenda").AsString(), "V1");
    // The middle part comes from ven_cd_pdv_gerou_venda, padded to three digits, and not from the
    // sale's own terminal 003. The last part is V1's coupon.
    EXPECT_EQ(farol.FieldByName("cupom").AsString(), "12345_001_1");
    // Farol gets numbers without leading zeros: seller 0007 becomes 7, and below it product 00123
    // becomes 123.
    EXPECT_EQ(farol.FieldByName("sellerCod").AsInteger(), 7);
    db::Result itens = dao.getItensVendaFarol("u-V1");
    EXPECT_EQ(itens.FieldByName("prodCode").AsString(), "123");
    db::Result meta = dao.getVendaPendenteClubPetroGestaoMeta();
    ASSERT_GE(meta.RecordCount(), 1);
    EXPECT_EQ(meta.FieldByName("provider_info").AsString(), "Brisolt25.06.5.1");
    EXPECT_EQ(meta.FieldByName("store_number").AsString(), "12345678000195");
    // Unlike the Farol data, this one keeps the leading zeros of the employee code.
    EXPECT_EQ(dao.getItensVendaGestaoMetaClubPetro("u-V1").FieldByName("attendant_rfid").AsString(),
              "IDF-0007");
    db::Result fidelidade = dao.getVendaPendenteClubPetroFidelidade(false);
    ASSERT_EQ(fidelidade.RecordCount(), 1);
    // The shop is stored as LJ-77, and just its digits are sent.
    EXPECT_EQ(fidelidade.FieldByName("cod_loja").AsString(), "77");
    EXPECT_EQ(fidelidade.FieldByName("vendedor").AsString(), "IDF-0007");
    EXPECT_EQ(
        dao.getItensVendaGestaoClubPetroFidelidade("u-V1", false).FieldByName("grupoproduto").AsString(),
        "BEBIDAS");
    // These two calls check that the queries run and give an empty result when no sale qualifies.
    EXPECT_EQ(dao.getVendaPendenteAgrisal().RecordCount(), 0);
    EXPECT_EQ(dao.getVendaCanceladasClubPetroGestaoMeta().RecordCount(), 0);

    Exec(
        "INSERT INTO abastecimentos (controle, total, litros, pu, data, hora, codpro, bomba, "
        "abt_cd_status_sem_parar, abt_ts_abastecimento) VALUES (10, 61.9, 10.006, 6.19, '2025-06-12', '10:20:30', "
        "'00001', 'B1', 1, LOCALTIMESTAMP - INTERVAL '5 minutes');"
        "INSERT INTO bombas (codbom, bom_ds_referencia, bic_bl_sem_parar, bic_ds_ip_sem_parar) VALUES "
        "('B1', 'BICO 1', true, '10.0.0.9')");
    db::Result xodo = dao.getAbastecimentoPendenteXodo();
    ASSERT_EQ(xodo.RecordCount(), 1);
    // The time is built from the columns data and hora with a fixed offset, not from the
    // fuelling's timestamp, which is five minutes old here.
    EXPECT_EQ(xodo.FieldByName("data_hora").AsString(), "2025-06-12T10:20:30-03:00");
    dao.atualizaStatusIntegracaoXodoApp(10);
    EXPECT_EQ(dao.getAbastecimentoPendenteXodo().RecordCount(), 0);
    // The same fuelling is still pending for this partner after being marked for Xodo, because
    // each keeps its own state.
    db::Result semParar = dao.getAbastecimentoPendenteSemParar();
    ASSERT_EQ(semParar.RecordCount(), 1);
    EXPECT_EQ(semParar.FieldByName("bom_ds_referencia").AsString(), "BICO 1");
    // 10.006 litres become 10.00, so the value is cut to two decimals; rounding would give 10.01.
    // RawText is used to see the digits as the database sent them.
    EXPECT_EQ(semParar.FieldByName("litros").RawText(), "10.00");
    // The same moment as for Xodo, but without the offset.
    EXPECT_EQ(semParar.FieldByName("datahora").AsString(), "2025-06-12T10:20:30");
}

TEST_F(TVendaDaoConsultas, OtherPartnersQueues) {
    TVendaDao dao(Con(), false);
    // Copying the MercaFacil flags makes NoveNove comparable with that queue. V5 is already
    // reported as cancelled to PontoCash. The CASE gives V4 a voucher, V5 an empty one, and leaves
    // NULL for the rest.
    Exec(
        "UPDATE pedido SET ven_fl_integracao_novenove = ven_fl_integracao_mercafacil, ven_cd_id_pontocash = 1, "
        "ven_bl_enviado_pontocash = false, ven_bl_enviado_cancelado_pontocash = (codi = 'V5'), "
        "ven_bl_sinapseapis = false, ven_bl_acumulo_enviado_cibus = false, ven_bl_acumulo_cashback_cibus = "
        "(codi IN ('V1', 'V2')), ven_bl_enviado_cancelamento_cibus = false, ven_ds_voucher_cibus = "
        "CASE WHEN codi = 'V4' THEN 'VC-1' WHEN codi = 'V5' THEN '' END WHERE pdv = '003';"
        "INSERT INTO sat (sat_ds_pedido, sat_fl_status) VALUES ('V2', 'A')");
    // V2 stays out although it now has an authorised SAT row: this queue still asks for the NFC-e.
    EXPECT_EQ(Codigos(dao.getVendaPendenteAutorizadaNoveNove("003")),
              (std::vector<std::string>{"V8", "V1", "V3"}));
    EXPECT_EQ(Codigos(dao.getVendaPendenteCanceladaNoveNove("003")), (std::vector<std::string>{"V4"}));
    // Purely newest first: V8 comes last here, with no error state to move it ahead. V7 is
    // included because its S flags belong to other partners.
    EXPECT_EQ(Codigos(dao.getVendaPendenteAutorizadaPontoCash("003")),
              (std::vector<std::string>{"V1", "V2", "V7", "V3", "V8"}));
    EXPECT_EQ(Codigos(dao.getVendaPendenteCanceladaPontoCash("003")), (std::vector<std::string>{"V4"}));
    // Sinapseapis also takes an NFC-e sale whose SAT document is authorised.
    EXPECT_EQ(Codigos(dao.getVendaPendenteAutorizadaSinapseapis("003")),
              (std::vector<std::string>{"V1", "V2", "V7", "V3", "V8"}));
    auto canceladas = Codigos(dao.getVendaPendenteCanceladaSinapseapis("003"));
    std::sort(canceladas.begin(), canceladas.end());
    EXPECT_EQ(canceladas, (std::vector<std::string>{"V4", "V5"}));
    auto cibus = Codigos(dao.getVendaPendenteAutorizadaCibus());
    std::sort(cibus.begin(), cibus.end());
    EXPECT_EQ(cibus, (std::vector<std::string>{"V1", "V2"}));
    // V5 is cancelled too, but an empty voucher counts as none, so there is nothing to cancel for
    // it.
    EXPECT_EQ(Codigos(dao.getVendaPendenteCanceladaCibus()), (std::vector<std::string>{"V4"}));
    Exec("UPDATE pedido SET ven_bl_integracao_onfacil = true WHERE codi <> 'V8'");
    EXPECT_EQ(Codigos(dao.getVendaPendenteOnFacil()), (std::vector<std::string>{"V8"}));
}
