#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The first sheet's XML of a workbook as it lies in the file, unpacked by unzip: what a
// test reads to see how a value was stored.
inline QByteArray sheetXml(const QString& workbook)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), workbook, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (!unzip.waitForFinished() || unzip.exitCode() != 0)
        qFatal("unzip failed on %s", qPrintable(workbook));
    return unzip.readAllStandardOutput();
}
