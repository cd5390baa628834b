/*
 * Installs itself as an application-wide event filter on construction and removes itself on
 * destruction. When the given frame object receives a Close event, it asks JobStatus to end the
 * running job before the frame handles the close.
 */
#include "sonnwacht/shell/JobEndingCloseFilter.h"

#include "sonnwacht/shell/JobStatus.h"

#include <QCoreApplication>
#include <QEvent>

JobEndingCloseFilter::JobEndingCloseFilter(QObject* frame)
    : m_frame(frame)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

JobEndingCloseFilter::~JobEndingCloseFilter()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// Never swallows the close: the window and its own filters handle it afterwards.
bool JobEndingCloseFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_frame)
        JobStatus::endRunningJob();
    return false;
}
