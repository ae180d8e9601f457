#pragma once

#include "MessageWording.h"

#include <QStringList>

// Records the boxes a window would show, as "kind: text", and opens none.
class RecordingMessages final : public Messages {
public:
    void warning(const QString& text) override { shown.append(QStringLiteral("warning: ") + text); }
    void information(const QString& text) override
    {
        shown.append(QStringLiteral("information: ") + text);
    }
    void error(const QString& message) override
    {
        shown.append(QStringLiteral("error: ") + errorBoxText(message));
    }

    QStringList shown;
};
