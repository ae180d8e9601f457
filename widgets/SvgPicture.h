#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

// A picture drawn from an SVG resource, scaled to the widget: crisp at any screen scale.
// The drawing is read when the picture is first painted, so hidden pages cost nothing.
class SvgPicture : public QWidget {
    Q_OBJECT

public:
    explicit SvgPicture(QString resource, QWidget* parent = nullptr);
    ~SvgPicture() override;

    // Whether the drawing can be read (reads it if not yet done).
    [[nodiscard]] bool isLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer& renderer();

    QString m_resource;
    std::unique_ptr<QSvgRenderer> m_renderer;
};
