#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QStringList>

// Writes a text report of the installation: the operating system, the application file,
// every system image and header-info file, and every device-driver file with its version,
// release state and needs, grouped by module generation. Runs on a pool thread and deletes
// itself afterwards; the signal carries the absolute path of the report.
class OrvanSystemInformation : public QObject, public QRunnable
{
    Q_OBJECT

public:
    OrvanSystemInformation(const QStringList &systemPaths, const QStringList &driverPaths, const QString &reportFile);

    void run() override;

signals:
    void signalFinished(QString orvanSystemInformation);

private:
    QStringList m_systemPaths;
    QStringList m_driverPaths;
    QString m_reportFile;
};
