/*
 * Runs the deferred construction once: build() first, then the queued steps in the order they were
 * added.
 */
#include "LazyPage.h"

#include <utility>

void LazyPage::ensureBuilt()
{
    if (m_built)
        return;
    // Set before build(), so a nested call returns at once instead of building again.
    m_built = true;
    build();
    for (const auto& step : std::exchange(m_afterBuild, {}))
        step();
    // Controls created inside an already visible page are not shown by Qt itself.
    if (isVisible())
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
}

void LazyPage::whenBuilt(std::function<void()> step)
{
    if (m_built)
        step();
    else
        m_afterBuild.push_back(std::move(step));
}

void LazyPage::showEvent(QShowEvent* event)
{
    ensureBuilt();
    QWidget::showEvent(event);
}
