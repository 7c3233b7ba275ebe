#pragma once

#include <QCoreApplication>
#include <QString>

class QTranslator;

// Installs the German catalogues of the framework, the environment and the editor component,
// read from the "translations" folder beside the program, when the settings' language is
// exactly "Deutsch"; any other language leaves all three translators removed.
void loadTranslations(QTranslator &framework, QTranslator &environment, QTranslator &editor,
                      const QString &programFolder = QCoreApplication::applicationDirPath());
