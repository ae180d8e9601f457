#pragma once

#include <QObject>

#include <functional>

class QMimeData;
class QWidget;

// Takes a file dropped anywhere on a window (on any of its controls, so that no field takes
// the file's name as text) and hands its path on. One local file is taken; anything else is
// left to the controls.
class FileDrops : public QObject {
    Q_OBJECT

public:
    FileDrops(QWidget& window, std::function<void(const QString&)> dropped);

    // The one local file `data` holds, or empty.
    [[nodiscard]] static QString draggedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<void(const QString&)> m_dropped;
};
