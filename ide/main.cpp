#include "app/AppConstants.h"
#include "app/InterProcessCommunication.h"
#include "app/SettingsStore.h"
#include "app/Translations.h"
#include "app/takeover/SettingsTransferDialog.h"
#include "app/theme/LiteralText.h"
#include "app/theme/Theme.h"
#include "mainwindow/OrvanIDE.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTranslator>

namespace {

// Offers the settings of other versions when this version has none; writes what is taken over.
bool takeOverSettings()
{
    SettingsTransferDialog dialog(SettingsStore::otherVersionSettingsFiles());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFilePath().isEmpty())
        return false;
    const QString title = QCoreApplication::translate("main", "Take over settings");
    QDomDocument taken;
    if (!SettingsStore::loadDocument(dialog.selectedFilePath(), taken) || !SettingsStore::isSettingsDocument(taken)) {
        QMessageBox::warning(nullptr, title,
                             LiteralText::forAutoText(
                                 QCoreApplication::translate("main", "\"%1\" does not contain any OrvanIDE settings.")
                                     .arg(dialog.selectedFilePath())));
        return false;
    }
    SettingsStore::removeUntransferredGroups(taken, dialog.takeOverFilesAndWindows(),
                                             dialog.takeOverComPortAndSecurityCode());
    QDomDocument settings = SettingsStore::newDocument();
    QDomDocument legacy;
    if (SettingsStore::loadDocument(SettingsStore::iniFilePath(), legacy))
        SettingsStore::mergeDocument(settings, legacy);
    SettingsStore::mergeDocument(settings, taken);
    SettingsStore::stampVersion(settings);
    if (!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), settings)) {
        QMessageBox::warning(nullptr, title, QCoreApplication::translate("main", "The settings could not be written."));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
    QCoreApplication::setApplicationName(AppConstants::applicationName);

    QTranslator framework;
    QTranslator environment;
    QTranslator editor;
    SettingsStore::applyPendingImport();
    loadTranslations(framework, environment, editor);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QCoreApplication::translate("main", "The file to open."),
                                 QStringLiteral("[file]"));
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(QCoreApplication::arguments())) {
        // The error quotes the argument as typed, which must not pass for markup.
        QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Error"),
                              LiteralText::forAutoText(parser.errorText()));
        return 0;
    }
    if (parser.isSet(help))
        parser.showHelp(0);
    // The working folder changes below and the running instance has its own: a relative name
    // must name the file the user meant, seen from where the program was started.
    QString file = parser.positionalArguments().value(0);
    if (!file.isEmpty())
        file = QFileInfo(file).absoluteFilePath();

    // Asked only once the command line is known to start the environment, so --help never waits.
    // A running instance writes its settings only when it closes; it has had its own choice,
    // and a file handed to it must not wait behind a second question.
    if (SettingsStore::hasNoSettingsFile() && !InterProcessCommunication::isInstanceRunning() && takeOverSettings())
        loadTranslations(framework, environment, editor);

    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QDomDocument document;
    if (SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document))
        Theme::setTheme(Theme::themeFromName(SettingsStore::readTheme(document, AppConstants::themeNameSystem)));
    else
        Theme::setTheme(Theme::systemPrefersDark() ? 1 : 0);

    OrvanIDE window(file);
    if (window.handedFileOver())
        return 0;
    window.show();
    return application.exec();
}
