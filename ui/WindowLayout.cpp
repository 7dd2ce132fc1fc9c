#include "ui/WindowLayout.h"

#include <QMainWindow>
#include <QSettings>

namespace pw::ui {
namespace {

const char* const kLayoutKey = "window/layout";
const char* const kGeometryKey = "window/geometry";
const char* const kVersionKey = "window/layoutVersion";
// Bumped when the docks change, so that an older saved layout is not restored.
constexpr int kLayoutVersion = 3;

}  // namespace

bool restoreWindowLayout(QMainWindow& window) {
    QSettings settings;
    if (settings.value(QString::fromLatin1(kVersionKey)).toInt() != kLayoutVersion) return false;
    return window.restoreGeometry(settings.value(QString::fromLatin1(kGeometryKey)).toByteArray()) &&
           window.restoreState(settings.value(QString::fromLatin1(kLayoutKey)).toByteArray(), kLayoutVersion);
}

void saveWindowLayout(const QMainWindow& window) {
    QSettings settings;
    settings.setValue(QString::fromLatin1(kVersionKey), kLayoutVersion);
    settings.setValue(QString::fromLatin1(kGeometryKey), window.saveGeometry());
    settings.setValue(QString::fromLatin1(kLayoutKey), window.saveState(kLayoutVersion));
}

}  // namespace pw::ui
