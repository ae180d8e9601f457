#include "ApplicationSetup.h"

#include "ProgramInfo.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void prepareApplication()
{
    // The application name, not a display name: a display name would be appended to every
    // window title, and the titles are the program's own.
    QCoreApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The window's fonts are "MS Sans Serif"; Liberation Sans is its nearest free substitute.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}
