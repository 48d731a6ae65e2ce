#pragma once
// What the form tests share: one QApplication for the test program and message boxes that record what
// they were asked and answer from a script.
#include "platform/format.h"
#include "platform/ui.h"

#include <QApplication>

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

} // namespace formstest
