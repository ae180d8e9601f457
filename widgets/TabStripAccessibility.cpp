/*
 * Shows a tab strip to assistive tools as a list with one child per tab. Qt calls the registered
 * factory for a strip and gets an AccessibleTabStrip, which creates its AccessibleTab children on
 * demand and keeps their ids. A tab object stores only the strip and an index and reads caption,
 * state and position from the strip at each call, so it needs no update when these change.
 */
#include "TabStripAccessibility.h"

#include "TabStrip.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// One tab of the strip, as a screen reader sees it.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTab(TabStrip* strip, int index)
        : m_strip(strip)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_strip && m_index < m_strip->count(); }
    // A tab is not a QObject, so Qt cannot find its interface through one; the strip registers it
    // by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_strip->window()->windowHandle(); }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_strip);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_strip->tabText(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        s.selected = m_strip->currentIndex() == m_index;
        // The widget focus belongs to the strip, and the current tab stands for it.
        s.focused = s.selected && m_strip->hasFocus();
        return s;
    }

    QRect rect() const override
    {
        const QRect r = m_strip->tabRect(m_index);
        // Accessibility works in screen coordinates, tabRect in the strip's own.
        return QRect(m_strip->mapToGlobal(r.topLeft()), r.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches the press action only through this cast.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            m_strip->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TabStrip* m_strip;
    int m_index;
};

// The strip as a tab list whose children are its tabs.
class AccessibleTabStrip final : public QAccessibleWidget {
public:
    explicit AccessibleTabStrip(TabStrip* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList)
    {
    }

    ~AccessibleTabStrip() override
    {
        // Registered interfaces belong to Qt's cache. With no QObject whose end would remove them,
        // they are deleted here.
        for (QAccessible::Id id : std::as_const(m_tabIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return strip()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= strip()->count())
            return nullptr;
        // Fills the list without gaps, so that a position in it equals the tab index: asking first
        // for tab 2 creates 0, 1 and 2. Later calls return the same objects.
        while (m_tabIds.size() <= index) {
            auto* tab = new AccessibleTab(strip(), static_cast<int>(m_tabIds.size()));
            m_tabIds.append(QAccessible::registerAccessibleInterface(tab));
        }
        return QAccessible::accessibleInterface(m_tabIds.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < m_tabIds.size(); ++i)
            if (QAccessible::accessibleInterface(m_tabIds.at(i)) == child)
                return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Beside the tabs, tabAt gives -1 and child turns that into null.
        return child(strip()->tabAt(strip()->mapFromGlobal(QPoint(x, y))));
    }

    QAccessibleInterface* focusChild() const override
    {
        return strip()->hasFocus() ? child(strip()->currentIndex()) : nullptr;
    }

private:
    TabStrip* strip() const { return static_cast<TabStrip*>(widget()); }
    mutable QList<QAccessible::Id> m_tabIds;
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // The class name justifies the cast below; null tells Qt to try elsewhere.
    if (className == QLatin1String("TabStrip") && object && object->isWidgetType())
        return new AccessibleTabStrip(static_cast<TabStrip*>(object));
    return nullptr;
}

} // namespace

namespace TabStripAccessibility {

void install()
{
    // A static local is initialised once, so later strips do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace TabStripAccessibility
