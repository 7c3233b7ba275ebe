#pragma once

#include "common/CommonState.h"
#include "common/MessageReport.h"
#include "common/MessageTable.h"

#include <QString>
#include <utility>
#include <vector>

// While it lives, the messages that the compiler reports are collected instead of shown: their
// numbers and types, in the order reported. It starts from a fresh common state and message
// table.
class ReportedMessages
{
public:
    ReportedMessages()
    {
        resetCommonState();
        initMessageTable();
        collected().clear();
        MessageReportHooks hooks;
        hooks.emitMessage = [](const QString &, int number, const QString &, int, int type) { collected().emplace_back(number, type); };
        installMessageReportHooks(hooks);
    }
    ~ReportedMessages() { installMessageReportHooks(MessageReportHooks()); }
    ReportedMessages(const ReportedMessages &) = delete;
    ReportedMessages &operator=(const ReportedMessages &) = delete;

    const std::vector<std::pair<int, int>> &numbersAndTypes() const { return collected(); }
    std::vector<int> numbers() const
    {
        std::vector<int> result;
        for (const auto &message : collected())
            result.push_back(message.first);
        return result;
    }

private:
    static std::vector<std::pair<int, int>> &collected()
    {
        static std::vector<std::pair<int, int>> messages;
        return messages;
    }
};
