#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

// The code sequences that an installed system image offers the code generator: its
// instruction records, with the places of their operand fields, and the code of its
// built-in functions; read from the image file as installed.
class InstalledRecords
{
public:
    enum class Table : uint8_t {
        Operator,
        Load,
        ElementA,
        Store,
        ElementB,
        Indexed,
        Function
    };

    struct Field
    {
        uint8_t width = 255; // 255: the record has no such field
        int16_t position = 0;
        uint32_t addend = 0;
        bool present() const { return width >= 1 && width <= 4; }
    };
    struct Record
    {
        Table table = Table::Indexed;
        int index = 0; // entry of its table (operators: operator position * 64 + entry)
        Field fields[2];
        QByteArray code;
    };

    // Loads the system image of the generation (1 to 5) from the folder; false with the reason.
    bool load(const QString &folder, int generation, QString *reason);

    int formatNumber() const { return m_formatNumber; }
    // The code of the opcode as the module reads it: the image's pairs replace some codes.
    uint8_t translated(uint8_t opcode) const;
    // The record whose code stands at `at` (its fields may hold any value); null when none.
    const Record *match(const QByteArray &bytes, int at) const;
    // The indexed record that ends a block of native code.
    const Record *blockEnd() const { return m_blockEnd; }
    const Record *indexed(int index) const;

private:
    bool readTables(const QByteArray &image, QString *reason);
    const Record *addRecord(const QByteArray &image, uint32_t position, Table table, int index);

    int m_generation = 1;
    int m_formatNumber = 0;
    QByteArray m_pairs;
    std::vector<Record> m_records;        // in the order they were found
    QHash<uint32_t, int> m_byPosition;    // image position -> record
    QMultiHash<QByteArray, int> m_byLead; // first code bytes -> records whose fields lie behind them
    std::vector<int> m_unkeyed;           // records with a field among their first bytes
    std::vector<int> m_indexed;
    const Record *m_blockEnd = nullptr;
};
