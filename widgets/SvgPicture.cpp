#include "SvgPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <future>
#include <system_error>
#include <vector>

namespace {

// The drawing, to be scaled into a picture's rectangle without distortion.
std::unique_ptr<QSvgRenderer> openDrawing(const QString& resource)
{
    auto renderer = std::make_unique<QSvgRenderer>(resource);
    renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    return renderer;
}

QImage renderPicture(QSvgRenderer& renderer, QSize size, qreal scale)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Pictures being rendered ahead, until a picture of the same resource and size takes its own.
struct RenderedAhead {
    QString resource;
    QSize size;
    qreal scale;
    std::future<QImage> image;
};
std::vector<RenderedAhead>& renderedAhead()
{
    static std::vector<RenderedAhead> pictures;
    return pictures;
}

QImage takeRenderedAhead(const QString& resource, QSize size, qreal scale)
{
    auto& pictures = renderedAhead();
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (it->resource == resource && it->size == size && it->scale == scale) {
            std::future<QImage> image = std::move(it->image);
            pictures.erase(it);
            try {
                return image.get(); // waits if it is not done yet
            } catch (const std::exception&) {
                return {}; // rendered by the picture itself, which reports what fails
            }
        }
    }
    return {};
}

} // namespace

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

void SvgPicture::renderAhead(const QString& resource, QSize size)
{
    if (size.isEmpty())
        return;
    const qreal scale = qApp->devicePixelRatio();
    const auto renderOnItsOwn = [resource, size, scale] {
        const auto renderer = openDrawing(resource);
        if (!renderer->isValid())
            return QImage(); // the picture's own paint finds out again
        return renderPicture(*renderer, size, scale);
    };
    try {
        renderedAhead().push_back({resource, size, scale, std::async(std::launch::async, renderOnItsOwn)});
    } catch (const std::system_error&) {
        // No thread to spare: the picture renders itself when it is first painted.
    }
}

QSvgRenderer& SvgPicture::renderer()
{
    if (!m_renderer)
        m_renderer = openDrawing(m_resource);
    return *m_renderer;
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    const qreal scale = devicePixelRatioF();
    if (m_renderedSize != size() || m_renderedScale != scale) {
        m_renderedSize = size();
        m_renderedScale = scale;
        m_rendered = takeRenderedAhead(m_resource, size(), scale);
        if (m_rendered.isNull())
            m_rendered = renderPicture(renderer(), size(), scale);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_rendered);
}
