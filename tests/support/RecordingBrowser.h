#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop's browser: while it lives, the addresses the program hands over
// for the scheme are recorded here, and none is opened.
class RecordingBrowser : public QObject {
    Q_OBJECT

public:
    explicit RecordingBrowser(const QString& scheme = QStringLiteral("https"))
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    ~RecordingBrowser() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QStringList opened;

public slots:
    void open(const QUrl& url) { opened.append(url.toString()); }

private:
    QString m_scheme;
};
