#pragma once
// The Help and About commands: the help opens the web page, else the
// README shipped with the program in a dialog; About shows the About box.
// Both are refused with a note while work runs.

#include <QObject>
#include <functional>

class QWidget;

namespace pw::ui {

class AboutDialog;
class BackgroundJobs;
class Prompter;

class HelpCommands : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this.
    HelpCommands(QWidget& window, BackgroundJobs& jobs, Prompter& prompter);

    // Opens the help. Default: the web page, else the bundled README.
    void setHelpOpener(std::function<void()> opener) { helpOpener_ = std::move(opener); }
    void showHelp();
    void showAbout();
    // The About box, kept for the life of the window.
    AboutDialog* aboutDialog();

private:
    void showReadme();

    QWidget& window_;
    BackgroundJobs& jobs_;
    Prompter& prompter_;
    AboutDialog* about_ = nullptr;
    std::function<void()> helpOpener_;
};

}  // namespace pw::ui
