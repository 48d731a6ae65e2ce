#pragma once
// Message and input boxes behind an interface. In the service and DEBUG modes nobody can answer a box,
// so the headless boxes (the default) log the text and take the default answer; the configuration
// program switches to the Qt boxes (platform/qt/QtMessageBoxes.h) at start-up.
#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box with an OK button; the text is shown as given.
    virtual void Show(const std::string& title, const std::string& text, Icon icon) = 0;
    // Yes/No; yesIsDefault chooses the button that Enter presses. True when Yes was chosen.
    virtual bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) = 0;
    // An input box prefilled with value: the edited text after OK, value itself after Cancel.
    virtual std::string Input(const std::string& caption, const std::string& prompt,
                              const std::string& value) = 0;
};

// Writes each box into the log and answers with the default: OK, the default button, the prefilled value.
// The value of an input box is not logged (it may be a secret).
class HeadlessMessageBoxes : public MessageBoxes {
public:
    void Show(const std::string& title, const std::string& text, Icon icon) override;
    bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) override;
    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override;
};

// Where the headless boxes write their lines (the foundation points it at the hour log).
void SetHeadlessLog(std::function<void(const std::string&)> log);

// The process's boxes: headless until SetMessageBoxes chooses others; nullptr goes back to headless.
// Chosen once at start-up, before other threads run.
MessageBoxes& ActiveMessageBoxes();
void SetMessageBoxes(std::unique_ptr<MessageBoxes> boxes);

} // namespace ui
