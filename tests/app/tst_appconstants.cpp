/*
 * Checks that the data and settings folders stay the same whatever names the application object
 * carries. main points XDG_DATA_HOME at a temporary directory and hands the same path to the test
 * object, which builds its expected paths from it.
 */
#include "app/AppConstants.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestAppConstants : public QObject
{
    Q_OBJECT
public:
    explicit TestAppConstants(const QString &dataHome)
        : m_dataHome(dataHome)
    { }

private slots:
    void settingsFolderIsBelowTheDataFolder()
    {
        const QString expected = m_dataHome + "/Dunvik Technology/OrvanIDE 6.2/";
        QCOMPARE(AppConstants::userDataFolder(), m_dataHome);
        QCOMPARE(AppConstants::settingsFolder(), expected);
        // The same comparisons run again once both names have changed, so a folder derived from
        // the application object's names would fail here.
        QCoreApplication::setApplicationName(AppConstants::applicationName);
        QCoreApplication::setOrganizationName("Someone Else");
        QCOMPARE(AppConstants::userDataFolder(), m_dataHome);
        QCOMPARE(AppConstants::settingsFolder(), expected);
        QCOMPARE(AppConstants::settingsFolder() + AppConstants::settingsFileName,
                 m_dataHome + "/Dunvik Technology/OrvanIDE 6.2/ide.xml");
    }

    void sectionGroups()
    {
        QCOMPARE(AppConstants::windowAndFileSections,
                 QStringList({"Geometry", "RecentFiles", "EditorFiles", "Paths", "BreakpointsList"}));
        QCOMPARE(AppConstants::connectionSections, QStringList({"Communications"}));
    }

private:
    const QString m_dataHome;
};

int main(int argc, char *argv[])
{
    QTemporaryDir dataHome;
    // Set before the application object and the tests exist, so that no path lookup can see the
    // user's real data folder.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestAppConstants test(dataHome.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appconstants.moc"
