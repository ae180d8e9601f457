/*
 * Gives the combo box its own accessible interface, through a factory registered when the first
 * box is constructed. For an object of the matching class the factory makes an interface that
 * reads name and value straight from the widget and opens the list on request. A separate helper
 * turns a label's text into a name.
 */
#include "LabelledComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class AccessibleLabelledCombo final : public QAccessibleWidget {
public:
    explicit AccessibleLabelledCombo(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        auto* combo = static_cast<QComboBox*>(widget());
        switch (t) {
        case QAccessible::Name:
            return combo->accessibleName();
        case QAccessible::Value:
            return combo->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* labelledComboFactory(const QString& className, QObject* object)
{
    // Null leaves the object to Qt's other factories.
    if (className == QLatin1String("LabelledComboBox") && object && object->isWidgetType())
        return new AccessibleLabelledCombo(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

LabelledComboBox::LabelledComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The initialiser of a local static runs once, so later boxes do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboFactory);
        return true;
    }();
    (void)installed;
}

QString nameFromLabel(const QString& labelText)
{
    // After a removal the loop steps past the next character, so the second half of a pair
    // survives: "Cut && &Paste:" becomes "Cut & Paste".
    QString name = labelText;
    // "&&" stands for an ampersand; a lone "&" marks the mnemonic.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == QLatin1Char('&'))
            name.remove(i, 1);
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}
