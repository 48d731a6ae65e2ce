#pragma once
// Qt Widgets message and input boxes, modal and above every other window (the configuration program's).
// Needs a QApplication.
// Tests: tests/platform/ui_test.cpp.
#include "platform/ui.h"

#include <memory>

namespace ui {
std::unique_ptr<MessageBoxes> MakeQtMessageBoxes();
// The busy cursor as the application's override cursor (SetBusyCursor).
void InstallQtBusyCursor();
} // namespace ui
