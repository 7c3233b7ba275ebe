#include "IsolatedHome.h"
#include "mainwindow/OrvanIDE.h"

#include <QAction>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// How many connections leave the signal of the sender; the count is protected in QObject.
class ConnectionCount : public QObject
{
public:
    static int of(const QObject *sender, const char *signal)
    {
        return (sender->*(&ConnectionCount::receivers))(signal);
    }
};

} // namespace

// Every action the window handles in a slot named after the action and its signal reaches that
// slot exactly once: one lost would leave a menu entry doing nothing, one doubled would run the
// handler twice (two dialogs, two downloads).
class TestActionHandlers : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    void eachHandledActionIsConnectedOnce()
    {
        OrvanIDE window{QString()};
        const QMetaObject *meta = window.metaObject();
        const QRegularExpression handlerName(QStringLiteral("^on_(.+)_(triggered|toggled)\\(\\)$"));
        int handlers = 0;
        for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
            const QString signature = QString::fromLatin1(meta->method(index).methodSignature());
            const QRegularExpressionMatch match = handlerName.match(signature);
            if (!match.hasMatch())
                continue;
            ++handlers;
            auto *action = window.findChild<QAction *>(match.captured(1));
            QVERIFY2(action, qPrintable(signature));
            const QByteArray signal = match.captured(2) == QLatin1String("triggered") ? SIGNAL(triggered(bool))
                                                                                      : SIGNAL(toggled(bool));
            // The connections to the window are those that disconnecting it removes.
            const int before = ConnectionCount::of(action, signal.constData());
            QObject::disconnect(action, signal.constData(), &window, nullptr);
            const int connections = before - ConnectionCount::of(action, signal.constData());
            QVERIFY2(connections == 1, qPrintable(QStringLiteral("%1: %2 connections").arg(signature).arg(connections)));
        }
        QCOMPARE(handlers, 61);
    }
};

QTEST_MAIN(TestActionHandlers)
#include "tst_actionhandlers.moc"
