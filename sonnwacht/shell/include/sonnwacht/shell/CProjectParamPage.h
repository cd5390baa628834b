#pragma once
// One page of "Projekteinstellungen": fills its controls from a record when made and copies
// them back into a record on OK.

#include <QWidget>

class CProjectParameters;

class CProjectParamPage : public QWidget {
public:
    using QWidget::QWidget;

    virtual void Store(CProjectParameters& record) const = 0;
    // Save-as mode: every control off (edit fields also read-only); page 1 keeps its name.
    virtual void DisableAll();
};
