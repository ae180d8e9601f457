/*
 * Queues error messages and shows them in turn from a zero-delay timer, with one flag keeping a
 * nested event loop from opening a second box.
 */
#include "ErrorNet.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <new>

namespace ErrorNet {

namespace {

Messages* g_messages = nullptr;
QStringList g_pending;
bool g_showing = false;

void showPending()
{
    if (g_showing)
        return; // the box already open shows the rest when it closes
    g_showing = true;
    while (!g_pending.isEmpty()) {
        // Taken out before it is shown; the loop also meets messages added meanwhile.
        const QString message = g_pending.takeFirst();
        if (g_messages)
            g_messages->error(message);
    }
    g_showing = false;
}

} // namespace

void setMessages(Messages* messages)
{
    g_messages = messages;
}

void reportLater(const QString& message)
{
    g_pending.append(message);
    // Three reports in a row start one timer, at the first.
    if (g_pending.size() == 1 && !g_showing)
        QTimer::singleShot(0, qApp, &showPending);
}

QString currentExceptionMessage()
{
    try {
        // Valid only inside a catch block: with no current exception, this rethrow ends the
        // program.
        throw;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace ErrorNet
