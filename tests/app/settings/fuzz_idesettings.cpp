// Reads arbitrary bytes as a settings file into the settings record, which the reader validates,
// and writes it back, as the main window does at start and on closing.
#include "LeakChecksPaused.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstddef>
#include <cstdint>

namespace {

// The application's font, and the font database behind it, are made on their first use (a font
// that a settings file names, a text encoding it declares), and the font library keeps some of
// that memory for good: not the settings code's, so the first use happens outside the leak check.
bool warmUpFonts()
{
    [[maybe_unused]] LeakChecksPaused paused;
    QFontDatabase database;
    return !database.families().isEmpty() && !QApplication::font().family().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_idesettings";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the platform objects it owns stay reachable until the process ends,
    // where the leak check at exit would otherwise find them.
    static QApplication *application = new QApplication(argc, argv);
    Q_UNUSED(application);
    static const bool fontsReady = warmUpFonts();
    if (!fontsReady)
        __builtin_trap();
    QDomDocument document;
    if (!SettingsStore::parseDocument(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)),
                                      QStringLiteral("ide.xml"), document))
        return 0;
    IdeSettings settings;
    applyStartDefaults(settings, QStringLiteral("ttyUSB0"));
    WorkspaceSettings workspace;
    SettingsDocument::read(document, settings, workspace);
    SettingsDocument::build(settings, workspace).toByteArray(1);
    return 0;
}
