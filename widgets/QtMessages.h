#pragma once

#include "Messages.h"

#include <QPointer>
#include <QWidget>

// Messages shown as real modal message boxes, worded as `wording` says. A box opens over the
// window the user is working in when that is the owner or a window of the owner's (an open
// explanation, say), otherwise over the owner.
class QtMessages final : public Messages {
public:
    QtMessages(QWidget* owner, BoxWording wording);

    void warning(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& message) override;

private:
    [[nodiscard]] QWidget* boxParent() const;

    QPointer<QWidget> m_owner;
    BoxWording m_wording;
};
