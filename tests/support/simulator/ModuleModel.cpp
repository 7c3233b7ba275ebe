#include "ModuleModel.h"

#include "backend/RunFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray hex(quint32 value)
{
    return QByteArray::number(value, 16).toUpper();
}

} // namespace

bool ModuleModel::profileOf(char type, Profile &profile)
{
    profile = Profile();
    profile.type = type;
    switch (type) {
    case 'T': // the layout the examples' makefiles are written for
        profile.ramBase = 0x800000;
        profile.relocationBase = 0x800400;
        profile.ramSize = 0x820000;
        profile.programFlashBase = 0x400000;
        profile.flashSize = 0x500000;
        profile.programFlashSize = 0x500000;
        profile.sectorSize = 0x10000;
        profile.dataFlashBase = profile.dataFlashSize = profile.auxAreaBase = profile.auxAreaSize = 0;
        break;
    case 'S':
        profile.systemVersion = "V1.10a";
        profile.ramBase = 0x800000;
        profile.relocationBase = 0x800400;
        profile.ramSize = 0x80000;
        profile.programFlashBase = 0x400000;
        profile.flashSize = 0x200000;
        profile.programFlashSize = 0x200000;
        profile.dataFlashBase = profile.dataFlashSize = profile.auxAreaBase = profile.auxAreaSize = 0;
        break;
    case 'Q':
        profile.programFlashBase = 0x08000000;
        profile.flashSize = 0x100000;
        profile.programFlashSize = 0xC0000;
        profile.sectorSize = 0x4000;
        profile.virtualSectorSize = 0x1000;
        profile.dataFlashBase = profile.dataFlashSize = profile.auxAreaBase = profile.auxAreaSize = 0;
        break;
    case 'G':
        profile.ramSize = 0x80000;
        profile.sectorSize = 0x20000;
        profile.auxAreaSize = 0x2000;
        break;
    case 'P':
        profile.ramSize = 0x100000;
        profile.flashSize = 0x400000;
        profile.programFlashSize = 0x400000;
        profile.dataFlashBase = 0x90000000;
        profile.dataFlashSize = 0x80000;
        profile.auxAreaBase = 0;
        break;
    default:
        return false;
    }
    profile.sectorCount = (profile.flashSize + profile.dataFlashSize) / profile.sectorSize;
    return true;
}

bool ModuleModel::setProfile(char type)
{
    Profile profile;
    if (!profileOf(type, profile))
        return false;
    m_profile = profile;
    m_sectorMap = QByteArray(int(profile.sectorCount), 's');
    m_program = Program();
    m_program.state = "-";
    m_program.size = 0;
    m_program.date = m_program.time = "000000";
    m_program.compilerVersion = m_program.fileName = "-";
    return true;
}

bool ModuleModel::loadProgram(const QString &runFile, QString *reason)
{
    QFile file(runFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot open");
        return false;
    }
    RunFile::Contents contents;
    if (!RunFile::read(file.readAll(), contents, reason))
        return false;
    quint64 size = 0;
    for (const SectionRecord &section : contents.sections)
        size += section.size;
    const quint32 sectors = m_profile.sectorSize == 0 ? 0 : quint32((size + m_profile.sectorSize - 1) / m_profile.sectorSize);
    if (size > m_profile.programFlashSize || sectors > quint32(m_sectorMap.size())) {
        *reason = QStringLiteral("program larger than the flash");
        return false;
    }
    m_sectorMap.fill('s');
    m_sectorMap.replace(0, int(sectors), QByteArray(int(sectors), 'n'));
    m_program.state = "S";
    m_program.size = quint32(size);
    m_program.date = contents.dateDigits;
    m_program.time = contents.timeDigits;
    m_program.compilerVersion = RunFile::compilerVersion;
    m_program.fileName = QFileInfo(runFile).fileName().toLatin1();
    return true;
}

QByteArray ModuleModel::versionAnswer() const
{
    return "!AJ,BASIC-Orvan " + m_profile.systemVersion + " simulator;";
}

QByteArray ModuleModel::identifyAnswer() const
{
    const Profile &p = m_profile;
    return "!AI\r\nOrvan simulator\r\nModule link\r\n" + p.systemVersion + "\r\n" + hex(p.ramBase) + "\r\n"
           + hex(p.relocationBase) + "\r\n1234.A1,1," + hex(p.ramSize) + ",0," + hex(p.flashSize) + ",T5,T6,"
           + QByteArray(1, p.type) + "-Series," + hex(p.dataFlashBase) + "," + hex(p.dataFlashSize) + ","
           + hex(p.auxAreaBase) + "," + hex(p.auxAreaSize) + ";";
}

QList<QByteArray> ModuleModel::memoryAnswers() const
{
    const Profile &p = m_profile;
    QList<QByteArray> answers{"!AY," + hex(p.programFlashBase).rightJustified(8, '0') + ",10," + hex(p.sectorCount) + ","
                              + hex(p.sectorSize) + ",0," + m_sectorMap + "," + hex(p.programFlashSize) + ",0\r\n"};
    if (p.type == 'Q') {
        answers << "!AY2,0,0,0," + hex(p.virtualSectorSize) + "\r\n" << "!AY3,0;";
    } else {
        answers << "!AY2,0,0,0,1000;";
    }
    return answers;
}

QByteArray ModuleModel::programAnswer() const
{
    const Program &p = m_program;
    return p.state + "\r\n" + hex(p.size) + "\r\n0\r\n" + p.date + "\r\n" + p.time + "\r\n" + p.compilerVersion
           + "\r\n-\r\n-\r\n-\r\n-\r\n " + p.fileName + " \r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-;";
}
