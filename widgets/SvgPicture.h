#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

// A picture drawn from an SVG resource, scaled to the widget: crisp at any screen scale.
// The drawing is read and rendered when the picture is first painted, so hidden pages cost
// nothing, and kept as pixels until its size or the screen's scale changes.
class SvgPicture : public QWidget {
    Q_OBJECT

public:
    explicit SvgPicture(QString resource, QWidget* parent = nullptr);
    ~SvgPicture() override;

    // Whether the drawing can be read (reads it if not yet done).
    [[nodiscard]] bool isLoaded();

    // Starts rendering `resource` at `size` for the screens' scale, on another thread, for the
    // first picture of that resource and size to take when it is first painted: a picture of
    // the first look, rendered while the window is being built.
    static void renderAhead(const QString& resource, QSize size);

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
