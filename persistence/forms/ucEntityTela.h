#pragma once
// Filling a record from the controls of an edit form: each property takes the value of the control named
// after it. The direction is always from the screen into the record.
//
// A control is a child widget of the form (at any depth) whose object name is, compared without regard to
// case, "cmp_", "edt_", "fra_" or "edt" followed by the property's name in capitals, tried in that order.
// The editors: QLineEdit is the plain edit box, or the masked edit when it has an input mask; QDateEdit and
// QDateTimeEdit the date editor; QSpinBox the spin editor; QDoubleSpinBox the currency editor (its decimals
// are the decimal places it shows); QComboBox the lookup combo (its editing value is the current item's data,
// else its text; null without a current item); a QGroupBox holding QRadioButtons the radio group (its
// editing value is the checked button's "Value" property, else the button's position; null when none is
// checked). Subclasses count as their kind.
class QWidget;
class TGenericEntity;
namespace rtti {
class TRttiProperty;
}

// getValueDaTela for every property of the record, in property order; stops at the first error.
void CarregarConteudoDaTela(TGenericEntity& pEntidade, QWidget* pForm);
// Copies the value of the property's control, when the form has one, into the property:
// - dates and times ("TDateTime", "TDate", "TTime"): a date editor's date and time; a plain edit's text read
//   under the process's date settings (EConvertError when it does not read); other controls nothing;
// - "Boolean": never read from the screen;
// - whole numbers: currency editor (its value rounded, halves to the even neighbour), spin editor, radio
//   group (its editing value read as a number, 0 when it is none), plain edit (0 when not a number);
// - texts: plain or masked edit, its text; lookup combo, "" when null else its editing value's text;
//   currency editor showing no decimals, its value rounded (halves to even) as digits, else nothing;
// - floating values: currency editor, its value; plain edit, its text with the process's decimal
//   separator (0 when not a number);
// - object references: nothing; any other kind with a control: Exception "Tipo não suportado".
void getValueDaTela(TGenericEntity& pEntidade, const rtti::TRttiProperty& pProp, QWidget* pForm);
// The property's control on the form; nullptr when it has none.
QWidget* ControleDaTela(const rtti::TRttiProperty& pProp, QWidget* pForm);
