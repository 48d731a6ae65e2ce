#pragma once
// Qt Widgets message and input boxes, modal and above every other window (the configuration program's).
// Needs a QApplication.
#include "platform/ui.h"

#include <memory>

namespace ui {
std::unique_ptr<MessageBoxes> MakeQtMessageBoxes();
// The busy cursor as the application's override cursor (SetBusyCursor).
void InstallQtBusyCursor();
} // namespace ui
