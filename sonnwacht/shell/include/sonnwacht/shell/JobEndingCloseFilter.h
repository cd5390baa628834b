#pragma once
// An event filter on the whole application that ends a running job before anything else sees
// the main window's close. Filters on the window itself (Layoutor's window hook, which closes
// the project on that close) run after the application's filters, so the job never works on
// a project that is already closed.

#include <QObject>
#include <QPointer>

class JobEndingCloseFilter : public QObject {
public:
    // Installs itself on the application; frame is the main window.
    explicit JobEndingCloseFilter(QObject* frame);
    ~JobEndingCloseFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_frame;
};
