#include "SvgPicture.h"

#include <QPainter>
#include <QSvgRenderer>

SvgPicture::SvgPicture(QString resource, QWidget* parent)
    : QWidget(parent)
    , m_resource(std::move(resource))
{
}

SvgPicture::~SvgPicture() = default;

bool SvgPicture::isLoaded()
{
    return renderer().isValid();
}

QSvgRenderer& SvgPicture::renderer()
{
    if (!m_renderer) {
        m_renderer = std::make_unique<QSvgRenderer>(m_resource);
        m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    return *m_renderer;
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer().render(&painter, rect());
}
