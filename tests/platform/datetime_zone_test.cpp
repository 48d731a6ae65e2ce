// Times that come with a zone are read in the station's local time, by the offset in force at that instant.
#include "platform/datetime.h"
#include "tests/support/FusoHorario.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeZone, IsoTextsWithAZoneAreReadInLocalTime) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    struct Caso {
        const char* texto;
        const char* local; // "" when the text is refused
    };
    const Caso casos[] = {
        {"2025-06-13T07:53:30-03:00", "13/06/2025 07:53:30.000"},
        {"2025-06-13T21:10:00-03:00", "13/06/2025 21:10:00.000"}, // stays on its day
        {"2025-06-14T00:10:00Z", "13/06/2025 21:10:00.000"},
        {"2025-06-13T08:05:09.5+0200", "13/06/2025 03:05:09.500"},
        {"2025-06-13T10:00:00+02", "13/06/2025 05:00:00.000"},
        {"2025-01-01T01:00:00Z", "31/12/2024 22:00:00.000"},
        {"2018-12-01T12:00:00Z", "01/12/2018 10:00:00.000"}, // summer time was in force then
        {"2025-06-13 08:00:00-03:00", "13/06/2025 08:00:00.000"},
        {"2025-06-13T08:00:00", "13/06/2025 08:00:00.000"}, // no zone: as written
        {"2025-06-13", "13/06/2025 00:00:00.000"},
        // Before the dates' day 0, whose values run the other way within a day; local mean time then.
        {"1899-12-29T12:00:00Z", "29/12/1899 08:53:32.000"},
        {"1899-12-30T01:00:00.250Z", "29/12/1899 21:53:32.250"},
        {"1608-03-29T20:59:15Z", "29/03/1608 17:52:47.000"},
        {"2025-06-13T08:00:00-3", ""},
        {"2025-06-13T08:00:00-03:0x", ""},
        {"2025-06-13T08:00:00+25:00", ""},
        {"2025-06-13T08:00:00Zx", ""},
        {"13/06/2025 08:00", ""},
    };
    for (const Caso& c : casos) {
        TDateTime dt;
        const bool lido = TryParseIsoDateTimeToLocal(c.texto, dt);
        EXPECT_EQ(lido ? FormatDateTime("dd'/'mm'/'yyyy hh':'nn':'ss'.'zzz", dt) : "", c.local) << c.texto;
    }
}

} // namespace
