#pragma once
// Message and input boxes behind an interface. In the service and DEBUG modes nobody can answer a box,
// so the headless boxes (the default) log the text and take the default answer; the configuration
// program switches to the Qt boxes (platform/qt/QtMessageBoxes.h) at start-up.
#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
// Button sets of a question box, and the button pressed (numbered as the old platform's answers).
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// The answer of the button at a position (from 0) of a set; a position past the end gives the first.
Answer ButtonAt(Buttons buttons, int position);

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
    // A box with a set of buttons; defaultButton is the position (from 0) of the one that Enter presses.
    // Unless a kind of box shows it, nothing is shown and the default button is the answer.
    virtual Answer Ask(const std::string& title, const std::string& text, Buttons buttons, Icon icon,
                       int defaultButton);
};

// Writes each box into the log and answers with the default: OK, the default button, the prefilled value.
// The value of an input box is not logged (it may be a secret).
class HeadlessMessageBoxes : public MessageBoxes {
public:
    void Show(const std::string& title, const std::string& text, Icon icon) override;
    bool Confirm(const std::string& title, const std::string& text, bool yesIsDefault) override;
    std::string Input(const std::string& caption, const std::string& prompt,
                      const std::string& value) override;
    Answer Ask(const std::string& title, const std::string& text, Buttons buttons, Icon icon,
               int defaultButton) override;
};

// Where the headless boxes write their lines (the foundation points it at the hour log).
void SetHeadlessLog(std::function<void(const std::string&)> log);

// The process's boxes: headless until SetMessageBoxes chooses others; nullptr goes back to headless.
// Chosen once at start-up, before other threads run.
MessageBoxes& ActiveMessageBoxes();
void SetMessageBoxes(std::unique_ptr<MessageBoxes> boxes);

// The busy (hourglass) cursor of the program's windows, on and off; nothing happens until a windowed mode
// installs its handler.
void SetBusyCursor(bool busy);
void SetBusyCursorHandler(std::function<void(bool busy)> handler);

} // namespace ui
