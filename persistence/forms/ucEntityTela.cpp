/*
 * Fills an entity's properties from the widgets of a form. For each property, ControleDaTela finds
 * the widget by name, ValorDoControle converts its content according to the property's type, and
 * getValueDaTela assigns the result. An empty Variant between the last two steps means that the
 * widget does not suit the property, which then keeps its value. The form is only read.
 */
#include "persistence/forms/ucEntityTela.h"

#include "persistence/ucEntity.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <optional>

namespace {

// Halves to the even neighbour, whatever the rounding mode in force.
int64_t ArredondarPar(double valor) {
    // Rounding down first keeps the remainder between 0 and 1 for negative values too: 2.5 gives
    // 2, 3.5 gives 4, and -2.5 has floor -3, which is odd, and so gives -2.
    double inteiro = std::floor(valor);
    double resto = valor - inteiro;
    if (resto > 0.5 || (resto == 0.5 && std::fmod(inteiro, 2.0) != 0.0)) inteiro += 1.0;
    return static_cast<int64_t>(inteiro);
}

QLineEdit* EditSimples(QWidget* c) {
    auto* e = qobject_cast<QLineEdit*>(c);
    // Edits with an input mask are refused, so dates and numbers are not read from them; text
    // properties bypass this helper and accept both.
    return e && e->inputMask().isEmpty() ? e : nullptr;
}

QGroupBox* GrupoDeOpcoes(QWidget* c) {
    auto* g = qobject_cast<QGroupBox*>(c);
    // A group box counts only when radio buttons are its direct children; buttons nested deeper
    // are not seen here or in ValorDoGrupo.
    return g && !g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).isEmpty() ? g : nullptr;
}

// The editing value of a radio group as text; nullopt when no button is checked.
std::optional<std::string> ValorDoGrupo(QGroupBox* g) {
    const auto botoes = g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < botoes.size(); ++i) {
        if (!botoes[i]->isChecked()) continue;
        QVariant v = botoes[i]->property("Value");
        // With the second button checked and no "Value" set, the result is "1", as positions start
        // at 0.
        return v.isValid() ? v.toString().toStdString() : std::to_string(i);
    }
    return std::nullopt;
}

// The editing value of a lookup combo as text; nullopt when it has no current item.
std::optional<std::string> ValorDoCombo(QComboBox* c) {
    if (c->currentIndex() < 0) return std::nullopt;
    QVariant v = c->currentData();
    return (v.isValid() && !v.isNull() ? v.toString() : c->currentText()).toStdString();
}

TDateTime DataDoEditor(const QDateTimeEdit* e) {
    const QDateTime dt = e->dateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// The value of the control for the property, or an empty Variant when the property stays as it is.
Variant ValorDoControle(const rtti::TRttiProperty& prop, QWidget* controle) {
    const std::string& tipo = prop.TypeName();
    if (tipo == "TDateTime" || tipo == "TDate" || tipo == "TTime") {
        if (auto* d = qobject_cast<QDateTimeEdit*>(controle)) return Variant(DataDoEditor(d));
        if (auto* e = EditSimples(controle)) return Variant(StrToDateTime(e->text().toStdString()));
        return {};
    }
    // Has to come before the switch, whose default throws for kinds it does not list.
    if (tipo == "Boolean") return {};

    switch (prop.Kind()) {
    case rtti::TTypeKind::tkInteger:
    case rtti::TTypeKind::tkInt64: {
        const bool grande = prop.Kind() == rtti::TTypeKind::tkInt64;
        auto inteiro = [&](int64_t v) {
            return grande ? Variant(static_cast<long long>(v)) : Variant(static_cast<int>(v));
        };
        // Text that is not a number gives 0, which is then assigned. A radio group with nothing
        // checked arrives here as "" and so also sets the property to 0.
        auto deTexto = [&](const std::string& s) {
            return grande ? Variant(static_cast<long long>(StrToInt64Def(s, 0))) : Variant(StrToIntDef(s, 0));
        };
        if (auto* c = qobject_cast<QDoubleSpinBox*>(controle)) return inteiro(ArredondarPar(c->value()));
        if (auto* s = qobject_cast<QSpinBox*>(controle)) return inteiro(s->value());
        if (auto* g = GrupoDeOpcoes(controle)) return deTexto(ValorDoGrupo(g).value_or(""));
        if (auto* e = EditSimples(controle)) return deTexto(e->text().toStdString());
        return {};
    }
    case rtti::TTypeKind::tkUString:
        if (auto* e = qobject_cast<QLineEdit*>(controle)) return Variant(e->text().toStdString());
        if (auto* c = qobject_cast<QComboBox*>(controle)) return Variant(ValorDoCombo(c).value_or(""));
        if (auto* c = qobject_cast<QDoubleSpinBox*>(controle)) {
            // A box showing decimals is not read into a text property, which stays unchanged.
            if (c->decimals() != 0) return {};
            return Variant(IntToStr(ArredondarPar(c->value())));
        }
        return {};
    case rtti::TTypeKind::tkFloat:
        if (auto* c = qobject_cast<QDoubleSpinBox*>(controle)) return Variant(c->value());
        if (auto* e = EditSimples(controle)) return Variant(StrToFloatDef(e->text().toStdString(), 0));
        return {};
    case rtti::TTypeKind::tkClass: return {};
    // Reached only for a property that has a control on the form, since getValueDaTela returns
    // earlier when none is found.
    default: throw Exception("Tipo não suportado");
    }
}

} // namespace

QWidget* ControleDaTela(const rtti::TRttiProperty& pProp, QWidget* pForm) {
    if (!pForm) return nullptr;
    const std::string nome = text::UpperCase(pProp.Name());
    const auto filhos = pForm->findChildren<QWidget*>();
    // The prefix is the outer loop, so cmp_NOME wins over edt_NOME wherever the two sit in the
    // form. Child order decides only between widgets with the same name.
    for (const char* prefixo : {"cmp_", "edt_", "fra_", "edt"}) {
        const std::string procurado = prefixo + nome;
        for (QWidget* w : filhos)
            if (text::SameText(w->objectName().toStdString(), procurado)) return w;
    }
    return nullptr;
}

void getValueDaTela(TGenericEntity& pEntidade, const rtti::TRttiProperty& pProp, QWidget* pForm) {
    QWidget* controle = ControleDaTela(pProp, pForm);
    if (!controle) return;
    Variant valor = ValorDoControle(pProp, controle);
    // An empty text is not an empty Variant: clearing an edit box clears the property.
    if (!valor.IsEmpty()) pProp.SetValue(pEntidade, valor);
}

void CarregarConteudoDaTela(TGenericEntity& pEntidade, QWidget* pForm) {
    // Properties handled before an error keep their new values, so the record may be left partly
    // filled.
    for (const rtti::TRttiProperty* prop : pEntidade.ClassType().Properties())
        getValueDaTela(pEntidade, *prop, pForm);
}
