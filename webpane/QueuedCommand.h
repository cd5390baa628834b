#pragma once
// A queued browser command: a copy of the caller's record whose texts point into the command's
// own storage, so the caller may reuse or free its texts as soon as the export returns.

#include "CWebpane_PARAMETERS.h"

#include <string>

class QueuedCommand {
public:
    QueuedCommand(const CWebpane_PARAMETERS& record, const char* command);
    QueuedCommand(const QueuedCommand& other);
    QueuedCommand& operator=(const QueuedCommand& other);

    const CWebpane_PARAMETERS& record() const { return m_record; }
    const std::string& command() const { return m_command; }

private:
    void repoint();

    CWebpane_PARAMETERS m_record;
    std::string m_command;
    std::string m_title;
    std::string m_searchText;
    std::string m_boxText1;
    std::string m_boxText2;
    std::string m_connectionName;
};
