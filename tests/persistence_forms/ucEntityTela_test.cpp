/*
 * Builds small Qt forms in memory and checks how their controls fill the properties of a record.
 * Factories make one named control each; ControleDaTela finds the control of a property by that
 * name, getValueDaTela moves its value into the property, and CarregarConteudoDaTela does this for
 * the whole record in declaration order. A control kind that a property does not accept leaves it
 * alone, while unreadable dates, enumerations and read-only properties raise errors. The widgets
 * need the application object, which the suite creates before its first test.
 */
#include "persistence/forms/ucEntityTela.h"
#include "persistence/ucEntity.h"
#include "persistence/ucEntityDecl.h"
#include "platform/exceptions.h"
#include "tests/foundation_forms/FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace {

enum class TTipoTela { ttUm, ttDois };

// A record with a property of every kind; each starts away from its zero value so that "unchanged" shows.
class TRegistroTela : public TGenericEntity {
    TAVERNEL_CLASS(TRegistroTela, TGenericEntity)
    int32_t dec_cd_deposito = -1;
    int64_t dec_cd_grande = -1;
    double dec_vl_deposito = -1;
    std::string dec_ds_texto = "antes";
    // Day number plus fraction of the day: 1.5 is noon of day 1. The test of a failed load expects
    // to find this value again.
    TDateTime dec_ts_momento = TDateTime(1.5);
    TDate dec_dt_dia = TDate(2.0);
    bool dec_bl_ativo = false;
    TTipoTela dec_tp_tipo = TTipoTela::ttDois;
    TGenericEntity* dec_ob_outro = nullptr;
    // Reached through PROP_GET with no setter, which makes dec_ds_calculado the read-only property
    // of the error test.
    std::string GetCalculado() const { return "calculado"; }
};

} // namespace

// The order of this list is the order in which the screen is loaded. The partial load test depends
// on dec_ds_texto coming before dec_ts_momento.
TAVERNEL_CLASS_INFO(TRegistroTela, "ucRegistroTela") {
    return {{},
            {
                PROP(dec_cd_deposito),
                PROP(dec_cd_grande),
                PROP(dec_vl_deposito),
                PROP(dec_ds_texto),
                PROP(dec_ts_momento),
                PROP(dec_dt_dia),
                PROP(dec_bl_ativo),
                PROP(dec_tp_tipo, rtti::TypeName("TTipoTela")),
                PROP(dec_ob_outro),
                PROP_GET(dec_ds_calculado, GetCalculado),
            }};
}

namespace {

using Fabrica = std::function<QWidget*(QWidget* form)>;

// The parent owns the new widget and deletes it with the form, so callers may drop the pointer.
// The object name is what ties a control to its property.
template <class W> W* Novo(QWidget* form, const char* nome) {
    auto* w = new W(form);
    w->setObjectName(nome);
    return w;
}

// The lambda copies the pointers, not the characters, so the texts must live until the factory is
// called; string literals do.
Fabrica Edit(const char* nome, const char* texto, const char* mascara = "") {
    return [=](QWidget* f) {
        auto* e = Novo<QLineEdit>(f, nome);
        // The mask is set before the text so that the text is fitted to it. An empty mask leaves a
        // plain edit, which whole numbers accept while a masked one is ignored.
        if (*mascara) e->setInputMask(mascara);
        e->setText(QString::fromUtf8(texto));
        return e;
    };
}
Fabrica Spin(const char* nome, int valor) {
    return [=](QWidget* f) {
        auto* s = Novo<QSpinBox>(f, nome);
        // The range comes before the value because Qt clamps a value to the current range, which
        // starts as 0 to 99.
        s->setRange(-1000, 1000);
        s->setValue(valor);
        return s;
    };
}
Fabrica Moeda(const char* nome, double valor, int decimais) {
    return [=](QWidget* f) {
        auto* c = Novo<QDoubleSpinBox>(f, nome);
        c->setRange(-1e9, 1e9);
        // Decimals also come before the value, since the box rounds what it is given to the
        // decimals it has at that moment.
        c->setDecimals(decimais);
        c->setValue(valor);
        return c;
    };
}
// Options with values "5" and "9" (or none), the one at marcado checked (-1: none).
Fabrica Opcoes(const char* nome, int marcado, bool comValores) {
    return [=](QWidget* f) {
        auto* g = Novo<QGroupBox>(f, nome);
        for (int i = 0; i < 2; ++i) {
            auto* r = new QRadioButton(g);
            // The value is a dynamic property of the button. Without it the reader falls back on
            // the position, so the second button gives 1 instead of 9.
            if (comValores) r->setProperty("Value", i == 0 ? "5" : "9");
            r->setChecked(i == marcado);
        }
        return g;
    };
}
Fabrica Combo(const char* nome, int atual, bool comChaves) {
    return [=](QWidget* f) {
        auto* c = Novo<QComboBox>(f, nome);
        // An invalid QVariant means that the item has no key, and the text property then takes the
        // caption, as with "Primeiro".
        c->addItem("Primeiro", comChaves ? QVariant("K1") : QVariant());
        c->addItem("Segundo", comChaves ? QVariant("K2") : QVariant());
        // Set after the items are added, because Qt selects the first item by itself when it
        // enters an empty box; -1 then clears that selection.
        c->setCurrentIndex(atual);
        return c;
    };
}
Fabrica Data(const char* nome, QDateTime valor, bool soData) {
    // The return type is written out because the two branches return different pointer types,
    // which a lambda cannot deduce as one.
    return [=](QWidget* f) -> QWidget* {
        if (soData) {
            auto* d = Novo<QDateEdit>(f, nome);
            d->setDate(valor.date());
            return d;
        }
        auto* d = Novo<QDateTimeEdit>(f, nome);
        d->setDateTime(valor);
        return d;
    };
}
Fabrica Marca(const char* nome) {
    return [=](QWidget* f) {
        auto* c = Novo<QCheckBox>(f, nome);
        // Checked on purpose: the Boolean property starts false, so a value taken from the box
        // would show.
        c->setChecked(true);
        return c;
    };
}

struct TelaTeste : ::testing::Test {
    static void SetUpTestSuite() { formstest::GarantirAplicacao(); }
    // The cases read "1,5" and "14/12/2026 15:30:45", so the separators must not depend on what an
    // earlier test left behind.
    void SetUp() override { ResetFormatSettings(); }

    static const rtti::TRttiProperty& Prop(const char* nome) {
        // The result is dereferenced at once, so the name has to be one declared in the class
        // information above.
        return *TRegistroTela::ClassInfo().FindProperty(nome);
    }
};

TEST_F(TelaTeste, EachPropertyKindTakesTheValueOfTheControlsItAccepts) {
    const QDateTime momento(QDate(2026, 12, 14), QTime(15, 30, 45));
    const Variant instante(EncodeDateTime(2026, 12, 14, 15, 30, 45));
    // An empty Variant marks the cases in which the control is ignored; the loop then compares
    // with the value read beforehand.
    const Variant intacto; // the property keeps its value
    // Currency halves go to the even neighbour in whole numbers: 12.5 gives 12 and 13.5 gives 14.
    // Text that is no number gives 0, and so does a radio group with nothing checked, which is
    // different from leaving the property at -1.
    struct Case {
        const char* nome;
        const char* propriedade;
        Fabrica controle;
        Variant esperado;
    } cases[] = {
        {"whole number, plain edit", "dec_cd_deposito", Edit("edt_DEC_CD_DEPOSITO", "42"), 42},
        {"whole number, plain edit abc", "dec_cd_deposito", Edit("edt_DEC_CD_DEPOSITO", "abc"), 0},
        {"whole number, masked edit", "dec_cd_deposito", Edit("edt_DEC_CD_DEPOSITO", "12", "99"), intacto},
        {"whole number, spin", "dec_cd_deposito", Spin("cmp_dec_cd_deposito", 7), 7},
        {"whole number, currency 12.5", "dec_cd_deposito", Moeda("edt_dec_cd_deposito", 12.5, 2), 12},
        {"whole number, currency 13.5", "dec_cd_deposito", Moeda("edt_dec_cd_deposito", 13.5, 2), 14},
        {"whole number, radio values", "dec_cd_deposito", Opcoes("edt_dec_cd_deposito", 1, true), 9},
        {"whole number, radio positions", "dec_cd_deposito", Opcoes("edt_dec_cd_deposito", 1, false), 1},
        {"whole number, radio none", "dec_cd_deposito", Opcoes("edt_dec_cd_deposito", -1, true), 0},
        {"whole number, check box", "dec_cd_deposito", Marca("edt_dec_cd_deposito"), intacto},
        {"large number, plain edit", "dec_cd_grande", Edit("edt_dec_cd_grande", "9000000000"),
         static_cast<long long>(9000000000LL)},
        {"text, plain edit", "dec_ds_texto", Edit("edt_dec_ds_texto", "ação"), "ação"},
        {"text, masked edit", "dec_ds_texto", Edit("edt_dec_ds_texto", "12-34", "99-99"), "12-34"},
        {"text, lookup with key", "dec_ds_texto", Combo("edt_dec_ds_texto", 1, true), "K2"},
        {"text, lookup without key", "dec_ds_texto", Combo("edt_dec_ds_texto", 0, false), "Primeiro"},
        {"text, lookup with no selection", "dec_ds_texto", Combo("edt_dec_ds_texto", -1, true), ""},
        // The spin box holds its value at the decimals it shows: 12.5 would already be 13 in it.
        {"text, currency without decimals", "dec_ds_texto", Moeda("edt_dec_ds_texto", 12, 0), "12"},
        {"text, currency with decimals", "dec_ds_texto", Moeda("edt_dec_ds_texto", 12.5, 2), intacto},
        {"text, spin", "dec_ds_texto", Spin("edt_dec_ds_texto", 3), intacto},
        {"floating, currency", "dec_vl_deposito", Moeda("edt_dec_vl_deposito", 12.34, 2), 12.34},
        {"floating, plain edit", "dec_vl_deposito", Edit("edt_dec_vl_deposito", "1,5"), 1.5},
        {"floating, plain edit abc", "dec_vl_deposito", Edit("edt_dec_vl_deposito", "abc"), 0.0},
        {"floating, spin", "dec_vl_deposito", Spin("edt_dec_vl_deposito", 3), intacto},
        {"date-time, date editor", "dec_ts_momento", Data("edt_dec_ts_momento", momento, false), instante},
        {"date, date editor", "dec_dt_dia", Data("edt_dec_dt_dia", momento, true),
         Variant(EncodeDate(2026, 12, 14))},
        {"date-time, plain edit", "dec_ts_momento", Edit("edt_dec_ts_momento", "14/12/2026 15:30:45"),
         instante},
        {"date-time, spin", "dec_ts_momento", Spin("edt_dec_ts_momento", 3), intacto},
        {"Boolean, check box", "dec_bl_ativo", Marca("edt_dec_bl_ativo"), intacto},
        {"Boolean, plain edit", "dec_bl_ativo", Edit("edt_dec_bl_ativo", "True"), intacto},
        {"object reference", "dec_ob_outro", Edit("edt_dec_ob_outro", "x"), intacto},
    };
    for (const auto& c : cases) {
        TRegistroTela r;
        // Read before the call, because each property kind starts from a different value and the
        // ignored cases need it.
        const Variant antes = Prop(c.propriedade).GetValue(r);
        // A new form for each case keeps the control of one case from being found by the next.
        QWidget form;
        c.controle(&form);
        getValueDaTela(r, Prop(c.propriedade), &form);
        Variant depois = Prop(c.propriedade).GetValue(r);
        // An empty expectation means unchanged. Dates are compared as date values, and everything
        // else as Variants.
        if (c.esperado.IsEmpty())
            EXPECT_EQ(depois, antes) << c.nome;
        else if (c.esperado.Type() == TVarType::DateTime)
            EXPECT_EQ(depois.AsDateTime(), c.esperado.AsDateTime()) << c.nome;
        else
            EXPECT_EQ(depois, c.esperado) << c.nome;
    }
}

TEST_F(TelaTeste, ErrorsOfTheScreenReachTheCaller) {
    // An empty mensagem accepts whatever text the error carries, so the case demands just that an
    // error comes.
    struct Case {
        const char* nome;
        const char* propriedade;
        Fabrica controle;
        std::string mensagem;
    } cases[] = {
        {"date that does not read", "dec_ts_momento", Edit("edt_dec_ts_momento", "abc"), ""},
        {"enumeration", "dec_tp_tipo", Marca("edt_dec_tp_tipo"), "Tipo não suportado"},
        {"read-only property", "dec_ds_calculado", Edit("edt_dec_ds_calculado", "x"), ""},
    };
    for (const auto& c : cases) {
        TRegistroTela r;
        QWidget form;
        c.controle(&form);
        try {
            getValueDaTela(r, Prop(c.propriedade), &form);
            // Reached only when the call returned normally. It records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.nome << ": no error";
        } catch (const Exception& e) {
            if (!c.mensagem.empty()) {
                EXPECT_EQ(e.Message(), c.mensagem) << c.nome;
            }
            // This case has a second demand: the error must be a conversion error, not merely some
            // Exception.
            if (std::string(c.nome) == "date that does not read") {
                EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr) << c.nome;
            }
        }
    }
    TRegistroTela r;
    QWidget vazio;
    // The kind of the property is refused only once a control is found for it. This lets a record
    // with an enumeration be loaded from a form that does not show it.
    EXPECT_NO_THROW(getValueDaTela(r, Prop("dec_tp_tipo"), &vazio)) << "no control, nothing to refuse";
}

TEST_F(TelaTeste, TheControlIsFoundByItsPrefixInOrderWhateverItsCaseAndDepth) {
    // The cases fix the order: cmp_ wins over an edt_ created earlier, and fra_ wins over edt
    // without the underscore. The rest of the name must match whole, so a bare name, the prefix
    // lbl_ and the ending _x find nothing.
    struct Case {
        std::vector<const char*> nomes; // each an edit whose text is its own name
        const char* escolhido;          // "" when none belongs to the property
    } cases[] = {
        {{"edt_DEC_VL_DEPOSITO"}, "edt_DEC_VL_DEPOSITO"},
        {{"edt_DEC_VL_DEPOSITO", "cmp_dec_vl_deposito"}, "cmp_dec_vl_deposito"},
        {{"edtDEC_VL_DEPOSITO", "fra_Dec_Vl_Deposito"}, "fra_Dec_Vl_Deposito"},
        {{"edtdec_vl_deposito"}, "edtdec_vl_deposito"},
        {{"dec_vl_deposito", "lbl_dec_vl_deposito", "edt_dec_vl_deposito_x"}, ""},
    };
    for (const auto& c : cases) {
        QWidget form;
        auto* painel = new QWidget(&form); // controls inside panels belong to the form too
        // The edits go into the panel, not the form, so a search among direct children alone would
        // miss them.
        for (const char* n : c.nomes)
            Edit(n, n)(painel);
        QWidget* achado = ControleDaTela(Prop("dec_vl_deposito"), &form);
        // A null result counts as the empty name, which is what the last case expects.
        EXPECT_EQ(achado ? achado->objectName().toStdString() : "", c.escolhido) << c.nomes[0];
    }
}

TEST_F(TelaTeste, LoadingTheScreenFillsEveryPropertyInOrderAndStopsAtTheFirstError) {
    QWidget form;
    Edit("edt_dec_cd_deposito", "10")(&form);
    // Uses another prefix than its neighbours, so one load has to find controls of both forms.
    Moeda("cmp_dec_vl_deposito", 99.5, 2)(&form);
    Edit("edt_dec_ds_texto", "novo")(&form);
    Marca("edt_dec_bl_ativo")(&form);

    TRegistroTela r;
    CarregarConteudoDaTela(r, &form);
    EXPECT_EQ(r.dec_cd_deposito, 10);
    // No control on the form belongs to this property, so it keeps its starting value.
    EXPECT_EQ(r.dec_cd_grande, -1);
    EXPECT_EQ(r.dec_vl_deposito, 99.5);
    EXPECT_EQ(r.dec_ds_texto, "novo");
    // The form has a checked box for this property, yet it stays false: Boolean properties take
    // nothing from the screen, and no error is raised.
    EXPECT_FALSE(r.dec_bl_ativo);

    // Added to the same form, so the good controls are still there and only the date can stop the
    // load.
    Edit("edt_dec_ts_momento", "nao e data")(&form);
    TRegistroTela parcial;
    // There is no rollback: 10, 99.5 and "novo" are already in the record when the date fails, so
    // a caller that catches the error holds a half-filled record.
    EXPECT_THROW(CarregarConteudoDaTela(parcial, &form), EConvertError);
    EXPECT_EQ(parcial.dec_ds_texto, "novo") << "properties before the failing one are filled";
    EXPECT_EQ(parcial.dec_ts_momento, TDateTime(1.5));

    TRegistroTela semTela;
    // A null form is accepted and changes nothing.
    CarregarConteudoDaTela(semTela, nullptr);
    EXPECT_EQ(semTela.dec_ds_texto, "antes");
}

} // namespace
