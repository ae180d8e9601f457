#pragma once

#include <QWidget>

// A page that builds its controls the first time it is needed: when it is first shown, or
// when asked. Pages the user never opens cost nothing at start-up.
class LazyPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Builds the page's controls unless already built.
    void ensureBuilt();
    [[nodiscard]] bool isBuilt() const { return m_built; }

protected:
    // Creates the controls, as children of this page.
    virtual void build() = 0;

    void showEvent(QShowEvent* event) override;

private:
    bool m_built = false;
};
