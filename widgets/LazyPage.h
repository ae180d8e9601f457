#pragma once

#include <QWidget>

#include <functional>
#include <vector>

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
    // Does `step` to the page's controls: now if they are built, else right after they are,
    // before anyone can see them (the window fills its grids at first show, for example).
    void whenBuilt(std::function<void()> step);

    // Creates the controls, as children of this page.
    virtual void build() = 0;

    void showEvent(QShowEvent* event) override;

private:
    bool m_built = false;
    std::vector<std::function<void()>> m_afterBuild;
};
