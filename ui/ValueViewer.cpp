#include "ui/ValueViewer.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "presentation/PageInspection.h"
#include "presentation/ValueInspection.h"
#include "ui/Prompter.h"
#include "values/ValueText.h"

namespace pw::ui {
namespace {

QPlainTextEdit* readOnlyText(QWidget* parent, bool monospace) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(true);
    if (monospace) {
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    } else {
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    return edit;
}

const char* kindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Null: return "NULL";
        case ValueKind::Text: return "text";
        case ValueKind::Xml: return "xml";
        case ValueKind::Binary: return "binary";
        case ValueKind::Guid: return "uniqueidentifier";
        case ValueKind::LargeValueReference: return "large value, not read";
        case ValueKind::Invalid: return "bytes that do not fit the column's type";
        default: return "value";
    }
}

}  // namespace

ValueViewer::ValueViewer(Prompter& prompter, QWidget* parent) : QDockWidget(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("valueViewer"));
    setWindowTitle(QStringLiteral("Value"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    description_ = new QLabel(body);
    description_->setObjectName(QStringLiteral("valueDescription"));
    description_->setWordWrap(true);
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(description_);
    tabs_ = new QTabWidget(body);
    text_ = readOnlyText(tabs_, false);
    text_->setObjectName(QStringLiteral("valueText"));
    hex_ = readOnlyText(tabs_, true);
    hex_->setObjectName(QStringLiteral("valueHex"));
    pictureArea_ = new QScrollArea(tabs_);
    picture_ = new QLabel(pictureArea_);
    picture_->setObjectName(QStringLiteral("valuePicture"));
    picture_->setAlignment(Qt::AlignCenter);
    pictureArea_->setWidget(picture_);
    pictureArea_->setWidgetResizable(true);
    tabs_->addTab(text_, QStringLiteral("Text"));
    tabs_->addTab(hex_, QStringLiteral("Hex"));
    tabs_->addTab(pictureArea_, QStringLiteral("Picture"));
    layout->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save value to file..."), body);
    save_->setToolTip(QStringLiteral("Write the value's bytes to a file (text as UTF-8)"));
    savePicture_ = new QPushButton(QStringLiteral("Save picture..."), body);
    savePicture_->setToolTip(QStringLiteral("Write the picture the value holds, without the bytes before it"));
    buttons->addWidget(save_);
    buttons->addWidget(savePicture_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setWidget(body);
    connect(save_, &QPushButton::clicked, this, [this] { chooseFileAndSave(false); });
    connect(savePicture_, &QPushButton::clicked, this, [this] { chooseFileAndSave(true); });
    showNothing(QStringLiteral("Select a cell of the record list."));
}

void ValueViewer::showNothing(const QString& why) {
    bytes_.clear();
    heading_.clear();
    pictureFormat_ = 0;
    description_->setText(why);
    text_->clear();
    hex_->clear();
    picture_->clear();
    tabs_->setTabEnabled(2, false);
    save_->setEnabled(false);
    savePicture_->setVisible(false);
}

void ValueViewer::showValue(const QString& heading, const QString& declaredType, const Value& value,
                            const QString& where) {
    heading_ = heading;
    pictureFormat_ = 0;
    pictureOffset_ = 0;
    picture_->clear();
    if (value.kind == ValueKind::Binary || value.kind == ValueKind::Text || value.kind == ValueKind::Xml ||
        value.kind == ValueKind::Invalid || value.kind == ValueKind::Guid)
        bytes_.assign(value.bytes);
    else bytes_ = valueText(value);

    QString text;
    switch (value.kind) {
        case ValueKind::Null: text = QStringLiteral("NULL"); break;
        case ValueKind::Xml: text = QString::fromStdString(formatXmlIndented(value.bytes)); break;
        case ValueKind::Text: text = QString::fromUtf8(value.bytes.data(), qsizetype(value.bytes.size())); break;
        case ValueKind::Binary:
        case ValueKind::Invalid: text = QStringLiteral("%1 bytes: see Hex").arg(value.bytes.size()); break;
        default: text = QString::fromStdString(valueText(value)); break;
    }
    const qsizetype characters = text.size();
    if (text.size() > kTextCharacters) {
        text.truncate(kTextCharacters);
        text += QStringLiteral("\n... %1 more characters (Save value to file writes them all)")
                    .arg(characters - kTextCharacters);
    }
    text_->setPlainText(text);
    const size_t shown = std::min(bytes_.size(), kHexDumpBytes);
    QString hex = QString::fromStdString(formatHexLines(reinterpret_cast<const uint8_t*>(bytes_.data()), shown));
    if (shown < bytes_.size())
        hex += QStringLiteral("... %1 more bytes (Save value to file writes them all)").arg(bytes_.size() - shown);
    hex_->setPlainText(hex);

    QString size;
    if (value.kind == ValueKind::Text || value.kind == ValueKind::Xml)
        size = QStringLiteral(", %1 characters").arg(characters);
    else if (value.kind == ValueKind::Binary) size = QStringLiteral(", %1 bytes").arg(value.bytes.size());
    if (value.kind == ValueKind::Binary) {
        const EmbeddedImage image = findImage(value.bytes);
        if (image.format != ImageFormat::None) {
            QImage decoded;
            const std::string_view file = value.bytes.substr(image.offset);
            if (decoded.loadFromData(reinterpret_cast<const uchar*>(file.data()),
                                     int(std::min<size_t>(file.size(), INT32_MAX)))) {
                pictureFormat_ = int(image.format);
                pictureOffset_ = image.offset;
                picture_->setPixmap(QPixmap::fromImage(decoded));
                size += QStringLiteral(", a %1 picture of %2 x %3")
                            .arg(QString::fromLatin1(imageFormatName(image.format)))
                            .arg(decoded.width())
                            .arg(decoded.height());
                if (image.offset > 0) size += QStringLiteral(" after %1 bytes of header").arg(image.offset);
            }
        }
    }
    tabs_->setTabEnabled(2, pictureFormat_ != 0);
    if (pictureFormat_ != 0) tabs_->setCurrentIndex(2);
    else if (value.kind == ValueKind::Binary || value.kind == ValueKind::Invalid) tabs_->setCurrentIndex(1);
    else tabs_->setCurrentIndex(0);
    description_->setText(QStringLiteral("%1  %2  (%3%4)%5")
                              .arg(heading, declaredType, QString::fromLatin1(kindName(value.kind)), size,
                                   where.isEmpty() ? QString() : QStringLiteral("\n") + where));
    save_->setEnabled(!value.isNull());
    savePicture_->setVisible(pictureFormat_ != 0 && pictureOffset_ > 0);
}

QString ValueViewer::description() const { return description_->text(); }
QString ValueViewer::text() const { return text_->toPlainText(); }
QString ValueViewer::hexText() const { return hex_->toPlainText(); }

bool ValueViewer::saveTo(const QString& path, bool pictureOnly) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const size_t from = pictureOnly ? std::min(pictureOffset_, bytes_.size()) : 0;
    const qint64 size = qint64(bytes_.size() - from);
    return file.write(bytes_.data() + from, size) == size;
}

void ValueViewer::chooseFileAndSave(bool pictureOnly) {
    const QString extension = pictureOnly || pictureFormat_ != 0
                                  ? QString::fromLatin1(imageExtension(ImageFormat(pictureFormat_)))
                                  : QStringLiteral("bin");
    const QString name = (heading_.isEmpty() ? QStringLiteral("value") : heading_) + QLatin1Char('.') +
                         (pictureOnly ? extension : QStringLiteral("bin"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save value to file"), name);
    if (path.isEmpty()) return;
    if (!saveTo(path, pictureOnly)) prompter_.error(this, QStringLiteral("The value could not be written to ") + path);
}

}  // namespace pw::ui
