/*
 * Registers the two skins of the table below with the painters manager and removes them again by
 * name.
 */
#include "service/forms/Brisolt.h"

#include <QApplication>

#include <functional>
#include <memory>

// The skin resources live in this static library: they must be registered before the first look-up.
static void CarregarRecursosBrisolt() {
    // Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function,
    // which would not link from inside one.
    Q_INIT_RESOURCE(brisolt);
}

namespace {

struct TParSkin {
    // Must equal the painter's LookAndFeelName, since removal goes by this text.
    const char* nome;
    std::function<std::unique_ptr<TdxAdvancedSkinLookAndFeelPainter>()> criar;
};

const TParSkin kSkins[] = {
    {"Brisolt", [] { return std::make_unique<TdxSkinBrisoltPainter>(); }},
    {"BrisoltWxi", [] { return std::make_unique<TdxSkinBrisoltWxiPainter>(); }},
};

} // namespace

void RegistrarSkinsBrisolt() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    CarregarRecursosBrisolt();
    for (const TParSkin& s : kSkins)
        cxLookAndFeelPaintersManager().Register(s.criar());
}

void RemoverSkinsBrisolt() {
    for (const TParSkin& s : kSkins)
        cxLookAndFeelPaintersManager().Unregister(s.nome);
}
