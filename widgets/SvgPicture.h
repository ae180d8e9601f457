#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

// A picture drawn from an SVG resource, scaled to the widget: crisp at any screen scale. It
// shows the pixels the build rendered ahead for its size and the screen's scale when there
// are some (see SvgRendering.h); otherwise it reads and renders the drawing when it is first
// painted, so hidden pages cost nothing. Either way it keeps the pixels until its size or the
// screen's scale changes.
class SvgPicture : public QWidget {
    Q_OBJECT

public:
    explicit SvgPicture(QString resource, QWidget* parent = nullptr);
    ~SvgPicture() override;

    // Whether the picture has read its drawing (it has not when it shows pixels rendered ahead).
    [[nodiscard]] bool hasReadDrawing() const { return m_renderer != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer& renderer();

    QString m_resource;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QImage m_rendered;
    QSize m_renderedSize;
    qreal m_renderedScale = 0;
};
