/*
 * Turns selection's texts into box wording; errorBoxText goes in as a function, not as a finished
 * text.
 */
#include "MessageWording.h"

#include "PageParts.h"
#include "PageTexts.h"

BoxWording messageWording(const QString& errorTitle)
{
    return {PageParts::text(selection::WarningTitle), PageParts::text(selection::InformationTitle),
            errorTitle, errorBoxText};
}

QString errorBoxText(const QString& message)
{
    return QString::fromStdString(selection::ErrorBoxText(message.toStdString()));
}
