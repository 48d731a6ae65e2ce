#include "platform/ui.h"

namespace ui {

namespace {
std::function<void(const std::string&)> g_log;
std::unique_ptr<MessageBoxes> g_boxes;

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

void SetHeadlessLog(std::function<void(const std::string&)> log) {
    g_log = std::move(log);
}

MessageBoxes& ActiveMessageBoxes() {
    if (!g_boxes) g_boxes = std::make_unique<HeadlessMessageBoxes>();
    return *g_boxes;
}

void SetMessageBoxes(std::unique_ptr<MessageBoxes> boxes) {
    g_boxes = std::move(boxes);
}

} // namespace ui
