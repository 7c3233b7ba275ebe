/*
 * Switches the interface language by taking out all three translators and, for German, loading and
 * installing them again, so it can be called repeatedly.
 */
#include "app/Translations.h"

#include "app/SettingsStore.h"

#include <QTranslator>

void loadTranslations(QTranslator &framework, QTranslator &environment, QTranslator &editor,
                      const QString &programFolder)
{
    for (QTranslator *translator : {&framework, &environment, &editor})
        QCoreApplication::removeTranslator(translator);
    // An empty path means that the INI-named file holds no settings, but it may still hold a
    // Language section, which isSettingsDocument does not count. Trying it anyway lets that
    // language choice take effect.
    QString path = SettingsStore::currentFilePath();
    if (path.isEmpty())
        path = SettingsStore::iniFilePath();
    QString language = QStringLiteral("English");
    QDomDocument document;
    if (SettingsStore::loadDocument(path, document))
        language = SettingsStore::readLanguage(document, language);
    if (language != QLatin1String("Deutsch"))
        return;
    const QString folder = programFolder + QStringLiteral("/translations/");
    const std::pair<QTranslator *, const char *> catalogues[] = {
        {&framework, "qt_de"}, {&environment, "de"}, {&editor, "qscintilla_de"}};
    // A translator whose catalogue is missing is installed all the same: it translates nothing.
    for (const auto &[translator, name] : catalogues) {
        translator->load(folder + QLatin1String(name));
        QCoreApplication::installTranslator(translator);
    }
}
