#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// What the connected module says about itself and about the program stored in it, as its
// status text gives it. A plain value: copies are independent.
struct ModuleInfo
{
    QString line1Text;
    QString line2Text;
    QString systemVersion;
    quint32 ramBase = 0;
    quint32 relocationBase = 0;
    quint32 hardwareNumber = 0;
    QString hardwareSuffix;
    quint32 hardwareField1 = 0;
    quint32 ramSize = 0;
    quint32 hardwareField3 = 0;
    quint32 flashSize = 0;
    QString hardwareText5;
    QString hardwareText6;
    QChar typeChar = QLatin1Char(' ');
    QString modelName;
    quint32 dataFlashBase = 0;
    quint32 dataFlashSize = 0;
    quint32 auxAreaBase = 0;
    quint32 auxAreaSize = 0;
    quint32 programFlashBase = 0;
    quint32 flashField2 = 0;
    quint32 flashSectorCount = 0;
    quint32 flashSectorSize = 0;
    quint32 virtualSectorSize = 0;
    quint32 flashField5 = 0;
    QString sectorMap;
    quint32 programFlashSize = 0;
    quint32 flashField8 = 0;
    QString programState;
    quint32 programSize = 0;
    quint32 programValue2 = 0;
    QString compileDate;
    QString compileTime;
    QString compilerVersion;
    QString programText6;
    QString programText7;
    QString programText8;
    QString programText9;
    QString programFileName;
    QString programText11;
    QString programText12;
    QString programText13;
    QString programText14;
    QString programText15;
    QString programText16;
    QString programText17;
};

// The environment's numbering of module kinds: 1 first, 2 second, 3 third, 4 fourth
// generation, 5 plus device, 0 for a type character it does not know.
int deviceGenerationOf(QChar typeChar);
QString deviceModelName(QChar typeChar);

// The bounds of a flash that a module can have: no sector smaller than 256 bytes, no more than
// 65536 sectors in all its areas. A status that describes more or smaller ones is not believed.
constexpr quint32 smallestFlashSector = 256;
constexpr quint64 mostFlashSectors = 65536;
// The sectors the record describes: those its program and data flash hold at its sector size, or
// the count the module gives when that is more; 0 without a sector size.
quint64 describedFlashSectors(const ModuleInfo &info);
// Whether the record's flash sectors keep within the bounds; a record without a sector size
// describes none to doubt.
bool hasPlausibleFlashSectors(const ModuleInfo &info);

// Updates the record in place from a status text (identity, memory and program answers, one
// frame a line); fields the text does not reach keep their values.
void applyStatusText(ModuleInfo &info, const QString &statusText);

// The version text of a second-generation module in the numbering the environment shows;
// texts that do not have the module's "Vd.ddl" form come back unchanged.
QString normalizedSecondGenerationVersion(const QString &version);
