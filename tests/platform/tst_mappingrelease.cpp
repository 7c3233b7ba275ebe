/*
 * Checks whether a region's memory is unmapped when its owner lets go of it, before and after
 * MappingRelease::leaveToProcessExit() is called. writtenAndLetGo() hands back an address whose
 * region is gone, and the tests probe it with mappingFlags() and readable(). Both tests run for
 * the two kinds of region from addKinds().
 */
#include "PageAccess.h"
#include "platform/GrowableRegion.h"
#include "platform/MappingRelease.h"
#include "platform/ReservedRegion.h"

#include <QtTest>
#include <memory>

namespace {

// A region of the kind, written to, then let go of; the address of its written byte.
const char *writtenAndLetGo(const QString &kind)
{
    if (kind == QLatin1String("reserved")) {
        auto region = std::make_unique<ReservedRegion>(ReservedRegion::growthStep);
        if (!region->start() || !region->makeUsable(1))
            return nullptr;
        region->start()[0] = 1;
        // The address is read before the unique_ptr destroys the region on return; that
        // destruction is the letting go.
        return region->start();
    }
    GrowableRegion region;
    if (!region.growTo(1))
        return nullptr;
    region.data()[0] = 1;
    // Taken before release(), after which data() no longer gives the address.
    const char *byte = reinterpret_cast<const char *>(region.data());
    region.release();
    return byte;
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("reserved region") << QStringLiteral("reserved");
    QTest::newRow("growable region") << QStringLiteral("growable");
}

} // namespace

// The functions run in this order: once left to the exit, there is no way back.
class TestMappingRelease : public QObject
{
    Q_OBJECT
private slots:
    void aRegionLetGoOfIsUnmapped_data() { addKinds(); }

    void aRegionLetGoOfIsUnmapped()
    {
        QFETCH(QString, kind);
        QVERIFY(!MappingRelease::leftToProcessExit());
        const char *byte = writtenAndLetGo(kind);
        QVERIFY(byte);
        QCOMPARE(mappingFlags(byte), std::string());
        QVERIFY(!readable(byte));
    }

    void onceLeftToTheExitTheMappingStays_data() { addKinds(); }

    void onceLeftToTheExitTheMappingStays()
    {
        QFETCH(QString, kind);
        // Runs once per row, so the second row repeats the call with the state already set.
        MappingRelease::leaveToProcessExit();
        QVERIFY(MappingRelease::leftToProcessExit());
        const char *byte = writtenAndLetGo(kind);
        QVERIFY(byte);
        QVERIFY(mappingFlags(byte) != std::string());
        QVERIFY(readable(byte));
        // Reading through the pointer is left until last: a failed QVERIFY above returns first, so
        // an unmapped address is not dereferenced.
        QCOMPARE(*byte, char(1));
    }
};

QTEST_GUILESS_MAIN(TestMappingRelease)
#include "tst_mappingrelease.moc"
