#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <QtGlobal>

// A small model of one module: its memory layout by type, the flash sectors that hold
// something, and the program stored in it. The simulator's status answers are made from it,
// so that what the environment parses can be checked against what the model holds.
class ModuleModel
{
public:
    struct Profile
    {
        char type = 'G';
        QByteArray systemVersion = "V6.20";
        quint32 ramBase = 0x20000000;
        quint32 relocationBase = 0x20000400;
        quint32 ramSize = 0x40000;
        quint32 flashSize = 0x200000;
        quint32 dataFlashBase = 0x80000000;
        quint32 dataFlashSize = 0x100000;
        quint32 auxAreaBase = 0x80100000;
        quint32 auxAreaSize = 0;
        quint32 programFlashBase = 0;
        quint32 programFlashSize = 0x100000;
        quint32 sectorSize = 0x10000;
        quint32 sectorCount = 0x20;
        quint32 virtualSectorSize = 0; // third-generation modules only
    };

    struct Program
    {
        QByteArray state = "S"; // "S" stored, "L" running, anything else: none
        quint32 size = 0x1A00;
        QByteArray date = "011226";
        QByteArray time = "103000";
        QByteArray compilerVersion = "6.2.0";
        QByteArray fileName = "test.orv";
    };

    // The profiles of the module types the simulator knows.
    static bool profileOf(char type, Profile &profile);

    // A model without a profile of its own lays its memory out as a module of its type's
    // generation does, with the stored program of its start.
    ModuleModel() { followGeneration(); }

    // Takes a module type's layout with erased flash and no program; false for an unknown type.
    // The type's layout then stays, whatever type is set later.
    bool setProfile(char type);
    // Without a profile given, the layout follows the new type's generation; the program stays.
    void setType(char type);
    void setSectorSize(quint32 size) { m_profile.sectorSize = size; }
    // The flash as the module reports it, whatever a real one could be: its size (all of it
    // program flash, no data flash), the sector size and the sector count.
    void setFlashGeometry(quint32 flashSize, quint32 sectorSize, quint32 sectorCount);
    // Stores a compiled program as a download would: false with a reason when the file does
    // not read or does not fit the flash.
    bool loadProgram(const QString &runFile, QString *reason);

    // The run file whose program block the module shows after the next good download.
    void setRunFile(const QString &runFile) { m_runFile = runFile; }
    void setSecurityCode(const QByteArray &code) { m_securityCode = code; }
    bool acceptsSecurityCode(const QByteArray &code);
    // Erasing and writing need the security code first when the module has one.
    bool isUnlocked() const { return m_securityCode.isEmpty() || m_unlocked; }

    // Marks the sectors of the range erased; false when it is not within a flash area.
    bool erase(quint32 address, quint32 size);
    quint32 tokenAddress(int token) const;
    QByteArray tokenListAnswer() const;

    // The download's flash regions, one per start address, and the sum of all blocks.
    struct Region
    {
        quint32 address = 0;
        QByteArray bytes;
    };
    void beginDownload();
    void startRegion(quint32 address);
    bool appendBlock(quint32 blockNumber, const QByteArray &block);
    // True when the sum matches what arrived; the program block then follows the run file.
    bool endDownload(quint32 sum, QString *reason);
    const QList<Region> &regions() const { return m_regions; }

    const Profile &profile() const { return m_profile; }
    const Program &program() const { return m_program; }
    QByteArray sectorMap() const { return m_sectorMap; }
    // The code addresses of the stored program's line table, in table order.
    QVector<quint32> codeAddresses() const { return m_codeAddresses; }

    QByteArray versionAnswer() const;
    QByteArray identifyAnswer() const;
    QList<QByteArray> memoryAnswers() const;
    QByteArray programAnswer() const;

private:
    Profile m_profile;
    bool m_profileGiven = false;
    // One character a sector, program flash first: 'n' holds data, 's' is erased.
    QByteArray m_sectorMap = "ssssnnnnssssssssssssssssssssssss";
    Program m_program;
    QVector<quint32> m_codeAddresses;
    QString m_runFile;
    QByteArray m_securityCode;
    bool m_unlocked = false;
    QList<Region> m_regions;
    quint32 m_sum = 0;
    quint32 m_weight = 1;
    quint32 m_nextBlock = 0;
    bool m_downloading = false;

    int sectorIndex(quint32 address) const;
    void followGeneration();
};
