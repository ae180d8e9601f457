/*
 * Converts the message to UTF-8 and the worded result back.
 */
#include "Messages.h"

#include "PageTexts.h"

QString errorBoxText(const QString& message)
{
    return QString::fromStdString(selection::ErrorBoxText(message.toStdString()));
}
