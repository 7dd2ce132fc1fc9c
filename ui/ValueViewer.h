#pragma once
// The value viewer: a dock that shows the selected cell's value whole -
// text with its line breaks, xml indented, binary data as a hex dump and,
// when the bytes hold a PNG, JPEG, GIF or BMP picture, the picture - with
// "Save value to file" (the value's bytes as stored: text as UTF-8) and,
// for a picture behind an object header, "Save picture".

#include <QDockWidget>
#include <string>

#include "values/Value.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace pw::ui {

class Prompter;

class ValueViewer : public QDockWidget {
    Q_OBJECT
public:
    // Bytes of a value the hex dump shows at most.
    static constexpr size_t kHexDumpBytes = size_t(1) << 20;
    // Characters of a text the Text tab shows at most.
    static constexpr qsizetype kTextCharacters = qsizetype(4) << 20;

    ValueViewer(Prompter& prompter, QWidget* parent = nullptr);

    // Shows `value` (its bytes are copied) of column `heading`, with a line
    // that says what it is and where it came from.
    void showValue(const QString& heading, const QString& declaredType, const Value& value, const QString& where);
    // Shows why nothing is shown.
    void showNothing(const QString& why);

    QString description() const;
    QString text() const;
    QString hexText() const;
    bool hasPicture() const { return pictureFormat_ != 0; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* saveButton() const { return save_; }
    const std::string& bytes() const { return bytes_; }

    // Writes the value's bytes (or the picture's) to `path`; false on failure.
    bool saveTo(const QString& path, bool pictureOnly = false) const;

private:
    void chooseFileAndSave(bool pictureOnly);

    Prompter& prompter_;
    QLabel* description_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QPlainTextEdit* hex_ = nullptr;
    QScrollArea* pictureArea_ = nullptr;
    QLabel* picture_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* savePicture_ = nullptr;
    std::string bytes_;
    QString heading_;
    int pictureFormat_ = 0;
    size_t pictureOffset_ = 0;
};

}  // namespace pw::ui
