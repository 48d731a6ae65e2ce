/*
 * Routes message, question and input boxes to one process-wide object, and busy-cursor changes to
 * an optional handler. The headless boxes turn each call into a log line and return the default
 * answer at once, so a caller never blocks on them. Three unlocked globals hold the log sink, the
 * boxes and the cursor handler; log lines are dropped until a sink is set.
 */
#include "platform/ui.h"

#include <vector>

namespace ui {

namespace {
std::function<void(const std::string&)> g_log;
std::unique_ptr<MessageBoxes> g_boxes;
std::function<void(bool)> g_busyCursor;

void Log(const std::string& line) {
    if (g_log) g_log(line);
}
} // namespace

void HeadlessMessageBoxes::Show(const std::string& title, const std::string& text, Icon) {
    Log("MENSAGEM (" + title + "): " + text);
}

bool HeadlessMessageBoxes::Confirm(const std::string& title, const std::string& text, bool yesIsDefault) {
    Log("CONFIRMACAO (" + title + "): " + text + " -> " + (yesIsDefault ? "Sim" : "Nao"));
    return yesIsDefault;
}

std::string HeadlessMessageBoxes::Input(const std::string& caption, const std::string& prompt,
                                        const std::string& value) {
    Log("DIGITAR (" + caption + "): " + prompt);
    return value;
}

Answer ButtonAt(Buttons buttons, int position) {
    // Rows follow the order of Buttons, whose value is the index: YesNo is 4, so position 1 gives
    // No.
    static const std::vector<std::vector<Answer>> sets = {
        {Answer::Ok},
        {Answer::Ok, Answer::Cancel},
        {Answer::Abort, Answer::Retry, Answer::Ignore},
        {Answer::Yes, Answer::No, Answer::Cancel},
        {Answer::Yes, Answer::No},
        {Answer::Retry, Answer::Cancel},
    };
    const auto& set = sets.at(static_cast<size_t>(buttons));
    // A negative position also gives the first button.
    return position >= 0 && static_cast<size_t>(position) < set.size() ? set[static_cast<size_t>(position)]
                                                                       : set[0];
}

Answer MessageBoxes::Ask(const std::string&, const std::string&, Buttons buttons, Icon, int defaultButton) {
    return ButtonAt(buttons, defaultButton);
}

Answer HeadlessMessageBoxes::Ask(const std::string& title, const std::string& text, Buttons buttons, Icon,
                                 int defaultButton) {
    // Indexed by the value of Answer, so the empty entry for None keeps Retry (4) on "Repetir".
    static const char* names[] = {"", "OK", "Cancelar", "Anular", "Repetir", "Ignorar", "Sim", "Nao"};
    Answer a = ButtonAt(buttons, defaultButton);
    Log("PERGUNTA (" + title + "): " + text + " -> " + names[static_cast<int>(a)]);
    return a;
}

void SetHeadlessLog(std::function<void(const std::string&)> log) {
    g_log = std::move(log);
}

// The reference lasts only until SetMessageBoxes replaces the object, which destroys it; fetch it
// anew instead of keeping it.
MessageBoxes& ActiveMessageBoxes() {
    if (!g_boxes) g_boxes = std::make_unique<HeadlessMessageBoxes>();
    return *g_boxes;
}

void SetMessageBoxes(std::unique_ptr<MessageBoxes> boxes) {
    g_boxes = std::move(boxes);
}

void SetBusyCursor(bool busy) {
    if (g_busyCursor) g_busyCursor(busy);
}

void SetBusyCursorHandler(std::function<void(bool busy)> handler) {
    g_busyCursor = std::move(handler);
}

} // namespace ui
