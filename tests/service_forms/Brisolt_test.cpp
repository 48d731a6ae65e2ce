/*
 * Checks that two named skins enter the shared painter manager only under a windowed application,
 * and leave it on removal. The manager outlives each test, so leftover names would break the other
 * test's exact expectations.
 */
#include "service/forms/Brisolt.h"
#include "tests/foundation_forms/FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(Brisolt, BothSkinsAreOfferedByNameWhileTheWindowedProgramRuns) {
    formstest::GarantirAplicacao();
    RegistrarSkinsBrisolt();
    TcxLookAndFeelPaintersManager& m = cxLookAndFeelPaintersManager();
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"Brisolt", "BrisoltWxi"}));
    for (const char* nome : {"Brisolt", "BrisoltWxi"}) {
        const TdxAdvancedSkinLookAndFeelPainter* p = m.GetPainter(nome);
        ASSERT_TRUE(p) << nome;
        EXPECT_EQ(p->LookAndFeelName(), nome);
        // Searching backwards from position 0 can match only at the start, so 0 means the sheet
        // opens with this skin's own header.
        EXPECT_EQ(p->StyleSheet().rfind(std::string("/* dxSkin ") + nome + " */", 0), 0u)
            << "its own skin data";
    }
    EXPECT_TRUE(m.GetPainter("brisoltwxi")) << "names without case";

    RegistrarSkinsBrisolt(); // a second registration replaces, never doubles
    EXPECT_EQ(m.Names().size(), 2u);

    RemoverSkinsBrisolt();
    EXPECT_TRUE(m.Names().empty());
    EXPECT_FALSE(m.GetPainter("Brisolt"));
}

TEST(Brisolt, WithoutAWindowedApplicationNothingIsRegistered) {
    // Qt allows one application object per process at a time, and this test builds its own.
    if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process without an application yet";
    // QCoreApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char nome[] = "test_service_forms";
    static char* argv[] = {nome, nullptr};
    {
        QCoreApplication servico(argc, argv);
        UseCNumericLocale();
        RegistrarSkinsBrisolt();
        EXPECT_TRUE(cxLookAndFeelPaintersManager().Names().empty());
    }
    // The block has destroyed the application, so this call covers having none at all.
    RegistrarSkinsBrisolt();
    EXPECT_TRUE(cxLookAndFeelPaintersManager().Names().empty());
}

} // namespace
