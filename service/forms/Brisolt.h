#pragma once
// The product family's own look for the forms, in two variants, "Brisolt" and "BrisoltWxi": registered
// with the painters manager when the configuration program starts and removed before it ends. No form
// selects them; they are there for any form that asks for them by name.
#include "service/forms/cxLookAndFeelPainters.h"

class TdxSkinBrisoltPainter : public TdxAdvancedSkinLookAndFeelPainter {
public:
    TdxSkinBrisoltPainter() : TdxAdvancedSkinLookAndFeelPainter("BRISOLT") {}
    std::string LookAndFeelName() const override { return "Brisolt"; }
};

class TdxSkinBrisoltWxiPainter : public TdxAdvancedSkinLookAndFeelPainter {
public:
    TdxSkinBrisoltWxiPainter() : TdxAdvancedSkinLookAndFeelPainter("BRISOLTWXI") {}
    std::string LookAndFeelName() const override { return "BrisoltWxi"; }
};

// Registers both skins, in this order, when a widgets application runs (the skins paint widgets);
// otherwise nothing is registered and nothing is said.
void RegistrarSkinsBrisolt();
// Takes both names out of the manager again.
void RemoverSkinsBrisolt();
