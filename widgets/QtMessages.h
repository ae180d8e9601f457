#pragma once

#include "Messages.h"

#include <QPointer>
#include <QWidget>

// Messages shown as real modal message boxes over the main window.
class QtMessages final : public Messages {
public:
    QtMessages(QWidget* owner, QString errorTitle);

    void warning(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& message) override;

private:
    QPointer<QWidget> m_owner;
    QString m_errorTitle;
};
