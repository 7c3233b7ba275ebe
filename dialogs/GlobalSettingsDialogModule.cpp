/*
 * Loads and stores the pages that concern the module and the compile. The module type comes from
 * the settings, a table row or the connected module; each source sets currentDeviceType, which
 * applyCompilerPage stores, and shows it through showDeviceType. The Auto button starts a round
 * trip: it emits signalStartOrvanStatus, and the answer arrives at
 * slotSetCompilerOptionsAutoValues or slotSetCompilerOptionsAutoError, which both end the wait.
 * Row i of deviceTypes is entry i of the type box, with a blank entry after the last row.
 */
#include "dialogs/GlobalSettingsDialog.h"

#include "app/theme/LiteralText.h"
#include "app/theme/Theme.h"
#include "ui_GlobalSettingsDialog.h"

#include <QFile>
#include <QMessageBox>
#include <QRegExpValidator>
#include <QSerialPortInfo>
#include <QToolTip>

// The Communication, Compiler and Max. Errors / Warnings pages: serial port, download speed,
// security code, output files, the module type of a compile without a module (with the
// device-type table and the Auto answer of the connected module), and the compile limits.

namespace {

// The limits the compiler takes: 1 to 999, typed without a leading zero.
const QString limitPattern = QStringLiteral("[1-9][0-9]{0,2}");

} // namespace

// The dark theme gets its own text colour on a darkened warning colour, where darker(220) divides
// the brightness by 2.2; otherwise the tooltip is black on yellow.
QString GlobalSettingsDialog::tooltipStyleSheet() const
{
    const bool dark = Theme::isDark();
    const QString text = dark ? Theme::textColor().name() : QStringLiteral("#000000");
    const QString background = dark ? Theme::warningColor().darker(220).name() : QStringLiteral("#ffff00");
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; }")
        .arg(text, background, Theme::lightColor().name());
}

// The style goes on the two radio buttons because a tooltip takes its style sheet from the widget
// it is shown for.
void GlobalSettingsDialog::applySpeedTooltipStyle()
{
    const QString sheet = tooltipStyleSheet();
    ui->fastSpeedRadio->setStyleSheet(sheet);
    ui->ultrafastSpeedRadio->setStyleSheet(sheet);
}

// A theme applied while the dialog is open reaches it as a new palette.
void GlobalSettingsDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applySpeedTooltipStyle();
}

void GlobalSettingsDialog::setupCommunicationPage()
{
    // Port names are written in capitals, as the window names the port in use; the
    // connection finds a port whatever the letter case.
    bool listed = false;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        const QString name = port.portName().toUpper();
        ui->comportList->addItem(name);
        // Compares the capitalised name, so a port the system calls "com3" matches a saved "COM3".
        listed = listed || name == settings->comPort;
    }
    if (!settings->comPort.isEmpty()) {
        // A saved port that is not present now is added, so that it stays selected and OK does not
        // replace it by another.
        if (!listed)
            ui->comportList->addItem(settings->comPort);
        ui->comportList->setCurrentIndex(ui->comportList->findText(settings->comPort, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // A speed other than 1 or 2 shows as normal and is stored as 0 by the next apply, unless the
    // user picks another.
    if (settings->downloadSpeed == 2)
        ui->ultrafastSpeedRadio->setChecked(true);
    else if (settings->downloadSpeed == 1)
        ui->fastSpeedRadio->setChecked(true);
    else
        ui->normalSpeedRadio->setChecked(true);

    const QString hint = tr("Set the Download speed. For fast and ultrafast baudrates, the hardware must support it. "
                            "When the Download fails because of hardware incompatibility, the Orvan module must be "
                            "resetted manually!");
    const QString warning = QStringLiteral("<p><img src=\":/icons/warning_16px.png\" /><span style=\" font-size:12pt; "
                                           "font-weight:600;\"><b>")
                            + tr(" WARNING !") + QStringLiteral("</b></span></p> <p>") + hint + QStringLiteral("</p>");
    const QString normal = QStringLiteral("<p><b>") + ui->speedGroupBox->title() + QStringLiteral("</b></p> <p>") + hint;
    applySpeedTooltipStyle();
    ui->securityCodeLineEdit->setText(settings->securityCode);
    ui->normalSpeedRadio->setToolTip(normal);
    ui->fastSpeedRadio->setToolTip(warning);
    ui->ultrafastSpeedRadio->setToolTip(warning);
}

void GlobalSettingsDialog::applyCommunicationPage()
{
    settings->comPort = ui->comportList->currentText();
    settings->downloadSpeed = ui->normalSpeedRadio->isChecked() ? 0 : ui->fastSpeedRadio->isChecked() ? 1
                                                                                                      : 2;
    settings->securityCode = ui->securityCodeLineEdit->text();
}

// The name must be in the list in the same letter case; otherwise findText gives -1 and the box is
// left without a selection.
void GlobalSettingsDialog::slotSetComPort(const QString &comPort)
{
    ui->comportList->setCurrentIndex(ui->comportList->findText(comPort, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// A click alone opens no tooltip, so the button's own text is shown by hand. Passing the button
// lets its style sheet apply.
void GlobalSettingsDialog::showOwnTooltip(QWidget *button)
{
    QToolTip::showText(button->mapToGlobal(QPoint(5, 5)), button->toolTip(), button);
}

void GlobalSettingsDialog::on_fastSpeedRadio_clicked()
{
    showOwnTooltip(ui->fastSpeedRadio);
}

void GlobalSettingsDialog::on_ultrafastSpeedRadio_clicked()
{
    showOwnTooltip(ui->ultrafastSpeedRadio);
}

// On failure the list stays empty after the message, and the page goes on with the type from the
// settings and the blank entry.
void GlobalSettingsDialog::readDeviceTypes()
{
    QFile file(DeviceTypeTable::fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(nullptr, QObject::tr("Error"), QObject::tr("Cannot open \"OrvanTypes.csv\""), QMessageBox::Ok);
        return;
    }
    deviceTypes = DeviceTypeTable::read(file);
}

// Changes the display alone; the caller sets currentDeviceType. A RAM size of 131072 bytes shows
// as 128 in the k unit. The text of the first generation entry is replaced, so setupCompilerPage
// has to add that entry beforehand.
void GlobalSettingsDialog::showDeviceType(const DeviceType &type)
{
    ui->RamSizeLineEdit->setText(DeviceTypeTable::formatSize(type.ramSize));
    ui->ProgramFlashLineEdit->setText(DeviceTypeTable::formatSize(type.programFlashSize));
    ui->DataFlashLineEdit->setText(DeviceTypeTable::formatSize(type.dataFlashSize));
    ui->OrvanGenerationComboBox->setItemText(0, DeviceTypeTable::generationName(type.orvanArtChar));
}

void GlobalSettingsDialog::setupCompilerPage()
{
    ui->OrvanGenerationComboBox->addItem(QStringLiteral("Orvan 1"));
    // The values follow the field order of DeviceType: RAM first, then program and data flash. All
    // three have the same type, so the compiler would not notice a swap.
    currentDeviceType = DeviceType{settings->moduleName, settings->ramSize, settings->programFlashSize,
                                   settings->dataFlashSize, settings->moduleTypeChar};
    ui->DownloaderFileCheckBox->setChecked(settings->createDownloaderFile);
    ui->TessaroFileCheckBox->setChecked(settings->createTessaroFile);
    ui->saveAllBeforeCompileCheckBox->setChecked(settings->saveAllBeforeCompile);
    readDeviceTypes();
    int remembered = -1;
    for (int i = 0; i < deviceTypes.size(); ++i) {
        ui->OrvanTypeComboBox->addItem(deviceTypes.at(i).name);
        if (deviceTypes.at(i).name == currentDeviceType.name)
            remembered = i;
    }
    // The entry for a type that is in no row.
    ui->OrvanTypeComboBox->addItem(QStringLiteral(" "));
    // The sizes shown are the settings' own, even where the named row holds others.
    showDeviceType(currentDeviceType);
    // Setting the index from code does not emit activated, so currentDeviceType keeps the sizes of
    // the settings.
    ui->OrvanTypeComboBox->setCurrentIndex(remembered >= 0 ? remembered : ui->OrvanTypeComboBox->count() - 1);
}

// Takes the first row of that name. A text that names no row leaves the type and the shown sizes
// as they are.
void GlobalSettingsDialog::on_OrvanTypeComboBox_activated(const QString &name)
{
    for (const DeviceType &type : qAsConst(deviceTypes)) {
        if (type.name == name) {
            showDeviceType(type);
            currentDeviceType = type;
            return;
        }
    }
}

void GlobalSettingsDialog::on_AutoOrvanTypePushButton_clicked()
{
    // The wait shows before the request goes out: a refusal may come back at once, and its
    // answer ends the wait.
    setCursor(Qt::WaitCursor);
    emit signalStartOrvanStatus();
}

// The argument order differs from DeviceType: both flash sizes come before RAM. The sizes are
// taken over even when no row fits.
void GlobalSettingsDialog::slotSetCompilerOptionsAutoValues(uint programFlashSize, uint dataFlashSize, uint ramSize,
                                                            QChar orvanArtChar)
{
    setCursor(Qt::ArrowCursor);
    currentDeviceType.ramSize = ramSize;
    currentDeviceType.programFlashSize = programFlashSize;
    currentDeviceType.dataFlashSize = dataFlashSize;
    currentDeviceType.orvanArtChar = orvanArtChar;
    showDeviceType(currentDeviceType);
    int match = -1;
    int matches = 0;
    for (int i = 0; i < deviceTypes.size(); ++i) {
        const DeviceType &row = deviceTypes.at(i);
        if (row.ramSize == ramSize && row.programFlashSize == programFlashSize && row.dataFlashSize == dataFlashSize
            && row.orvanArtChar == orvanArtChar) {
            match = i;
            ++matches;
        }
    }
    // A name needs a unique match. If two rows share the sizes and the type character, matches is
    // 2; the blank entry is then selected and the name cleared, since the values cannot tell which
    // of the modules it is.
    if (matches == 1) {
        ui->OrvanTypeComboBox->setCurrentIndex(match);
        currentDeviceType.name = deviceTypes.at(match).name;
    } else {
        ui->OrvanTypeComboBox->setCurrentIndex(ui->OrvanTypeComboBox->count() - 1);
        currentDeviceType.name.clear();
    }
}

void GlobalSettingsDialog::slotSetCompilerOptionsAutoError(const QString &error)
{
    // Done before the box opens, because exec does not return until the user closes it.
    setCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Critical, QObject::tr("No connection"), QObject::tr("Orvan module does not respond"),
                    QMessageBox::Ok);
    // Why the module gave no sizes: it did not answer, or the request could not be made.
    box.setInformativeText(LiteralText::forAutoText(error));
    box.exec();
}

// Stores the byte counts of currentDeviceType, not the texts of the size fields, which are
// formatted for display.
void GlobalSettingsDialog::applyCompilerPage()
{
    settings->saveAllBeforeCompile = ui->saveAllBeforeCompileCheckBox->isChecked();
    settings->createDownloaderFile = ui->DownloaderFileCheckBox->isChecked();
    settings->createTessaroFile = ui->TessaroFileCheckBox->isChecked();
    settings->moduleName = currentDeviceType.name;
    settings->ramSize = currentDeviceType.ramSize;
    settings->programFlashSize = currentDeviceType.programFlashSize;
    settings->dataFlashSize = currentDeviceType.dataFlashSize;
    settings->moduleTypeChar = currentDeviceType.orvanArtChar;
}

void GlobalSettingsDialog::setupLimitsPage()
{
    // The pattern has to match the whole text: "25" and "999" pass, "0" and "1000" do not. The
    // edit owns its validator.
    for (QLineEdit *edit : {ui->MaxErrorsLineEdit, ui->MaxWarningsLineEdit})
        edit->setValidator(new QRegExpValidator(QRegExp(limitPattern, Qt::CaseSensitive), edit));
    ui->MaxErrorsLineEdit->setText(QString::number(settings->maxErrors));
    ui->MaxWarningsLineEdit->setText(QString::number(settings->maxWarnings));
    ui->MaxErrorsLineEdit->installEventFilter(this);
    ui->MaxWarningsLineEdit->installEventFilter(this);
}

void GlobalSettingsDialog::applyLimitsPage()
{
    // An emptied field keeps the limit it had: a limit of 0 would stop no compile, and the next
    // start would replace it.
    if (ui->MaxErrorsLineEdit->hasAcceptableInput())
        settings->maxErrors = ui->MaxErrorsLineEdit->text().toInt(nullptr, 10);
    // Checked apart from the error limit, so an empty field there does not hold back a new value
    // here.
    if (ui->MaxWarningsLineEdit->hasAcceptableInput())
        settings->maxWarnings = ui->MaxWarningsLineEdit->text().toInt(nullptr, 10);
}
