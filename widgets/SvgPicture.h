#pragma once

#include <QSvgRenderer>
#include <QWidget>

// A picture drawn from an SVG resource, scaled to the widget: crisp at any screen scale.
class SvgPicture : public QWidget {
    Q_OBJECT

public:
    explicit SvgPicture(const QString& resource, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoaded() const { return m_renderer.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_renderer;
};
