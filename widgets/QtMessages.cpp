/*
 * Shows each message in a modal box and returns once the user has closed it. The public methods
 * differ in icon, title and, for errors, wording; each asks boxParent() for the parent at the
 * moment of the call.
 */
#include "QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // a message quoting typed text is never markup
    box.exec();
}

} // namespace

QtMessages::QtMessages(QWidget* owner, BoxWording wording)
    : m_owner(owner)
    , m_wording(std::move(wording))
{
}

QWidget* QtMessages::boxParent() const
{
    // The owner is held in a QPointer: once it is destroyed, this returns null and the box opens
    // without a parent.
    QWidget* active = QApplication::activeWindow();
    if (!m_owner || !active || active == m_owner->window())
        return m_owner;
    // A window opened from the owner's, however many windows down.
    for (const QWidget* above = active->parentWidget(); above; above = above->parentWidget())
        if (above->window() == m_owner->window())
            return active;
    return m_owner;
}

void QtMessages::warning(const QString& text)
{
    showBox(boxParent(), QMessageBox::Warning, m_wording.warningTitle, text);
}

void QtMessages::information(const QString& text)
{
    showBox(boxParent(), QMessageBox::Information, m_wording.informationTitle, text);
}

void QtMessages::error(const QString& message)
{
    // Without an errorText function the message is shown unchanged, as calling an empty
    // std::function would throw.
    showBox(boxParent(), QMessageBox::Critical, m_wording.errorTitle,
            m_wording.errorText ? m_wording.errorText(message) : message);
}
