#pragma once
// What the form tests share: one QApplication for the test program and message boxes that record what
// they were asked and answer from a script.
#include "platform/format.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace formstest {

inline void GarantirAplicacao() {
    static int argc = 1;
    static char nome[] = "test_foundation_forms";
    static char* argv[] = {nome, nullptr};
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        UseCNumericLocale();
    }
}

struct Caixa {
    std::string titulo, texto;
    ui::Icon icone;
    bool operator==(const Caixa&) const = default;
};

class CaixasGravadas : public ui::MessageBoxes {
public:
    std::vector<Caixa> mostradas;
    std::vector<std::string> perguntas; // "caption|prompt|value" of each input box
    std::deque<std::string> respostas;  // answers of the input boxes, in order (the value when none is left)

    void Show(const std::string& title, const std::string& text, ui::Icon icon) override {
        mostradas.push_back({title, text, icon});
    }
    bool Confirm(const std::string&, const std::string&, bool yesIsDefault) override { return yesIsDefault; }
    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override {
        perguntas.push_back(caption + "|" + prompt + "|" + value);
        if (respostas.empty()) return value;
        std::string r = respostas.front();
        respostas.pop_front();
        return r;
    }
};

// Recorded boxes for the life of the object.
class CaixasDoTeste {
public:
    CaixasDoTeste() {
        auto c = std::make_unique<CaixasGravadas>();
        caixas = c.get();
        ui::SetMessageBoxes(std::move(c));
    }
    ~CaixasDoTeste() { ui::SetMessageBoxes(nullptr); }
    CaixasGravadas* operator->() { return caixas; }
    CaixasGravadas* caixas;
};

// Every label, button and check box below raiz whose text is clipped (its geometry is smaller than its
// size hint), that reaches outside its parent, or that overlaps another widget of its parent (hidden ones
// included: they show later in the same place). Empty: every text shows whole.
inline std::vector<std::string> TextosEncobertos(QWidget* raiz) {
    std::vector<std::string> problemas;
    auto nome = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                          : w->objectName().toStdString());
    };
    auto texto = [](const QWidget* w) {
        if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
        return QString();
    };
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        if (texto(w).isEmpty()) continue;
        const QRect g = w->geometry();
        const QSize dica = w->sizeHint();
        if (g.width() < dica.width() || g.height() < dica.height())
            problemas.push_back(nome(w) + " is " + std::to_string(g.width()) + "x" +
                                std::to_string(g.height()) + ", its text needs " +
                                std::to_string(dica.width()) + "x" + std::to_string(dica.height()));
        QWidget* pai = w->parentWidget();
        if (!pai) continue;
        if (!pai->rect().contains(g)) problemas.push_back(nome(w) + " reaches outside " + nome(pai));
        for (QObject* o : pai->children()) {
            auto* irmao = qobject_cast<QWidget*>(o);
            if (!irmao || irmao == w || irmao->isWindow()) continue;
            if (irmao->geometry().intersects(g)) problemas.push_back(nome(w) + " overlaps " + nome(irmao));
        }
    }
    return problemas;
}

} // namespace formstest
