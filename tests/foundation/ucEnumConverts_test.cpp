/*
 * Checks how TConvertEnum turns an enumeration into SQL text, menu text and names, and turns a
 * name back into its value. The expected texts follow the declaration order of TTipoCartao from
 * ordinal 0 to 5, so a value added, renamed or moved changes them.
 */
#include "foundation/ucEnumConverts.h"
#include "foundation/ucTipo.h"

#include <gtest/gtest.h>

namespace {

using Conv = TConvertEnum<TTipoCartao>;

// One value whose underscore must survive in the output, paired below with a code that contains a
// quote.
TAVERNEL_ENUM(TAspas, O_BRIEN)

TEST(ConvertEnum, CaseWhenBranchesWithCodesOrOrdinals) {
    // The line break stands between branches only: each starts with a space and the last ends
    // without one.
    EXPECT_EQ(Conv::CaseWhen(FlagsTipoCartao), " when 'T' then 'TODOS'\r\n when 'C' then 'CREDITO'\r\n"
                                               " when 'D' then 'DEBITO'\r\n when 'V' then 'VALE'\r\n"
                                               " when 'L' then 'CARTEIRA_DIGITAL'\r\n when 'P' then 'PIX'");
    EXPECT_EQ(Conv::CaseWhen({}), " when '0' then 'TODOS'\r\n when '1' then 'CREDITO'\r\n"
                                  " when '2' then 'DEBITO'\r\n when '3' then 'VALE'\r\n"
                                  " when '4' then 'CARTEIRA_DIGITAL'\r\n when '5' then 'PIX'");
    // A shorter array gives ordinals beyond its end.
    EXPECT_TRUE(Conv::CaseWhen({"T", "C"})
                    .starts_with(" when 'T' then 'TODOS'\r\n when 'C' then 'CREDITO'\r\n"
                                 " when '2' then 'DEBITO'\r\n"));
    // The quote in the code is doubled, so SQL reads one literal and the string does not end
    // early.
    EXPECT_EQ(TConvertEnum<TAspas>::CaseWhen({"it's"}), " when 'it''s' then 'O_BRIEN'");
}

TEST(ConvertEnum, SqlTabelaIsOneSelectPerValue) {
    std::string sql = Conv::SqlTabela("TIPO_PRAZO", "TP_ORDEM", "TP_DESCRICAO", FlagsTipoCartao);
    EXPECT_EQ(sql.substr(0, sql.find(" UNION ALL ")),
              " SELECT 'T' as TIPO_PRAZO , 0 as TP_ORDEM , 'TODOS' as TP_DESCRICAO");
    // The separator ends in a space and each SELECT begins with one, hence two spaces after UNION
    // ALL.
    EXPECT_NE(sql.find("TP_DESCRICAO UNION ALL  SELECT 'C' as TIPO_PRAZO , 1 as TP_ORDEM , 'CREDITO'"),
              std::string::npos);
    EXPECT_TRUE(sql.ends_with(" SELECT 'P' as TIPO_PRAZO , 5 as TP_ORDEM , 'PIX' as TP_DESCRICAO"));
    size_t unions = 0;
    for (size_t p = sql.find("UNION ALL"); p != std::string::npos; p = sql.find("UNION ALL", p + 1))
        ++unions;
    // Six values need five joins.
    EXPECT_EQ(unions, 5u);
}

TEST(ConvertEnum, MenuListsAndNames) {
    EXPECT_EQ(Conv::ConvertMenuStr({}, "-", "\n"),
              "0-TODOS\n1-CREDITO\n2-DEBITO\n3-VALE\n4-CARTEIRA_DIGITAL\n5-PIX");
    // The list names values to leave out. The others keep their own ordinals, so the menu starts
    // at 1.
    EXPECT_EQ(Conv::ConvertMenuStr({TTipoCartao::TODOS, TTipoCartao::PIX}, "-", "\n"),
              "1-CREDITO\n2-DEBITO\n3-VALE\n4-CARTEIRA_DIGITAL");

    std::vector<std::string> list = {"a", "b"};
    Conv::PopulateList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "TODOS", "CREDITO", "DEBITO", "VALE",
                                              "CARTEIRA_DIGITAL", "PIX"}));

    EXPECT_EQ(Conv::StrConvert("credito"), TTipoCartao::CREDITO);
    EXPECT_EQ(Conv::StrConvert("Pix"), TTipoCartao::PIX);
    try {
        // A prefix of CREDITO is not enough: letter case is ignored, but the whole name has to
        // match.
        Conv::StrConvert("CREDIT");
        ADD_FAILURE() << "no value is named CREDIT";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "O Parâmetro \"CREDIT\" passado não \r\n corresponde a um Tipo Enumerado");
    }
    EXPECT_EQ(Conv::ConvertStr(TTipoCartao::CARTEIRA_DIGITAL), "CARTEIRA_DIGITAL");
    // PIX is 5, so 6 is the first number past the end.
    EXPECT_THROW(Conv::ConvertStr(static_cast<TTipoCartao>(6)), EConvertError);
}

} // namespace
