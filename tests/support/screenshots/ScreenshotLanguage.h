#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

// The language a screenshot run was started in: when ORVAN_SCREENSHOT_LANGUAGE holds the value
// that names German, the catalogues are installed from the program folder's translations, and
// the pictures' names end in "-de".
class ScreenshotLanguage
{
public:
    // The catalogues in the order they are installed: one installed later is asked first.
    explicit ScreenshotLanguage(const QByteArray &german = "de", const QStringList &catalogues = {QStringLiteral("de")})
        : m_german(german)
        , m_catalogues(catalogues)
    {
    }

    // False when German was asked for and a catalogue could not be read.
    bool install()
    {
        if (qgetenv("ORVAN_SCREENSHOT_LANGUAGE") != m_german)
            return true;
        for (const QString &catalogue : m_catalogues) {
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(catalogue, QStringLiteral(ORVAN_PROGRAM_DIR "/translations")))
                return false;
            QCoreApplication::installTranslator(translator.get());
            m_translators.push_back(std::move(translator));
        }
        m_suffix = QStringLiteral("-de");
        return true;
    }

    bool german() const { return !m_suffix.isEmpty(); }
    QString suffix() const { return m_suffix; }

private:
    QByteArray m_german;
    QStringList m_catalogues;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QString m_suffix;
};
