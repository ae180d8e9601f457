#include "ApplicationSetup.h"

#include "PageParts.h"
#include "ProgramInfo.h"
#include "ProgramVersion.h"

#include <QApplication>
#include <QStyleFactory>

void prepareApplication()
{
    // The application name, not a display name: a display name would be appended to every
    // window title, and the titles are the program's own.
    QCoreApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    // Lets the desktop match the window to its entry (and icon).
    QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopFileName));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The window's font for everything, boxes included; the system's font is never loaded.
    QApplication::setFont(PageParts::pageFont(PageParts::CaptionFont));
}
