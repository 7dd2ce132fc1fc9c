#pragma once
// The window's size, place and docks, kept in the settings between runs. A
// layout saved by a version with other docks is not restored.

class QMainWindow;

namespace pw::ui {

// True when the window took its size, place and docks from the settings.
bool restoreWindowLayout(QMainWindow& window);
void saveWindowLayout(const QMainWindow& window);

}  // namespace pw::ui
