#include "ui/HelpCommands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/AboutDialog.h"
#include "ui/AppTexts.h"
#include "ui/BackgroundJobs.h"
#include "ui/Prompter.h"

namespace pw::ui {
namespace {

constexpr int kHelpWidth = 760;
constexpr int kHelpHeight = 640;

// The README shipped beside the program (a build folder), in the source tree
// of a build, or in share/doc/pagewright of the prefix the program is
// installed under (bin/ beside share/).
QString readmePath() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList candidates = {folder + QStringLiteral("/README.md"), folder + QStringLiteral("/../README.md"),
                                    folder + QStringLiteral("/../share/doc/pagewright/README.md"),
                                    QStringLiteral("/usr/share/doc/pagewright/README.md")};
    for (const QString& path : candidates)
        if (QFile::exists(path)) return path;
    return {};
}

}  // namespace

HelpCommands::HelpCommands(QWidget& window, BackgroundJobs& jobs, Prompter& prompter)
    : QObject(&window), window_(window), jobs_(jobs), prompter_(prompter) {
    helpOpener_ = [this] {
        if (!QDesktopServices::openUrl(QUrl(QString::fromUtf8(kHelpUrl)))) showReadme();
    };
}

AboutDialog* HelpCommands::aboutDialog() {
    if (!about_) about_ = new AboutDialog(&window_);  // kept for the life of the window
    return about_;
}

void HelpCommands::showHelp() {
    if (jobs_.busyFlag()) {
        prompter_.information(&window_, QString::fromUtf8(kStopToContinue));
        return;
    }
    if (helpOpener_) helpOpener_();
}

void HelpCommands::showAbout() {
    if (jobs_.busyFlag()) {
        prompter_.information(&window_, QString::fromUtf8(kStopToContinue));
        return;
    }
    aboutDialog()->exec();
}

void HelpCommands::showReadme() {
    const QString path = readmePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        prompter_.information(&window_, QStringLiteral("The help is at ") + QString::fromUtf8(kHelpUrl));
        return;
    }
    QDialog dialog(&window_);
    dialog.setObjectName(QStringLiteral("helpDialog"));
    dialog.setWindowTitle(QString::fromUtf8(kAppTitle) + QStringLiteral(" Help"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setOpenExternalLinks(true);
    text->setSearchPaths({QFileInfo(path).absolutePath()});
    text->setMarkdown(QString::fromUtf8(file.readAll()));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(kHelpWidth, kHelpHeight);
    dialog.exec();
}

}  // namespace pw::ui
