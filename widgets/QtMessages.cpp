#include "QtMessages.h"

#include "PageTexts.h"

#include <QMessageBox>

namespace {

void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // a message quoting typed text is never markup
    box.exec();
}

} // namespace

QtMessages::QtMessages(QWidget* owner, QString errorTitle)
    : m_owner(owner)
    , m_errorTitle(std::move(errorTitle))
{
}

void QtMessages::warning(const QString& text)
{
    showBox(m_owner, QMessageBox::Warning,
            QString::fromUtf8(selection::WarningTitle.data(), selection::WarningTitle.size()),
            text);
}

void QtMessages::information(const QString& text)
{
    showBox(
        m_owner, QMessageBox::Information,
        QString::fromUtf8(selection::InformationTitle.data(), selection::InformationTitle.size()),
        text);
}

void QtMessages::error(const QString& message)
{
    showBox(m_owner, QMessageBox::Critical, m_errorTitle, errorBoxText(message));
}
