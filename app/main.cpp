/*
 * Starts the program: it applies a waiting settings import, installs translators, reads the
 * command line, sets the theme and opens the main window. The order matters, since language and
 * theme are both read from the settings file that the import may replace.
 */
#include "AppConstants.h"
#include "OrvanIDE.h"
#include "SettingsStore.h"
#include "Theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QTranslator>

namespace {

// The result of loading is not needed, because readLanguage gives "English" when the document has
// no language.
void loadTranslations(QTranslator& framework, QTranslator& environment, QTranslator& editor)
{
    for (QTranslator* translator : {&framework, &environment, &editor})
        QCoreApplication::removeTranslator(translator);
    QDomDocument document;
    SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document);
    if (SettingsStore::readLanguage(document, QStringLiteral("English")) != QLatin1String("Deutsch"))
        return;
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/translations/");
    const std::pair<QTranslator*, const char*> catalogues[] = {
            {&framework, "qt_de"}, {&environment, "de"}, {&editor, "qscintilla_de"}};
    for (const auto& [translator, name] : catalogues) {
        // Each catalogue stands alone: if one is missing, its texts stay untranslated while the
        // others still appear in German.
        if (translator->load(folder + QLatin1String(name)))
            QCoreApplication::installTranslator(translator);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt requires the scaling attributes and the rounding policy to be set before the application
    // object exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
    QCoreApplication::setApplicationName(AppConstants::applicationName);

    // Qt does not take ownership of installed translators, so they live in main until the event
    // loop has ended.
    QTranslator framework;
    QTranslator environment;
    QTranslator editor;
    SettingsStore::applyPendingImport();
    loadTranslations(framework, environment, editor);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to open."), QStringLiteral("[file]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), parser.errorText());
        return 0;
    }
    // Without an argument value(0) gives an empty string, which the check after the window's
    // construction relies on.
    const QString file = parser.positionalArguments().value(0);

    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QDomDocument document;
    // A file that loads but names no theme gets the system theme's name; if loading fails, the
    // system's preference decides directly, 1 for dark and 0 for light.
    if (SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document))
        Theme::setTheme(Theme::themeFromName(SettingsStore::readTheme(document, AppConstants::themeNameSystem)));
    else
        Theme::setTheme(Theme::systemPrefersDark() ? 1 : 0);

    OrvanIDE window(file);
    // With a file given and no listening server the window is never shown and the process ends;
    // without a file it opens in either case.
    if (!window.isIpcServerListening() && !file.isEmpty())
        return 0;
    window.show();
    return application.exec();
}
