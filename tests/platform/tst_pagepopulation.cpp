/*
 * Maps fresh anonymous memory, asks populateBlock to fault pages in ahead of use, and compares a
 * per-page residency string with the expected one, where r is resident and - is not. The rows move
 * the block's start and end around page borders, so a page counts as inner when the block covers
 * it whole.
 */
#include "PageAccess.h"
#include "platform/PagePopulation.h"

#include <QtTest>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int mappedPages = 6;

} // namespace

class TestPagePopulation : public QObject
{
    Q_OBJECT

private slots:
    void blockPopulatesOnlyItsInnerPages_data()
    {
        // A block starting `startPage` pages plus `startExtra` bytes into fresh memory, of
        // `lengthPages` pages plus `lengthExtra` bytes.
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("startExtra");
        QTest::addColumn<int>("lengthPages");
        QTest::addColumn<int>("lengthExtra");
        QTest::addColumn<QString>("resident");
        QTest::newRow("aligned whole pages") << 1 << 0 << 3 << 0 << "-rrr--";
        // From byte 100 to four pages plus 100: page 0 and page 4 are covered in part, leaving
        // pages 1 to 3.
        QTest::newRow("unaligned: both end pages left") << 0 << 100 << 4 << 0 << "-rrr--";
        QTest::newRow("a byte into the last page") << 1 << 0 << 2 << 1 << "-rr---";
        QTest::newRow("a byte before the first page") << 0 << -1 << 2 << 2 << "rr----";
        // The block crosses one border but covers neither page whole.
        QTest::newRow("within two pages") << 2 << 100 << 1 << 0 << "------";
        QTest::newRow("empty") << 2 << 0 << 0 << 0 << "------";
    }
    void blockPopulatesOnlyItsInnerPages()
    {
        QFETCH(int, startPage);
        QFETCH(int, startExtra);
        QFETCH(int, lengthPages);
        QFETCH(int, lengthExtra);
        QFETCH(QString, resident);
        const size_t page = pageSize();
        // A page more in front, so that a start a byte before a page lies inside the mapping.
        void *mapped = mmap(nullptr, (mappedPages + 1) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        char *base = static_cast<char *>(mapped) + page;
        // Signed arithmetic, because startExtra may be -1.
        char *block = base + ptrdiff_t(startPage) * ptrdiff_t(page) + startExtra;
        const bool populated = populateBlock(block, size_t(lengthPages) * page + size_t(lengthExtra));
        const QString map = QString::fromStdString(residency(base, mappedPages));
        munmap(mapped, (mappedPages + 1) * page);
        // The mapping is already released, since a skip or a failed comparison returns from the
        // function at once.
        if (!populated)
            QSKIP("this system's kernel cannot populate pages ahead; they fault in at first write");
        QCOMPARE(map, resident);
    }
};

QTEST_APPLESS_MAIN(TestPagePopulation)
#include "tst_pagepopulation.moc"
