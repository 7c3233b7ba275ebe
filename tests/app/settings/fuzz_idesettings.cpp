// Reads arbitrary bytes as a settings file into the settings record, which the reader validates,
// and writes it back, as the main window does at start and on closing.
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_idesettings";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    QDomDocument document;
    if (!document.setContent(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    IdeSettings settings;
    applyStartDefaults(settings, QStringLiteral("ttyUSB0"));
    WorkspaceSettings workspace;
    SettingsDocument::read(document, settings, workspace);
    SettingsDocument::build(settings, workspace).toByteArray(1);
    return 0;
}
