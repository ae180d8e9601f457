/*
 * Watches the whole application's events for drags over one window and accepts those that carry a
 * single local file. Enter, move and drop take the same path through the filter; only the drop
 * calls the stored callback.
 */
#include "FileDrops.h"

#include "ErrorNet.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDrops::FileDrops(QWidget& window, std::function<void(const QString&)> dropped)
    : QObject(&window)
    , m_window(window)
    , m_dropped(std::move(dropped))
{
    window.setAcceptDrops(true);
    // Installed on the application, the filter also sees events bound for the window's child
    // controls, before they do.
    qApp->installEventFilter(this);
}

QString FileDrops::draggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &m_window)
        return false;
    // Drag enter and move events derive from QDropEvent, so one cast serves all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = draggedFile(drop->mimeData());
    if (path.isEmpty())
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        ErrorNet::guarded([this, path] { m_dropped(path); })();
    return true; // no field takes the file's name as text
}
