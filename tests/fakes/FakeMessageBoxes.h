/*
 * Stands in for the real message boxes, so code that asks the user runs without one. The answer
 * fixed at construction, or set later through the public field, serves the questions, and asked
 * keeps the boxes in order.
 */
#pragma once
// Message boxes for tests: every box is recorded and answered with the answer the test chose.
#include "platform/ui.h"

#include <string>
#include <vector>

namespace fakes {

class AnsweringBoxes : public ui::MessageBoxes {
public:
    struct Box {
        std::string title, text;
        ui::Buttons buttons;
        ui::Icon icon;
    };
    explicit AnsweringBoxes(ui::Answer a) : answer(a) {}
    ui::Answer answer;
    std::vector<Box> asked;

    void Show(const std::string& title, const std::string& text, ui::Icon icon) override {
        asked.push_back({title, text, ui::Buttons::Ok, icon});
    }
    // Any answer other than Yes counts as a refusal; the default button is ignored.
    bool Confirm(const std::string& title, const std::string& text, bool) override {
        asked.push_back({title, text, ui::Buttons::YesNo, ui::Icon::Question});
        return answer == ui::Answer::Yes;
    }
    // Hands back the proposed value and adds nothing to asked.
    std::string Input(const std::string&, const std::string&, const std::string& value) override {
        return value;
    }
    ui::Answer Ask(const std::string& title, const std::string& text, ui::Buttons buttons, ui::Icon icon,
                   int) override {
        asked.push_back({title, text, buttons, icon});
        return answer;
    }
};

} // namespace fakes
