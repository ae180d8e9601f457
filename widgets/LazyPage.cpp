#include "LazyPage.h"

void LazyPage::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    build();
    // Controls created inside an already visible page are not shown by Qt itself.
    if (isVisible())
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
}

void LazyPage::showEvent(QShowEvent* event)
{
    ensureBuilt();
    QWidget::showEvent(event);
}
