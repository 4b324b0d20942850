#pragma once
// The message boxes of the program: "提示", "警告", "错误", "确认" and the stop box,
// each over the window it belongs to.

#include "common/messages.h"

class BoxMessages : public Messages
{
public:
    void info(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    void stop(const QString &title, const QString &text) override;
};

// Makes message boxes the default way of telling the user (done once by the program).
void InstallMessageBoxes();
